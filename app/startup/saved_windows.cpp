/*
 * Reads a saved-window section, opens the window it describes through a replaceable entry, and
 * deletes the section. RestoreSavedWindow reads the type and RestoreOfType picks the path: file
 * windows and dialogs get a task of their own, while editors, viewers and the main menu are
 * restored directly. Values are read under the configuration lock, which is released before an
 * opener runs. A file window's opener reports through an outcome variable that the restoring task
 * waits on, so the section outlives the opening.
 */
#include "app/startup/saved_windows.h"

#include "app/startup/start_entries.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextWindowTypeKey = 76;
constexpr int kTextMinimisedKey = 73;
constexpr int kTextPathKey = 74;
constexpr int kTextLeftKey = 453;
constexpr int kTextTopKey = 454;
constexpr int kTextDesktopKey = 567;
constexpr int kTextListKey = 573;
constexpr int kTextResultKey = 574;
constexpr int kTextSecondPathKey = 583;
constexpr int kTextDialogKey = 642;
constexpr int kTextNumberKey = 1697;
constexpr int kTextViewerModeKey = 1698;
constexpr int kTextFilePathKey = 1699;

// Configurations written by later versions hold positions relative to the
// work area.
constexpr int32_t kLastScreenPositionVersion = 130;

// The outcome must be written before the delete, since the pointer to it is in the description.
// Any replacement must also report, or RestoreFileWindow waits forever.
void ReportFailure(SavedFileWindow* description) {
    *description->outcome = kSavedWindowFailed;
    delete description;
}
void NoEditor(const SavedEditorWindow&) {}
void NoViewer(const SavedViewerWindow&) {}
void NoDialog(int32_t) {}

const SavedWindowOpeners kDefaultOpeners = {ReportFailure, NoEditor, NoViewer, NoDialog};

// A number of the section; false (and no task error left) when missing or
// bad.
bool ReadNumber(const RcString& section, int keyText, int32_t low, int32_t high, int32_t* value) {
    *value = ReadConfigInt(section, GetText(keyText), low, high);
    // Taking the error keeps a missing optional value from showing up later as someone else's
    // failure. On false the caller must not rely on the value unless it sets its own default, as
    // ReadPlacement does for the desktop.
    return TakeTaskError(1) == 0;
}

bool ReadFlag(const RcString& section, int keyText, bool* flag) {
    *flag = ReadConfigBool(section, GetText(keyText)) != 0;
    return TakeTaskError(1) == 0;
}

// A value that may end in ':' (a drive or container root); empty when bad.
RcString ReadLocation(const RcString& section, int keyText) {
    RcString path = ReadConfigLocation(section, GetText(keyText));
    TakeTaskError(1);
    return path;
}

RcString ReadText(const RcString& section, int keyText) {
    RcString text = ReadConfigString(section, GetText(keyText));
    TakeTaskError(1);
    return text;
}

// The section is editable: a coordinate moved by the work area's origin
// beyond 32 bits is as good as none.
int32_t MovedBy(int32_t coordinate, int32_t offset) {
    // The sum is made in 64 bits so that it cannot overflow: 100 moved by 20 is 120, but
    // 2147483647 moved by 1 gives kNoSavedPosition. INT32_MIN is refused too because it is that
    // marker.
    const int64_t moved = int64_t(coordinate) + offset;
    return moved > INT32_MAX || moved <= INT32_MIN ? kNoSavedPosition : int32_t(moved);
}

SavedPlacement ReadPlacement(const RcString& section, bool atStart) {
    // The two coordinates are used only as a pair; if either is missing or bad, both keep
    // kNoSavedPosition. The minimised flag and the desktop are still used in that case.
    SavedPlacement placement = {kNoSavedPosition, kNoSavedPosition, false, kCurrentDesktop};
    ReadFlag(section, kTextMinimisedKey, &placement.minimised);
    // Any other index would pick a parked-window list that does not exist.
    if (!ReadNumber(section, kTextDesktopKey, kCurrentDesktop, kLastDesktop, &placement.desktop))
        placement.desktop = kCurrentDesktop;
    int32_t left = 0, top = 0;
    if (!ReadNumber(section, kTextLeftKey, INT32_MIN, INT32_MAX, &left) ||
        !ReadNumber(section, kTextTopKey, INT32_MIN, INT32_MAX, &top))
        return placement;
    // With version 131 and an origin of 40, a stored left of 10 becomes 50 at start; with version
    // 130, or for a window closed during the run, it stays 10.
    if (atStart && g_ConfigVersion > kLastScreenPositionVersion) {
        left = MovedBy(left, g_WorkArea.originLeft);
        top = MovedBy(top, g_WorkArea.originTop);
    }
    if (left != kNoSavedPosition && top != kNoSavedPosition) {
        placement.left = left;
        placement.top = top;
    }
    return placement;
}

void DeleteUntracked(const RcString& section) {
    // The lock is held until the old tracking value is back, so no other change made under the
    // lock goes unrecorded while tracking is off.
    LockConfig();
    const int32_t tracking = g_ConfigTrackChanges;
    g_ConfigTrackChanges = 0;
    DeleteConfigSection(section);
    g_ConfigTrackChanges = tracking;
    UnlockConfig();
}

void OpenFileWindowTask(void* description) {
    g_SavedWindowOpeners.openFileWindow(static_cast<SavedFileWindow*>(description));
}

void ReloadDialogTask(void* serialId) {
    // The id travels inside the task's pointer argument and is never followed as an address; going
    // through intptr_t keeps negative ids intact.
    g_SavedWindowOpeners.reloadDialog(static_cast<int32_t>(reinterpret_cast<intptr_t>(serialId)));
}

// Types 4 and 6 name the list they kept in this run and their result text.
void ReadKeptList(const RcString& section, SavedFileWindow* description) {
    AutoString key(ReadText(section, kTextListKey));
    uint32_t id = 0;
    // Without a well-formed id, both the list and the result text stay empty. A well-formed id
    // that names no list still gets its result text.
    if (!ParseSavedWindowListId(key, &id)) return;
    // The list now belongs to the description, whose destructor frees it unless the opener takes
    // it over.
    description->list = TakeSavedWindowList(id, description->type);
    description->resultText.Assign(AutoString(ReadText(section, kTextResultKey)));
}

// Null when the section names no path.
SavedFileWindow* ReadFileWindow(const RcString& section, int32_t type, bool atStart) {
    LockConfig();
    const SavedPlacement placement = ReadPlacement(section, atStart);
    AutoString path(ReadLocation(section, kTextPathKey));
    SavedFileWindow* description = nullptr;
    if (path->GetLength() > 0) {
        // The outcome pointer is still null here; RestoreFileWindow sets it before the task can
        // run.
        description = new SavedFileWindow;
        description->type = type;
        description->path.Assign(path);
        description->section.Assign(section);
        description->placement = placement;
        if (type == kSavedTreeWithDirectoryWindow)
            description->secondPath.Assign(AutoString(ReadLocation(section, kTextSecondPathKey)));
        if (type == kSavedFolderTreeWindow || type == kSavedSearchResultWindow) ReadKeptList(section, description);
    }
    UnlockConfig();
    return description;
}

// The opener loads the window's options from the section: the lock is not
// held while it runs, and the section stays until it reports.
void RestoreFileWindow(const RcString& section, int32_t type, bool atStart) {
    SavedFileWindow* description = ReadFileWindow(section, type, atStart);
    if (!description) return;
    int32_t outcome = kSavedWindowOpening;
    // The outcome is a local variable, which is valid for the opener only because this function
    // does not return until the value has changed.
    description->outcome = &outcome;
    // From here the description belongs to the opener and may already be deleted, so the loop
    // below looks only at the local outcome.
    CreateTask(OpenFileWindowTask, description, kTaskOrdinary);
    while (outcome == kSavedWindowOpening) YieldTask();
}

void RestoreEditor(const RcString& section, bool atStart) {
    LockConfig();
    const SavedPlacement placement = ReadPlacement(section, atStart);
    int32_t number = 0;
    ReadNumber(section, kTextNumberKey, INT32_MIN, INT32_MAX, &number);
    UnlockConfig();
    // The entry is called directly and gets a reference to the section name, so it must copy
    // whatever it needs after returning.
    g_SavedWindowOpeners.restoreTextEditor(SavedEditorWindow{section, placement, number});
}

void RestoreViewer(const RcString& section, bool atStart) {
    LockConfig();
    const SavedPlacement placement = ReadPlacement(section, atStart);
    int32_t number = 0;
    ReadNumber(section, kTextNumberKey, INT32_MIN, INT32_MAX, &number);
    bool textMode = false;
    const bool modeRead = ReadFlag(section, kTextViewerModeKey, &textMode);
    AutoString path(ReadConfigPath(section, GetText(kTextFilePathKey)));
    TakeTaskError(1);
    UnlockConfig();
    // The mode and the path are both required; a missing number does not stop the viewer from
    // opening.
    if (modeRead && path->GetLength() > 0)
        g_SavedWindowOpeners.restoreFileViewer(SavedViewerWindow{section, path, textMode, placement, number});
}

void RestoreDialog(const RcString& section) {
    LockConfig();
    int32_t serialId = 0;
    const bool read = ReadNumber(section, kTextDialogKey, INT32_MIN, INT32_MAX, &serialId);
    UnlockConfig();
    // Nothing waits for this task, and the section may be gone when it runs, so it is given only
    // the id.
    if (read) CreateTask(ReloadDialogTask, reinterpret_cast<void*>(intptr_t(serialId)), kTaskOrdinary);
}

void RestoreMainMenu(const RcString& section) {
    // The section goes first, and an error left by the deletion keeps the menu window from being
    // made.
    DeleteUntracked(section);
    if (TakeTaskError(0) != 0) return;
    g_AppStartEntries.createMainMenuWindow();
    YieldTask();
}

void RestoreAfterDriveUse(const RcString& section, int atStart) {
    g_AppStartEntries.restoreSavedWindow(section, atStart != 0);
}

void RestoreOfType(const RcString& section, int32_t type, bool atStart) {
    switch (type) {
    case kSavedMainMenuWindow: RestoreMainMenu(section); break;
    case kSavedTextEditor: RestoreEditor(section, atStart); break;
    case kSavedFileViewer: RestoreViewer(section, atStart); break;
    case kSavedFileDialog: RestoreDialog(section); break;
    // The range check in RestoreSavedWindow leaves only types 1 to 6 for this case.
    default: RestoreFileWindow(section, type, atStart); break;
    }
}

}  // namespace

SavedWindowOpeners g_SavedWindowOpeners = kDefaultOpeners;

void ResetSavedWindowOpeners() { g_SavedWindowOpeners = kDefaultOpeners; }

SavedFileWindow::SavedFileWindow()
    : type(0), placement{kNoSavedPosition, kNoSavedPosition, false, kCurrentDesktop}, list{nullptr, nullptr},
      outcome(nullptr) {
    // Each string starts as the shared empty text, so it can be assigned and released whether or
    // not the window type uses it.
    path.InitCopy(SharedEmptyText());
    secondPath.InitCopy(SharedEmptyText());
    section.InitCopy(SharedEmptyText());
    resultText.InitCopy(SharedEmptyText());
}

SavedFileWindow::~SavedFileWindow() {
    path.Release();
    secondPath.Release();
    section.Release();
    resultText.Release();
    // An opener that keeps the list must clear it in the description first, or the window's items
    // are freed here.
    ReleaseSavedWindowList(list);
}

void RestoreSavedWindow(const RcString& section, bool atStart) {
    LockConfig();
    int32_t type = 0;
    // Types outside 1 to 10 open nothing, but their section is still deleted below.
    const bool typed = ReadNumber(section, kTextWindowTypeKey, kSavedDirectoryWindow, kSavedFileDialog, &type);
    // The lock must be released here: opening a file window waits for another task, which reads
    // the same configuration.
    UnlockConfig();
    if (typed) RestoreOfType(section, type, atStart);
    DeleteUntracked(section);
}

// After this, the drive table's restore hook reaches the program's restore entry, with its integer
// flag turned into a bool on the way.
void ConnectDriveWindowRestore() { g_DriveTableHooks.restoreSavedWindow = RestoreAfterDriveUse; }
