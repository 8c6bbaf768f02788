#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
// The icons of a program, library or icon file for the icon chooser: each
// index of the file whose large and small icon both come out becomes an
// IconRecord numbered by that index.

// Where the chooser gets what other layers answer; tests replace them.
struct IconChooserNeighbours {
    // The file a shortcut's icon location names, when path is a shortcut
    // that names one; the empty text otherwise. Default: a shortcut is a
    // plain file (the empty text).
    RcString (*shortcutIconFile)(const RcString& path);
    // How many icons a file holds. Default: ExtractIconA with index -1,
    // whose count comes back in the handle.
    uintptr_t (*countIcons)(const char* path);
    // The large and small icon at an index; either may stay null. Default:
    // ExtractIconExA.
    void (*extractPair)(const char* path, int32_t index, HICON* large, HICON* small);
};
extern IconChooserNeighbours g_IconChooserNeighbours;
void ResetIconChooserNeighbours();

// Files with more icons than this show only the first ones: a row of cells
// scrolls through them one by one.
constexpr int32_t kMaxFileIcons = 10000;

// The icons of the file appended to list (which does not own them) as new
// records with the file's indexes as ids; a pair where one icon failed is
// freed and left out. Returns the number appended.
int32_t AppendFileIcons(const char* path, SortedVector* list);
// Frees the records of a list filled by AppendFileIcons and empties it.
void FreeFileIcons(SortedVector* list);
