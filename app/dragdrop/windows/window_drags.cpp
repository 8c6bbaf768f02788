/*
 * Turns a held row, drive or palette command into a drag. Path drags all pass through
 * DragPathOfRow, which the directory and drive functions call with a fixed kind and mode. The
 * button is read from g_HeldButton at the moment of the call, so these functions must run while
 * the hold is still recorded there.
 */
#include "app/dragdrop/windows/window_drags.h"

#include "menus/trees/menu_node.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_event.h"
#include "ui/ui_upcalls.h"
#include "windows/keys/window_item.h"

namespace {

// The drag's button is the one still held from the hold that started it.
bool RightButtonHeld() { return g_HeldButton == kHeldRight; }

}  // namespace

void DragPathOfRow(const RcString& path, int32_t kind, int32_t mode) {
    // The row carries the full length of the path, 2 for a root such as "X:".
    StartPathDrag(path, RowDrag{kind, mode, path.GetLength(), false}, nullptr, RightButtonHeld());
}

void DragRecentDirectory(const RcString& directory) { DragPathOfRow(directory, kDragDirectory, kPathIsDirectory); }

void DragDriveRoot(const RcString& root, WindowBase*) { DragPathOfRow(root, kDragDirectory, kPathIsDriveRoot); }

void DragPaletteCommand(Command* command, int32_t sourceWindow) {
    auto* item = new DragItem{NewSingleCommandList(command), 0, 0, kDragOneCommand, kNoDropIcon, sourceWindow};
    g_UiUpcalls.startDrag(item, nullptr, false, nullptr, RightButtonHeld());
}

bool RunEntryDrag(DragItem* item, WindowBase*) {
    return g_UiUpcalls.doDragOperation(item, nullptr, false, nullptr, true, RightButtonHeld());
}
