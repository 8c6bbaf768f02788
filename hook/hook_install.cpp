#include "hook/hook_install.h"

#include "hook/shared_section.h"
#include "hook/velwin32.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// This process's own hook (not shared): another process that records its
// hook in the section leaves this one in place, to be used again.
struct OwnHook {
    HHOOK hook;
    HWND taskbar;
    DWORD taskbarProcess;
};
OwnHook g_OwnHook;

void Record(const OwnHook& own) {
    ShellHookShared& shared = g_ShellHookShared;
    shared.taskbar = ToShared(own.taskbar);
    shared.taskbarProcess = own.taskbarProcess;
    shared.installerProcess = GetCurrentProcessId();
    shared.hook = ToShared(own.hook);
}

}  // namespace

bool InstallShellHook() {
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (!taskbar) return false;
    ShellHookShared& shared = g_ShellHookShared;
    shared.message = RegisterWindowMessageA(kShellMessageName);
    if (!shared.message) return false;
    if (g_OwnHook.hook && g_OwnHook.taskbar == taskbar) {
        Record(g_OwnHook);
        return true;
    }
    DWORD taskbarProcess = 0;
    const DWORD taskbarThread = GetWindowThreadProcessId(taskbar, &taskbarProcess);
    if (!taskbarThread) return false;
    // This process's hook on a taskbar that is gone.
    RemoveOwnShellHook();
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, ShellHook, reinterpret_cast<HINSTANCE>(&__ImageBase), taskbarThread);
    if (!hook) return false;
    g_OwnHook = {hook, taskbar, taskbarProcess};
    Record(g_OwnHook);
    return true;
}

void RemoveOwnShellHook() {
    if (!g_OwnHook.hook) return;
    UnhookWindowsHookEx(g_OwnHook.hook);
    ShellHookShared& shared = g_ShellHookShared;
    if (shared.installerProcess == GetCurrentProcessId()) shared.hook = 0;
    g_OwnHook = {};
}

HWND OwnHookTaskbar() { return g_OwnHook.taskbar; }

DWORD OwnHookTaskbarProcess() { return g_OwnHook.taskbarProcess; }
