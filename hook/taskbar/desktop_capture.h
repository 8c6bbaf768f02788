#pragma once
#include <windows.h>

#include <cstdint>
// The capture in the taskbar's thread: the taskbar window holds the mouse
// until the right button is released (the screen point and the value go to
// the notify window in DesktopDropMessage) or pressed (no message). Runs
// inside the hook, on messages being removed from the queue.

constexpr UINT kDesktopDropMessage = 0x508;

void StartDesktopCapture();
// The hook's view of a retrieved mouse message; a release that ends the
// capture is rewritten into a mouse move so the taskbar shows no menu.
void OnCaptureMouseMessage(MSG* message);

// The top-level window a capture would drop on, and its cursor.
void SetCaptureCursor(HWND windowUnderPoint);
// Up to count visible, not topmost top-level windows reaching into the
// primary screen, in z-order; the rest of the array is cleared. The number
// found.
int32_t ListTopWindows(HWND* windows, int32_t count);
// The top-level ancestor of a window (itself when it is no child).
HWND TopLevelOf(HWND window);
