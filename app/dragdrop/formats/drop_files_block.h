#pragma once
#include <windows.h>

#include "app/dragdrop/formats/drop_file_records.h"
// The drop-file block (CF_HDROP) the program hands out for its paths, which
// the shell and other programs open as files.

struct CountedList;

// The header (list offset 20, the point, non-client 1, wide 0), then each
// path with its zero and one more zero. Into block when one is given (it
// must be large enough), else into a new shareable block. Null for no list,
// a block too small or short memory (the given block is then left as it
// was, apart from its header).
HGLOBAL WriteDropFilesBlock(const CountedList* paths, POINT point, HGLOBAL block);
