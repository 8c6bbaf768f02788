#pragma once
#include <windows.h>

#include <cstdint>

#include "app/dragdrop/formats/drop_files_block.h"
// The drop-file block of a file window's entries: the clipboard's CF_HDROP
// form of their paths, which the shell and other programs paste as files.

class FileWindow;
struct CountedList;

// A new shareable block: the header (list offset 20, the point, non-client
// 1, wide 0), then each path with its zero and one more zero. Null for no
// list or when memory is short.
HGLOBAL BuildDropFilesBlock(const CountedList* paths, POINT point);
// The block of the window's entries (all, or the marked ones) at the
// cursor; null for a window that shows a container's contents, whose
// entries other programs cannot open as files.
HGLOBAL MakeDropFiles(FileWindow& window, bool all);
