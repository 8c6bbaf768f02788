#pragma once
#include <cstdint>

#include "foundation/paths/file_filter.h"
#include "foundation/text/rc_string.h"
#include "windows/description/description_sizes.h"
// What a file window opens and how: its type, its path, where it stands, its
// size, the named settings set it uses and its selection and column layout.
// Every road that opens a file window fills one in; the window keeps a copy
// as its current options and loads and saves it in its configuration
// section.

// x and y of a window that is placed as a new one.
constexpr int32_t kNoWindowPosition = INT32_MIN;
// desktop of a window that belongs to whichever desktop is current.
constexpr int32_t kCurrentDesktopIndex = -1;

// Where the opener takes the options from.
enum SettingsSource : int32_t {
    kSettingsTypeDefault = 0,    // the type's default section
    kSettingsOfNamedSet = 1,     // the named settings set setName
    kSettingsFromSection = 2,    // the section settingsSection
    kSettingsAlreadyLoaded = 3,  // nothing more to load
};

// The outcome an opener reports through doneFlag when the window failed.
constexpr int32_t kWindowOpenFailed = 2;

struct WindowDescription {
    int32_t type;               // WindowType
    int32_t x, y;               // kNoWindowPosition: placed as a new window
    int32_t width, height;      // client size
    int32_t treeWidth;          // tree-with-directory windows
    RcString innerPath;         // the path after its container part
    RcString rootPart;          // the container part, "C:" for a drive path
    RcString secondPath;        // tree-with-directory windows: the tree's root, when not the drive's
    RcString currentName;       // the entry to make current, empty for none
    int32_t settingsSource;     // SettingsSource
    RcString settingsSection;   // for kSettingsFromSection
    RcString setName;           // the named settings set in use
    RcString baseSetName;       // the set the changed settings came from
    int32_t reportMissing;      // report a path that cannot be opened
    int32_t paneFocus;          // tree-with-directory: the directory pane has the focus
    int32_t* doneFlag;          // where the opener reports its outcome
    int32_t minimised;
    int32_t desktop;            // 0 to 3, or kCurrentDesktopIndex
    int32_t keepGivenSize;      // the caller's size wins over the loaded one
    int32_t nameWidth;
    int32_t extWidth;
    RcString resultText;        // search-result windows: shown with the title
    // Folder trees: their seven texts; search results: the found paths. The
    // description owns it until a window takes it; copies share the pointer
    // and only one holder frees it, through entriesRelease (null: nothing
    // to free).
    void* entries;
    void (*entriesRelease)(void* entries);
    FileFilter filter;

    // The path split into container part and inner path, the type's default
    // sizes and column widths, the type's default settings and set name.
    WindowDescription(int32_t windowType, const RcString& path, int32_t left, int32_t top, int32_t report);
    WindowDescription(const WindowDescription& other);
    WindowDescription& operator=(const WindowDescription& other);
    ~WindowDescription();

    // Empty texts and a default filter.
    void Clear();
    // Tells the opener the outcome (1 opened, kWindowOpenFailed), when it
    // asked through doneFlag.
    void ReportOutcome(int32_t result) const {
        if (doneFlag) *doneFlag = result;
    }
    // The list, now the caller's (entries null afterwards).
    void* TakeEntries();
    // Frees a list no window took (nothing when there is none).
    void ReleaseEntries();
    void CopyFrom(const WindowDescription& other);
    // Every field: texts share their blocks, the filter is copied field by
    // field, entries is copied as a pointer.
    void Assign(const WindowDescription& other);

    // The options from the section, or the type's defaults for an empty
    // name. 1 on success; 0 with the task error pending (the configuration
    // store's, or the filter's) and this description unchanged.
    int Load(const RcString& section);
    // Sizes, column widths, filter and set names; x and y are the window's.
    void Save(const RcString& section) const;

    // The size column as the filter's display flags choose it.
    int32_t SizeColumnWidth(const DescriptionMetrics& metrics) const;
    // Shares a total client width between tree pane and name and extension
    // columns (tree-with-directory windows).
    void SplitWidth(const DescriptionMetrics& metrics, int32_t total);

    // The settings no longer equal the named set: its name becomes the base.
    void DetachSettingsSet();
    // Detaches when the filter differs from the other description's.
    void NoteFilterChange(const WindowDescription& old);

    // The type's default sizes, column widths, filter and set name.
    void LoadDefaults(const DescriptionMetrics& metrics);

private:
    void InitTexts();
    void ReleaseTexts();
};

// The section prefix of a window type; the empty text for folder trees.
const RcString& WindowSectionPrefix(int32_t type);
// The prefix followed by the default section's suffix.
[[nodiscard]] RcString DefaultWindowSection(int32_t type);
// The section of the type's named settings set.
[[nodiscard]] RcString NamedSetSection(int32_t type, const RcString& setName);
