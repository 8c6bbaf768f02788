/*
 * Holds a file filter in two halves: a selection (name lists, dates, sizes, attributes) that
 * decides which entries pass, and a layout (sort words, column words, switches). Both are read
 * from and written to a configuration section, and older sort words are converted on reading. Init
 * must come before the other methods, since the resets assign to strings it creates, and Destroy
 * releases them. The halves meet in MatchEntry, where the top bits of the first sort word can
 * decide whether directories show. Read failures travel through the task error, so each half
 * clears it before its first read.
 */
#include "foundation/paths/file_filter.h"

#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"

namespace {

// The key constants are text table numbers: GetText turns them into the key names used in the
// section. The two default texts are the exception, being values that the resets assign.
constexpr int kLayoutTextKey = 47;
constexpr int kSelectionTextKey = 58;
constexpr int kDefaultSelectionText = 106;
constexpr int kDefaultLayoutText = 107;
constexpr int kDatesKey = 108;
constexpr int kAttributesKey = 109;
constexpr int kSizeMinimumKey = 110;
constexpr int kSizeMaximumKey = 111;
constexpr int kSwitchKeys[3] = {112, 113, 114};
constexpr int kOldSortWordKeys[2] = {115, 116};
constexpr int kSortWordKeys[2] = {117, 118};
constexpr int kColumnWordKeys[4] = {119, 120, 121, 122};

constexpr int32_t kDateNumberCount = 2 * kFilterDateCount;
constexpr int32_t kDateNumberWidth = 12;
constexpr uint32_t kNoSizeLimit = 0xFFFFFFFFu;
// A sort word uses all 32 bits: bit 31 is the descending bit of the eighth
// key of the second layout.
constexpr int32_t kSortWordMinimum = INT32_MIN;
constexpr int32_t kSortWordMaximum = INT32_MAX;
// Old sort words: seven 3-bit fields.
constexpr int32_t kOldSortWordMaximum = 0x1FFFFF;
// Old 3-bit fields count from 1 and so reach only criteria 0 to 6. Criterion 7 can therefore be
// appended to a converted word without repeating one of its keys.
constexpr uint32_t kAttributesCriterion = 7;

bool TaskErrorPending() { return TakeTaskError(0) != 0; }

// Reads a value that may be missing or bad: the default then, error cleared.
uint32_t ReadWordOr(const RcString& section, int keyText, uint32_t fallback) {
    // The full int32 range lets every 32-bit pattern through: kNoSizeLimit is stored as -1 and
    // comes back as 0xFFFFFFFF.
    const int32_t value = ReadConfigInt(section, GetText(keyText), INT32_MIN, INT32_MAX);
    if (TakeTaskError(1) != 0) return fallback;
    return uint32_t(value);
}

RcString ReadTextOrEmpty(const RcString& section, int keyText) {
    RcString text = ReadConfigString(section, GetText(keyText));
    // A missing text is no failure. This also wipes an error left by an earlier read, so callers
    // must check theirs before they come here.
    SetTaskError(0);
    return text;
}

// Keys of criteria counted from 1 in 3-bit fields, as today's 4-bit keys
// counted from 0 (ascending).
bool ConvertOldKeys(uint32_t old, int keyCount, uint32_t* keys) {
    *keys = 0;
    for (int n = 0; n < keyCount; ++n) {
        const uint32_t criterion = (old >> (3 * n)) & 7;
        // A field of 0 names no criterion, and criterion - 1 would wrap, so the whole word is
        // refused. Otherwise the two lowest fields 1 and 3 (bits 0x19) become 0x20; bit 3 of each
        // new key stays clear, which means ascending.
        if (criterion == 0) return false;
        *keys |= (criterion - 1) << (4 * n);
    }
    return true;
}

// Sort word n from its key, or from the older key when only that is there.
bool ReadSortWord(const RcString& section, int n, uint32_t* word) {
    const int32_t value = ReadConfigInt(section, GetText(kSortWordKeys[n]), kSortWordMinimum, kSortWordMaximum);
    const int32_t error = TakeTaskError(0);
    if (error == 0) {
        *word = uint32_t(value);
        return true;
    }
    // Only a missing key leads on to the older one; a bad value under the newer key fails at once.
    if (error != ErrConfigMissing) return false;
    // Without this the check after the next read would take the missing newer key for a failure of
    // that read.
    SetTaskError(0);
    const int32_t old = ReadConfigInt(section, GetText(kOldSortWordKeys[n]), 0, kOldSortWordMaximum);
    if (TaskErrorPending()) return false;
    const bool converted = n == 0 ? ConvertOldSortWord1(uint32_t(old), word)
                                  : ConvertOldSortWord2(uint32_t(old), word);
    // The number was within range but had an empty field, so the read itself reported nothing; the
    // failure gets its error here.
    if (!converted) SetTaskError(ErrConfigBadValue);
    return converted;
}

RcString FormatDates(const DateTime* dates) {
    RcString text;
    text.InitBlanks(0);
    for (int i = 0; i < kFilterDateCount; ++i) {
        const uint32_t words[2] = {dates[i].low, dates[i].high};
        for (uint32_t word : words) {
            RcString number;
            // The longest int32, -2147483648, has 11 characters, so a width of 12 leaves room for
            // a blank between neighbours.
            number.InitNumber(int32_t(word), kDateNumberWidth);
            RcString longer = ConcatStr(text, number);
            number.Release();
            text.Release();
            // Takes over the reference held by longer, which is why longer is not released. The
            // caller releases the finished text.
            text = longer;
        }
    }
    return text;
}

}  // namespace

// Bits 0-17 hold six keys and bits 18-20 the placement, which moves to bit 28. Example: fields 1
// to 6 with placement 1 (0x758D1) give keys 0x543210 and the result 0x17543210. On false,
// *converted is not written.
bool ConvertOldSortWord1(uint32_t old, uint32_t* converted) {
    uint32_t keys;
    if (!ConvertOldKeys(old, 6, &keys)) return false;
    const uint32_t placement = (old >> 18) & 7;
    *converted = keys | (kAttributesCriterion << 24) | (placement << 28);
    return true;
}

// All seven fields are keys here, and criterion 7 becomes the eighth, ascending because bit 31
// stays clear. Fields 1 to 7 (0x1F58D1) give 0x76543210.
bool ConvertOldSortWord2(uint32_t old, uint32_t* converted) {
    uint32_t keys;
    if (!ConvertOldKeys(old, 7, &keys)) return false;
    *converted = keys | (7u << 28);
    return true;
}

void FileFilter::Init() {
    selectionText.InitBlanks(0);
    layoutText.InitBlanks(0);
    InitNameLists(&nameLists);
    for (DateTime& date : dates) date.InitNull();
    Reset();
    // Belongs to neither half: Reset, Load and Save leave it alone, while Assign copies it and
    // Equals compares it.
    directoryMode = kFilterDirsBySortWord;
}

void FileFilter::Destroy() {
    selectionText.Release();
    layoutText.Release();
    ReleaseNameLists(&nameLists);
}

void FileFilter::Reset() {
    ResetSelection();
    ResetLayout();
}

void FileFilter::ResetSelection() {
    selectionText.Assign(GetText(kDefaultSelectionText));
    for (DateTime& date : dates) date.InitNull();
    attributeCondition = 0;
    sizeMinimum = 0;
    sizeMaximum = kNoSizeLimit;
    containersPass = 0;
    ResetNameLists(&nameLists);
}

void FileFilter::ResetLayout() {
    layoutText.Assign(GetText(kDefaultLayoutText));
    for (int i = 0; i < 4; ++i) columnWords[i] = kDefaultColumnWords[i];
    for (int i = 0; i < 2; ++i) sortWords[i] = kDefaultSortWords[i];
    for (int i = 0; i < 3; ++i) switches[i] = kDefaultSwitches[i];
}

int FileFilter::Load(const RcString& section) {
    // Layout first, into a copy, so that a failure leaves this filter as it
    // was; the selection half commits only as a whole.
    FileFilter layout;
    layout.Init();
    int loaded = layout.LoadLayout(section);
    // LoadSelection changes this filter only when it returns 1, and nothing after it can fail, so
    // both halves change together or not at all.
    if (loaded) loaded = LoadSelection(section);
    if (loaded) CopyLayout(layout);
    layout.Destroy();
    return loaded;
}

int FileFilter::LoadSelection(const RcString& section) {
    SetTaskError(0);
    int32_t numbers[kDateNumberCount];
    ReadConfigInts(section, GetText(kDatesKey), numbers, kDateNumberCount, INT32_MIN, INT32_MAX);
    if (TaskErrorPending()) return 0;
    const int32_t attributes = ReadConfigInt(section, GetText(kAttributesKey), INT32_MIN, INT32_MAX);
    if (TaskErrorPending()) return 0;
    // Read into a local set so that a bad list leaves nameLists untouched. Both ways out from here
    // must release it.
    NameLists lists;
    InitNameLists(&lists);
    if (!LoadNameLists(&lists, section)) {
        ReleaseNameLists(&lists);
        return 0;
    }
    // The required values are all in hand and no failure return follows, so members may now be
    // overwritten. The text and the size limits are optional.
    RcString selection = ReadTextOrEmpty(section, kSelectionTextKey);
    selectionText.Assign(selection);
    selection.Release();
    for (int i = 0; i < kFilterDateCount; ++i) {
        // Low word before high word, the order in which FormatDates writes them.
        dates[i].low = uint32_t(numbers[2 * i]);
        dates[i].high = uint32_t(numbers[2 * i + 1]);
    }
    attributeCondition = uint32_t(attributes);
    sizeMinimum = ReadWordOr(section, kSizeMinimumKey, 0);
    sizeMaximum = ReadWordOr(section, kSizeMaximumKey, kNoSizeLimit);
    CopyNameLists(&nameLists, &lists);
    ReleaseNameLists(&lists);
    // Save does not store this flag, so loading turns it off instead of keeping the state of the
    // previous selection.
    containersPass = 0;
    return 1;
}

int FileFilter::LoadLayout(const RcString& section) {
    SetTaskError(0);
    uint32_t sorts[2];
    for (int n = 0; n < 2; ++n) {
        // Sort and column words are required and wait in locals until all are read; a failure
        // leaves the members as they were.
        if (!ReadSortWord(section, n, &sorts[n])) return 0;
    }
    uint32_t columns[4];
    for (int n = 0; n < 4; ++n) {
        columns[n] = uint32_t(ReadConfigInt(section, GetText(kColumnWordKeys[n]), INT32_MIN, INT32_MAX));
        if (TaskErrorPending()) return 0;
    }
    for (int n = 0; n < 3; ++n) {
        // Written straight into the members, since no failure return follows. The error is cleared
        // because a switch that cannot be read must not fail the load.
        switches[n] = ReadConfigBool(section, GetText(kSwitchKeys[n]));
        SetTaskError(0);
    }
    RcString layout = ReadTextOrEmpty(section, kLayoutTextKey);
    layoutText.Assign(layout);
    layout.Release();
    for (int n = 0; n < 2; ++n) sortWords[n] = sorts[n];
    for (int n = 0; n < 4; ++n) columnWords[n] = columns[n];
    return 1;
}

void FileFilter::Save(const RcString& section) const {
    RcString dateText = FormatDates(dates);
    WriteConfigString(section, GetText(kDatesKey), dateText);
    dateText.Release();
    WriteConfigInt(section, GetText(kAttributesKey), int32_t(attributeCondition));
    // The size range is part of a saved selection like the dates.
    WriteConfigInt(section, GetText(kSizeMinimumKey), int32_t(sizeMinimum));
    WriteConfigInt(section, GetText(kSizeMaximumKey), int32_t(sizeMaximum));
    // Only the newer keys are written. ReadSortWord tries them first, so older keys left in the
    // section no longer count.
    for (int n = 0; n < 2; ++n) WriteConfigInt(section, GetText(kSortWordKeys[n]), int32_t(sortWords[n]));
    for (int n = 0; n < 4; ++n) WriteConfigInt(section, GetText(kColumnWordKeys[n]), int32_t(columnWords[n]));
    for (int n = 0; n < 3; ++n) WriteConfigBool(section, GetText(kSwitchKeys[n]), switches[n]);
    WriteConfigString(section, GetText(kSelectionTextKey), selectionText);
    WriteConfigString(section, GetText(kLayoutTextKey), layoutText);
    SaveNameLists(&nameLists, section);
}

bool FileFilter::AttributesPass(uint32_t attributes) const {
    static const struct {
        int shift;
        uint32_t bit;
    } kFields[] = {{kFilterReadOnlyShift, kEntryReadOnly},
                   {kFilterArchiveShift, kEntryArchive},
                   {kFilterSystemShift, kEntrySystem},
                   {kFilterHiddenShift, kEntryHidden}};
    int conditions = 0;
    int held = 0;
    for (const auto& field : kFields) {
        // Each attribute has a 4-bit field: 1 wants it clear, 2 wants it set, and other values put
        // no condition on it.
        const uint32_t condition = (attributeCondition >> field.shift) & 0xF;
        if (condition != 1 && condition != 2) continue;
        ++conditions;
        const bool set = (attributes & field.bit) != 0;
        if (set == (condition == 2)) ++held;
    }
    // No condition at all passes in both combinations.
    if (conditions == 0) return true;
    // Example: read-only must be set and hidden must be clear. A file with both attributes meets
    // one condition of two, so it passes with kFilterAnyCondition and fails without it.
    return (attributeCondition & kFilterAnyCondition) ? held > 0 : held == conditions;
}

bool FileFilter::MatchEntry(const FilterEntryInfo& entry) const {
    const uint32_t placement = sortWords[0] >> 28;
    if (entry.isDirectory) {
        if (directoryMode == kFilterNoDirs) return false;
        if (directoryMode != kFilterDirsBySortWord) return true;
        // Only the low two placement bits show directories: 1 shows them, while 0 and 4 hide them.
        return (placement & 3) != 0;
    }
    if (IsContainerNameEntry(*entry.name)) {
        // Skips the name, date, size and attribute tests. Without the flag, a container not hidden
        // below is tested like a plain file.
        if (containersPass) return true;
        // Containers placed with the directories are hidden with them.
        if (directoryMode == kFilterDirsBySortWord && placement == 4) return false;
    }
    if (!MatchNameLists(&nameLists, *entry.name)) return false;
    // The order must match the pairs in dates: 0 and 1 for creation, 2 and 3 for last write, 4 and
    // 5 for last access.
    const DateTime* times[3] = {&entry.creationTime, &entry.lastWriteTime, &entry.lastAccessTime};
    for (int i = 0; i < 3; ++i) {
        // A time the entry does not have cannot reject it, even when a range is set for it.
        if (!times[i]->IsSet()) continue;
        const DateTime& from = dates[2 * i];
        const DateTime& to = dates[2 * i + 1];
        // Both ends are inclusive: a time equal to a limit passes, and an unset end leaves that
        // side open.
        if (from.IsSet() && DateTime::Compare(*times[i], from) < 0) return false;
        if (to.IsSet() && DateTime::Compare(*times[i], to) > 0) return false;
    }
    if (entry.size < sizeMinimum) return false;
    // The maximum 0xFFFFFFFF means no limit, also for files beyond 4 GB.
    if (sizeMaximum != kNoSizeLimit && entry.size > sizeMaximum) return false;
    return AttributesPass(entry.attributes);
}

void FileFilter::RemoveRejected(SortedVector* entries, DescribeEntry describe) const {
    // One pass that moves every kept element down over the rejected ones, so
    // that a list with many hidden entries costs one walk, not one move of
    // the rest per removal. No other task may see the list half moved.
    EnterNoSwitch();
    int32_t kept = 0;
    for (int32_t i = 0; i < entries->count; ++i) {
        void* element = entries->items[i];
        FilterEntryInfo info;
        describe(element, &info);
        // Directories stay whatever directoryMode says, because MatchEntry is not asked about
        // them. Since kept never passes i, no unread slot is overwritten, and the kept elements
        // hold their order, so the list stays sorted. Rejected elements leave the list but are not
        // freed here.
        if (info.isDirectory || MatchEntry(info)) entries->items[kept++] = element;
    }
    const bool removedAny = kept < entries->count;
    entries->count = kept;
    // Give back the slots no longer used, step by step as single removals
    // would; the loop ends when a step changes nothing.
    while (removedAny) {
        const int32_t before = entries->capacity;
        entries->Resize();
        if (entries->capacity >= before) break;
    }
    LeaveNoSwitch();
}

// Shared by Load and Assign; the target must have been through Init, as its layoutText is assigned
// to.
void FileFilter::CopyLayout(const FileFilter& other) {
    layoutText.Assign(other.layoutText);
    for (int i = 0; i < 4; ++i) columnWords[i] = other.columnWords[i];
    for (int i = 0; i < 2; ++i) sortWords[i] = other.sortWords[i];
    for (int i = 0; i < 3; ++i) switches[i] = other.switches[i];
}

void FileFilter::Assign(const FileFilter& other) {
    if (this == &other) return;
    directoryMode = other.directoryMode;
    selectionText.Assign(other.selectionText);
    CopyNameLists(&nameLists, &other.nameLists);
    for (int i = 0; i < kFilterDateCount; ++i) dates[i] = other.dates[i];
    attributeCondition = other.attributeCondition;
    sizeMinimum = other.sizeMinimum;
    sizeMaximum = other.sizeMaximum;
    containersPass = other.containersPass;
    CopyLayout(other);
}

// Compares the same fields that Assign copies, so a filter equals its copy. A new field has to go
// into both.
bool FileFilter::Equals(const FileFilter& other) const {
    if (directoryMode != other.directoryMode || !selectionText.Equals(other.selectionText) ||
        !EqualNameLists(&nameLists, &other.nameLists) || attributeCondition != other.attributeCondition ||
        sizeMinimum != other.sizeMinimum || sizeMaximum != other.sizeMaximum ||
        !layoutText.Equals(other.layoutText) || containersPass != other.containersPass) {
        return false;
    }
    for (int i = 0; i < kFilterDateCount; ++i) {
        if (DateTime::Compare(dates[i], other.dates[i]) != 0) return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (columnWords[i] != other.columnWords[i]) return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (sortWords[i] != other.sortWords[i]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (switches[i] != other.switches[i]) return false;
    }
    return true;
}
