#pragma once
#include <cstdint>
// The names of shortcut files, free of the platform so that they are
// checked natively.

// Removes from the text, in place, every character a long file name may
// not hold; the new length.
int32_t StripToLongNameChars(char* text, int32_t length);
// Whether a name (without the shortcut extension, which is extensionLength
// characters long) may not name a shortcut file: empty, not a valid long
// name once the extension is added, or a reserved device name with or
// without an extension ("CON", "aux.txt"), which would open the device
// instead of a file.
bool IsRefusedShortcutName(const char* name, int32_t length, int32_t extensionLength);
