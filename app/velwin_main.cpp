/*
 * Program entry point: it runs the modules' installers one after another and then passes the
 * command line to RunVelwin. The installers take no arguments and return nothing that is looked at
 * here, so a module that cannot install itself has no way to stop the start from this function.
 * Their order is part of the start-up, since at least the drag and drop installer builds on what
 * earlier ones left.
 */
#include <windows.h>

#include "app/dragdrop/dragdrop_install.h"
#include "app/cmdline/cmdline_install.h"
#include "app/drives/drive_menus.h"
#include "app/programs/programs_install.h"
#include "app/run/run_install.h"
#include "app/shell/shell_install.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "editor/dialogs/editor_dialogs.h"
#include "editor/window/editor_install.h"
#include "hook/velwin32_import.h"
#include "menus/icon_chooser/icon_chooser_module.h"
#include "menus/context/context_menu.h"
#include "menus/settings_sets/settings_sets_module.h"
#include "menus/masks/file_masks_module.h"
#include "menus/editor/menu_editor_module.h"
#include "menus/main_menu/docking/main_menu_docking.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "archive/ziptools/dialogs/zip_tool_dialogs_install.h"
#include "menus/trees/menu_definitions_module.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/file_types/file_types_dialog.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "menus/sets/column_layout/column_layout_dialog.h"
#include "operations/compare/dialog/compare_dialog.h"
#include "operations/copy/copy_dialog.h"
#include "operations/copy/copy_progress_dialog.h"
#include "operations/copy/target_directory_dialog.h"
#include "operations/create_directory/create_directory_dialog.h"
#include "operations/delete/delete_dialog.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/links/install_file_window_work.h"

// The instance handles and the show command are left unnamed because nothing here uses them.
// Windows passes the command line without the program's name, and it goes on to RunVelwin
// unchanged.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    InstallFileWindows();
    InstallFileWindowWork();
    InstallPrograms();
    InstallRunProgramDialog();
    InstallZipToolDialogs();
    InstallCommandLineWindow();
    InstallShellNamespace();
    BindImportedShellHookLibrary();
    InstallDriveMenus();
    InstallSettingsSets();
    InstallMenuDefinitions();
    InstallFileMasks();
    InstallIconChooser();
    InstallContextMenus();
    InstallMenuEditor();
    InstallMainMenuTree();
    InstallMainMenuWindow();
    InstallMainMenuDocking();
    InstallOptionsDialog();
    InstallFileTypesDialog();
    InstallFileSetDialog();
    InstallColumnLayoutDialog();
    InstallCreateDirectoryDialog();
    InstallCompareDialog();
    InstallDeleteDialog();
    InstallEditorDialogs();
    InstallCopyDialog();
    InstallCopyProgressDialog();
    InstallTargetDirectoryDialog();
    InstallTextEditor();
    // Last of the modules: it fills entries the modules above set to defaults.
    InstallDragAndDrop();
    // A new module's installer belongs above this call, and above InstallDragAndDrop if it sets
    // defaults that drag and drop fills in; placed below, it would run only after RunVelwin had
    // returned.
    RunVelwin(kProductOutsideNames, commandLine);
    // The exit code is 0 whenever RunVelwin returns, so a calling process cannot read a result
    // from it.
    return 0;
}
