#pragma once
#include <windows.h>
// The message hook in the taskbar's thread. A request export installs it
// when no hook of this process sits on the current taskbar window: a hook
// left by an ended process (which Windows removed with it) or set on a
// taskbar that has since restarted counts as none. The section records the
// hook of the process that asked last, with that process and the taskbar.

constexpr char kShellMessageName[] = "VELShellMessage";

// True when this process's hook is on the current taskbar (installing it if
// needed); the shared section then names the taskbar and the message.
bool InstallShellHook();
// Removes the hook only when this process installed it.
void RemoveOwnShellHook();
// The taskbar window and process this process's hook sits on, kept in the
// process itself: another process that writes the shared section cannot
// redirect this process's requests.
HWND OwnHookTaskbar();
DWORD OwnHookTaskbarProcess();
