/*
 * Tests file names against include and exclude wildcard patterns and keeps those patterns in
 * configuration sections. Each list holds its own string copies, so copying duplicates them and
 * emptying goes through ClearStringVector. Loading fills a temporary NameLists and copies it to
 * the target only after both lists were read. Saving numbers the patterns from 0 and stores their
 * count, which is what loading walks through. A NameLists must pass through InitNameLists before
 * any other use.
 */
#include "foundation/paths/name_lists.h"

#include "foundation/containers/comparators.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/paths/wildcards.h"

namespace {

// These are text numbers for GetText. The two pattern texts are only the start of a key, to which
// NumberedKey adds the index.
constexpr int kIncludeCountKeyText = 100;
constexpr int kIncludePatternKeyText = 101;
constexpr int kExcludeCountKeyText = 102;
constexpr int kExcludePatternKeyText = 103;
constexpr int kListsTextKeyText = 104;
constexpr int kDefaultListsText = 105;

// Key text + n in plain decimal.
RcString NumberedKey(int keyText, int32_t n) {
    int32_t digits = 1;
    // Counts the digits: 120 leaves 12, then 1, giving 3, while 0 keeps the initial 1.
    for (int32_t rest = n / 10; rest > 0; rest /= 10) ++digits;
    RcString number;
    number.InitNumber(n, digits);
    RcString key = ConcatStr(GetText(keyText), number);
    number.Release();
    // The caller must release the returned key.
    return key;
}

void CopyPatterns(SortedVector* to, const SortedVector* from) {
    ClearStringVector(to);
    for (int32_t i = 0; i <= from->LastIndex(); ++i) {
        // Append is enough because the source is already in order.
        to->Append(NewStringCopy(*static_cast<const RcString*>(from->GetAt(i))));
    }
}

bool EqualPatterns(const SortedVector* a, const SortedVector* b) {
    // Comparing position by position works because both lists are sorted, whatever order the
    // patterns were added in.
    if (a->Count() != b->Count()) return false;
    for (int32_t i = 0; i <= a->LastIndex(); ++i) {
        if (!static_cast<const RcString*>(a->GetAt(i))->Equals(*static_cast<const RcString*>(b->GetAt(i)))) {
            return false;
        }
    }
    return true;
}

bool AnyPatternMatches(const SortedVector* patterns, const FileNameString& name) {
    for (int32_t i = 0; i <= patterns->LastIndex(); ++i) {
        if (MatchWildcard(name, *static_cast<const RcString*>(patterns->GetAt(i)))) return true;
    }
    return false;
}

// The stored value is trimmed and never empty, so a pattern of blanks
// cannot be written; such a pattern matches no real name and is left out.
bool IsStorablePattern(const RcString& pattern) {
    // An empty pattern never enters the loop and is refused as well.
    for (int32_t i = 0; i < pattern.length; ++i) {
        if (pattern.text[i] != ' ') return true;
    }
    return false;
}

bool LoadPatterns(SortedVector* patterns, const RcString& section, int countKeyText, int patternKeyText) {
    const RcString& countKey = GetText(countKeyText);
    const int32_t count = ReadConfigInt(section, countKey, 0, INT32_MAX);
    // Zero is a valid count, so only the task error tells a failed read from an empty list.
    if (TakeTaskError(0) != 0) return false;
    // A count beyond the keys present stops at the first missing key.
    for (int32_t n = 0; n < count; ++n) {
        RcString key = NumberedKey(patternKeyText, n);
        RcString pattern = ReadConfigString(section, key);
        key.Release();
        if (TakeTaskError(0) != 0) {
            pattern.Release();
            // Patterns read so far stay in the vector; LoadNameLists frees them with its
            // temporary.
            return false;
        }
        RcString* stored = NewStringCopy(pattern);
        pattern.Release();
        // Insert rather than Append, since the numbering in the section does not guarantee
        // CompareStrings order.
        patterns->Insert(stored);
    }
    return true;
}

void SavePatterns(const SortedVector* patterns, const RcString& section, int countKeyText, int patternKeyText) {
    int32_t written = 0;
    for (int32_t i = 0; i <= patterns->LastIndex(); ++i) {
        const RcString& pattern = *static_cast<const RcString*>(patterns->GetAt(i));
        if (!IsStorablePattern(pattern)) continue;
        // Numbered by what was written, not by i: for a blank pattern, "a" and "b", the keys are 0
        // and 1 and the count 2. A gap would make LoadPatterns fail.
        RcString key = NumberedKey(patternKeyText, written);
        WriteConfigString(section, key, pattern);
        key.Release();
        ++written;
    }
    WriteConfigInt(section, GetText(countKeyText), written);
}

}  // namespace

void InitNameLists(NameLists* lists) {
    lists->text.InitBlanks(0);
    lists->include.Init(0, CompareStrings, kStringsAscending);
    lists->exclude.Init(0, CompareStrings, kStringsAscending);
}

void ReleaseNameLists(NameLists* lists) {
    ClearStringVector(&lists->include);
    ClearStringVector(&lists->exclude);
    lists->text.Release();
}

void ResetNameLists(NameLists* lists) {
    lists->text.Assign(GetText(kDefaultListsText));
    ClearStringVector(&lists->include);
    ClearStringVector(&lists->exclude);
}

void CopyNameLists(NameLists* to, const NameLists* from) {
    // Copying onto itself would empty the lists before they were read.
    if (to == from) return;
    to->text.Assign(from->text);
    CopyPatterns(&to->include, &from->include);
    CopyPatterns(&to->exclude, &from->exclude);
}

bool EqualNameLists(const NameLists* a, const NameLists* b) {
    return a->text.Equals(b->text) && EqualPatterns(&a->include, &b->include) &&
           EqualPatterns(&a->exclude, &b->exclude);
}

bool MatchNameLists(const NameLists* lists, const FileNameString& name) {
    // The count test is needed because an empty list matches nothing, which is right for exclude
    // but would reject every name here.
    if (lists->include.Count() > 0 && !AnyPatternMatches(&lists->include, name)) return false;
    return !AnyPatternMatches(&lists->exclude, name);
}

int LoadNameLists(NameLists* lists, const RcString& section) {
    // An error left from earlier work would be mistaken for a failed read.
    SetTaskError(0);
    NameLists loaded;
    InitNameLists(&loaded);
    const bool complete =
        LoadPatterns(&loaded.include, section, kIncludeCountKeyText, kIncludePatternKeyText) &&
        LoadPatterns(&loaded.exclude, section, kExcludeCountKeyText, kExcludePatternKeyText);
    if (complete) {
        CopyNameLists(lists, &loaded);
        RcString text = ReadConfigString(section, GetText(kListsTextKeyText));
        lists->text.Assign(text);
        text.Release();
        // A missing text is no failure, so the error it may raise is dropped.
        SetTaskError(0);
    }
    // Needed on both paths; the target holds its own copies by now.
    ReleaseNameLists(&loaded);
    return complete ? 1 : 0;
}

void SaveNameLists(const NameLists* lists, const RcString& section) {
    SavePatterns(&lists->include, section, kIncludeCountKeyText, kIncludePatternKeyText);
    SavePatterns(&lists->exclude, section, kExcludeCountKeyText, kExcludePatternKeyText);
    WriteConfigString(section, GetText(kListsTextKeyText), lists->text);
}
