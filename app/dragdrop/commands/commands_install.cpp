#include "app/dragdrop/commands/commands_install.h"

#include <windows.h>

#include "app/commands/command.h"
#include "app/dragdrop/commands/drop_commands.h"
#include "app/dragdrop/commands/dropped_lines.h"
#include "app/dragdrop/commands/taskbar_drops.h"
#include "app/dragdrop/start/drag_cursors.h"
#include "app/palette/command_palette.h"
#include "app/tray/taskbar_actions.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/sets/file_set/file_set_neighbours.h"
#include "ui/input/drag_item.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "windows/drops/file_window_drops.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/selection/file_selection_services.h"

namespace {

// A main menu entry for a dropped path: the boxes and the icon chooser
// open over the main menu window, where the drop was let go.
Command* MakeMainMenuCommandForFile(const RcString& path, int32_t) {
    WindowBase* mainMenu = g_UiUpcalls.mainMenuWindow();
    POINT cursor = {};
    GetCursorPos(&cursor);
    return MakeCommandForFile(path, mainMenu ? mainMenu->GetHandle() : nullptr, cursor.x, cursor.y);
}

// The first command of the dropped entries runs on the path; the item
// and its entries stay the caller's.
void RunDroppedItemOnPath(DragItem* item, const RcString& path, int32_t itemKind, int32_t mode) {
    if (item && item->data) RunDroppedCommandOnPath(static_cast<const CountedList*>(item->data), path, itemKind, mode);
}

// The main menu hands over the dropped command it copied: it runs on the
// drive root as a directory.
void RunTakenCommandOnPath(Command* command, const RcString& path, int32_t mode) {
    command->SetTarget(path, kItemIsDirectory, mode);
    g_DropCommandServices.runCommand(command);
}

}  // namespace

void InstallDropCommands() {
    g_UiUpcalls.dropOnTaskbarIcon = DropOnTaskbarIcon;
    g_UiUpcalls.isSingleCommandWithoutTarget = IsSingleDroppedCommand;
    g_DriveBarServices.runDroppedCommandOnPath = RunDroppedItemOnPath;
    g_FileSelectionServices.runDroppedCommandOnPath = RunDroppedItemOnPath;
    g_MainMenuCommandNeighbours.runDroppedCommandOnPath = RunTakenCommandOnPath;
    g_TaskbarActionServices.dragCursors = DragCursorTable;
    g_TaskbarActionServices.entryDragNodes = TaskbarEntryDragNodes;
    g_FileWindowDropServices.runCopyForDrop = RunCopyForDrop;
    g_DriveBarServices.runCopyForDrop = RunCopyForDrop;
    g_MainMenuCommandNeighbours.runCopyForDrop = RunCopyForDrop;
    g_MainMenuTreeNeighbours.makeCommandForFile = MakeMainMenuCommandForFile;
    g_MainMenuCommandNeighbours.takeDroppedLines = TakeDroppedLines;
    g_PaletteNeighbours.takeDroppedLines = TakeDroppedLines;
    g_MenuEditorNeighbours.droppedLineNames = DroppedLineNames;
    g_FileSetNeighbours.droppedLineNames = DroppedLineNames;
}
