/*
 * Turns typed text into a composite path in numbered steps and splits lists of such paths.
 * NormalizePath trims into one buffer and resolves dots into a second; if the result is a valid
 * composite path, that second buffer has its drive-level names replaced by the stored ones and, on
 * request, its components walked through the file-system layer to place ':' boundaries. The order
 * matters, since the later steps expect a drive at index 0 and a '\' after each ':'. Lookups,
 * questions and error boxes go through g_PathNormalizerHooks. RcString values and the item array
 * are released by hand.
 */
#include "fs/path_normalizer.h"

#include <windows.h>

#include "foundation/text/char_tables.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "fs/listing/dir_entry.h"
#include "fs/file_errors.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextAliasPath = 124;      // "The path", then the path
constexpr int kTextAliasEntry = 125;     // then the long name
constexpr int kTextAliasShort = 126;     // then the short name
constexpr int kTextAliasQuestion = 127;
constexpr int kTextQuestionEnd = 128;
constexpr int kTextLongNameButton = 129;
constexpr int kTextShortNameButton = 130;
constexpr int kTextContainerQuestion = 131;
constexpr int kTextArchiveButton = 132;
constexpr int kTextDirectoryButton = 133;
constexpr int kTextListSeparator = 157;
constexpr int kTextInvalidPathBefore = 158;
constexpr int kTextInvalidPathAfter = 159;
constexpr int kTextNoPath = 160;

constexpr int kFirstButton = 1;

// A growable text in memory of the memory manager, for building paths.
class PathBuffer {
public:
    // Starting from capacity 0 makes Reserve allocate even for a request of 0, so Text() points at
    // a terminated text from the start and the other methods need no null check.
    explicit PathBuffer(int32_t capacity) : text_(nullptr), length_(0), capacity_(0) { Reserve(capacity); }
    ~PathBuffer() { MemFree(text_); }
    PathBuffer(const PathBuffer&) = delete;
    PathBuffer& operator=(const PathBuffer&) = delete;

    // The source must not lie in this buffer: Reserve may free the old memory before the copy
    // reads it. Growth also makes pointers taken earlier from Text() or Data() stale.
    void Append(const char* text, int32_t count) {
        Reserve(length_ + count);
        CopyBytesForward(text_ + length_, text, count);
        length_ += count;
        text_[length_] = 0;
    }
    void Append(const RcString& text) { Append(text.text, text.length); }
    void AppendChar(char c) { Append(&c, 1); }
    // Can only shorten: length must not exceed the current length, which is not checked. The
    // memory is kept for the appends that follow.
    void Truncate(int32_t length) {
        length_ = length;
        text_[length_] = 0;
    }
    const char* Text() const { return text_; }
    char* Data() { return text_; }
    int32_t Length() const { return length_; }
    // An empty buffer gives 0, so a caller can compare the last character without looking at the
    // length first.
    char Last() const { return length_ > 0 ? text_[length_ - 1] : 0; }
    [[nodiscard]] RcString ToString() const {
        RcString result;
        result.InitBuffer(text_, length_);
        return result;
    }

private:
    // needed leaves out the terminator, hence the + 1. Growth doubles where that is enough and
    // otherwise takes the request plus 16: a new buffer asked for 64 gets 80 bytes, and when 80
    // characters are needed later (81 with the terminator) it goes to 160.
    void Reserve(int32_t needed) {
        if (needed + 1 <= capacity_) return;
        int32_t capacity = capacity_ * 2 > needed + 1 ? capacity_ * 2 : needed + 16;
        char* grown = static_cast<char*>(MemAlloc(capacity));
        if (length_ > 0) CopyBytesForward(grown, text_, length_);
        grown[length_] = 0;
        MemFree(text_);
        text_ = grown;
        capacity_ = capacity;
    }

    char* text_;
    int32_t length_;
    int32_t capacity_;
};

bool IsBlankOrDot(char c) { return c == ' ' || c == '.'; }

// Step 2 for one component [text, text + count): trailing blanks and dots
// go; a component of only blanks and dots is kept only as a run of dots
// followed by blanks (the blanks go). False for an invalid component.
bool AppendTrimmedComponent(const char* text, int32_t count, PathBuffer& out) {
    int32_t end = count;
    bool onlyBlanksAndDots = true;
    for (int32_t i = 0; i < count; ++i) {
        if (!IsBlankOrDot(text[i])) onlyBlanksAndDots = false;
    }
    // Such a component has three outcomes: ".. " is kept as "..", ". ." fails because a dot
    // follows a blank, and blanks alone fail. An empty component does not come here; it adds
    // nothing and succeeds, which lets the '\' right after a ':' pass.
    if (count > 0 && onlyBlanksAndDots) {
        int32_t dots = 0;
        while (dots < count && text[dots] == '.') ++dots;
        for (int32_t i = dots; i < count; ++i) {
            if (text[i] != ' ') return false;
        }
        if (dots == 0) return false;
        end = dots;
    } else {
        while (end > 0 && IsBlankOrDot(text[end - 1])) --end;
    }
    out.Append(text, end);
    return true;
}

// Steps 1 to 3: leading blanks, the drive letter's case, each component
// trimmed, and a '\' after every ':'.
bool TrimAndMarkBoundaries(const RcString& path, PathBuffer& out) {
    int32_t start = 0;
    while (start < path.length && path.text[start] == ' ') ++start;
    const char* text = path.text + start;
    const int32_t length = path.length - start;
    int32_t componentStart = 0;
    // Runs one step past the end so that the last component is flushed too. For "c:dir. " the ':'
    // at index 1 writes "c:" and, as no '\' follows, adds one; the end then flushes "dir. " as
    // "dir", giving "c:\dir" before the drive letter is raised.
    for (int32_t i = 0; i <= length; ++i) {
        const char c = i < length ? text[i] : 0;
        if (i < length && c != '\\' && c != ':') continue;
        if (!AppendTrimmedComponent(text + componentStart, i - componentStart, out)) return false;
        if (i < length) {
            out.AppendChar(c);
            // A ':' at the very end gets its '\' as well; ResolveDotComponents takes it off again
            // as a trailing one.
            if (c == ':' && (i + 1 >= length || text[i + 1] != '\\')) out.AppendChar('\\');
        }
        componentStart = i + 1;
    }
    // Fetched after the last append, because a pointer taken earlier could be stale.
    char* drive = out.Data();
    if (out.Length() >= 2 && drive[1] == ':' && drive[0] >= 'a' && drive[0] <= 'z') drive[0] = char(drive[0] - 'a' + 'A');
    return true;
}

// Returns the number of dots, or 0 as soon as another character occurs. An empty component also
// gives 0 and is therefore handled like a name.
int32_t CountDots(const char* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (text[i] != '.') return 0;
    }
    return count;
}

// Steps 4 and 5: "." components go; a component of n dots takes n - 1
// components before it along. The drive counts as one of those levels but
// stays: below two directories four dots leave "X:", below one they are
// too many. A trailing '\' goes.
bool ResolveDotComponents(const char* text, int32_t length, PathBuffer& out) {
    // Counts the components standing in out, the drive being the first. In "X:\a\b\..." the count
    // is 3 when the three dots come; two levels go, out shrinks to "X:\a" and then to "X:", and
    // the count ends at 1.
    int32_t components = 0;
    int32_t componentStart = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\\') continue;
        const char* component = text + componentStart;
        const int32_t count = i - componentStart;
        componentStart = i + 1;
        const int32_t dots = CountDots(component, count);
        if (dots == 1) continue;
        if (dots >= 2) {
            const int32_t levels = dots - 1;
            if (levels > components) return false;
            for (int32_t level = 0; level < levels; ++level) {
                int32_t slash = out.Length() - 1;
                while (slash >= 0 && out.Text()[slash] != '\\') --slash;
                if (slash >= 0) {
                    out.Truncate(slash);
                    --components;
                } else if (out.Length() == 2 && out.Text()[1] == ':') {
                    break;  // the drive itself stays
                } else {
                    // Reached when a text without a drive loses its first component: "a\.." leaves
                    // nothing, and the count restarts at 0 so that the next component gets no '\'
                    // before it.
                    out.Truncate(0);
                    components = 0;
                }
            }
            continue;
        }
        // An empty component is appended like a name, so a doubled '\' inside the path stays
        // doubled. A '\' at the end shows up as one last empty component, whose '\' is removed
        // after the loop.
        if (components > 0) out.AppendChar('\\');
        out.Append(component, count);
        ++components;
    }
    if (out.Last() == '\\') out.Truncate(out.Length() - 1);
    return true;
}

bool EqualsNoCase(const char* a, int32_t lengthA, const RcString& b) {
    if (lengthA != b.length) return false;
    for (int32_t i = 0; i < lengthA; ++i) {
        if (ToUpperChar(uint8_t(a[i])) != ToUpperChar(uint8_t(b.text[i]))) return false;
    }
    return true;
}

bool ContainsChar(const char* text, int32_t count, char c) {
    for (int32_t i = 0; i < count; ++i) {
        if (text[i] == c) return true;
    }
    return false;
}

void AppendTextId(RcString& text, int id) { AppendStr(text, GetText(id)); }

// The caller releases the returned text. path is the query of the lookup, so the components before
// the typed one already stand in it under their long names.
RcString BuildAliasQuestion(const char* path, const RcString& longName, const RcString& shortName) {
    RcString text;
    text.InitCopy(GetText(kTextAliasPath));
    RcString pathText;
    pathText.InitCStr(path);
    AppendStr(text, pathText);
    pathText.Release();
    AppendTextId(text, kTextAliasEntry);
    AppendStr(text, longName);
    AppendTextId(text, kTextAliasShort);
    AppendStr(text, shortName);
    AppendTextId(text, kTextAliasQuestion);
    AppendTextId(text, kTextQuestionEnd);
    return text;
}

// Step 6: the components of the drive level (up to the first container
// boundary) in their long names as stored. A component typed as another
// entry's 8.3 alias may ask first (flag 8); a component that is not found,
// or kept short, ends the replacement with the rest as typed.
void ReplaceWithLongNames(PathBuffer& path, uint32_t flags, WindowBase* owner) {
    const char* text = path.Text();
    const int32_t length = path.Length();
    // Index 2 skips the drive's own ':'. In "C:\a.zip:\b" the search stops at index 8, so a.zip is
    // looked up on the drive and ":\b" is carried over unchanged; without a container the boundary
    // is the length.
    int32_t boundary = 2;
    while (boundary < length && text[boundary] != ':') ++boundary;
    PathBuffer result(length + 16);
    result.Append(text, 2);
    int32_t position = 2;
    // position stands on the '\' before the component to look up, or on boundary once they are
    // done. text points into path, which therefore stays untouched until the result is complete.
    while (position < boundary) {
        int32_t end = position + 1;
        while (end < boundary && text[end] != '\\') ++end;
        const char* typed = text + position + 1;
        const int32_t typedLength = end - position - 1;
        // Joins the names replaced so far with the typed one: for C:\PROGRA~1\X the second lookup
        // may ask for C:\Program Files\X. Each query goes one component deeper, so the names that
        // come back belong to that component.
        PathBuffer query(result.Length() + typedLength + 2);
        query.Append(result.Text(), result.Length());
        query.AppendChar('\\');
        query.Append(typed, typedLength);
        RcString longName;
        RcString shortName;
        // On failure the hook has not initialised the two names, so they must not be released
        // here.
        if (!g_PathNormalizerHooks.lookUpStoredName(query.Text(), &longName, &shortName)) break;
        bool keepTyped = false;
        // The question comes up when the typed text equals the alias but not the long name. If the
        // typed text contains a '~', nothing is asked and the long name is taken.
        if ((flags & kNormalizeAskShortAlias) != 0 && !ContainsChar(typed, typedLength, '~') &&
            !shortName.IsEmpty() && EqualsNoCase(typed, typedLength, shortName) &&
            !EqualsNoCase(typed, typedLength, longName)) {
            RcString question = BuildAliasQuestion(query.Text(), longName, shortName);
            // Any answer but the first button keeps the typed name.
            keepTyped = g_PathNormalizerHooks.askTwoButtons(question, kTextAliasPath, kTextLongNameButton,
                                                            kTextShortNameButton, owner) != kFirstButton;
            question.Release();
        }
        // The new name of a case-only rename finds the entry it renames;
        // it must not take that entry's spelling.
        const bool keepCase = (flags & kNormalizeKeepLastCase) != 0 && end == length &&
                              EqualsNoCase(typed, typedLength, longName);
        if (!keepTyped) {
            result.AppendChar('\\');
            // An empty long name would erase the component, so the typed text is used then as
            // well.
            if (longName.length > 0 && !keepCase) {
                result.Append(longName);
            } else {
                result.Append(typed, typedLength);
            }
        }
        longName.Release();
        shortName.Release();
        if (keepTyped) break;
        position = end;
    }
    // After an early exit position is the first component not replaced, with its '\'. After a full
    // pass it is the boundary, so a container's ':' and what follows it are added here.
    result.Append(text + position, length - position);
    path.Truncate(0);
    path.Append(result.Text(), result.Length());
}

// One component of a composite path after the drive, and whether a ':'
// (a container boundary) follows it.
struct PathItem {
    // An offset into the path's text, not a pointer; it holds as long as the text keeps its
    // length.
    int32_t start;
    int32_t length;
    uint8_t boundary;
    // Set when the walk found a file here. On a last component without ':' it tells
    // AskAboutContainers to offer a component that was walked successfully.
    uint8_t foundAsFile;
};

// The components of a valid composite path; MemAlloc'd, *count of them.
PathItem* SplitItems(const char* text, int32_t length, int32_t* count) {
    // Each component begins with a '\', so their number after the drive bounds the number of
    // items; the extra one keeps the allocation above zero for a bare drive.
    int32_t slashes = 0;
    for (int32_t i = 2; i < length; ++i) {
        if (text[i] == '\\') ++slashes;
    }
    PathItem* items = static_cast<PathItem*>(MemAlloc((slashes + 1) * int32_t(sizeof(PathItem))));
    int32_t n = 0;
    int32_t i = 2;
    // i stands on a '\' at the start of each round; after a boundary it steps over the ':' to the
    // '\' that the trimming step put there. "C:\a.zip:\b" gives start 3, length 5 with a boundary,
    // then start 10, length 1 without one.
    while (i < length) {
        int32_t end = i + 1;
        while (end < length && text[end] != '\\' && text[end] != ':') ++end;
        items[n].start = i + 1;
        items[n].length = end - i - 1;
        items[n].boundary = end < length && text[end] == ':' ? 1 : 0;
        items[n].foundAsFile = 0;
        ++n;
        i = items[n - 1].boundary ? end + 1 : end;
    }
    *count = n;
    return items;
}

FileSystem* OpenForWalk(const char* root, int32_t length) {
    RcString rootText;
    rootText.InitBuffer(root, length);
    FileSystem* fileSystem = ProbeFileSystem(rootText);
    rootText.Release();
    return fileSystem;
}

// A component found under another case takes the stored one: the same
// length, so the text is mended in place. Other spellings (an alias) stay.
void TakeStoredCase(char* component, int32_t length, const RcString& stored) {
    if (EqualsNoCase(component, length, stored)) CopyBytesForward(component, stored.text, length);
}

// Step 7: walks the components through the file-system layer. A file
// followed by more components (or by a typed ':') becomes a container
// boundary; a directory followed by ':', or a component that cannot be
// found or opened, ends the walk. Found components take their stored case
// (the last one not with kNormalizeKeepLastCase). Returns the first
// component not walked.
int32_t WalkThroughContainers(char* text, PathItem* items, int32_t count, uint32_t flags) {
    // root names the file system now open, inner the path inside it. For C:\dir\a.zip\b the walk
    // asks C: for \dir and \dir\a.zip; then root becomes C:\dir\a.zip: and inner starts empty, so
    // the last component is asked for as \b in the container.
    PathBuffer root(64);
    root.Append(text, 2);
    PathBuffer inner(64);
    FileSystem* fileSystem = OpenForWalk(root.Text(), root.Length());
    int32_t index = 0;
    while (fileSystem != nullptr && index < count) {
        PathItem& item = items[index];
        inner.AppendChar('\\');
        inner.Append(text + item.start, item.length);
        RcString innerText = inner.ToString();
        FileNameString innerPath;
        innerPath.Init(innerText, fileSystem->GetCaseMode());
        innerText.Release();
        // The lock covers just the lookup. The entry is this function's own and is deleted below,
        // so it is still read after Unlock.
        fileSystem->Lock();
        DirEntry* entry = fileSystem->GetEntry(innerPath);
        fileSystem->Unlock();
        innerPath.Release();
        if (entry == nullptr) break;
        const bool isDirectory = entry->IsDirectory();
        if (!(isDirectory && item.boundary) && ((flags & kNormalizeKeepLastCase) == 0 || index < count - 1)) {
            // The stored case goes into both texts: the caller rebuilds the path from text, and
            // inner becomes part of the next root.
            TakeStoredCase(text + item.start, item.length, entry->name);
            TakeStoredCase(inner.Data() + inner.Length() - item.length, item.length, entry->name);
        }
        delete entry;
        if (isDirectory) {
            if (item.boundary) break;
            ++index;
            continue;
        }
        // item still refers to the file after index has moved on. The boundary is set before the
        // container is opened, so it stays when opening fails; the loop then ends on the null file
        // system with the file counted as walked.
        item.foundAsFile = 1;
        ++index;
        if (index == count && !item.boundary) break;
        item.boundary = 1;
        root.Append(inner.Text(), inner.Length());
        root.AppendChar(':');
        inner.Truncate(0);
        // The outer file system is released before the container is opened from its full root
        // text, so the walk holds one file system at a time.
        fileSystem->Release(0);
        fileSystem = OpenForWalk(root.Text(), root.Length());
    }
    if (fileSystem != nullptr) fileSystem->Release(0);
    // A component that is not found is an ordinary end of the walk, so an error left on the task
    // by a lookup or probe must not reach the caller.
    SetTaskError(kErrNone);
    return index;
}

// Shows the path up to the component in question. The items are updated while the questions run,
// so a yes to an outer component appears as its ':' in the question about an inner one.
RcString BuildContainerQuestion(const char* text, PathItem* items, int32_t upTo) {
    PathBuffer path(64);
    path.Append(text, 2);
    for (int32_t i = 0; i <= upTo; ++i) {
        path.AppendChar('\\');
        path.Append(text + items[i].start, items[i].length);
        if (items[i].boundary && i < upTo) path.AppendChar(':');
    }
    RcString question;
    question.InitCopy(GetText(kTextAliasPath));
    RcString pathText = path.ToString();
    AppendStr(question, pathText);
    pathText.Release();
    AppendTextId(question, kTextContainerQuestion);
    return question;
}

// Step 8: components left after the walk (and a file found at the very
// end) that carry a container name without a ':' are offered as
// containers; with flag 4 the last one is not asked about.
void AskAboutContainers(const char* text, PathItem* items, int32_t count, int32_t walked, uint32_t flags,
                        WindowBase* owner) {
    // Components before walked are settled as directories or containers. The exception is a file
    // that ended the path: the walk counted it, so first steps back by one to offer it.
    int32_t first = walked;
    if (walked == count && count > 0 && items[count - 1].foundAsFile && !items[count - 1].boundary) {
        first = count - 1;
    }
    for (int32_t i = first; i < count; ++i) {
        PathItem& item = items[i];
        if (item.boundary) continue;
        if ((flags & kNormalizeLastNotAsked) != 0 && i == count - 1) continue;
        RcString name;
        name.InitBuffer(text + item.start, item.length);
        const bool container = IsContainerName(name, true);
        name.Release();
        if (!container) continue;
        RcString question = BuildContainerQuestion(text, items, i);
        if (g_PathNormalizerHooks.askTwoButtons(question, kTextAliasPath, kTextArchiveButton,
                                                kTextDirectoryButton, owner) == kFirstButton) {
            item.boundary = 1;
        }
        question.Release();
    }
}

void ResolveContainers(PathBuffer& path, uint32_t flags, WindowBase* owner) {
    int32_t count = 0;
    // The items hold offsets into path, so its length must not change until result is built. The
    // walk does write into path, but it mends letters in place.
    PathItem* items = SplitItems(path.Text(), path.Length(), &count);
    const int32_t walked = WalkThroughContainers(path.Data(), items, count, flags);
    // Flag 1 suppresses the questions even when flag 2 is set; the boundaries found by the walk
    // apply in both cases.
    if ((flags & kNormalizeThroughContainers) == 0) {
        AskAboutContainers(path.Text(), items, count, walked, flags, owner);
    }
    PathBuffer result(path.Length() + count + 2);
    result.Append(path.Text(), 2);
    for (int32_t i = 0; i < count; ++i) {
        result.AppendChar('\\');
        result.Append(path.Text() + items[i].start, items[i].length);
        if (items[i].boundary) result.AppendChar(':');
    }
    MemFree(items);
    path.Truncate(0);
    path.Append(result.Text(), result.Length());
}

int CheckTypedFileName(const RcString& text, RcString* result, WindowBase*) {
    RcString name;
    name.InitCopy(text);
    TrimTrailingBlanks(name);
    // The length is tested after trimming, so trailing blanks do not count against it and a text
    // of blanks alone is refused.
    bool valid = name.length > 0 && name.length <= kMaxLongNameLength;
    for (int32_t i = 0; valid && i < name.length; ++i) {
        const uint8_t c = uint8_t(name.text[i]);
        valid = IsLongNameChar(c) || c == '*' || c == '?';
    }
    // The name is released here only when it is refused; otherwise *result takes it over and the
    // caller releases it.
    if (!valid) {
        name.Release();
        return 0;
    }
    *result = name;
    return 1;
}

// The button texts are not used, as the box offers Yes and No. An answer other than IDYES maps to
// 2, the second button.
int AskTwoButtonsThroughQuestion(const RcString& text, int32_t textId, int32_t, int32_t, WindowBase*) {
    UserQuestion question = {QuestionKind::Confirm, textId, "Velwin", text.CStr(), MB_YESNO | MB_ICONQUESTION};
    return AskUser(question) == IDYES ? 1 : 2;
}

void ShowErrorThroughFsBox(const RcString& text, WindowBase*) { g_ShowFsErrorText(text, kTextFsOkButton); }

// FindFirstFileA reports the stored spelling of the last component only, which is why
// ReplaceWithLongNames asks once per component. The first match is enough, so the search is closed
// at once.
int LookUpWithFindFirstFile(const char* path, RcString* longName, RcString* shortName) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    longName->InitCStr(found.cFileName);
    shortName->InitCStr(found.cAlternateFileName);
    return 1;
}

// The entries must follow the order of the fields in PathNormalizerHooks.
const PathNormalizerHooks kDefaultHooks = {CheckTypedFileName, AskTwoButtonsThroughQuestion,
                                           ShowErrorThroughFsBox, LookUpWithFindFirstFile};

// Fits NormalizePath to the one-argument call in g_PathServices. Without flags no question is
// asked and no container is walked, but the drive may still be read for the long names.
RcString NormalizeWithoutFlags(const RcString& path) { return NormalizePath(path, 0, nullptr); }

void ShowInvalidPath(const RcString& part, WindowBase* owner) {
    RcString text;
    text.InitCopy(GetText(kTextInvalidPathBefore));
    AppendStr(text, part);
    AppendTextId(text, kTextInvalidPathAfter);
    g_PathNormalizerHooks.showError(text, owner);
    text.Release();
}

}  // namespace

PathNormalizerHooks g_PathNormalizerHooks = kDefaultHooks;

void ResetPathNormalizerHooks() { g_PathNormalizerHooks = kDefaultHooks; }

RcString NormalizePath(const RcString& path, uint32_t flags, WindowBase* owner) {
    // Two buffers are needed because the dot step reads marked while it writes normal.
    PathBuffer marked(path.length + 16);
    PathBuffer normal(path.length + 16);
    if (!TrimAndMarkBoundaries(path, marked) || !ResolveDotComponents(marked.Text(), marked.Length(), normal)) {
        RcString empty;
        empty.InitBlanks(0);
        return empty;
    }
    RcString checked = normal.ToString();
    // The name lookups and the container walk run for a valid composite path only. Other text that
    // got through the first steps is returned as they left it, so a caller that needs a valid path
    // tests the result, as ParsePathList does.
    const bool composite = IsValidCompositePath(checked);
    checked.Release();
    if (composite) {
        ReplaceWithLongNames(normal, flags, owner);
        if ((flags & (kNormalizeThroughContainers | kNormalizeAskContainers)) != 0) {
            ResolveContainers(normal, flags, owner);
        }
    }
    return normal.ToString();
}

void InstallPathNormalizer() { g_PathServices.normalizePath = NormalizeWithoutFlags; }

SortedVector* ParsePathList(const RcString& text, WindowBase* owner, int fileNames) {
    SortedVector* paths = new SortedVector;
    paths->Init(0, CompareStrings, kStringsNoCase);
    const RcString& separator = GetText(kTextListSeparator);
    int32_t start = 0;
    // With a one-character separator "a;b" yields the part at 0, then start is 2 and yields the
    // part there, then start is 4 and the loop ends. An empty separator takes the whole text as
    // one part and moves start past the end.
    while (start <= text.length) {
        int32_t end = separator.length > 0 ? text.Find(start, separator) : -1;
        if (end < 0) end = text.length;
        RcString part = text.Mid(start, end - start);
        start = end + (separator.length > 0 ? separator.length : 1);
        TrimBlanks(part);
        if (part.IsEmpty()) {
            part.Release();
            continue;
        }
        RcString accepted;
        bool ok;
        if (fileNames) {
            // Masks stay as typed: normalising would drop the final '.' that
            // makes "*." mean "names without an extension".
            ok = g_PathNormalizerHooks.checkFileNameInput(part, &accepted, owner) != 0;
        } else {
            accepted = NormalizePath(part, kNormalizeThroughContainers, owner);
            ok = IsValidCompositePath(accepted);
            // The refused path is released here because the common exit below frees just the
            // vector and its strings. The message needs part as it was typed, so part is released
            // after it.
            if (!ok) {
                accepted.Release();
                ShowInvalidPath(part, owner);
            }
        }
        part.Release();
        if (!ok) {
            // One bad part refuses the whole list, including the strings inserted so far, which
            // are freed before the vector.
            ClearStringVector(paths);
            delete paths;
            return nullptr;
        }
        paths->Insert(NewStringCopy(accepted));
        accepted.Release();
    }
    if (!fileNames && paths->Count() == 0) {
        // The vector is empty here, so there are no strings to clear first.
        delete paths;
        RcString message;
        message.InitCopy(GetText(kTextNoPath));
        g_PathNormalizerHooks.showError(message, owner);
        message.Release();
        return nullptr;
    }
    return paths;
}
