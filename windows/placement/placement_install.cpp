/*
 * Fills the hook tables of the file windows, commands, drive rescan, hotkeys and UI with the
 * placement functions, and registers the load and save pair as a module. Nothing is placed here;
 * work starts when a slot is called. The hotkey and UI key slots share one handler.
 */
#include "windows/placement/placement_install.h"

#include <cstdint>

#include "app/commands/command_runner.h"
#include "app/startup/start_entries.h"
#include "app/tray/hotkey_actions.h"
#include "fs/drives/drive_rescan.h"
#include "ui/ui_upcalls.h"
#include "windows/filewindow/file_window_work.h"
#include "windows/placement/placement_state.h"
#include "windows/placement/relayout.h"
#include "windows/placement/screen_side.h"

namespace {

// The slot of the placement state among the program's modules.
constexpr int kPlacementStateModule = 0;

// Adapts the relayout to the hook's signature; the argument is dropped because the relayout covers
// all file windows anyway.
void RelayoutAfterDriveChange(uint32_t) { StartRelayoutAllFileWindows(); }

}  // namespace

void InstallPlacement() {
    g_FileWindowWork.placeNewWindow = PlaceNewWindow;
    g_FileWindowWork.relayoutAllWindows = RelayoutAllFileWindows;
    g_FileWindowWork.rememberPositions = RememberCurrentPositions;
    g_CommandTargets.setPlacementMode = SetPlacementMode;
    g_AppModules[kPlacementStateModule] = AppModule{"placement state", LoadPlacementState, SavePlacementState};
    g_DriveRescanHooks.driveTableChanged = RelayoutAfterDriveChange;
    g_HotkeyActionServices.sideWindow = StartActivateWindowAtScreenSide;
    g_UiUpcalls.screenSideKey = StartActivateWindowAtScreenSide;
}
