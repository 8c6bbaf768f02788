#pragma once
#include <windows.h>

#include <cstdint>
// The entries of the shell-hook library VELWIN32.DLL that the program calls
// (see hook/velwin32.h for what each does). Velwin.exe fills them from its
// imports; a program that loads the library itself binds them by name.
// Until then each entry does nothing and reports the request as not posted.

struct ShellHookLibrary {
    void(WINAPI* removeShellHook)();
    void(WINAPI* invokeMenuCommand)(int32_t csidl, const char* verb, const char* items, int32_t itemsLength);
    int32_t(WINAPI* shellDoDragDrop)(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode);
    void(WINAPI* desktopDragDrop)(HWND notifyWindow, int32_t value, const HCURSOR* cursors, const HWND* skipWindows,
                                  int32_t skipCount);
    int32_t(WINAPI* registerTaskbarDropTarget)(HGLOBAL streamMemory);
    void(WINAPI* revokeTaskbarDropTarget)();
};
extern ShellHookLibrary g_ShellHookLibrary;

void ResetShellHookLibrary();
// Binds every entry by name from a loaded library; false (and nothing
// changed) when the library is null or lacks one of them.
bool BindShellHookLibrary(HMODULE library);
