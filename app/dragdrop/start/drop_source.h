#pragma once
#include <ole2.h>
#include <windows.h>

#include <cstdint>
// The program's IDropSource: ends the drag on Esc (cancel) or on the
// release of the dragging button (drop), brings the work area's windows
// forward one press of the other button at a time, and shows the drag
// cursor of the dragged kind.

// A new drop source with one reference (Release frees it).
IDropSource* NewDropSource(int32_t kind, int32_t mode, bool rightButtonDrag);

// The cursor GiveFeedback shows for an effect, or -1 for the system's
// default cursors.
int32_t DropSourceCursorIndex(int32_t kind, int32_t mode, DWORD effect);

// Up to count visible, not topmost top-level windows that reach into the
// work area, in z-order from the top; the number found.
int32_t ListTopWindowsInWorkArea(HWND* windows, int32_t count);
// One press of the cycle button over a window: the first of the work
// area's windows goes to the bottom and the second comes forward when the
// press is on the first; otherwise the window under the cursor comes forward.
void CycleWorkAreaWindows(HWND underCursor);
