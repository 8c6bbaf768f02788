/*
 * Fills the window framework's upcall table g_UiUpcalls with the tray's functions, through which
 * the framework reaches the icons, hotkeys, drop window and taskbar icons. Many entries point
 * straight at a function declared elsewhere; small adapters stand in where an icon record must
 * lose its const or an id or coordinates must be unpacked. The icon cache path is the shared
 * state: connecting stores it, starting the store loads from it, and stopping saves to it and then
 * releases it, so connecting has to come first.
 */
#include "app/tray/tray_upcalls.h"

#include <windows.h>

#include "app/icons/icon_store.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/hotkey_actions.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_drop_window.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/rc_string.h"
#include "ui/ui_upcalls.h"

namespace {

// Set while connected: the store is started and stopped with it.
RcString g_CachePath;
// Tells whether g_CachePath holds a string, so that it is released once and not before it was
// initialised.
bool g_HasCachePath = false;

void ForgetCachePath() {
    if (g_HasCachePath) g_CachePath.Release();
    g_HasCachePath = false;
}

// Returns 0 on success, otherwise the task error taken after the failed step. The error is cleared
// first so that an older one is not reported, and the standard icons are added only after a
// successful load.
int32_t StartStore() {
    SetTaskError(0);
    if (!LoadIconStore(g_CachePath.CStr()) || !AddStandardIcons()) return TakeTaskError(0);
    return 0;
}

void StopStore() {
    if (g_HasCachePath) SaveIconStore(g_CachePath.CStr());
    // The path's block belongs to the memory manager, which ends next.
    ForgetCachePath();
}

const IconRecord* FindRecord(int32_t id) { return FindIcon(id); }

void DrawRecord(const IconRecord* icon, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    const_cast<IconRecord*>(icon)->Draw(dc, x, y, width, height);
}

HICON LargeOf(const IconRecord* icon) {
    IconRecord* record = const_cast<IconRecord*>(icon);
    // Load comes first because largeIcon is read only when it reports success; a failed load gives
    // a null icon.
    return record->Load() ? record->largeIcon : nullptr;
}

HICON SmallOf(const IconRecord* icon) { return SmallIconOfId(icon->id); }

// A capture released over a desktop's own icon opens the desktop settings.
int32_t IconAtPoint(POINT point) { return FindTaskbarIconAt(point.x, point.y); }

}  // namespace

void ConnectTrayUpcalls(const char* iconCachePath) {
    ForgetCachePath();
    g_CachePath.InitCStr(iconCachePath);
    g_HasCachePath = true;
    g_UiUpcalls.findIcon = FindRecord;
    g_UiUpcalls.drawIconRecord = DrawRecord;
    g_UiUpcalls.bigIconOf = LargeOf;
    g_UiUpcalls.smallIconOf = SmallOf;
    g_UiUpcalls.resetIconUseMarks = ClearKeptIcons;
    g_UiUpcalls.startIconStore = StartStore;
    g_UiUpcalls.stopIconStore = StopStore;
    g_UiUpcalls.registerProgramHotkeys = RegisterProgramHotkeys;
    g_UiUpcalls.unregisterProgramHotkeys = UnregisterProgramHotkeys;
    g_UiUpcalls.startTaskbarDropTarget = StartDropWindow;
    g_UiUpcalls.stopTaskbarDropTarget = StopDropWindow;
    g_UiUpcalls.closeTaskbarItems = CloseTaskbarItems;
    g_UiUpcalls.taskbarIconMouse = OnTaskbarIconMouse;
    g_UiUpcalls.programHotkey = OnProgramHotkey;
    g_UiUpcalls.taskbarIconAtPoint = IconAtPoint;
}
