#pragma once
#include <windows.h>

#include <cstdint>
// The drop-file block of a file window's entries: the clipboard's CF_HDROP
// form of their paths, which the shell and other programs paste as files.

class FileWindow;
struct CountedList;

// The block's header: where the path list starts, the point, and two flags.
struct DropFilesHeader {
    uint32_t listOffset;
    int32_t x, y;
    uint32_t nonClient;  // the point is in screen coordinates
    uint32_t wide;       // the paths are ANSI (0)
};
static_assert(sizeof(DropFilesHeader) == 20, "the drop-file header is a fixed record");

// A new shareable block: the header (list offset 20, the point, non-client
// 1, wide 0), then each path with its zero and one more zero. Null for no
// list or when memory is short.
HGLOBAL BuildDropFilesBlock(const CountedList* paths, POINT point);
// The block of the window's entries (all, or the marked ones) at the
// cursor; null for a window that shows a container's contents, whose
// entries other programs cannot open as files.
HGLOBAL MakeDropFiles(FileWindow& window, bool all);
