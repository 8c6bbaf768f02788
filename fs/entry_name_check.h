#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The one check every name read from a disk image or an archive passes
// before it becomes a DirEntry name or part of a path: such a name must
// never leave its directory or name a device. Separators and drive colons,
// control characters and the characters Windows refuses are mapped to '_';
// trailing dots and blanks (which Windows drops, so "a." would open "a")
// become '_'; a reserved device name (CON, NUL, COM1 ...) gets a leading
// '_'. Names that are empty or made only of dots and blanks ("." and ".."
// among them) are refused: callers leave such an entry out.

enum EntryNameVerdict : int32_t {
    kEntryNameAccepted = 0,  // unchanged
    kEntryNameMapped = 1,    // changed in place into a safe name
    kEntryNameRefused = 2,   // no safe name; the entry must be left out
};

// Checks one path component and mends it in place when it can (the string
// is made private first). The verdict.
int32_t CheckEntryName(RcString* name);

// The same over a byte buffer of length bytes (no NUL needed), mended in
// place; a mapped device name does not fit a fixed buffer and is refused.
int32_t CheckEntryNameBytes(char* text, int32_t length);
