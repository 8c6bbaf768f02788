#include "hook/velwin32.h"

#include "hook/taskbar/drag_request.h"
#include "hook/hook_install.h"
#include "hook/requests/menu_request.h"
#include "hook/requests/request_forms.h"
#include "hook/shared_section.h"
#include "hook/requests/shell_requests.h"
#include "hook/taskbar/taskbar_drop_proxy.h"
#include "hook/requests/taskbar_handover.h"

void WINAPI RemoveShellHook() { RemoveOwnShellHook(); }

void WINAPI InvokeMenuCommand(int32_t csidl, const char* verb, const char* items, int32_t itemsLength) {
    if (!InstallShellHook()) return;
    PostShellMenuRequest(csidl, verb, items, itemsLength);
}

int32_t WINAPI ShellDoDragDrop(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode) {
    if (!InstallShellHook()) return 0;
    return PostShellDragRequest(streamMemory, cursors, kind, mode);
}

void WINAPI DesktopDragDrop(HWND notifyWindow, int32_t value, const HCURSOR* cursors, const HWND* skipWindows,
                            int32_t skipCount) {
    if (!InstallShellHook()) return;
    ShellHookShared& shared = g_ShellHookShared;
    shared.notifyWindow = ToShared(notifyWindow);
    shared.notifyValue = value;
    StoreShellCursors(cursors);
    const int32_t count = skipWindows ? ClampSkipCount(skipCount) : 0;
    for (int32_t i = 0; i < kMaxSkipWindows; ++i) shared.skipWindows[i] = i < count ? ToShared(skipWindows[i]) : 0;
    shared.skipCount = count;
    PostToTaskbar(kCaptureValue, nullptr);
}

int32_t WINAPI RegisterTaskbarDropTarget(HGLOBAL streamMemory) {
    if (!InstallShellHook()) return 0;
    return PostRegisterTaskbarDropTarget(streamMemory);
}

void WINAPI RevokeTaskbarDropTarget() {
    if (!InstallShellHook()) return;
    PostRevokeTaskbarDropTarget();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
