/*
 * Turns scripted mouse messages on taskbar icons into actions, and actions into commands, and
 * checks both halves through one event log. In the first half OnTaskbarIconMouse hands an action
 * code to RecordAction, which logs it and goes no further. In the second half the tests pass a
 * code straight to TaskbarActionTask and look at the services it calls. The fixture supplies the
 * drives, desktops and menu that decide which icon ids are valid, and a clock that moves only when
 * a test moves it. SetUp must install the services before it adds the menu icons, because those
 * are built from the menu stubs.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tray/taskbar_actions.h"
#include "foundation/memory/memory_manager.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/tasks/ticks.h"
#include "tests/app/action_lines.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"

namespace {

std::vector<std::string> g_Events;
// Carried on from case to case and never set back by the fixture, since only the time between two
// messages matters.
uint32_t g_Now = 1000;  // milliseconds
constexpr uint32_t kMillisecondsPerTick = 64;
uint32_t TestTicks() { return g_Now; }

void Record(const std::string& event) { g_Events.push_back(event); }
// The block is handed over with the call, so it is freed here once its code has been read.
void RecordAction(int32_t* code) {
    Record(ActionLine(*code));
    MemFree(code);
}
void RecordCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    Record(CommandLine(kind, path, mode, arguments));
}
void RecordEntry(int32_t index) { Record("entry " + std::to_string(index)); }
void RecordSubmenu(int32_t index) { Record("submenu " + std::to_string(index)); }
void RecordPopup(const RcString& drive) { Record(std::string("popup ") + drive.CStr()); }
RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}
// Makes the result traceable: "C:" comes back as "C:\latest", and finding that path in a command
// shows that this service was asked.
RcString LatestOf(const RcString& drive) { return ConcatStrCStr(drive, "\\latest"); }
// The mask is only logged, and the answer is D: whatever it holds. The tests check the mask
// through the log line.
RcString ChooseD(uint32_t mask) {
    Record("choose drive " + std::to_string(mask));
    return Text("D:\\");
}
RcString ChooseRecentD(uint32_t mask) {
    Record("choose recent " + std::to_string(mask));
    return Text("D:\\work");
}
void RecordCapture(int32_t desktop) { Record("capture " + std::to_string(desktop)); }
void RecordSwitch(int32_t desktop) { Record("switch " + std::to_string(desktop)); }
// The menu is examined during the call. GetMenuState returns all bits set for a missing item, so
// such an item would be logged as grayed. GetMenuDefaultItem is asked for an identifier, not a
// position, which is why the test compares it with SC_CLOSE.
int32_t RecordMenu(HMENU menu) {
    const bool restoreGrayed = GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED;
    const bool minimiseGrayed = GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED;
    Record(std::string("system menu restore ") + (restoreGrayed ? "grayed" : "enabled") + " minimise " +
           (minimiseGrayed ? "grayed" : "enabled") + " default " + std::to_string(GetMenuDefaultItem(menu, FALSE, 0)));
    return 0;
}
int32_t WindowTypeUnset() { return -1; }
CountedList* NoEntryDrag(int32_t, int32_t*) { return nullptr; }
// Bit n stands for the nth letter from A, so C is bit 2 and W is bit 22. D is present but left out
// of shownDriveMask in SetUp, which makes it the only one of the other drives: the choosers get
// mask 8.
constexpr uint32_t kDriveC = 1u << 2, kDriveD = 1u << 3, kDriveV = 1u << 21, kDriveW = 1u << 22;
uint32_t PresentDrives() { return kDriveC | kDriveD | kDriveV | kDriveW; }

// The Taskbar menu: a command, a submenu, a command inside the submenu.
int32_t NodeCount() { return 4; }
// Node 0 is the root. Nodes 1 and 2 hang from it, and node 3 sits inside submenu 2, so it has no
// icon of its own on the taskbar.
int32_t NodeParent(int32_t index) { return index == 3 ? 2 : 0; }
RcString NodeName(int32_t) { return Text("entry"); }
int32_t NodeIcon(int32_t) { return -1; }
bool NodeIsSubmenu(int32_t index) { return index == 2; }
BOOL AcceptNotify(DWORD, NOTIFYICONDATAA*) { return TRUE; }

class TaskbarActionsTest : public testing::Test {
protected:
    void SetUp() override {
        SetTickSourceForTesting(TestTicks);
        // Filled by position, so the order must follow the members of the services struct. Several
        // stubs share a signature, and swapping two of those would still compile.
        g_TaskbarActionServices = {RecordAction,  RecordCommand, RecordEntry, RecordSubmenu,  RecordPopup,
                                   LatestOf,      ChooseD,       ChooseRecentD, RecordCapture, RecordMenu,
                                   WindowTypeUnset, PresentDrives, RecordSwitch,  NoEntryDrag};
        g_TaskbarIconServices.notify = AcceptNotify;
        g_TaskbarIconServices.menuNodeCount = NodeCount;
        g_TaskbarIconServices.menuNodeParent = NodeParent;
        g_TaskbarIconServices.menuNodeName = NodeName;
        g_TaskbarIconServices.menuNodeIcon = NodeIcon;
        g_TaskbarIconServices.menuNodeIsSubmenu = NodeIsSubmenu;
        AddTaskbarMenuIcons();
        g_Taskbar.shownDriveMask = kDriveC | kDriveV | kDriveW;
        g_Taskbar.letterIconOnly = false;
        g_Taskbar.mainIconShown = true;
        g_Taskbar.extraDriveIconShown = true;
        // With two desktops and the first one current, icon 52 is the current desktop, 53 the
        // other one, and 54 is not valid.
        g_DesktopCount = 2;
        g_CurrentDesktop = 0;
        g_Events.clear();
        // Drops a press that an earlier test may have left without its release.
        ResetTaskbarPress();
    }
    void TearDown() override {
        // Done while the stub notify function is still installed, so the removal does not reach
        // the real taskbar.
        RemoveTaskbarMenuIcons();
        g_Taskbar.shownDriveMask = 0;
        g_Taskbar.mainIconShown = g_Taskbar.extraDriveIconShown = false;
        g_DesktopCount = 1;
        ResetTaskbarActionServices();
        ResetTaskbarIconServices();
        SetTickSourceForTesting(nullptr);
    }
};

struct MouseStep {
    int32_t icon;
    int32_t message;
    uint32_t ticksBefore;  // time passing before the message
};
struct ClickCase {
    const char* name;
    std::vector<MouseStep> steps;
    std::vector<std::string> events;
};

const uint32_t kShort = 1;
// One tick past the limit. A hold of exactly the threshold still counts as a short click, and a
// case below pins that edge.
uint32_t Held() { return TaskbarHoldThreshold() + 1; }

TEST_F(TaskbarActionsTest, ClicksBecomeTheirActions) {
    // Drive n has icon 2n and letter icon 2n + 1, so C is 4 and 5 and V is 42. Desktops start at
    // 52, the main icon is 56, the other drives 57, and menu entry n is 57 + n. Action codes for
    // drive n are n for a left click, 26 + n for a right press and 52 + n for a short right click,
    // so C gives 2, 28 and 54. Desktop n gives 78 + n.
    const int C = 4, CLetter = 5, V = 42;
    const ClickCase cases[] = {
        {"left click on a drive", {{C, WM_LBUTTONDOWN, 0}, {C, WM_LBUTTONUP, kShort}}, {"action 2"}},
        {"press on the drive, release on its letter", {{C, WM_LBUTTONDOWN, 0}, {CLetter, WM_LBUTTONUP, kShort}},
         {"action 2"}},
        {"press on one drive, release on another", {{C, WM_LBUTTONDOWN, 0}, {V, WM_LBUTTONUP, kShort}}, {}},
        {"release without a press", {{C, WM_LBUTTONUP, 0}}, {}},
        {"double click opens once",
         {{C, WM_LBUTTONDOWN, 0}, {C, WM_LBUTTONUP, 0}, {C, WM_LBUTTONDBLCLK, 0}, {C, WM_LBUTTONUP, 0}},
         {"action 2"}},
        {"left click on a desktop", {{53, WM_LBUTTONDOWN, 0}, {53, WM_LBUTTONUP, 0}}, {"action 79"}},
        {"left click on the other drives", {{57, WM_LBUTTONDOWN, 0}, {57, WM_LBUTTONUP, 0}}, {"action 87"}},
        {"left click on a command entry", {{58, WM_LBUTTONDOWN, 0}, {58, WM_LBUTTONUP, 0}}, {"entry 1"}},
        {"left click on a submenu entry", {{59, WM_LBUTTONDOWN, 0}, {59, WM_LBUTTONUP, 0}}, {"submenu 2"}},
        {"short right click on a drive", {{C, WM_RBUTTONDOWN, 0}, {C, WM_RBUTTONUP, kShort}},
         {"action 28", "action 54"}},
        {"short right click ending on the letter", {{C, WM_RBUTTONDOWN, 0}, {CLetter, WM_RBUTTONUP, kShort}},
         {"action 28", "action 54"}},
        {"right press held on a drive", {{C, WM_RBUTTONDOWN, 0}, {C, WM_RBUTTONUP, Held()}}, {"action 28"}},
        {"right press held just to the threshold",
         {{C, WM_RBUTTONDOWN, 0}, {C, WM_RBUTTONUP, TaskbarHoldThreshold()}}, {"action 28", "action 54"}},
        {"right click on the main icon", {{56, WM_RBUTTONDOWN, 0}, {56, WM_RBUTTONUP, 0}}, {"action 82"}},
        {"right click on the other drives", {{57, WM_RBUTTONDOWN, 0}, {57, WM_RBUTTONUP, 0}}, {"action 88"}},
        {"right click on the current desktop", {{52, WM_RBUTTONDOWN, 0}, {52, WM_RBUTTONUP, 0}},
         {"command 17 [] 2 []"}},
        {"right press on another desktop", {{53, WM_RBUTTONDOWN, 0}, {53, WM_RBUTTONUP, 0}}, {"capture 1"}},
        {"short right click on an entry", {{58, WM_RBUTTONDOWN, 0}, {58, WM_RBUTTONUP, kShort}},
         {"action 90", "command 18 [Taskbar] -1 []"}},
        {"right press held on an entry", {{58, WM_RBUTTONDOWN, 0}, {58, WM_RBUTTONUP, Held()}}, {"action 90"}},
    };
    for (const ClickCase& c : cases) {
        g_Events.clear();
        ResetTaskbarPress();
        for (const MouseStep& step : c.steps) {
            // The clock moves before the message is sent, so the value in a release step is how
            // long the button was held.
            g_Now += step.ticksBefore * kMillisecondsPerTick;
            OnTaskbarIconMouse(step.icon, step.message);
        }
        EXPECT_EQ(c.events, g_Events) << c.name;
    }
}

TEST_F(TaskbarActionsTest, TickCountersThatWrapStillMeasureTheHold) {
    // The clock starts at 4294967285 and 128 ms later reads 117. The hold is still two ticks, so
    // action 54 must follow; a hold worked out without regard to the wrap would look very long and
    // drop it.
    g_Now = 0xFFFFFFFFu - 10;
    OnTaskbarIconMouse(4, WM_RBUTTONDOWN);
    g_Now += 2 * kMillisecondsPerTick;
    OnTaskbarIconMouse(4, WM_RBUTTONUP);
    EXPECT_EQ(std::vector<std::string>({"action 28", "action 54"}), g_Events);
}

// Icon ids arrive in a window message and can hold any number, so they must be checked against
// what is shown now. E is drive 4 and would own ids 8 and 9. Entry 3 would be 60, and with four
// nodes nothing lies beyond it.
TEST_F(TaskbarActionsTest, ForgedIconIdsAreIgnored) {
    const int32_t forged[] = {
        8,   // drive E, not shown
        9,   // its letter icon
        54,  // a third desktop with two in use
        60,  // an entry inside the submenu, not on the taskbar
        61,  // past the menu
        -5, 1000, 0x7FFFFFFF,
    };
    for (int32_t id : forged) {
        // Press and release are both sent, so an id wrongly accepted on the press would show at
        // the release.
        for (int32_t message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) OnTaskbarIconMouse(id, message);
        EXPECT_TRUE(g_Events.empty()) << id;
    }
    // With only the letter icons shown, the drive's own icon id is forged.
    g_Taskbar.letterIconOnly = true;
    OnTaskbarIconMouse(4, WM_LBUTTONDOWN);
    OnTaskbarIconMouse(4, WM_LBUTTONUP);
    EXPECT_TRUE(g_Events.empty());
    // A menu rebuilt without entries between press and release.
    g_Taskbar.letterIconOnly = false;
    // The press is valid, but its entry is gone by the time of the release, so the id has to be
    // checked again then. TearDown removes the icons a second time, which must work with none
    // left.
    OnTaskbarIconMouse(58, WM_LBUTTONDOWN);
    RemoveTaskbarMenuIcons();
    OnTaskbarIconMouse(58, WM_LBUTTONUP);
    EXPECT_TRUE(g_Events.empty());
}

TEST_F(TaskbarActionsTest, TasksOpenDrivesPopupsAndChoices) {
    struct TaskCase {
        int32_t code;
        std::vector<std::string> events;
    };
    // Codes 2 and 22 open C: and W: at the path LatestOf gives. 54 is 52 + 2, the popup of C:, and
    // 79 is 78 + 1, a switch to desktop 1. After a choice the last operand is just the drive of
    // the chosen path: "D:\work" gives "D:".
    const TaskCase cases[] = {
        {2, {"command 1 [C:\\latest] -1 [C:]"}},
        {22, {"command 1 [W:\\latest] -1 [W:]"}},
        {54, {"popup C:"}},
        {79, {"switch 1"}},
        {87, {"choose drive " + std::to_string(kDriveD), "command 1 [D:\\] -1 [D:]"}},
        {88, {"choose recent " + std::to_string(kDriveD), "command 1 [D:\\work] -1 [D:]"}},
    };
    for (const TaskCase& c : cases) {
        g_Events.clear();
        // Taken from MemAlloc and not freed here: the task takes the block over, as RecordAction
        // does in the click tests.
        auto* action = static_cast<TaskbarAction*>(MemAlloc(sizeof(TaskbarAction)));
        *action = {c.code, 0};
        TaskbarActionTask(action);
        EXPECT_EQ(c.events, g_Events) << c.code;
    }
}

TEST_F(TaskbarActionsTest, TheSystemMenuOffersMinimiseWhileTheMenuWindowIsOpen) {
    // A real window is needed because its system menu is what gets shown. It is not minimised, so
    // Restore must be grayed while Minimise stays enabled.
    g_MainWindow = CreateWindowExA(0, "STATIC", "main", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(g_MainWindow);
    auto* action = static_cast<TaskbarAction*>(MemAlloc(sizeof(TaskbarAction)));
    *action = {kActionSystemMenu, 0};
    TaskbarActionTask(action);
    EXPECT_EQ(std::vector<std::string>({"system menu restore grayed minimise enabled default " +
                                        std::to_string(SC_CLOSE)}),
              g_Events);
    EXPECT_EQ(g_MainWindow, GetProgramFrontWindow()) << "without program windows the main window is the front";
    DestroyWindow(g_MainWindow);
    // Cleared so that later tests do not find the handle of a destroyed window.
    g_MainWindow = nullptr;
}

}  // namespace
