#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// Every file window of the program in one list ordered by serial id, from
// which tasks find a window again; the instance numbers that tell windows
// on one path apart; the settings generation the windows compare to know
// their menus are out of date. The list is read and changed only inside
// no-switch regions; work on many windows copies their ids first and then
// locks each by id.

class FileWindow;
struct SortedVector;

void CreateFileWindowList();
void DestroyFileWindowList();

// The file window with this id, or null.
FileWindow* FindFileWindowBySerial(WindowSerialId id);
// Locks the window by id; null (nothing held) when it is no file window
// or gone.
FileWindow* LockFileWindowBySerial(WindowSerialId id);
int32_t FileWindowCount();
// Inside a no-switch region.
FileWindow* FileWindowAt(int32_t index);
// New vector of the serial ids (as pointers) of every file window.
[[nodiscard]] SortedVector* CollectFileWindowSerials();
void FreeSerialVector(SortedVector* serials);

// Raised whenever a file window is added, removed or renumbered.
extern int32_t g_FileWindowChanges;
// The file window activated or made last.
extern WindowSerialId g_NewestFileWindow;

// The window joins the list and takes its instance number on its path
// (inside the caller's no-switch region).
void AddFileWindow(FileWindow* window);
// The window leaves the list; the windows left on its path are renumbered.
void RemoveFileWindow(FileWindow* window);
// The window moves to the path (container part and inner path): numbers
// on the old and the new path follow.
void MoveFileWindow(FileWindow* window, const RcString& rootPart, const RcString& innerPath);

// Appends (as pointers) the serial ids of every window of its own (types 1,
// 2 and 6) to windows and of every embedded directory pane to panes;
// either may be null.
void CollectFileWindowIds(SortedVector* windows, SortedVector* panes);

// Tab's cycle through the file windows and the windows the work table adds
// (the tree windows): activates the window after own (backward: before
// it) in the order of their serial ids, wrapping round; nothing when own
// is not among them or alone.
void ActivateNextInCycle(WindowSerialId own, bool backward);

// Whether the window shows the path (its full path, compared without case).
bool FileWindowShowsPath(const FileWindow& window, const RcString& path);

// The windows that show a path (container part and inner path as one
// path), by instance number: index n - 1 holds number n, the one
// unnumbered window index 0. Type 5 stands for an embedded pane.
struct WindowsOnPath {
    int32_t count;
    int32_t position;  // of the asked-for id among them, from 1; 0 when absent
    int32_t* types;    // new arrays of count elements, null when count is 0
    WindowSerialId* ids;
};
[[nodiscard]] WindowsOnPath ListFileWindowsOnPath(const RcString& path, WindowSerialId id);
void FreeWindowsOnPath(WindowsOnPath* list);

// Rebuilds the title of the window with this id when it still exists (a
// task of its own).
void RetitleFileWindowTask(void* serial);

// Raised when a named settings set changes the program's settings; file
// windows that noted another value rebuild their menus.
extern int32_t g_SettingsGeneration;
void RefreshChangedFileWindows();
void RefreshChangedFileWindowsTask(void*);

// Tells every file window that the path (a drive or container root) is
// gone; the task error is cleared after each.
void NotifyFileWindowsPathGone(const RcString& path);
