#pragma once
#include <windows.h>

#include <cstdint>
// VELWIN32.DLL: runs three kinds of work inside the taskbar's thread, where
// the shell lives: a context-menu verb on shell items, an OLE drag that
// starts at a taskbar icon, and a mouse capture that lets the user point at
// any top-level window. The request exports run in Velwin's GUI thread,
// install a message hook in the taskbar's thread when none is there and
// post the request to the taskbar window; the hook procedure carries it out.
// Every failure ends a request silently.

#ifdef VELWIN32_BUILDING
#define VELWIN32_API extern "C"
#else
#define VELWIN32_API extern "C" __declspec(dllimport)
#endif

// The hook procedure (runs in the taskbar's thread).
VELWIN32_API LRESULT CALLBACK ShellHook(int code, WPARAM wParam, LPARAM lParam);
// Removes the hook this process installed (GUI shutdown).
VELWIN32_API void WINAPI RemoveShellHook();
// Runs a verb on shell items: the items start from a special folder (a
// CSIDL); the item bytes are the first item's path relative to it, a
// backslash and a NUL, then the names of further items of that folder, each
// NUL-terminated. A single NUL names the special folder itself.
VELWIN32_API void WINAPI InvokeMenuCommand(int32_t csidl, const char* verb, const char* items, int32_t itemsLength);
// Starts a right-button OLE drag in the taskbar's thread. The stream memory
// holds Velwin's data object marshalled for another process; cursors are
// the twelve drag cursors. 1 when the request was posted; on 0 the caller
// releases the marshalled data itself.
VELWIN32_API int32_t WINAPI ShellDoDragDrop(HGLOBAL streamMemory, const HCURSOR* cursors, int32_t kind, int32_t mode);
// Captures the mouse in the taskbar's thread until the right button is
// released (DesktopDropMessage to notifyWindow with the screen point and the
// value) or pressed again (nothing). The skip windows are no targets.
VELWIN32_API void WINAPI DesktopDragDrop(HWND notifyWindow, int32_t value, const HCURSOR* cursors,
                                         const HWND* skipWindows, int32_t skipCount);
// Registers Velwin's taskbar drop target (marshalled for another process,
// table-strong, into the stream memory) on the taskbar window from inside
// the taskbar's thread: 1 when the request was posted. Revoking releases it.
VELWIN32_API int32_t WINAPI RegisterTaskbarDropTarget(HGLOBAL streamMemory);
VELWIN32_API void WINAPI RevokeTaskbarDropTarget();
