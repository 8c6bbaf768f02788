// Desktop switching with windows of other programs (desk_neighbour, started
// by the tests): the parking order, the program's own windows, moving
// another program's windows, application bars, the desktop index a capture
// posts, and the registry record of hidden windows that the next start
// shows again.
#include "tests/ui/ui_test_support.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "foundation/containers/counted_list.h"
#include "ui/window/desktops/app_bar_probe.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/desktops/parked_windows_record.h"
#include "ui/window/window_messages.h"

namespace {

constexpr char kNeighbourClass[] = "DeskNeighbour";
constexpr char kNeighbourTrayClass[] = "DeskNeighbourTray";

// The directory of the running test program, without the trailing backslash; desk_neighbour.exe is
// expected there.
std::string BuildDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string directory(path, length);
    return directory.substr(0, directory.rfind('\\'));
}

// What the program answers when asked whether its main menu window is shown; a test sets it to
// false to play the minimised program.
bool g_MenuShown = true;
bool MenuShownForTest() { return g_MenuShown; }

// Gives each test the full number of desktops with the first one current, an empty registry
// record, and helpers to start neighbour programs and look at the hidden window lists. Other
// programs change their windows in their own time, so checks on those windows poll through
// SettleUntil.
class DesktopParkingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_CurrentDesktop = 0;
        g_DesktopCount = kDesktopCount;
        g_MenuShown = true;
        g_UiUpcalls.mainMenuWindowShown = MenuShownForTest;
        // Cleared before as well as after a test, so that a run that was cut short leaves nothing
        // for the next one to find.
        ClearRecord();
    }
    void TearDown() override {
        for (PROCESS_INFORMATION& process : neighbours) {
            TerminateProcess(process.hProcess, 0);
            // TerminateProcess returns before the process has ended. The wait, ten seconds at
            // most, lets its windows go before the base class cleans up and the next test looks
            // for windows by title.
            WaitForSingleObject(process.hProcess, 10000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        neighbours.clear();
        WindowTest::TearDown();
        g_CurrentDesktop = 0;
        ClearRecord();
    }
    // A key that does not exist makes the delete fail, which is fine here, so the result is not
    // looked at.
    static void ClearRecord() {
        char path[MAX_PATH];
        ParkedWindowsKeyPath(path, sizeof(path));
        RegDeleteKeyA(HKEY_CURRENT_USER, path);
    }

    // Starts another program with windows "name 1" .. "name count" and
    // waits until they are there; the handles in z-order of creation.
    std::vector<HWND> Neighbour(const char* name, int count, int y, const char* more = "") {
        // The windows start at x 20 and take the neighbour's own spacing. The name must differ
        // from that of other running neighbours, since the windows are found by title.
        std::string line = "\"" + BuildDirectory() + "\\desk_neighbour.exe\" " + name + " --windows=" +
                           std::to_string(count) + " --at=20," + std::to_string(y) + " " + more;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            << line;
        // Stored before the wait below, so TearDown ends the process even when its windows never
        // come up.
        neighbours.push_back(process);
        std::vector<HWND> windows;
        for (int i = 1; i <= count; ++i) {
            const std::string title = std::string(name) + " " + std::to_string(i);
            HWND window = nullptr;
            EXPECT_TRUE(SettleUntil([&] {
                window = FindWindowA(kNeighbourClass, title.c_str());
                // Existing is not enough: the tests start from windows that are visible.
                return window && IsWindowVisible(window);
            })) << title;
            // Index 0 holds "name 1", and a window that was not found is stored as null, so the
            // indexes still match the titles.
            windows.push_back(window);
        }
        return windows;
    }
    // Asks only that the window exists, not that it is visible, because the tray window stays
    // hidden. A null title matches any title of the class.
    static HWND WaitForWindow(const char* className, const char* title) {
        HWND window = nullptr;
        EXPECT_TRUE(SettleUntil([&] { return (window = FindWindowA(className, title)) != nullptr; })) << title;
        return window;
    }
    // True only when every window agrees, so a mix of shown and hidden fails for both values of
    // visible. An empty list gives true.
    static bool AllVisibleAre(const std::vector<HWND>& windows, bool visible) {
        for (HWND window : windows)
            if ((IsWindowVisible(window) != 0) != visible) return false;
        return true;
    }
    static bool WaitVisible(const std::vector<HWND>& windows, bool visible) {
        return SettleUntil([&] { return AllVisibleAre(windows, visible); });
    }
    // Handles in the order the hidden list keeps them, which the parking test compares with the
    // z-order. The entries still belong to the list.
    static std::vector<HWND> Listed(int32_t desktop) {
        std::vector<HWND> handles;
        CountedList* list = g_HiddenWindows[desktop];
        for (int32_t i = 0; i < list->Count(); ++i)
            handles.push_back(static_cast<HiddenWindowEntry*>(list->GetAt(i))->handle);
        return handles;
    }
    // Looks through all kDesktopCount lists, not just the desktops in use, so a window filed
    // beyond g_DesktopCount is found too. Gives -1 when no list has it.
    static int32_t ListedOn(HWND window) {
        for (int32_t desktop = 0; desktop < kDesktopCount; ++desktop)
            for (HWND handle : Listed(desktop))
                if (handle == window) return desktop;
        return -1;
    }
    static bool Recorded(HWND window) {
        char path[MAX_PATH];
        ParkedWindowsKeyPath(path, sizeof(path));
        char name[32];
        // The value's name is the handle in lower-case hex without a prefix: handle 0x1A2B is
        // looked up as "1a2b". Only a DWORD value counts, and its content is not read.
        snprintf(name, sizeof(name), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
        return RegGetValueA(HKEY_CURRENT_USER, path, name, RRF_RT_REG_DWORD, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }
    // Position of each window in the z-order, top first.
    static std::vector<int> ZOrderOf(const std::vector<HWND>& windows) {
        std::vector<int> places;
        for (HWND window : windows) {
            int place = 0;
            // Counts the windows above this one, so 0 is the top and a smaller number is nearer to
            // it. A window missing from the walk gets the full count, which places it below all
            // others.
            for (HWND walk = GetTopWindow(nullptr); walk && walk != window; walk = GetWindow(walk, GW_HWNDNEXT))
                ++place;
            places.push_back(place);
        }
        return places;
    }

    std::vector<PROCESS_INFORMATION> neighbours;
};

// Follows three windows through a switch away and back. The list must run from the bottom window
// to the top one: showing them in that order brings the top window up last and so restores the old
// stacking.
TEST_F(DesktopParkingTest, SwitchingParksOtherProgramsWindowsAndShowsTheTopOneLast) {
    std::vector<HWND> windows = Neighbour("park", 3, 300);
    // Bottom to top: 3, 2, 1 ... then 1 is put on top of all.
    for (HWND window : {windows[2], windows[1], windows[0]})
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order is settled before the switch, because the switch reads it. Places are only
    // compared with each other, since unrelated windows may lie between them.
    ASSERT_TRUE(SettleUntil([&] {
        const std::vector<int> z = ZOrderOf(windows);
        return z[0] < z[1] && z[1] < z[2];
    }));

    SwitchDesktop(1);
    EXPECT_EQ(g_CurrentDesktop, 1);
    EXPECT_TRUE(WaitVisible(windows, false)) << "hidden by the switch";
    // Filed under desktop 0, the one being left, not under the one switched to.
    EXPECT_EQ(Listed(0), (std::vector<HWND>{windows[2], windows[1], windows[0]})) << "reverse z-order";
    for (HWND window : windows) EXPECT_TRUE(Recorded(window)) << "kept for the next start while hidden";

    SwitchDesktop(0);
    EXPECT_TRUE(WaitVisible(windows, true));
    EXPECT_TRUE(Listed(0).empty());
    EXPECT_TRUE(SettleUntil([&] {
        const std::vector<int> z = ZOrderOf(windows);
        return z[0] < z[1] && z[1] < z[2];
    })) << "the top window is on top again";
    for (HWND window : windows) EXPECT_FALSE(Recorded(window)) << "shown again";
}

// Each case hides, checks one window and shows everything again. The ownOnly flag leaves other
// programs' windows alone; without it they are parked with the program's own. A window of another
// class stays visible even though it belongs to this process.
TEST_F(DesktopParkingTest, OnlyTheProgramsOwnChildClassWindowsOffAllDesktopsAreParked) {
    std::vector<HWND> others = Neighbour("own", 1, 300);
    auto* plain = new DesktopWindow(10, 0, 0);
    auto* everywhere = new DesktopWindow(140, kStyleAllDesktops, 0);
    HWND otherClass = CreateWindowExA(0, "STATIC", "own static", WS_POPUP | WS_VISIBLE, 270, 40, 80, 60, nullptr,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    Settle();
    const struct {
        const char* what;
        bool ownOnly;
        HWND window;
        bool hidden;
    } cases[] = {
        {"the program's window", false, plain->GetHandle(), true},
        {"a window on all desktops", false, everywhere->GetHandle(), false},
        {"the program's window of another class", false, otherClass, false},
        {"another program's window", false, others[0], true},
        {"own only: the program's window", true, plain->GetHandle(), true},
        {"own only: another program's window", true, others[0], false},
    };
    for (const auto& c : cases) {
        HideDesktopWindows(c.ownOnly);
        EXPECT_TRUE(SettleUntil([&] { return !IsWindowVisible(c.window) == c.hidden; })) << c.what;
        EXPECT_EQ(ListedOn(c.window), c.hidden ? 0 : -1) << c.what;
        // Brings back what this case hid, and the wait below confirms it, so that the next case
        // starts with all four windows visible.
        ShowDesktopWindows(0, false);
        EXPECT_TRUE(WaitVisible({plain->GetHandle(), everywhere->GetHandle(), otherClass, others[0]}, true)) << c.what;
    }
    // Made directly with CreateWindowExA, so the test has to destroy it itself.
    DestroyWindow(otherClass);
}

TEST_F(DesktopParkingTest, MovingAnotherProgramsWindowTakesAllItsWindowsAlong) {
    std::vector<HWND> first = Neighbour("first", 2, 300);
    std::vector<HWND> second = Neighbour("second", 1, 450);
    g_DesktopCount = 3;
    // With three desktops in use the indexes are 0 to 2, so 5 becomes 2. Only the second window is
    // named, yet the first must follow because the same process owns it.
    MoveWindowToDesktop(first[1], 5);
    EXPECT_TRUE(WaitVisible(first, false)) << "both windows of the program";
    EXPECT_EQ(ListedOn(first[0]), 2) << "desktop 5 with three in use is the last one";
    EXPECT_EQ(ListedOn(first[1]), 2);
    EXPECT_TRUE(IsWindowVisible(second[0])) << "another program stays";
    EXPECT_EQ(ListedOn(second[0]), -1);

    SwitchDesktop(2);
    EXPECT_TRUE(WaitVisible(first, true));
    EXPECT_TRUE(WaitVisible(second, false));
    EXPECT_EQ(ListedOn(second[0]), 0);
    // Desktop 2 is current by now, so this request must change nothing.
    MoveWindowToDesktop(first[0], 2);
    EXPECT_TRUE(AllVisibleAre(first, true)) << "nothing moves to the current desktop";
}

// Windows of the process that owns the taskbar are the exception to moving a program as a whole:
// only the window asked for goes.
TEST_F(DesktopParkingTest, AWindowOfTheTaskbarsProcessGoesAlone) {
    std::vector<HWND> windows = Neighbour("tray", 2, 300, "--tray");
    // The neighbour makes its tray window after the numbered ones, so their being there does not
    // mean this one is.
    WaitForWindow(kNeighbourTrayClass, nullptr);
    const char* realClass = g_TaskbarWindowClass;
    // Makes the neighbour's process pass for the taskbar's. The real class name is put back at the
    // end, so no ASSERT may stand in between: its early return would skip that.
    g_TaskbarWindowClass = kNeighbourTrayClass;
    MoveWindowToDesktop(windows[0], 1);
    EXPECT_TRUE(SettleUntil([&] { return !IsWindowVisible(windows[0]); }));
    EXPECT_EQ(ListedOn(windows[0]), 1);
    EXPECT_TRUE(IsWindowVisible(windows[1])) << "the shell's other windows stay";
    EXPECT_EQ(ListedOn(windows[1]), -1);
    g_TaskbarWindowClass = realClass;
}

TEST_F(DesktopParkingTest, AnApplicationBarIsNeverParkedAndStaysRegistered) {
    std::vector<HWND> windows = Neighbour("docked", 1, 300, "--bar");
    // The bar gets its own wait because the neighbour creates it after the numbered windows.
    HWND bar = WaitForWindow(kNeighbourClass, "docked bar");
    // The neighbour shows the bar only after docking it, so a visible bar is a registered one.
    ASSERT_TRUE(SettleUntil([&] { return IsWindowVisible(bar) != 0; })) << "shown once docked";
    ASSERT_TRUE(IsApplicationBar(bar)) << "docked by the neighbour";
    EXPECT_FALSE(IsApplicationBar(windows[0])) << "a plain window is none";
    // Asked twice on purpose: a probe that registered the window to learn the answer and did not
    // take that back would say true the second time.
    EXPECT_FALSE(IsApplicationBar(windows[0])) << "and the probe left it none";

    SwitchDesktop(1);
    EXPECT_TRUE(WaitVisible(windows, false));
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(ListedOn(bar), -1);
    // An explicit move must leave the bar alone too, not just a switch.
    MoveWindowToDesktop(bar, 2);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(ListedOn(bar), -1);
    EXPECT_TRUE(IsApplicationBar(bar)) << "still registered after the probes";
    SwitchDesktop(0);
    EXPECT_TRUE(WaitVisible(windows, true));
}

// Covers a switch, the shutdown path and the return of the program, all for a window that must not
// appear while the menu window is hidden.
TEST_F(DesktopParkingTest, WhileTheProgramIsMinimisedItsWindowsStayHiddenOnTheCurrentDesktop) {
    std::vector<HWND> others = Neighbour("minimised", 1, 300);
    auto* onSecond = new DesktopWindow(10, 0, 1);
    Settle();
    // A window created for desktop 1 while desktop 0 is current goes into the hidden list at once;
    // the rest of the test starts from that entry.
    ASSERT_EQ(ListedOn(onSecond->GetHandle()), 1);
    g_MenuShown = false;

    SwitchDesktop(1);
    EXPECT_TRUE(WaitVisible(others, false));
    EXPECT_FALSE(IsWindowVisible(onSecond->GetHandle())) << "the program is minimised";
    EXPECT_EQ(ListedOn(onSecond->GetHandle()), 1);

    // Shutdown shows every desktop from the first: the program's window is
    // kept for the first desktop, the other program's window is shown.
    ShowEveryDesktopsWindows();
    EXPECT_EQ(g_CurrentDesktop, 0);
    EXPECT_TRUE(WaitVisible(others, true));
    EXPECT_FALSE(IsWindowVisible(onSecond->GetHandle()));
    EXPECT_EQ(ListedOn(onSecond->GetHandle()), 0);
    EXPECT_EQ(onSecond->GetDesktop(), 0);

    g_MenuShown = true;
    // The window was filed under desktop 0 above, so showing that list is enough to bring it back
    // now that the program counts as shown.
    ShowDesktopWindows(0, false);
    EXPECT_TRUE(IsWindowVisible(onSecond->GetHandle())) << "by its show state once the program is shown";
}

// The desktop index arrives as a message parameter and has to be checked before use. With three
// desktops, 3 is the first index out of range and -1 lies below the range; both must leave the
// window where it is. In a 64-bit build 0x100000001 has 1 in its low 32 bits, so cutting it to 32
// bits before the check would wrongly move the window to desktop 1. The valid index 2 comes last,
// because it takes the window off the current desktop.
TEST_F(DesktopParkingTest, ACaptureOnADesktopNotInUseIsIgnored) {
    g_DesktopCount = 3;
    auto* window = new DesktopWindow(300, 0, 0);
    Settle();
    RECT frame;
    GetWindowRect(window->GetHandle(), &frame);
    // The drop point is packed with x in the low word and y in the high word. It is the middle of
    // the window, so the window is what lies under it: edges at 300 and 380 give x 340.
    const WPARAM centre = MAKEWPARAM((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    const struct {
        LPARAM desktop;
        int32_t after;
    } cases[] = {
        {-1, 0},
        {3, 0},
        {4, 0},
        {LPARAM(0x100000001LL), 0},
        {0x7FFFFFFF, 0},
        {2, 2},
    };
    for (const auto& c : cases) {
        // SendMessageA returns once the message is handled, so the checks below need no wait.
        SendMessageA(g_MainWindow, DesktopDropMessage, centre, c.desktop);
        EXPECT_EQ(window->GetDesktop(), c.after) << c.desktop;
        EXPECT_EQ(IsWindowVisible(window->GetHandle()) != 0, c.after == 0) << c.desktop;
    }
}

// Builds the state an ended run leaves behind: hidden windows and their registry record, but empty
// lists in memory. Some entries are then spoilt to check that only fitting ones are acted on.
TEST_F(DesktopParkingTest, TheNextStartShowsWindowsAnEarlierRunLeftHidden) {
    std::vector<HWND> windows = Neighbour("left", 3, 300);
    SwitchDesktop(1);
    ASSERT_TRUE(WaitVisible(windows, false));
    // The program ended without showing them; one the user showed meanwhile.
    for (int32_t desktop = 0; desktop < kDesktopCount; ++desktop)
        while (HiddenWindowCount(desktop) > 0) delete static_cast<HiddenWindowEntry*>(g_HiddenWindows[desktop]->RemoveAt(0));
    // This window is visible again before the record is read, so it must not be counted.
    ShowWindowAsync(windows[2], SW_SHOW);
    ASSERT_TRUE(SettleUntil([&] { return IsWindowVisible(windows[2]) != 0; }));

    // A record of a window of this process under another process's id (a
    // reused handle), and values no run writes.
    HWND own = CreateWindowExA(0, "STATIC", "reused", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    char path[MAX_PATH];
    ParkedWindowsKeyPath(path, sizeof(path));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    char name[32];
    snprintf(name, sizeof(name), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(own)));
    // A real process id, but not the owner of the window recorded with it, so the entry has to be
    // turned down.
    const DWORD otherProcess = neighbours[0].dwProcessId;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&otherProcess), sizeof(otherProcess));
    RegSetValueExA(key, "not a handle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&otherProcess),
                   sizeof(otherProcess));
    // The name reads as a hex number but the type is wrong, while the entry above has the right
    // type and an unusable name. The size 5 includes the closing zero of "text".
    RegSetValueExA(key, "123", 0, REG_SZ, reinterpret_cast<const BYTE*>("text"), 5);
    RegCloseKey(key);

    // Of the five entries only windows[0] and windows[1] count: windows[2] is already visible, own
    // has another process's id, and the two made-up values are no records. That makes six values
    // in the key, four of them passed over.
    EXPECT_EQ(ShowWindowsLeftParked(), 2) << "the two still hidden";
    EXPECT_TRUE(WaitVisible(windows, true));
    EXPECT_FALSE(IsWindowVisible(own)) << "a reused handle is not shown";
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS) << "the record is emptied";
    // The first call removed the record, so a second one finds nothing to show.
    EXPECT_EQ(ShowWindowsLeftParked(), 0);
    DestroyWindow(own);
}

// Windows does not keep a volatile key when the user's hive is unloaded. That suits window
// handles, which mean nothing in a later session.
TEST_F(DesktopParkingTest, TheRecordIsAVolatileKey) {
    std::vector<HWND> windows = Neighbour("volatile", 1, 300);
    // Parking a window is what puts the record key in place, so the test can try to create a key
    // below it.
    SwitchDesktop(1);
    ASSERT_TRUE(WaitVisible(windows, false));
    char path[MAX_PATH];
    ParkedWindowsKeyPath(path, sizeof(path));
    const std::string below = std::string(path) + "\\lasting";
    HKEY key = nullptr;
    // The registry refuses a lasting key below a volatile one.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, below.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                              nullptr, &key, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
    // Shows the neighbour's window again, which also takes its entry out of the record.
    SwitchDesktop(0);
    EXPECT_TRUE(WaitVisible(windows, true));
}

}  // namespace
