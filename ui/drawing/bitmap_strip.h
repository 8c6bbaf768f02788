#pragma once
#include <windows.h>
// The bitmap strip resource and the cells and bitmap-font glyphs cut from it.

// Loads the strip and cuts its cells; false when the resource is missing.
bool LoadBitmapStrip(HINSTANCE instance, HDC screenDc);
void FreeBitmapStrip();
