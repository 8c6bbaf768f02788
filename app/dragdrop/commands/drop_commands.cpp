#include "app/dragdrop/commands/drop_commands.h"

void RunCopyForDrop(DragItem*, const RcString&) {}
Command* MakeCommandForFile(const RcString&, HWND, int32_t, int32_t) { return nullptr; }
