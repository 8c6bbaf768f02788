/*
 * Holds the options a file window opens with and moves them to and from a configuration section. A
 * new description starts with its type's defaults; Load then replaces sizes, columns, filter and
 * set names from a section, and Save writes the same values back. Which keys take part depends on
 * the type: only windows with a directory list have columns and a filter, and only
 * tree-with-directory windows a tree width. When the filter changes, NoteFilterChange moves the
 * set name to the base name. Copies share the entries pointer, so its release is a separate,
 * explicit step.
 */
#include "windows/description/window_description.h"

#include <algorithm>

#include "foundation/config/config_values.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"

namespace {

// Text table ids of the key names; Load and Save must use the same id for a value to be found
// again.
constexpr int kWidthKey = 455;
constexpr int kHeightKey = 456;
constexpr int kTreeWidthKey = 457;
constexpr int kNameWidthKey = 487;
constexpr int kExtWidthKey = 488;
constexpr int kSetNameKey = 104;
constexpr int kBaseSetNameKey = 493;

constexpr int kDefaultSetNameText = 41;
constexpr int kSetNameSeparatorText = 23;
constexpr int kDefaultSectionSuffixText = 59;

constexpr int kDirectorySectionText = 489;
constexpr int kMultiDirectorySectionText = 490;
constexpr int kTreeSectionText = 492;
constexpr int kTreeDirectorySectionText = 486;
constexpr int kSearchResultSectionText = 491;

// Every text field, for the copies and releases done field by field.
RcString WindowDescription::* const kTextFields[] = {
    &WindowDescription::innerPath,   &WindowDescription::rootPart,        &WindowDescription::secondPath,
    &WindowDescription::currentName, &WindowDescription::settingsSection, &WindowDescription::setName,
    &WindowDescription::baseSetName, &WindowDescription::resultText,
};

// Index of FileFilter::switches of each size display flag.
constexpr int kLargerUnitsSwitch = 0;
constexpr int kDigitGroupingSwitch = 1;

// A stored size or width: any non-negative number; false with the task error
// pending when missing or malformed.
bool ReadStoredNumber(const RcString& section, int key, int32_t* value) {
    *value = ReadConfigInt(section, GetText(key), 0, INT32_MAX);
    // Success is judged by the task error and not by the value, so the caller must clear any
    // earlier error before the first read.
    return TakeTaskError(0) == 0;
}

// A name that may be missing (an empty name is never written): empty then.
void ReadOptionalName(const RcString& section, int key, RcString* name) {
    RcString value = ReadConfigString(section, GetText(key));
    // A missing name is no failure, so its error must not stay pending after a Load that returns
    // 1.
    SetTaskError(0);
    name->Assign(value);
    value.Release();
}

// The set name of a named-set section of the type (the prefix, the
// separator, the name); false for any other section.
bool NamedSetOfSection(int32_t type, const RcString& section, RcString* setName) {
    const RcString& prefix = WindowSectionPrefix(type);
    // Without this exit a type with no prefix would be matched on the separator alone.
    if (prefix.IsEmpty()) return false;
    AutoString lead(ConcatStr(prefix, GetText(kSetNameSeparatorText)));
    const int32_t leadLength = lead->GetLength();
    // The length is tested first so that the comparison stays inside the section's text. A section
    // that is exactly the lead still counts as a named set.
    if (section.GetLength() < leadLength ||
        CompareBytes(section.CStr(), leadLength, lead->CStr(), leadLength) != 0)
        return false;
    RcString rest = section.Mid(leadLength, section.GetLength() - leadLength);
    setName->Assign(rest);
    rest.Release();
    return true;
}

// The directory list's filter treats directories by its window's type.
void SetDirectoryMode(int32_t type, FileFilter* filter) {
    // Tree windows and folder trees match neither test and keep the filter's mode.
    if (type == kDirectoryWindow || type == kTreeDirectoryWindow) filter->directoryMode = kFilterDirsBySortWord;
    if (type == kMultiDirectoryWindow || type == kSearchResultWindow) filter->directoryMode = kFilterDirsPass;
}

}  // namespace

const RcString& WindowSectionPrefix(int32_t type) {
    switch (type) {
    case kDirectoryWindow: return GetText(kDirectorySectionText);
    case kMultiDirectoryWindow: return GetText(kMultiDirectorySectionText);
    case kTreeWindow: return GetText(kTreeSectionText);
    case kTreeDirectoryWindow: return GetText(kTreeDirectorySectionText);
    case kSearchResultWindow: return GetText(kSearchResultSectionText);
    default: return SharedEmptyText();
    }
}

RcString DefaultWindowSection(int32_t type) {
    return ConcatStr(WindowSectionPrefix(type), GetText(kDefaultSectionSuffixText));
}

// Builds the name that NamedSetOfSection takes apart, so both must join prefix and separator in
// the same way.
RcString NamedSetSection(int32_t type, const RcString& setName) {
    AutoString lead(ConcatStr(WindowSectionPrefix(type), GetText(kSetNameSeparatorText)));
    return ConcatStr(lead, setName);
}

WindowDescription::WindowDescription(int32_t windowType, const RcString& path, int32_t left, int32_t top,
                                     int32_t report)
    : type(windowType), x(left), y(top), width(0), height(0), treeWidth(0),
      settingsSource(kSettingsTypeDefault), reportMissing(report), paneFocus(0), doneFlag(nullptr),
      minimised(0), desktop(kCurrentDesktopIndex), keepGivenSize(0), nameWidth(0), extWidth(0),
      entries(nullptr), entriesRelease(nullptr) {
    // Texts and filter are set up before anything is assigned to them or read from them.
    InitTexts();
    filter.Init();
    RcString container = GetContainerPart(path);
    RcString inner = GetInnerPart(path);
    rootPart.Assign(container);
    innerPath.Assign(inner);
    container.Release();
    inner.Release();
    setName.Assign(GetText(kDefaultSetNameText));
    SetDirectoryMode(type, &filter);

    const DescriptionMetrics metrics = CurrentDescriptionMetrics();
    nameWidth = kDefaultNameChars * metrics.charWidth;
    extWidth = kDefaultExtensionChars * metrics.charWidth;
    // The default width depends on the filter's size display flags, so the filter has to be
    // initialised by now.
    const WindowSize size = DefaultWindowSize(metrics, type, SizeColumnWidth(metrics));
    width = size.width;
    height = size.height;
    if (type == kTreeDirectoryWindow) treeWidth = DefaultTreeWidth(metrics);
}

// Assign writes over existing texts and an existing filter, so both are set up first. The plain
// fields need no start values, because Assign sets each of them.
WindowDescription::WindowDescription(const WindowDescription& other) {
    InitTexts();
    filter.Init();
    Assign(other);
}

WindowDescription& WindowDescription::operator=(const WindowDescription& other) {
    Assign(other);
    return *this;
}

// Does not free entries, since a copy may still hold the same pointer. Whoever owns the list calls
// ReleaseEntries, or hands it on with TakeEntries, before the description goes away.
WindowDescription::~WindowDescription() {
    ReleaseTexts();
    filter.Destroy();
}

// Works through kTextFields, as do release and copy. A new RcString member has to be added to that
// table, or it is left out of all three.
void WindowDescription::InitTexts() {
    for (RcString WindowDescription::* field : kTextFields) (this->*field).InitBlanks(0);
}

void WindowDescription::ReleaseTexts() {
    for (RcString WindowDescription::* field : kTextFields) (this->*field).Release();
}

// Renews only the texts and the filter; type, position, sizes and entries keep their values.
void WindowDescription::Clear() {
    ReleaseTexts();
    InitTexts();
    filter.Destroy();
    filter.Init();
}

// Clears the pointer in this description only; copies made earlier still hold it.
void* WindowDescription::TakeEntries() {
    void* list = entries;
    entries = nullptr;
    return list;
}

void WindowDescription::ReleaseEntries() {
    void* list = TakeEntries();
    // The pointer is already null here, so a second call frees nothing. Without a release function
    // the list is just dropped.
    if (list && entriesRelease) entriesRelease(list);
}

void WindowDescription::CopyFrom(const WindowDescription& other) { Assign(other); }

void WindowDescription::Assign(const WindowDescription& other) {
    if (this == &other) return;
    type = other.type;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    treeWidth = other.treeWidth;
    settingsSource = other.settingsSource;
    reportMissing = other.reportMissing;
    paneFocus = other.paneFocus;
    doneFlag = other.doneFlag;
    minimised = other.minimised;
    desktop = other.desktop;
    keepGivenSize = other.keepGivenSize;
    nameWidth = other.nameWidth;
    extWidth = other.extWidth;
    // From here both descriptions hold the same list, and only one may release it. A list held
    // here before is overwritten without being freed.
    entries = other.entries;
    entriesRelease = other.entriesRelease;
    for (RcString WindowDescription::* field : kTextFields) (this->*field).Assign(other.*field);
    filter.Assign(other.filter);
}

void WindowDescription::LoadDefaults(const DescriptionMetrics& metrics) {
    if (ShowsDirectoryList(type)) {
        nameWidth = kDefaultNameChars * metrics.charWidth;
        extWidth = kDefaultExtensionChars * metrics.charWidth;
        filter.Reset();
    }
    // Comes after the filter reset, because the size column's width follows the filter's display
    // flags.
    const WindowSize size = DefaultWindowSize(metrics, type, SizeColumnWidth(metrics));
    width = size.width;
    height = size.height;
    if (type == kTreeDirectoryWindow) treeWidth = DefaultTreeWidth(metrics);
    setName.Assign(GetText(kDefaultSetNameText));
    baseSetName.Assign(SharedEmptyText());
}

int WindowDescription::Load(const RcString& section) {
    const DescriptionMetrics metrics = CurrentDescriptionMetrics();
    if (section.IsEmpty()) {
        LoadDefaults(metrics);
        return 1;
    }
    // An error left by earlier work would make the first read look failed.
    SetTaskError(0);
    // Everything is read before anything changes, so a failure keeps the
    // description as it was.
    int32_t storedWidth, storedHeight, storedTree = treeWidth, storedName = nameWidth, storedExt = extWidth;
    if (!ReadStoredNumber(section, kWidthKey, &storedWidth)) return 0;
    if (!ReadStoredNumber(section, kHeightKey, &storedHeight)) return 0;
    if (type == kTreeDirectoryWindow && !ReadStoredNumber(section, kTreeWidthKey, &storedTree)) return 0;
    const bool hasColumns = ShowsDirectoryList(type);
    if (hasColumns) {
        if (!ReadStoredNumber(section, kNameWidthKey, &storedName)) return 0;
        if (!ReadStoredNumber(section, kExtWidthKey, &storedExt)) return 0;
        // The filter loads straight into this object and not into a local, so it comes after every
        // other read that can fail.
        if (!filter.Load(section)) return 0;
    }

    const WindowSize minimum = MinimumWindowSize(metrics, type);
    // With a character width of 7 the cap is 1785, so a stored 2000 loads as 1785. While the
    // metrics are all 0 the cap is 0, and both columns load as 0.
    const int32_t widestColumn = kMaxColumnChars * metrics.charWidth;
    width = std::max(storedWidth, minimum.width);
    height = std::max(storedHeight, minimum.height);
    treeWidth = storedTree;
    nameWidth = std::min(storedName, widestColumn);
    extWidth = std::min(storedExt, widestColumn);

    // In a named set's section the name comes from the section itself, and the two stored names
    // are not read.
    if (!NamedSetOfSection(type, section, &setName)) {
        ReadOptionalName(section, kSetNameKey, &setName);
        ReadOptionalName(section, kBaseSetNameKey, &baseSetName);
    }
    return 1;
}

void WindowDescription::Save(const RcString& section) const {
    WriteConfigInt(section, GetText(kWidthKey), width);
    WriteConfigInt(section, GetText(kHeightKey), height);
    if (type == kTreeDirectoryWindow) WriteConfigInt(section, GetText(kTreeWidthKey), treeWidth);
    if (ShowsDirectoryList(type)) {
        WriteConfigInt(section, GetText(kNameWidthKey), nameWidth);
        WriteConfigInt(section, GetText(kExtWidthKey), extWidth);
        filter.Save(section);
    }
    AutoString sectionSet;
    const bool namedSection = NamedSetOfSection(type, section, &sectionSet.Get());
    // A named set's section stores its own set name, even when setName is empty after a detach or
    // names another set.
    WriteConfigString(section, GetText(kSetNameKey), namedSection ? sectionSet.Get() : setName);
    WriteConfigString(section, GetText(kBaseSetNameKey), baseSetName);
}

int32_t WindowDescription::SizeColumnWidth(const DescriptionMetrics& metrics) const {
    // The leading :: is needed because the member of the same name hides the free function here.
    return ::SizeColumnWidth(metrics, filter.switches[kLargerUnitsSwitch] != 0,
                             filter.switches[kDigitGroupingSwitch] != 0);
}

void WindowDescription::SplitWidth(const DescriptionMetrics& metrics, int32_t total) {
    // If 500 is left after the fixed columns and the extension takes 30, the name gets 2 * (470 /
    // 5) = 188 and the tree 500 - 188 - 30 + 10 = 292.
    const PaneSplit split = SplitPaneWidth(metrics, total, SizeColumnWidth(metrics));
    treeWidth = split.treeWidth;
    nameWidth = split.nameWidth;
    extWidth = split.extWidth;
}

void WindowDescription::DetachSettingsSet() {
    // Without this exit a second detach would overwrite the base name with an empty one.
    if (setName.IsEmpty()) return;
    baseSetName.Assign(setName);
    setName.Assign(SharedEmptyText());
}

void WindowDescription::NoteFilterChange(const WindowDescription& old) {
    // Call it after the change, with a copy taken before it. Only the filter counts: new sizes or
    // column widths do not detach the set.
    if (!filter.Equals(old.filter)) DetachSettingsSet();
}
