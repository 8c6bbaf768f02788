#include "app/commands/command.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/ticks.h"
#include "foundation/tasks/upcalls.h"
#include "fs/listing/file_set.h"
#include "menus/context/context_menu.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/items/item_command_services.h"
#include "windows/items/item_commands.h"

namespace {

// How long the menu's caller keeps its window locked through the helper
// task before the window is free for other tasks again.
constexpr uint32_t kLockHandOverMs = 1000;

bool LockBySerial(WindowSerialId window) { return LockWindowBySerial(window) != nullptr; }

// The hold is the menu caller's, given up by the helper task on its behalf.
void UnlockForCallerBySerial(WindowSerialId serial) {
    WindowBase* window = FindWindowBySerial(serial);
    if (window) window->Lock().UnlockForOwner();
}

const ItemContextServices kDefaultServices = {ShowFileContextMenu, GetCaseModeForPath, LockBySerial,
                                              UnlockForCallerBySerial};

// Takes over the caller's window lock and gives it back after a while, so
// the window's other work can go on while the menu stays open.
void ReleaseWindowLater(void* argument) {
    const auto window = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(argument));
    const uint32_t started = CurrentTicks();
    for (;;) {
        // Unsigned: the tick count wraps round.
        const uint32_t waited = CurrentTicks() - started;
        if (waited >= kLockHandOverMs) break;
        // The program's end waits for running tasks only briefly: the lock
        // goes back at once so the menu's caller and the end can go on.
        if (g_Upcalls.isQuitRequested()) break;
        SleepTask(kLockHandOverMs - waited);
    }
    g_ItemContextServices.unlockWindow(window);
}

}  // namespace

ItemContextServices g_ItemContextServices = kDefaultServices;

void ResetItemContextServices() { g_ItemContextServices = kDefaultServices; }

void ShowItemContextMenu(const RcString& path, int32_t mode, WindowSerialId window) {
    const ItemContextServices& services = g_ItemContextServices;
    AutoString shown;
    int32_t shownMode = mode;
    if (IsContainerRootAsDirectory(path, kItemIsDirectory, mode)) {
        shown.Reset(path.Mid(0, path.GetLength() - 1));
        shownMode = kPathIsFile;
    } else {
        shown.Get().Assign(path);
    }
    const int32_t caseMode = services.caseModeFor(shown);
    CreateTask(ReleaseWindowLater, reinterpret_cast<void*>(static_cast<intptr_t>(window)), kTaskOrdinary);
    YieldTask();
    services.showMenu(shown, shownMode == kPathIsFile ? kContextFile : kContextDirectory, shownMode,
                      shownMode < 0 ? kContextShowMenu : kContextRunDefault, caseMode);
    // Waits until the helper has given the lock back; the window may have
    // changed meanwhile, so the caller takes its state as stale.
    services.lockWindow(window);
    SetTaskError(kErrCancelled);
}
