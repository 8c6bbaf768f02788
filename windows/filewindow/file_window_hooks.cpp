/*
 * Connects file windows to the rest of the program through global function pointers, which
 * InstallFileWindows fills in. Requests to open or restore a window are turned into descriptions
 * and passed to OpenFileWindow. The other functions find, lock, question or close existing
 * windows. They take a serial number and look the window up anew on each call, because it may have
 * closed since the caller last heard of it.
 */
#include "windows/filewindow/file_window_hooks.h"

#include "app/commands/command_runner.h"
#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "ui/boxes/error_box.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"
#include "windows/description/window_description.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_metrics.h"

namespace {

// The slot of the file windows among the program's modules.
constexpr int kFileWindowsModule = 7;
constexpr int kTextWindowMovedOn = 566;
constexpr int kTextOk = 1;

// The caller's texts stay the caller's: the window gets a copy of its own.
CountedList* CopyLines(const CountedList& lines) {
    // Inserting at the current count keeps the order of the lines. The new list belongs to the
    // caller, which names DeleteLineListTask as the way to free it.
    CountedList* copy = NewCountedList();
    for (int32_t i = 0; i < lines.Count(); ++i)
        copy->InsertAt(NewStringCopy(*static_cast<const RcString*>(lines.GetAt(i))), copy->Count());
    return copy;
}

// Show Directory: an open the user asked for, so a container named anew
// is made.
void OpenRequestedWindow(const FileWindowRequest& request) {
    // OpenFileWindow frees the description, so it is neither deleted nor used here after that
    // call.
    auto* description = new WindowDescription(request.windowType, request.path, kNoWindowPosition,
                                              kNoWindowPosition, 1);
    description->settingsSource = request.settingsSource;
    description->setName.Assign(request.setName);
    description->secondPath.Assign(request.secondPath);
    // The request carries the flag under another type. It must be null or the address of a 32-bit
    // integer that lives until the outcome is written.
    description->doneFlag = reinterpret_cast<int32_t*>(request.doneFlag);
    if (request.texts) {
        description->entries = CopyLines(*request.texts);
        description->entriesRelease = DeleteLineListTask;
    }
    OpenFileWindow(description, kContainerMayBeCreated);
}

// A saved window comes back from its section; a container that has gone
// is never made again.
void RestoreFileWindow(SavedFileWindow* saved) {
    // Opening runs in this same task, so a local can take the outcome. Any value but 1, also an
    // untouched 0, counts as failed below.
    int32_t result = 0;
    auto* description = new WindowDescription(saved->type, saved->path, saved->placement.left,
                                              saved->placement.top, 0);
    description->secondPath.Assign(saved->secondPath);
    // With this source OpenFileWindow also deletes the section after use, so a saved window is
    // restored from it once.
    description->settingsSource = kSettingsFromSection;
    description->settingsSection.Assign(saved->section);
    description->minimised = saved->placement.minimised;
    description->desktop = saved->placement.desktop;
    description->resultText.Assign(saved->resultText);
    description->doneFlag = &result;
    // The list the window kept in this run goes back to it.
    description->entries = saved->list.items;
    description->entriesRelease = saved->list.release;
    // The description has taken the list over; emptying the saved record leaves one owner.
    saved->list = SavedWindowList{nullptr, nullptr};
    OpenFileWindow(description, kCreateNever);
    *saved->outcome = result == 1 ? kSavedWindowOpened : kSavedWindowFailed;
    // This comes last because the outcome pointer is itself read from the record.
    delete saved;
}

void StartFileWindows() { CreateFileWindowList(); }
void FinishFileWindows() { DestroyFileWindowList(); }

// Gives null for a serial that is gone, for a window whose view is closed and for one that now
// shows another path, so callers need a single test.
FileWindow* WindowShowing(int32_t serial, const RcString& path) {
    FileWindow* window = FindFileWindowBySerial(serial);
    if (!window || window->IsViewClosed()) return nullptr;
    return FileWindowShowsPath(*window, path) ? window : nullptr;
}

bool HasMarkedEntries(const FileWindow& window) {
    return window.GetCounters().markedDirectories + window.GetCounters().markedFiles > 0;
}

// The window asked for when it still shows the path. Otherwise, until the
// window-list dialog lets the user choose, the topmost window on the path
// that has marked entries; the user first hears that the one asked for
// moved on.
int FindSelectionWindow(WindowBase*, int32_t wantedId, const RcString& path, int32_t* serial) {
    if (wantedId != kNoWindow) {
        if (WindowShowing(wantedId, path)) {
            *serial = wantedId;
            return 1;
        }
        // The message is shown before the no-switch region begins, as it has to wait for the user.
        ShowErrorBox1(kTextWindowMovedOn, kTextOk);
    }
    FileWindow* chosen = nullptr;
    // No other task may run during the search, so the count, the indexes and the window pointers
    // stay valid from one step to the next.
    EnterNoSwitch();
    for (int32_t i = 0; i < FileWindowCount(); ++i) {
        FileWindow* window = FileWindowAt(i);
        if (!WindowShowing(window->GetId(), path) || !HasMarkedEntries(*window)) continue;
        // The window kept so far is compared with the new one, and the upper of the two goes on to
        // the next round.
        if (!chosen || SelectByZOrder(chosen, window) == window) chosen = window;
    }
    // The serial is taken while the pointer still holds good. If nothing was found, the caller's
    // value stays unchanged.
    if (chosen) *serial = chosen->GetId();
    LeaveNoSwitch();
    return chosen ? 1 : 0;
}

// On 1 the window stays locked and the caller must call UnlockSelectionWindow with the same
// serial; on 0 nothing is locked and the view is untouched. The file system in the view is a plain
// pointer taken from the window.
int LockSelectionWindow(int32_t serial, SelectionWindowView* view) {
    FileWindow* window = LockFileWindowBySerial(serial);
    if (!window) return 0;
    view->fileSystem = window->GetFileSystem();
    view->innerPath.Assign(window->GetDescription().innerPath);
    view->busy = 0;
    // These two window types can show entries of more than one directory.
    view->listsSeveral = window->GetType() == kMultiDirectoryWindow || window->GetType() == kSearchResultWindow;
    view->markState = window->SelectionMarkState();
    view->listener = window->GetListingListener();
    return 1;
}

void UnlockSelectionWindow(int32_t serial) { UnlockWindowBySerial(serial); }

// Null means that the window has gone; MarkedEntriesOf answers in the same way.
SortedVector* WindowListings(int32_t serial) {
    FileWindow* window = FindFileWindowBySerial(serial);
    return window ? window->NewShownListings() : nullptr;
}

SortedVector* MarkedEntriesOf(int32_t serial, DirListingCache* listing) {
    FileWindow* window = FindFileWindowBySerial(serial);
    return window ? window->NewMarkedEntriesOf(listing) : nullptr;
}

void ActivateFileWindow(int32_t serial) { ActivateWindowBySerial(serial, false); }

// Returns -1 when the window is gone, 1 when its state was saved and 0 when it was not. The state
// is saved before the close request, while the window still has it; the request follows in either
// case.
int SaveAndCloseWindow(int32_t serial, const RcString& key) {
    FileWindow* window = LockFileWindowBySerial(serial);
    if (!window) return -1;
    const int saved = window->SaveState(key);
    window->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
    // The close may have removed the window together with its lock, so it is unlocked only if the
    // serial still leads to the same window.
    if (FindFileWindowBySerial(serial) == window) UnlockWindowBySerial(serial);
    // The close ends the window's handling (3000); the caller goes on.
    SetTaskError(0);
    return saved ? 1 : 0;
}

// Sorts the upper window first: a negative result puts A before B.
int CompareWindowsByZOrder(int32_t serialA, int32_t serialB) {
    WindowBase* a = FindWindowBySerial(serialA);
    WindowBase* b = FindWindowBySerial(serialB);
    // With a window gone there is no stacking order to ask for, so the higher serial comes first:
    // 7 against 4 gives -1, and equal serials give 0.
    if (!a || !b) return serialA > serialB ? -1 : serialA < serialB ? 1 : 0;
    if (a == b) return 0;
    return SelectByZOrder(a, b) == a ? -1 : 1;
}

}  // namespace

// Must run before anything calls through these pointers. It creates no window list itself: that is
// left to StartFileWindows, which is entered in the module table together with its counterpart for
// the end.
void InstallFileWindows() {
    g_FillDescriptionMetrics = FillFileWindowDescriptionMetrics;
    g_CommandTargets.openFileWindow = OpenRequestedWindow;
    g_SavedWindowOpeners.openFileWindow = RestoreFileWindow;
    g_AppModules[kFileWindowsModule] = AppModule{"file windows", StartFileWindows, FinishFileWindows};
    g_FileSetWindowHooks.findSelectionWindow = FindSelectionWindow;
    g_FileSetWindowHooks.lockWindow = LockSelectionWindow;
    g_FileSetWindowHooks.unlockWindow = UnlockSelectionWindow;
    g_FileSetWindowHooks.windowListings = WindowListings;
    g_FileSetWindowHooks.markedEntries = MarkedEntriesOf;
    g_FileSetWindowHooks.activateWindow = ActivateFileWindow;
    g_ContainerReleaseHooks.releasePathInFileWindows = NotifyFileWindowsPathGone;
    g_ListingHooks.saveAndCloseWindow = SaveAndCloseWindow;
    g_ListingHooks.compareWindowsByZOrder = CompareWindowsByZOrder;
}
