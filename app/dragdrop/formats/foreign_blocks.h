#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
// Blocks other programs hand over in a drop or on the clipboard, read
// within their size: a drop-file list (ANSI or wide names) and text.

struct CountedList;

// The paths of a drop-file block: a list of path strings the caller frees
// (DeleteStringList), or null when the block fails the checks (its list
// offset outside the block, a name without its end, a wide name the ANSI
// code page cannot hold) or names nothing.
CountedList* ReadDropFileList(HGLOBAL block);
// The same over size bytes at block (a block the caller has locked).
CountedList* ReadDropFileBytes(const void* block, size_t size);
// The lines of a text block, read up to its NUL or its size, whichever
// comes first (lines of at most 1022 columns, tabs of 8); oem: the text is
// converted from the OEM character set. Null when the block is unreadable.
CountedList* ReadDroppedTextLines(HGLOBAL block, bool oem);

// Dropped text is laid out in lines of at most this many columns.
constexpr int32_t kDroppedTextColumns = 1022;
constexpr int32_t kDroppedTextTabWidth = 8;
