#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/text/rc_string.h"
// Commands made from dropped things.

class Command;
struct DragItem;

// A Copy of the dropped paths (several files joined with the list
// separator) to target, run as a task. The item stays the caller's.
void RunCopyForDrop(DragItem* item, const RcString& target);
// The Command of a menu entry for a dropped file or folder, or null (a
// path inside an archive, a cancelled question or icon choice); x and y
// place the boxes and the icon chooser.
Command* MakeCommandForFile(const RcString& path, HWND owner, int32_t x, int32_t y);
