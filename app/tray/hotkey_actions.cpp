/*
 * Turns the id of a pressed hotkey into an action. OnProgramHotkey compares it with the fixed ids
 * and the per-desktop ranges, then mostly calls through g_HotkeyActionServices, whose side-window,
 * CD-door and command entries do nothing until they are filled. An id that matches no branch is
 * ignored.
 */
#include "app/tray/hotkey_actions.h"

#include <windows.h>

#include "app/commands/command.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_icons.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kLeftSide = 0;
constexpr int32_t kRightSide = 1;

void NoSideWindow(int32_t) {}
void NoCdDoor() {}
void NoCommand(int32_t) {}
const HotkeyActionServices kDefaultServices = {NoSideWindow, NoCdDoor, NoCommand, SwitchDesktopAndIcons,
                                                MoveWindowToDesktop};

// The limit follows the current desktop count: with two desktops, keypad ids 4112 and 4113 match
// and 4114 does not.
bool InDesktopRange(int32_t id, int32_t first) { return id >= first && id < first + g_DesktopCount; }

void ShowSystemMenu() { StartTaskbarAction(kActionSystemMenu); }

}  // namespace

HotkeyActionServices g_HotkeyActionServices = kDefaultServices;

void ResetHotkeyActionServices() { g_HotkeyActionServices = kDefaultServices; }

void OnProgramHotkey(int32_t id) {
    if (id == kHotkeyNextDesktop && g_DesktopCount > 1) {
        g_HotkeyActionServices.switchDesktop((g_CurrentDesktop + 1) % g_DesktopCount);
    } else if (id == kHotkeyPreviousDesktop && g_DesktopCount > 1) {
        // Adding the count before subtracting keeps the dividend from going negative: from desktop
        // 0 of 4, (0 + 4 - 1) % 4 gives 3, while -1 % 4 would give -1.
        g_HotkeyActionServices.switchDesktop((g_CurrentDesktop + g_DesktopCount - 1) % g_DesktopCount);
    } else if (InDesktopRange(id, kHotkeyDesktopByKeypad)) {
        g_HotkeyActionServices.switchDesktop(id - kHotkeyDesktopByKeypad);
    } else if (InDesktopRange(id, kHotkeyDesktopByFunction)) {
        g_HotkeyActionServices.switchDesktop(id - kHotkeyDesktopByFunction);
    } else if (InDesktopRange(id, kHotkeyMoveToDesktop)) {
        g_HotkeyActionServices.moveToDesktop(GetForegroundWindow(), id - kHotkeyMoveToDesktop);
    } else if (id == kHotkeyLeftSideWindow || id == kHotkeyRightSideWindow) {
        g_HotkeyActionServices.sideWindow(id == kHotkeyLeftSideWindow ? kLeftSide : kRightSide);
    } else if (id == kHotkeySystemMenu) {
        ShowSystemMenu();
    } else if (id == kHotkeyCommandLine) {
        // The key may arrive while another program is in front, so the main window comes forward
        // before the command runs; without a main window the command still runs.
        if (g_MainWindow) SetForegroundWindow(g_MainWindow);
        g_HotkeyActionServices.runNewCommand(kCommandLine);
    } else if (id == kHotkeyCdDoor) {
        g_HotkeyActionServices.toggleCdDoor();
    }
}
