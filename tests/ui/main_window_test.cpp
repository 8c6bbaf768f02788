// The hidden main window's handlers: the system's broadcasts (devices,
// colours, metrics), its activation from the taskbar button, its system
// menu, and the private messages other threads and processes post to it.
#include <windows.h>
#include <dbt.h>

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/path_normalizer.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/fake_drives.h"
#include "tests/ui/ui_test_support.h"
#include "ui/menus/settings_menu.h"
#include "ui/startup/screen_metrics.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_messages.h"

// Most tests here send a message straight to g_MainWindow and then check the state its handler
// leaves behind: the drive table, the shared brushes, the metrics or a window's desktop. Where the
// handler answers through g_UiUpcalls instead, recorders installed by SetUp append a line of text
// to g_Seen, and the test compares the whole list, so extra, missing or reordered calls fail too.
// SendMessageA returns only after the handler has run, so checks can usually follow at once;
// volume notices also start tasks, which must first be run out on the fake clock.
uint32_t FakeClock::now = 0;

namespace {

constexpr uint32_t kFixedStyle = 0;
constexpr int kDriveF = 'F' - 'A';

std::vector<std::string> g_Seen;
void NoteCommand(int32_t kind, int32_t mode) {
    g_Seen.push_back("command " + std::to_string(kind) + " " + std::to_string(mode));
}
bool NoteSystemCommand(UINT id) {
    g_Seen.push_back("system " + std::to_string(id));
    return true;
}
void NoteHelp(int32_t context) { g_Seen.push_back("help " + std::to_string(context)); }

class MainWindowTest : public WindowTest {
protected:
    // g_Seen is a global that outlives each test object, so without the clear a comparison would
    // also see lines recorded by an earlier test.
    void SetUp() override {
        WindowTest::SetUp();
        g_Seen.clear();
        g_UiUpcalls.runNewCommand = NoteCommand;
        g_UiUpcalls.systemMenuCommand = NoteSystemCommand;
        g_UiUpcalls.showHelpContext = NoteHelp;
    }

    // The mask has one bit per drive letter: F has index 5, so it becomes 1 << 5 = 32. The
    // structure lives on this stack frame, which works only because SendMessageA is synchronous; a
    // posted message would outlive it.
    static void SendVolumeNotice(WPARAM event, int driveIndex) {
        DEV_BROADCAST_VOLUME volume = {};
        volume.dbcv_size = sizeof volume;
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        volume.dbcv_unitmask = 1u << driveIndex;
        SendMessageA(g_MainWindow, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
    }
    // Lets the tasks a message started run to their end; the rescan's
    // waits pass on the fake clock.
    static void RunTasksToTheirEnd() {
        // A count of 1 means that only the calling task is left. The clock must move on each turn,
        // or tasks waiting on it would never wake; the turn limit makes a stuck task fail the
        // check below instead of hanging the run.
        for (int turn = 0; turn < 100000 && TaskCount() > 1; ++turn) {
            YieldTask();
            FakeClock::now += 100;
        }
        ASSERT_EQ(1, TaskCount());
    }
};

TEST_F(MainWindowTest, VolumesThatArriveOrLeaveReachTheDriveTable) {
    GetText(0);
    InstallPathNormalizer();
    ResetNumericSettings();
    ResetDriveTable();
    FakeClock::Install(100000);
    FakeDrives fake;
    fake.Install();
    DriveTable::ProbeDrive(0);
    // Shows that F is absent at the start, so the later 1 can only come from the arrival.
    ASSERT_EQ(0, IsDriveIndexPresent(kDriveF));

    // The fake drive changes before the notice goes out, so the rescan already finds the new
    // state.
    fake.Set('F', DRIVE_REMOVABLE);
    SendVolumeNotice(DBT_DEVICEARRIVAL, kDriveF);
    RunTasksToTheirEnd();
    EXPECT_EQ(1, IsDriveIndexPresent(kDriveF)) << "a medium arrived";

    fake.Remove('F');
    SendVolumeNotice(DBT_DEVICEREMOVECOMPLETE, kDriveF);
    RunTasksToTheirEnd();
    EXPECT_EQ(0, IsDriveIndexPresent(kDriveF)) << "the medium left";

    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (FileSystem* fileSystem = FindDriveFileSystem(letter)) RemoveDriveFileSystem(fileSystem);
    fake.Uninstall();
    ResetDriveTable();
    FakeClock::Remove();
}

TEST_F(MainWindowTest, ChangedSystemColoursRebuildTheSharedBrushes) {
    // A brush left out is made again only by a rebuild.
    if (g_SharedBrushes[kColourScrollTrack]) DeleteObject(g_SharedBrushes[kColourScrollTrack]);
    // DeleteObject leaves the old handle value in the variable; without this the check would pass
    // on it even if nothing was rebuilt.
    g_SharedBrushes[kColourScrollTrack] = nullptr;
    SendMessageA(g_MainWindow, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_NE(nullptr, g_SharedBrushes[kColourScrollTrack]);
}

TEST_F(MainWindowTest, ChangedSystemMetricsAndScreensAreReadAgain) {
    for (UINT message : {UINT(WM_WININICHANGE), UINT(WM_DISPLAYCHANGE)}) {
        // Zeroed for each message in turn, so values read for the first cannot satisfy the checks
        // for the second.
        g_ScreenMetrics.frameWidth = 0;
        g_ScreenMetrics.screenRight = 0;
        g_WorkArea.width = 0;
        SendMessageA(g_MainWindow, message, 0, 0);
        EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), g_ScreenMetrics.frameWidth) << message;
        // screenRight is the last pixel column, not the width: a screen 1920 wide gives 1919.
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - 1, g_ScreenMetrics.screenRight) << message;
        EXPECT_GT(g_WorkArea.width, 0) << message;
    }
}

TEST_F(MainWindowTest, ActivatingTheMainWindowBringsTheTopProgramWindowForward) {
    auto* window = new ProbeWindow(60, 60, 120, 80, kFixedStyle);
    Settle();
    SetForegroundWindow(g_MainWindow);
    // The foreground change may need several rounds of messages, so this waits for it, but gives
    // up after 200.
    for (int round = 0; round < 200 && GetForegroundWindow() != window->GetHandle(); ++round) Settle();
    EXPECT_EQ(window->GetHandle(), GetForegroundWindow());
}

TEST_F(MainWindowTest, SystemMenuItemsGoToTheProgramOrTheMainMenuWindow) {
    SendMessageA(g_MainWindow, WM_SYSCOMMAND, kSysCommandSettings, 0);
    // The low four bits of a WM_SYSCOMMAND id belong to the system and must be masked off: 29747
    // is 0x7433, which reaches the program as 0x7430, or 29744.
    SendMessageA(g_MainWindow, WM_SYSCOMMAND, 29744 + 3, 0);
    SendMessageA(g_MainWindow, WM_SYSCOMMAND, kSysCommandHelp, 0);
    EXPECT_EQ(std::vector<std::string>({"system " + std::to_string(kSysCommandSettings), "system 29744",
                                        "help " + std::to_string(kSystemMenuHelpContext)}),
              g_Seen);
}

TEST_F(MainWindowTest, AProgramThatEndedReopensTheCommandLineWindow) {
    SendMessageA(g_MainWindow, ProgramEndedMessage, 0, 0);
    EXPECT_EQ(std::vector<std::string>({"command 27 -1"}), g_Seen);
}

int32_t g_IconAtPoint = -1;
// Ignores the point, so a test picks the answer without a real taskbar; -1 stands for no icon
// there.
int32_t IconAtPoint(POINT) { return g_IconAtPoint; }

TEST_F(MainWindowTest, ADesktopDropMovesTheWindowThereOrOpensTheDesktopSettings) {
    g_DesktopCount = kDesktopCount;
    g_CurrentDesktop = 0;
    g_UiUpcalls.taskbarIconAtPoint = IconAtPoint;
    auto* window = new DesktopWindow(300, 0, 0);
    Settle();
    RECT frame;
    GetWindowRect(window->GetHandle(), &frame);
    // The drop point travels as screen coordinates, x in the low word and y in the high word; the
    // centre is sure to lie inside the window.
    const WPARAM centre = MAKEWPARAM((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);

    // Dropped on the icon of the desktop it names: the desktop page.
    g_IconAtPoint = 52 + 2;
    // Icon 54 is 52 plus desktop 2, matching the desktop in lParam, so the command gets mode 2 and
    // the window stays on desktop 0.
    SendMessageA(g_MainWindow, DesktopDropMessage, centre, 2);
    EXPECT_EQ(std::vector<std::string>({"command 17 2"}), g_Seen);
    EXPECT_EQ(0, window->GetDesktop());

    // Anywhere else: the window under the point goes to that desktop.
    g_IconAtPoint = -1;
    SendMessageA(g_MainWindow, DesktopDropMessage, centre, 2);
    EXPECT_EQ(2, window->GetDesktop());
    // Desktop 0 is still the current one, so a window moved to desktop 2 must be hidden.
    EXPECT_FALSE(IsWindowVisible(window->GetHandle()));
    g_CurrentDesktop = 0;
}

}  // namespace
