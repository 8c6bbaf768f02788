#pragma once
#include <windows.h>

#include <cstdint>
// The hidden window that owns the taskbar icons, on a thread of its own: it
// takes the icons' callback messages and posts the clicks on to the main
// window, so they keep arriving while the GUI thread runs a long task. It
// also answers which icon lies under a point of the taskbar, by a handshake
// with the GUI thread.

constexpr const char* kDropWindowClass = "VEL_TASKBAROLE";
// How long the GUI thread waits for the taskbar and for the drop thread
// before it takes the point for one over no icon.
constexpr DWORD kTaskbarAnswerMs = 1000;
// The wait in force, kTaskbarAnswerMs unless a test sets another: a long one
// so that only a hang times out, a short one against a taskbar it holds.
extern DWORD g_TaskbarAnswerMs;
constexpr int32_t kNoTaskbarIcon = -1;

// Starts the thread and waits for its window; false (task error 3) when the
// window was not made.
bool StartDropWindow();
// Ends the thread and waits for it.
void StopDropWindow();
HWND DropWindow();
// The taskbar's notification area: its TrayNotifyWnd child when it has one,
// else the taskbar itself (looked up at start, replaceable for tests).
HWND FindTrayNotifyWindow();
void SetTrayNotifyWindow(HWND window);
// The icon under a screen point, kNoTaskbarIcon when none answers in time.
int32_t FindTaskbarIconAt(int32_t x, int32_t y);
// The handshake's semaphore, so tests can leave a stale release in it.
HANDLE DropWindowSemaphore();
