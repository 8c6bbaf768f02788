/*
 * Checks what the program does with its global hotkeys, with tray icon messages and with attempts
 * to close its main window. The tests replace the service and upcall tables with recorders, call
 * the handlers directly, and compare the recorded events and the desktop globals with what is
 * expected. These tables and globals are shared by the whole process, so each test puts back the
 * ones it replaced.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tray/global_hotkeys.h"
#include "app/tray/hotkey_actions.h"
#include "app/tray/taskbar_actions.h"
#include "foundation/memory/memory_manager.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

// The recorders below write one short text per call, so a case can compare the kind of call, its
// argument and the number of calls at once.
std::vector<std::string> g_Events;
void RecordSide(int32_t side) { g_Events.push_back("side " + std::to_string(side)); }
void RecordDoor() { g_Events.push_back("door"); }
void RecordCommand(int32_t kind) { g_Events.push_back("command " + std::to_string(kind)); }
void RecordMove(HWND, int32_t desktop) { g_Events.push_back("move " + std::to_string(desktop)); }
// The code arrives in memory that the receiver has to free, so the recorder frees it after
// reading.
void RecordAction(int32_t* code) {
    g_Events.push_back("action " + std::to_string(*code));
    MemFree(code);
}

// One hotkey with the desktops as they stand before it, the desktop expected afterwards and the
// service calls expected; an empty list means that no recorder may be called.
struct HotkeyCase {
    int32_t id;
    int32_t desktopCount;
    int32_t currentBefore;
    int32_t currentAfter;
    std::vector<std::string> events;
};

TEST(HotkeyActions, EachHotkeyDoesItsAction) {
    // SwitchDesktop is the real function, so the switching cases show in g_CurrentDesktop and not
    // in the events.
    g_HotkeyActionServices = {RecordSide, RecordDoor, RecordCommand, SwitchDesktop, RecordMove};
    g_TaskbarActionServices.startActionTask = RecordAction;
    // Desktops count from 0 and wrap: next from 2 of 3 gives 0, previous from 0 gives 2. The move
    // cases leave the current desktop as it is.
    const HotkeyCase cases[] = {
        {kHotkeyNextDesktop, 3, 2, 0, {}},
        {kHotkeyPreviousDesktop, 3, 0, 2, {}},
        {kHotkeyNextDesktop, 1, 0, 0, {}},
        {kHotkeyDesktopByKeypad + 1, 2, 0, 1, {}},
        {kHotkeyDesktopByFunction + 2, 3, 0, 2, {}},
        // Keys of desktops beyond the count do nothing.
        {kHotkeyDesktopByFunction + 2, 2, 0, 0, {}},
        {kHotkeyMoveToDesktop + 1, 2, 0, 0, {"move 1"}},
        {kHotkeyMoveToDesktop + 2, 2, 0, 0, {}},
        {kHotkeyLeftSideWindow, 1, 0, 0, {"side 0"}},
        {kHotkeyRightSideWindow, 1, 0, 0, {"side 1"}},
        {kHotkeySystemMenu, 1, 0, 0, {"action 82"}},
        {kHotkeyCommandLine, 1, 0, 0, {"command 27"}},
        {kHotkeyCdDoor, 1, 0, 0, {"door"}},
        {4099, 4, 1, 1, {}},
    };
    for (const HotkeyCase& c : cases) {
        g_Events.clear();
        g_DesktopCount = c.desktopCount;
        g_CurrentDesktop = c.currentBefore;
        OnProgramHotkey(c.id);
        EXPECT_EQ(c.currentAfter, g_CurrentDesktop) << c.id << " with " << c.desktopCount;
        EXPECT_EQ(c.events, g_Events) << c.id;
    }
    g_DesktopCount = 1;
    g_CurrentDesktop = 0;
    ResetHotkeyActionServices();
    ResetTaskbarActionServices();
}

std::vector<std::string> g_Routed;
void RouteMouse(int32_t id, int32_t message) {
    g_Routed.push_back("mouse " + std::to_string(id) + " " + std::to_string(message));
}
void RouteHotkey(int32_t id) { g_Routed.push_back("hotkey " + std::to_string(id)); }

TEST(HotkeyActions, TheMainWindowHandsIconMessagesAndHotkeysOnUntilTheEnd) {
    g_UiUpcalls.taskbarIconMouse = RouteMouse;
    g_UiUpcalls.programHotkey = RouteHotkey;
    // Cleared first, so that the true value checked below can only come from the messages sent
    // here.
    LastInputWasKeyboard = false;
    MainWindowProc(nullptr, TrayIconMessage, 57, WM_LBUTTONUP);
    MainWindowProc(nullptr, WM_HOTKEY, kHotkeyCdDoor, 0);
    EXPECT_TRUE(LastInputWasKeyboard);
    // From here on both messages must be swallowed: the routed list still has just the two entries
    // from before.
    g_UserInterfaceEnding = true;
    MainWindowProc(nullptr, TrayIconMessage, 57, WM_LBUTTONUP);
    MainWindowProc(nullptr, WM_HOTKEY, kHotkeyCdDoor, 0);
    g_UserInterfaceEnding = false;
    EXPECT_EQ(std::vector<std::string>({"mouse 57 " + std::to_string(WM_LBUTTONUP), "hotkey 4148"}), g_Routed);
    ResetUiUpcalls();
}

int g_ExitCommands;
void CountExitCommand() { ++g_ExitCommands; }

TEST(HotkeyActions, ClosingTheMainWindowRunsAnExitCommandAndLeavesTheWindow) {
    g_UiUpcalls.runExitCommand = CountExitCommand;
    // A real window is needed because the last check asks the system whether it still exists. It
    // is never shown, and its messages are passed to the procedure by hand.
    HWND window = CreateWindowExA(0, "STATIC", "main", WS_POPUP | WS_SYSMENU, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(window);
    g_ExitCommands = 0;
    MainWindowProc(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The low bits of a system command are the system's.
    MainWindowProc(window, WM_SYSCOMMAND, SC_CLOSE | 2, 0);
    // The default handling of WM_CLOSE destroys the window, so the procedure has to keep this
    // message to itself.
    MainWindowProc(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(3, g_ExitCommands);
    EXPECT_TRUE(IsWindow(window)) << "the system did not destroy the main window";
    DestroyWindow(window);
    ResetUiUpcalls();
}

}  // namespace
