#pragma once
// Owner-drawn buttons that show the bitmap resource of their own id,
// centred on the button face, inside a one-pixel frame unless asked not to.

#include <windows.h>

// Draws the button WM_DRAWITEM describes; false when its id has no bitmap.
bool DrawBitmapButton(HINSTANCE instance, const DRAWITEMSTRUCT& item, bool framed);
