/*
 * Plugs the drag functions into the service tables of the drive bar, the recent lists, the palette
 * and the menus, which start drags through these pointers.
 */
#include "app/dragdrop/windows/window_drags_install.h"

#include "app/dragdrop/windows/window_drags.h"
#include "app/palette/command_palette.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "windows/holder/drive_bar_services.h"

void InstallWindowDrags() {
    // The drive bar's entry also serves the dialogs' rows and the
    // command-line window's directory.
    g_DriveBarServices.startDrag = DragPathOfRow;
    g_RecentListServices.startDrag = DragRecentDirectory;
    g_PaletteNeighbours.dragCommand = DragPaletteCommand;
    // RunEntryDrag also serves the main menu below: both callers keep their item and act on the
    // returned result.
    g_MenuEditorNeighbours.runRowDrag = RunEntryDrag;
    g_MainMenuCommandNeighbours.startDriveDrag = DragDriveRoot;
    g_MainMenuCommandNeighbours.dragEntry = RunEntryDrag;
}
