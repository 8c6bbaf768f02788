#pragma once
#include <windows.h>

#include <cstdint>
// The fixed items the program adds to system menus: Settings, Menus,
// Registered File Types, the Mode popup and the Network Functions popup. The
// Mode popups are remembered by slot so their check marks follow the
// settings.

// WM_SYSCOMMAND ids of the added items.
enum SystemMenuCommand : UINT {
    kSysCommandSettings = 28688,
    kSysCommandMenus = 28704,
    kSysCommandHelp = 28736,
    kSysCommandUpdateDrives = 28800,
    kSysCommandConnectDrive = 28816,
    kSysCommandDisconnectDrive = 28832,
    kSysCommandConnectPrinter = 28848,
    kSysCommandDisconnectPrinter = 28864,
    kSysCommandFileTypes = 28896,
    kSysCommandAutomaticPlacement = 28912,
    kSysCommandCompatiblePlacement = 28928,
    kSysCommandExplorerLeftButton = 28944,
    // The last id of the program's own items; the drive list and the
    // Taskbar menu entries follow on the main window only.
    kSysCommandLastProgramItem = 29024,
};
// The help topic the Help item of the program's system menus shows.
constexpr int32_t kSystemMenuHelpContext = static_cast<int32_t>(0x952E560D);

// Slots of remembered Mode popups: the hidden main window's system menu, the
// system menus of main-program windows; the others belong to later callers.
constexpr int32_t kModeMenuSlotMainWindow = 0;
constexpr int32_t kModeMenuSlotProgramWindows = 1;
constexpr int32_t kModeMenuSlots = 5;

// Positions of the checked items in a Mode popup.
constexpr UINT kModeItemAutomaticPlacement = 0;
constexpr UINT kModeItemCompatiblePlacement = 1;
constexpr UINT kModeItemExplorerLeftButton = 3;

// Settings, Menus, Registered File Types and the Mode popup (remembered under
// slot, its checks set), then the network popup. companion is passed on to
// AppendIconMenuItem.
void AppendSettingsMenuItems(HMENU menu, int32_t slot, int companion);
// Sets the check marks of the Mode popup in slot from the settings.
void UpdateModeMenuChecks(int32_t slot);
// After the settings changed: every remembered Mode popup.
void UpdateAllModeMenuChecks();
// The remembered Mode popup of a slot (null none).
HMENU ModeMenuOfSlot(int32_t slot);
// The Network Functions popup, only when the system reports a network.
void AppendNetworkMenu(HMENU menu, int companion);
