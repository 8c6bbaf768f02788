#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The check every name read from a disk image or an archive passes before
// it becomes a DirEntry name or part of a path: the shared entry-name rule
// (foundation/paths/entry_name_rule.h) over the layer's strings. Such a
// name never leaves its directory or names a device. Names of which the
// rule leaves nothing ("", "." and ".." among them) are refused: callers
// leave such an entry out.

enum EntryNameVerdict : int32_t {
    kEntryNameAccepted = 0,  // unchanged
    kEntryNameMapped = 1,    // changed into a safe name
    kEntryNameRefused = 2,   // no safe name; the entry must be left out
};

// Checks one path component and replaces it with its safe form when it has
// one. The verdict.
int32_t CheckEntryName(RcString* name);

// The same over a byte buffer of length bytes (no NUL needed), mended in
// place; a name whose safe form has another length (a device name gets a
// leading '_', trailing dots and blanks are cut) does not fit the buffer
// and is refused.
int32_t CheckEntryNameBytes(char* text, int32_t length);
