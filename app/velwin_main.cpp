#include <windows.h>

#include "app/drives/drive_menus.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "menus/icon_chooser/icon_chooser_module.h"
#include "menus/context/context_menu.h"
#include "menus/settings_sets/settings_sets_module.h"
#include "menus/masks/file_masks_module.h"
#include "menus/editor/menu_editor_module.h"
#include "menus/trees/menu_definitions_module.h"
#include "ui/window/desktops.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_hooks.h"

namespace {

// Until the main menu window exists nothing else shows the program at the
// end of the start: the windows restored so far come out, and the ones
// made from now on show at once.
void ShowProgramWithoutMainMenu() {
    ShowAllDesktopWindows(false);
    g_ProgramShown = true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    InstallFileWindows();
    InstallDriveMenus();
    InstallSettingsSets();
    InstallMenuDefinitions();
    InstallFileMasks();
    InstallIconChooser();
    InstallContextMenus();
    InstallMenuEditor();
    g_AppStartEntries.restoreMainMenuWindow = ShowProgramWithoutMainMenu;
    RunVelwin(kProductOutsideNames, commandLine);
    return 0;
}
