#define VELWIN32_BUILDING
#include "hook/velwin32.h"

LRESULT CALLBACK ShellHook(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }
void WINAPI RemoveShellHook() {}
void WINAPI InvokeMenuCommand(int32_t, const char*, const char*, int32_t) {}
int32_t WINAPI ShellDoDragDrop(HGLOBAL, const HCURSOR*, int32_t, int32_t) { return 0; }
void WINAPI DesktopDragDrop(HWND, int32_t, const HCURSOR*, const HWND*, int32_t) {}
int32_t WINAPI RegisterTaskbarDropTarget(HGLOBAL) { return 0; }
void WINAPI RevokeTaskbarDropTarget() {}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
