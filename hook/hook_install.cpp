#include "hook/hook_install.h"

#include "hook/shared_section.h"
#include "hook/velwin32.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

bool OwnHookOn(HWND taskbar) {
    const ShellHookShared& shared = g_ShellHookShared;
    return shared.hook && shared.installerProcess == GetCurrentProcessId() &&
           FromShared<HWND>(shared.taskbar) == taskbar;
}

}  // namespace

bool InstallShellHook() {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (!taskbar) return false;
    if (OwnHookOn(taskbar)) return true;
    DWORD taskbarProcess = 0;
    const DWORD taskbarThread = GetWindowThreadProcessId(taskbar, &taskbarProcess);
    if (!taskbarThread) return false;
    // This process's hook on a taskbar that is gone.
    RemoveOwnShellHook();
    ShellHookShared& shared = g_ShellHookShared;
    shared.message = RegisterWindowMessageA(kShellMessageName);
    if (!shared.message) return false;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, ShellHook, reinterpret_cast<HINSTANCE>(&__ImageBase), taskbarThread);
    if (!hook) return false;
    shared.taskbar = ToShared(taskbar);
    shared.taskbarProcess = taskbarProcess;
    shared.installerProcess = GetCurrentProcessId();
    shared.hook = ToShared(hook);
    return true;
}

void RemoveOwnShellHook() {
    ShellHookShared& shared = g_ShellHookShared;
    if (!shared.hook || shared.installerProcess != GetCurrentProcessId()) return;
    UnhookWindowsHookEx(FromShared<HHOOK>(shared.hook));
    shared.hook = 0;
}
