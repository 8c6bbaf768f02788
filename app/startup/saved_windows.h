#pragma once
#include <cstdint>

#include "app/startup/saved_window_lists.h"
#include "foundation/text/rc_string.h"
// Windows come back from saved-window sections: those the end sequence wrote
// for the next start, and those an operation closed for a while (Update
// Directory, floppy disk copy and format). Each window type is opened again
// by a replaceable entry that the code owning the window installs; an entry
// left at its default opens nothing. The section is always deleted
// afterwards, without marking the configuration changed.

enum SavedWindowType : int32_t {
    kSavedDirectoryWindow = 1,
    kSavedMultiDirectoryWindow = 2,
    kSavedTreeWindow = 3,
    kSavedFolderTreeWindow = 4,
    kSavedTreeWithDirectoryWindow = 5,
    kSavedSearchResultWindow = 6,
    kSavedMainMenuWindow = 7,
    kSavedTextEditor = 8,
    kSavedFileViewer = 9,
    kSavedFileDialog = 10,
};

// A coordinate the section did not hold: the window is placed as a new one.
constexpr int32_t kNoSavedPosition = INT32_MIN;
// The desktop of a window that belongs to whichever desktop is current.
constexpr int32_t kCurrentDesktop = -1;
constexpr int32_t kLastDesktop = 3;

// Where a restored window stands and how it shows.
struct SavedPlacement {
    int32_t left, top;  // screen coordinates, or kNoSavedPosition
    bool minimised;
    int32_t desktop;    // 0 to kLastDesktop, or kCurrentDesktop
};

// What opening outcome a file window reports; 0 while it is still opening.
enum SavedWindowOutcome : int32_t {
    kSavedWindowOpening = 0,
    kSavedWindowOpened = 1,
    kSavedWindowFailed = 2,
};

// A file window (types 1 to 6) to open; it loads its options from the
// section itself, which stays until the opener reports its outcome.
struct SavedFileWindow {
    int32_t type;
    RcString path;
    RcString secondPath;  // the directory pane of type 5
    RcString section;
    SavedPlacement placement;
    // Types 4 and 6: the result text, and the list the window kept in this
    // run (none when the section's id names no such list); the window takes
    // the list by clearing it here.
    RcString resultText;
    SavedWindowList list;
    int32_t* outcome;  // where the opener reports a SavedWindowOutcome

    SavedFileWindow();
    ~SavedFileWindow();
    SavedFileWindow(const SavedFileWindow&) = delete;
    SavedFileWindow& operator=(const SavedFileWindow&) = delete;
};

// A text editor (type 8) or a file viewer (type 9): restored from the
// section, which stays while the entry runs.
struct SavedEditorWindow {
    const RcString& section;
    SavedPlacement placement;
    int32_t number;  // handed to the editor as saved
};
struct SavedViewerWindow {
    const RcString& section;
    const RcString& path;
    bool textMode;
    SavedPlacement placement;
    int32_t number;
};

// The parts that open each window type again. The main menu window (type 7)
// is made by g_AppStartEntries.createMainMenuWindow.
struct SavedWindowOpeners {
    // Runs as a task of its own and owns the description: it reports the
    // outcome through description->outcome and frees it. Default: reports a
    // failure (nothing opened).
    void (*openFileWindow)(SavedFileWindow* description);
    // Defaults: nothing.
    void (*restoreTextEditor)(const SavedEditorWindow& window);
    void (*restoreFileViewer)(const SavedViewerWindow& window);
    // A file-selection dialog that waits to read its directory again, by
    // its serial id; runs as a task of its own. Default: nothing.
    void (*reloadDialog)(int32_t serialId);
};
extern SavedWindowOpeners g_SavedWindowOpeners;
void ResetSavedWindowOpeners();

// Opens the window saved in the section again and deletes the section. At
// start the stored position is taken relative to the work area.
void RestoreSavedWindow(const RcString& section, bool atStart);
// The windows a floppy disk operation closed come back through the
// program's restore entry (g_AppStartEntries.restoreSavedWindow), as the
// windows saved at exit do.
void ConnectDriveWindowRestore();
