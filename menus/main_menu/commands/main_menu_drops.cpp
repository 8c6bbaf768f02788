// What is dropped on the main menu window and what is dragged out of it:
// commands and files on the drive buttons, text, files and entries on the
// cells, entries moved inside the window, and the insertion of entries at a
// cell position.
#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/commands/main_menu_commands_internal.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/trees/menu_node.h"
#include "menus/main_menu/window/main_menu_geometry.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

// The entry being dragged out of the window: a drop of its copy back on
// the window is a move, and the original is found by identity afterwards.
MenuNode* g_DraggedNode = nullptr;

bool IsRealCell(int32_t entry) { return entry >= 0 && entry != kRootCell && entry != kUpCell; }

// The drive button under a point of the drive strip's drop area (which
// starts at the first shown button); -1 when none.
int32_t DriveButtonAt(const MainMenuWindow& window, const DragItem& item) {
    if (item.x < 0) return -1;
    const int32_t column = item.x / kDriveButtonWidth;
    return column < window.drivesShown_ ? window.firstDrive_ + column : -1;
}

// The first command of a dropped entry list, copied; null when it holds
// none.
Command* FirstDroppedCommand(const CountedList* nodes) {
    for (int32_t i = 0; nodes && i < nodes->Count(); ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        if (node->command) return Command::NewCopy(*node->command);
    }
    return nullptr;
}

bool IsCommandsKind(int32_t kind) {
    return kind == kDragCommands || kind == kDragOneCommand || kind == kDragForeignCommands;
}
bool IsPathsKind(int32_t kind) { return kind == kDragFile || kind == kDragDirectory || kind == kDragFileList; }

void DropOnDriveStrip(MainMenuWindow* window, DragItem* item) {
    AutoString root(DriveRootOfButton(*window, DriveButtonAt(*window, *item)));
    if (root->IsEmpty()) return;
    if (IsCommandsKind(item->kind)) {
        Command* command = FirstDroppedCommand(static_cast<const CountedList*>(item->data));
        if (command) g_MainMenuCommandNeighbours.runDroppedCommandOnPath(command, root, kPathIsDriveRoot);
    } else if (IsPathsKind(item->kind)) {
        g_MainMenuCommandNeighbours.runCopyForDrop(item, root);
    }
}

// A copy of the cell's command aimed at what was dropped, run.
void RunCommandOnDrop(const Command& command, DragItem* item) {
    if (item->kind == kDragTextLines) {
        CountedList* lines = g_MainMenuCommandNeighbours.takeDroppedLines(item->data);
        if (!lines) return;
        Command* copy = Command::NewCopy(command);
        copy->SetTextLines(lines);
        g_MainMenuCommandNeighbours.runCommand(copy);
    } else if (item->kind == kDragFile || item->kind == kDragDirectory) {
        Command* copy = Command::NewCopy(command);
        copy->SetTarget(*static_cast<const RcString*>(item->data),
                        item->kind == kDragDirectory ? kItemIsDirectory : kItemIsFile, item->mode);
        g_MainMenuCommandNeighbours.runCommand(copy);
    }
}

// Entries dropped at a cell: inserted there; a drag of the window's own
// entry moves it, unless the place lies on it or inside it.
void DropEntries(MainMenuWindow* window, DragItem* item, int32_t cell) {
    auto* nodes = static_cast<CountedList*>(item->data);
    if (!nodes || nodes->Count() == 0) return;
    MainMenuTree& tree = *g_MainMenuTree;
    MenuNode* moved = item->mode == window->GetId() ? g_DraggedNode : nullptr;
    if (moved) {
        const int32_t dragged = tree.IndexOf(moved);
        const int32_t target = CellTarget(*window, cell);
        // On itself, on the current folder (the root and up cells), or a
        // place inside the dragged subtree: the move would put the entries
        // into themselves and then remove them with their old place.
        if (dragged < 0 || target == dragged || target == window->currentFolder_ ||
            tree.IsInSubtree(dragged, window->currentFolder_))
            return;
    }
    item->data = nullptr;
    window->InsertNodesAt(cell, nodes);
    if (moved) RemoveTreeEntry(window, tree.IndexOf(moved));
    AfterTreeChange(window);
}

void DropOnCell(MainMenuWindow* window, DragItem* item, int32_t cell) {
    const int32_t entry = CellEntry(*window, cell);
    const MenuNode* node = IsRealCell(entry) ? g_MainMenuTree->At(entry) : nullptr;
    if (IsCommandsKind(item->kind)) {
        DropEntries(window, item, cell);
    } else if (node && node->command) {
        RunCommandOnDrop(*node->command, item);
    } else if (IsPathsKind(item->kind)) {
        CountedList* nodes = g_MainMenuCommandNeighbours.makeNodesForDrop(item, window);
        if (!nodes) return;
        window->InsertNodesAt(cell, nodes);
        AfterTreeChange(window);
    }
}

// The item's point and target as a window's drop area sees them; true
// when the area takes the dragged entries.
bool AimAtArea(DragItem* item, const HitArea* area, bool folder) {
    if (!area) return true;
    const uint32_t kinds = area->GetDropKinds();
    if (!(kinds & kDropCommands) && (folder || !(kinds & kDropBareCommand))) return false;
    int32_t x = item->x, y = item->y;
    area->ToLocal(&x, &y);
    item->x = x, item->y = y;
    item->target = area->GetId();
    return true;
}

}  // namespace

void MainMenuWindow::OnDrop(DragItem* item) {
    if (!item || !g_MainMenuTree) return;
    if (item->target == kDriveCellsId) {
        DropOnDriveStrip(this, item);
        return;
    }
    const int32_t cell = CellOfDropArea(*this, item->target);
    if (cell >= 0) DropOnCell(this, item, cell);
}

void MainMenuWindow::InsertNodesAt(int32_t cell, CountedList* nodes) {
    if (!nodes) return;
    MainMenuTree& tree = *g_MainMenuTree;
    if (nodes->Count() == 0) {
        DeleteMenuNodeList(nodes);
        return;
    }
    if (cell > cellCount_) cell = cellCount_;
    int32_t before = -1;
    for (int32_t at = cell - 1; at >= 0 && before < 0; --at)
        if (IsRealCell(CellEntry(*this, at))) before = CellEntry(*this, at);
    TreeChange change(this);
    if (before >= 0) {
        tree.InsertAfter(nodes, before);
    } else {
        tree.InsertAsChildren(nodes, currentFolder_);
    }
}

void MainMenuWindow::DragEntry(int32_t index) {
    MainMenuTree* tree = g_MainMenuTree;
    MenuNode* node = tree ? tree->At(index) : nullptr;
    if (!node) return;
    const bool folder = node->IsFolder();
    auto* item = new DragItem{nullptr, 0, 0, folder ? kDragCommands : kDragOneCommand, kNoDropIcon, GetId()};
    g_DraggedNode = node;
    draggedCell_ = index;
    const bool dropped = g_MainMenuCommandNeighbours.dragEntry(item, this);
    WindowBase* target = nullptr;
    HitArea* area = nullptr;
    if (dropped && FindDropTarget(item, this, &target, &area) && AimAtArea(item, area, folder)) {
        const int32_t at = tree->IndexOf(node);
        CountedList* copy = at >= 0 ? tree->CopyEntry(at) : nullptr;
        if (copy) {
            item->data = copy;
            if (target) {
                target->OnDrop(item);
            } else {
                g_UiUpcalls.dropOnTaskbarIcon(item);
            }
            SetTaskError(0);
        }
    }
    if (target && target != this) UnlockWindowBySerial(target->GetId());
    g_DraggedNode = nullptr;
    draggedCell_ = -1;
    // The input loop is the control's to let go: the item is freed without
    // the release that FreeDragItem gives a drag of commands.
    if (item->data) g_UiUpcalls.freeDroppedCommands(static_cast<CountedList*>(item->data));
    delete item;
}
