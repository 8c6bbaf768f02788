#pragma once
#include <cstdint>
// Names under which Windows opens a device instead of a file: CON, PRN, AUX,
// NUL, CLOCK$, CONIN$, CONOUT$, COM1-9 and LPT1-9, in any case, with any
// extension and with blanks before the extension. Needs neither the
// foundation's strings nor Windows, so the file-system layer, the
// self-extracting stubs and the converter share it.

// True when the length bytes of text (one path component, no NUL needed)
// name a device.
bool IsDeviceName(const char* text, int32_t length);
