/*
 * Keeps the table of function pointers through which drop handling gets file commands, operands
 * and the directory dialog, preset with defaults that a reset restores.
 */
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"

#include "app/commands/command.h"
#include "app/dialogs/directory_command_dialog.h"
#include "foundation/containers/counted_list.h"
#include "ui/input/drag_item.h"

namespace {

Command* NoCommandForFile(const RcString&, int32_t) { return nullptr; }

CountedList* DroppedPathAlone(DragItem* item, WindowBase*) {
    if (!item || !item->data) return nullptr;
    CountedList* operands = NewCountedList();
    // A copy, so that the caller can free the list without touching the drag item's own string.
    operands->InsertAt(NewStringCopy(*static_cast<const RcString*>(item->data)), 0);
    return operands;
}

void RunDirectoryDialog(Command& command, WindowBase* owner) {
    DirectoryCommandDialog::Run(command, owner, nullptr, nullptr);
}

}  // namespace

MainMenuTreeNeighbours g_MainMenuTreeNeighbours = {NoCommandForFile, DroppedPathAlone, RunDirectoryDialog};

void ResetMainMenuTreeNeighbours() {
    g_MainMenuTreeNeighbours = MainMenuTreeNeighbours{NoCommandForFile, DroppedPathAlone, RunDirectoryDialog};
}
