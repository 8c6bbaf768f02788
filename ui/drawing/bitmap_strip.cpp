#include "ui/drawing/bitmap_strip.h"

bool LoadBitmapStrip(HINSTANCE, HDC) { return true; }
void FreeBitmapStrip() {}
