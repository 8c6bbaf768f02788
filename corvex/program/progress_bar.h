#pragma once
// The "Prog" window class: a bar filled in blue from the left up to its
// position within its range, with the percentage centred on it, white on
// the blue part and blue on the white part.

#include <windows.h>

constexpr char kProgressBarClass[] = "Prog";

enum ProgressBarMessage : UINT {
    kBarSetRange = WM_USER,         // wParam: the range (100 at creation)
    kBarSetPosition = WM_USER + 2,  // wParam: the position
    kBarAddPosition = WM_USER + 4,  // wParam: added to the position
};

// Registers the class once per process; false when the system refuses.
bool RegisterProgressBarClass(HINSTANCE instance);
