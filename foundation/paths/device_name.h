#pragma once
// Whether a file name opens a device instead of a file: Windows takes
// CON, PRN, AUX, NUL, CLOCK$, CONIN$, CONOUT$, COM1-9 and LPT1-9 (any case,
// with any extension and blanks before it) for the device. Free of
// windows.h, so the help converter's native build shares it with fs/.

#include <cstdint>

bool IsReservedDeviceName(const char* text, int32_t length);
