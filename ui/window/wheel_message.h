#pragma once
#include <windows.h>
// The mouse wheel's message and the setting of rows per notch, which the
// headers of older systems do not declare.
#ifndef WM_MOUSEWHEEL
#define WM_MOUSEWHEEL 0x020A
#endif
#ifndef SPI_GETWHEELSCROLLLINES
#define SPI_GETWHEELSCROLLLINES 0x0068
#endif
