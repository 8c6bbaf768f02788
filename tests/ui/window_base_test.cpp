// The window base and its procedures, driven by the messages the system
// sends and by posted input, on the display the test runner provides.
#include "tests/ui/ui_test_support.h"

#include "foundation/text/text_table.h"
#include <commctrl.h>

#include <string>

#include "foundation/containers/container_cleanup.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/ticks.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

namespace {

// Sends and posts system messages to real windows and checks what the window base makes of them:
// input events, queued tasks, layouts, titles, menus and help requests. Many messages only queue a
// task, so a test typically settles the new window, clears what it recorded, sends the message,
// counts the waiting tasks, and settles again before reading the result. Mouse and key input shows
// up in the global g_PendingInput, which is emptied before each step so that an old event can't
// pass for a new one. Upcalls are replaced by recorders where the window would call out of the
// user interface.
constexpr uint32_t kFixedStyle = 0;
constexpr uint32_t kResizable = kStyleResizable;

TEST_F(WindowTest, SerialIdsAreNeverReused) {
    auto* first = new ProbeWindow(10, 10, 100, 80, kFixedStyle);
    auto* second = new ProbeWindow(20, 20, 100, 80, kFixedStyle);
    const WindowSerialId firstId = first->GetId();
    const WindowSerialId secondId = second->GetId();
    // Deleted before the third window is created, so an id handed out again would show up as
    // secondId.
    delete second;
    auto* third = new ProbeWindow(30, 30, 100, 80, kFixedStyle);
    EXPECT_NE(firstId, secondId);
    EXPECT_GT(third->GetId(), secondId);
    // The id of a deleted window finds nothing, not the window created after it.
    EXPECT_EQ(FindWindowBySerial(secondId), nullptr);
    EXPECT_EQ(FindWindowBySerial(firstId), first);
    EXPECT_EQ(FindWindowBySerial(third->GetId()), third);
    // Newest first.
    EXPECT_EQ(g_WindowList.next->window, third);
    EXPECT_EQ(g_WindowList.next->next->window, first);
}

TEST_F(WindowTest, ConstructorReturnsLockedInsideOneNoSwitchRegion) {
    // The probe notes both flags while it is being built. Once new has returned, the no-switch
    // region has been left and the lock is free again, which the last two checks confirm.
    auto* window = new ProbeWindow(10, 10, 100, 80, kFixedStyle);
    EXPECT_TRUE(window->constructedInNoSwitch);
    EXPECT_TRUE(window->constructedLocked);
    EXPECT_FALSE(InNoSwitch());
    EXPECT_EQ(window->Lock().count, 0);
}

TEST_F(WindowTest, SystemWindowHasTheAskedClientSizeStyleAndTitle) {
    struct Case {
        uint32_t style;
        bool thickFrame, minimizeBox, systemMenu;
    } cases[] = {
        {kFixedStyle, false, true, true},
        {kResizable, true, true, true},
        {kStyleNoMinimizeBox | kStyleNoSystemMenu, false, false, false},
    };
    for (const Case& c : cases) {
        // In a title, a doubled ampersand stands for one and a single one is dropped, so this
        // title reads "A & B x" on the system window.
        auto* window = new ProbeWindow(40, 40, 123, 77, c.style, "A && B &x");
        HWND handle = window->GetHandle();
        ASSERT_NE(handle, nullptr);
        RECT client;
        // The size asked for is that of the client area. The frame comes on top of it, so the
        // result must be 123 by 77 with a thick frame and without.
        GetClientRect(handle, &client);
        EXPECT_EQ(client.right, 123) << c.style;
        EXPECT_EQ(client.bottom, 77) << c.style;
        const LONG style = GetWindowLongA(handle, GWL_STYLE);
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.thickFrame) << c.style;
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.minimizeBox) << c.style;
        EXPECT_EQ((style & WS_SYSMENU) != 0, c.systemMenu) << c.style;
        EXPECT_EQ(GetWindow(handle, GW_OWNER), g_MainWindow);
        char text[64];
        GetWindowTextA(handle, text, sizeof(text));
        EXPECT_STREQ(text, "A & B x");
        delete window;
    }
}

TEST_F(WindowTest, CentredWindowsAreClampedIntoTheWorkArea) {
    // Centring goes by the mouse pointer: around x = 5 a window 200 wide would start near -95, and
    // around y = 5 one 100 high near -45, so both edges have to be moved into the work area.
    SetCursorPos(5, 5);
    auto* nearCorner = new ProbeWindow(kCentredPosition, kCentredPosition, 200, 100, kFixedStyle);
    RECT frame;
    GetWindowRect(nearCorner->GetHandle(), &frame);
    EXPECT_EQ(frame.left, g_WorkArea.left);
    EXPECT_EQ(frame.top, g_WorkArea.top);
    EXPECT_TRUE(nearCorner->IsCentred());
    // Wider than the work area by 50, so it can't fit at any position; the left edge is the one
    // kept inside.
    auto* wide = new ProbeWindow(300, 10, g_WorkArea.width + 50, 100, kFixedStyle);
    GetWindowRect(wide->GetHandle(), &frame);
    EXPECT_EQ(frame.left, g_WorkArea.left);
    EXPECT_FALSE(wide->IsCentred());
}

TEST_F(WindowTest, ABurstOfSizesLaysOutOnceAtTheLastSize) {
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        std::vector<std::pair<int32_t, int32_t>> layouts;
    } cases[] = {
        {{{150, 90}}, {{150, 90}}},
        {{{150, 90}, {160, 95}, {170, 99}}, {{170, 99}}},
        // Back at the laid-out size: a repaint, no new layout.
        {{{150, 90}, {200, 120}}, {}},
    };
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(10, 10, 200, 120, kResizable);
        Settle();
        // Forgets the layouts made while the window was created, so that only those caused by the
        // sizes below are compared.
        window->layouts.clear();
        ASSERT_EQ(window->GetClientWidth(), 200);
        ASSERT_EQ(window->GetClientHeight(), 120);
        for (const auto& size : c.sizes)
            SendMessageA(window->GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.first, size.second));
        // Nothing has been laid out yet: the messages only mark a layout as pending, and however
        // many there were, one task waits for them.
        EXPECT_TRUE(window->IsLayoutPending());
        EXPECT_EQ(TaskCount(), 2) << "one size task besides the main task";
        Settle();
        // With 150x90, 160x95 and 170x99 sent in a row, the task reads the size when it runs and
        // lays out once at 170x99.
        EXPECT_EQ(window->layouts, c.layouts) << c.sizes.size() << " sizes";
        EXPECT_FALSE(window->IsLayoutPending());
        delete window;
    }
}

TEST_F(WindowTest, ABurstOfActivationsGivesOneTaskForTheLastWindow) {
    auto* first = new ProbeWindow(10, 10, 100, 80, kFixedStyle);
    auto* second = new ProbeWindow(200, 10, 100, 80, kFixedStyle);
    Settle();
    // Creating the windows may already have activated them, so those events are dropped before the
    // burst.
    first->events.clear();
    second->events.clear();
    SendMessageA(first->GetHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(second->GetHandle(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    // Deactivating the first window must not replace the pending activation of the second.
    SendMessageA(first->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(TaskCount(), 2) << "one activation task besides the main task";
    Settle();
    // The first window was activated too, but the second replaced it before the task ran, so it
    // hears nothing.
    EXPECT_EQ(first->events, std::vector<int32_t>{});
    EXPECT_EQ(second->events, std::vector<int32_t>{kEventActivated});
}

TEST_F(WindowTest, CloseAndSystemCommandsBecomeCloseRequests) {
    const std::pair<UINT, WPARAM> cases[] = {{WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}};
    for (const auto& c : cases) {
        auto* window = new ProbeWindow(10, 10, 100, 80, kFixedStyle);
        Settle();
        window->events.clear();
        SendMessageA(window->GetHandle(), c.first, c.second, 0);
        Settle();
        EXPECT_EQ(window->events, std::vector<int32_t>{kEventCloseRequest}) << c.first;
        // Closing is only a request passed to OnEvent; the window lives on until someone deletes
        // it, as the test does next.
        EXPECT_NE(FindWindowBySerial(window->GetId()), nullptr);
        delete window;
    }
}

TEST_F(WindowTest, MiddleClickIsALeftDoubleClick) {
    auto* window = new ProbeWindow(100, 100, 120, 80, kFixedStyle);
    Settle();
    // Input events carry screen coordinates, while the posted messages carry client ones, so the
    // expected point is converted first.
    POINT screen = {30, 20};
    ClientToScreen(window->GetHandle(), &screen);
    PostMessageA(window->GetHandle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(30, 20));
    PostMessageA(window->GetHandle(), WM_MBUTTONUP, 0, MAKELPARAM(30, 20));
    const std::vector<InputEvent> events = TakeInputEvents();
    // One press and release of the middle button comes out as two full left clicks, which is what
    // a reader of the events takes for a double click.
    const uint32_t expected[] = {kInputLeft | kInputPress, kInputLeft | kInputRelease, kInputLeft | kInputPress,
                                 kInputLeft | kInputRelease};
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i]) << i;
        EXPECT_EQ(events[i].x, screen.x) << i;
        EXPECT_EQ(events[i].y, screen.y) << i;
        EXPECT_EQ(events[i].window, window->GetId()) << i;
    }
    // The simulated presses must leave no button marked as held, or later presses of another
    // button would be ignored.
    EXPECT_EQ(g_HeldButton, kHeldNone);
}

TEST_F(WindowTest, ClientMouseMessagesBecomeInputEvents) {
    auto* window = new ProbeWindow(100, 100, 120, 80, kFixedStyle);
    Settle();
    HWND handle = window->GetHandle();
    struct Step {
        UINT message;
        uint32_t kind;  // 0 = no event
    } steps[] = {
        {WM_MOUSEMOVE, 0},                            // no button held
        {WM_RBUTTONDBLCLK, kInputRight | kInputPress},  // the system's double click is a press
        {WM_LBUTTONDOWN, 0},                          // another button is held
        {WM_MOUSEMOVE, kInputRight | kInputHeldMove},
        {WM_LBUTTONUP, 0},
        {WM_RBUTTONUP, kInputRight | kInputRelease},
        {WM_CHAR, kInputKey},
    };
    // The steps depend on their order, because the held button carries over from one to the next.
    // The right press makes the following left press and release count for nothing and turns the
    // second move into a held move; the right release ends that.
    for (const Step& step : steps) {
        // Emptied each time, so that a kind of 0 shows that this message produced no event.
        g_PendingInput = InputEvent{};
        SendMessageA(handle, step.message, step.message == WM_CHAR ? 'q' : 0, MAKELPARAM(5, 6));
        EXPECT_EQ(g_PendingInput.kind, step.kind) << std::hex << step.message;
    }
}

TEST_F(WindowTest, PaneInputBelongsToItsWindowAtWindowCoordinates) {
    auto* window = new ProbeWindow(100, 100, 200, 120, kFixedStyle);
    SubWindow* pane = window->CreateSubWindow(0, 20, 30, 100, 60, kColourWindow);
    ASSERT_NE(pane, nullptr);
    Settle();
    // The pane lies at 20,30 in the window and the messages point at 5,6 in the pane, which makes
    // 25,36 in the window.
    POINT screen = {25, 36};
    ClientToScreen(window->GetHandle(), &screen);
    const std::pair<UINT, uint32_t> steps[] = {{WM_LBUTTONDOWN, kInputLeft | kInputPress},
                                               {WM_LBUTTONUP, kInputLeft | kInputRelease}};
    for (const auto& step : steps) {
        g_PendingInput = InputEvent{};
        // Sent to the pane's own handle, yet the event must carry the id of the window that holds
        // the pane.
        SendMessageA(pane->handle, step.first, 0, MAKELPARAM(5, 6));
        EXPECT_EQ(g_PendingInput.kind, step.second);
        EXPECT_EQ(g_PendingInput.x, screen.x);
        EXPECT_EQ(g_PendingInput.y, screen.y);
        EXPECT_EQ(g_PendingInput.window, window->GetId());
    }
    // Counted up and down again around the forwarding of pane messages, so it has to be back at 0
    // here.
    EXPECT_EQ(g_ForwardingCount, 0);
}

TEST_F(WindowTest, ClicksOnABlockedWindowBringItsDialogForward) {
    auto* owner = new ProbeWindow(10, 10, 200, 120, kFixedStyle);
    Settle();
    // The test plays the part of a task that holds its window's lock while a dialog is open.
    owner->Lock().Lock();
    auto* dialog = new ProbeWindow(300, 10, 100, 60, kFixedStyle);
    dialog->SetModalOwner(owner);
    SetForegroundWindow(owner->GetHandle());
    Settle();
    const UINT clicks[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN};
    for (UINT click : clicks) {
        // The previous round left the dialog in front, so the owner is brought forward again for
        // the change to be seen.
        SetForegroundWindow(owner->GetHandle());
        Settle();
        g_PendingInput = InputEvent{};
        SendMessageA(owner->GetHandle(), click, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(g_PendingInput.kind, 0u) << "no input for a blocked window";
        Settle();
        EXPECT_EQ(GetForegroundWindow(), dialog->GetHandle()) << click;
    }
    // The relation is ended before the dialog goes, and the lock taken above is given back last.
    dialog->ReleaseModalOwner();
    delete dialog;
    owner->Lock().Unlock();
}

TEST_F(WindowTest, AModalRelationEndsWithEitherSide) {
    // An owner deleted while its dialog is open (the dialog leaves it
    // unlocked): the dialog keeps no pointer to it, and closing the dialog
    // later reads nothing of the owner.
    auto* owner = new ProbeWindow(10, 10, 200, 120, kFixedStyle);
    owner->Lock().Lock();
    auto* dialog = new ProbeWindow(300, 10, 100, 60, kFixedStyle);
    dialog->SetModalOwner(owner);
    ASSERT_EQ(owner->GetModalChild(), dialog);
    // The owner goes first here, with its lock still held by this task.
    delete owner;
    EXPECT_EQ(dialog->GetModalOwner(), nullptr);
    // With the owner gone there is nothing left to release, and the call must cope with that.
    dialog->ReleaseModalOwner();
    delete dialog;

    // A dialog deleted without releasing its owner: the owner waits on no
    // child that is gone.
    auto* other = new ProbeWindow(10, 10, 200, 120, kFixedStyle);
    other->Lock().Lock();
    auto* child = new ProbeWindow(300, 10, 100, 60, kFixedStyle);
    child->SetModalOwner(other);
    // Now the child goes first, without ReleaseModalOwner, so its destruction has to clear the
    // owner's pointer to it.
    delete child;
    EXPECT_EQ(other->GetModalChild(), nullptr);
    delete other;
}

TEST_F(WindowTest, TitlesAndShortTitles) {
    struct Case {
        uint32_t style;
        const char* title;
        const char* shortTitle;
    } cases[] = {
        {kStylePathTitle, "[2] C:\\DATA\\SUB <5 files>", "SUB"},
        {kStylePathTitle | kStyleDirectoryPath, "[2] C:\\DATA\\SUB <5 files>", nullptr},
        {kStylePathTitle | kStyleDirectoryPath, "C:\\", "C:"},
        {kFixedStyle, "Copy && Move", "Copy & Move"},
    };
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(10, 10, 100, 80, c.style, c.title);
        // A null short title stands for one put together from the drive, text 1946 and the last
        // part of the path. It is built at run time because the text comes from the text table.
        std::string expected = c.shortTitle ? c.shortTitle : std::string("C:") + GetText(1946).CStr() + "SUB";
        EXPECT_STREQ(window->GetShortTitle().CStr(), expected.c_str()) << c.title;
        AutoString set(window->GetTitleText());
        // Shortening leaves the full title as it was given, doubled ampersands included.
        EXPECT_STREQ(set.CStr(), c.title);
        delete window;
    }
}

TEST_F(WindowTest, PathsComeOutOfTitles) {
    const std::pair<const char*, const char*> cases[] = {
        {"[3] C:\\DATA <12 files>", "C:\\DATA"},
        {"C:\\DATA\\", "C:\\DATA"},
        {"A:\\DISK.ZIP:\\SUB [a/b]", "A:\\DISK.ZIP:\\SUB"},
        {"[x] plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The inner AutoString is a temporary that lives to the end of this declaration, so the
        // title outlasts the call that reads it. What must go is a leading "[3] ", a trailing "<12
        // files>" or "[a/b]" and a final backslash; a colon after an archive name inside the path
        // stays.
        AutoString path(ExtractPathFromTitle(AutoString([&] {
            RcString title;
            title.InitCStr(c.first);
            return title;
        }())));
        EXPECT_STREQ(path.CStr(), c.second) << c.first;
    }
}

TEST_F(WindowTest, HiddenOrMinimisedWindowsStartAsAsked) {
    struct Case {
        uint32_t style;
        bool programShown;
        bool visible;
        int32_t hiddenEntries;
    } cases[] = {
        {kFixedStyle, true, true, 0},
        {kStyleCreatedHidden, true, false, 0},
        {kFixedStyle, false, false, 1},
        {kStyleAllDesktops, false, false, 0},
    };
    for (const Case& c : cases) {
        // Set before the window is created, because the constructor decides by it whether the
        // window may show.
        g_ProgramShown = c.programShown;
        // Taken before the window exists, so that the difference below is this window's own entry.
        const int32_t before = HiddenWindowCount(g_CurrentDesktop);
        auto* window = new ProbeWindow(10, 10, 100, 80, c.style);
        EXPECT_EQ(IsWindowVisible(window->GetHandle()) != 0, c.visible) << c.style << c.programShown;
        // A window kept back because the program is hidden gets an entry on its desktop. One that
        // was asked to start hidden gets none, and neither does one shown on all desktops.
        EXPECT_EQ(HiddenWindowCount(g_CurrentDesktop) - before, c.hiddenEntries) << c.style << c.programShown;
        delete window;
        // Deleting the window takes its entry out again.
        EXPECT_EQ(HiddenWindowCount(g_CurrentDesktop), before);
    }
}

TEST_F(WindowTest, MinimisingShowsTheShortTitleAndDrawsNothingUntilRestored) {
    auto* window = new ProbeWindow(60, 60, 200, 120, kStylePathTitle, "[1] C:\\DATA\\SUB <2 files>");
    Settle();
    HWND handle = window->GetHandle();
    char text[64];
    SendMessageA(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Settle();
    EXPECT_EQ(window->GetShowState(), kShowMinimized);
    EXPECT_TRUE(IsIconic(handle));
    GetWindowTextA(handle, text, sizeof(text));
    // A path title shrinks to its last part while the window is an icon.
    EXPECT_STREQ(text, "SUB");
    // A burst of the system's minimised sizes starts nothing more.
    SendMessageA(handle, WM_SIZE, SIZE_MINIMIZED, 0);
    // Only the main task is left: a minimised size queues no layout.
    EXPECT_EQ(TaskCount(), 1);

    SendMessageA(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    Settle();
    EXPECT_EQ(window->GetShowState(), kShowNormal);
    EXPECT_FALSE(IsIconic(handle));
    // The client area comes back at its old 200 by 120, so restoring leaves no layout waiting.
    EXPECT_FALSE(window->IsLayoutPending());
    GetWindowTextA(handle, text, sizeof(text));
    EXPECT_STREQ(text, "[1] C:\\DATA\\SUB <2 files>");
    RECT client;
    GetClientRect(handle, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 120);
}

TEST_F(WindowTest, DriveToolTipsNeverOverrunTheirBuffer) {
    const std::string hint = GetText(1944).CStr();
    // 123 characters in all, far more than the buffer of 80 takes.
    const std::string longName = "\x22N:" + std::string(120, 'x');
    SortedVector names;
    names.Init(0);
    // The literal is split because C is a hex digit and would otherwise become part of the escape.
    // The first character of an entry is not part of the tip: the expected text starts at the
    // drive letter.
    names.Append(NewStringFromCStr("\x15" "C:   1.2 GB [SYSTEM]"));
    names.Append(NewStringFromCStr(longName.c_str()));
    struct Case {
        char letter;
        bool plain;
        std::string text;
    } cases[] = {
        {'C', false, "C:   1.2 GB [SYSTEM]" + hint},
        {'C', true, "C:   1.2 GB [SYSTEM]"},
        {'N', false, longName.substr(1, 79)},
        {'Q', false, GetText(1945).CStr()},
        {'Q', true, ""},
    };
    for (const Case& c : cases) {
        // Eight bytes more than the size passed on. They are filled with '#' and must still hold
        // it after the call, which shows that nothing was written behind the 80th byte.
        char buffer[80 + 8];
        memset(buffer, '#', sizeof(buffer));
        // For drive N the tip is cut to 79 characters, which with the closing zero fill the 80
        // bytes exactly, so no room is left for the hint. Plain tips carry no hint, and a drive
        // without an entry gives an empty plain tip.
        FillDriveToolTip(buffer, 80, c.letter, &names, c.plain);
        EXPECT_EQ(std::string(buffer), c.text) << c.letter << c.plain;
        EXPECT_EQ(std::string(buffer + 80, 8), std::string(8, '#')) << "written past the buffer";
    }
    ClearStringVector(&names);
}

TEST_F(WindowTest, ToolTipTextIsAskedThroughTheWindow) {
    auto* window = new ProbeWindow(10, 10, 100, 80, kFixedStyle);
    // The test prefix has no drive Q: the tip says the drive is gone.
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = window->GetHandle();
    // The drive letter travels in the tool's id, as an offset from kDriveToolTipBase.
    info.hdr.idFrom = kDriveToolTipBase + 'Q';
    info.hdr.code = TTN_NEEDTEXTA;
    SendMessageA(window->GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.szText, GetText(1945).CStr());
    // The structure started out zeroed, so the handler itself must have pointed lpszText at the
    // buffer.
    EXPECT_EQ(info.lpszText, info.szText);
}

TEST_F(WindowTest, TheSystemMenuOffersWhatTheWindowCanDo) {
    struct Case {
        uint32_t style;
        bool minimised;
        bool restore, size, minimize, maximize;
    } cases[] = {
        {kFixedStyle, false, false, false, true, false},
        {kResizable, false, false, true, true, true},
        {kResizable, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(10, 10, 200, 120, c.style);
        if (c.minimised) {
            SendMessageA(window->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            Settle();
        }
        // With FALSE the system returns the window's own copy of the menu, the one whose items the
        // window greys.
        HMENU menu = GetSystemMenu(window->GetHandle(), FALSE);
        // The high word of 1 tells the window that the menu about to open is its system menu.
        SendMessageA(window->GetHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
        // An item missing from the menu has the state -1 and counts as not enabled, so a case
        // passes whether the window greys an item or leaves it out.
        auto enabled = [&](UINT command) {
            const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
            return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
        };
        EXPECT_EQ(enabled(SC_RESTORE), c.restore) << c.style << c.minimised;
        EXPECT_EQ(enabled(SC_SIZE), c.size) << c.style << c.minimised;
        EXPECT_EQ(enabled(SC_MINIMIZE), c.minimize) << c.style << c.minimised;
        EXPECT_EQ(enabled(SC_MAXIMIZE), c.maximize) << c.style << c.minimised;
        EXPECT_TRUE(enabled(SC_MOVE));
        delete window;
    }
}

}  // namespace

namespace {

int g_TrayCloses = 0;
LRESULT CALLBACK StandInTrayProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        ++g_TrayCloses;
        return 0;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

TEST_F(WindowTest, AltF4OnTheMainWindowAsksTheTaskbarToShutDown) {
    StandInTaskbar tray(StandInTrayProc);
    ASSERT_NE(tray.handle, nullptr);
    // Bit 29 of a key message says that Alt is down, and bit 30 that the key was down already,
    // which marks a repeat. A held Alt+F4 must ask for the shutdown once.
    constexpr LPARAM kAlt = 1 << 29, kRepeat = 1 << 30;
    struct Case {
        UINT message;
        WPARAM key;
        LPARAM flags;
        int closes;
    } cases[] = {
        {WM_SYSKEYDOWN, VK_F4, kAlt, 1},
        {WM_SYSKEYDOWN, VK_F4, kAlt | kRepeat, 0},
        {WM_SYSKEYUP, VK_F4, kAlt, 0},
    };
    for (const Case& c : cases) {
        g_TrayCloses = 0;
        const LRESULT result = SendMessageA(g_MainWindow, c.message, c.key, c.flags);
        Settle();
        EXPECT_EQ(result, 0) << "swallowed";
        EXPECT_EQ(g_TrayCloses, c.closes) << c.message << " " << c.flags;
        // The request goes to the taskbar, and the main window itself must not be closed by the
        // key.
        EXPECT_TRUE(IsWindow(g_MainWindow));
    }
}

TEST_F(WindowTest, KeysOnTheMainWindowBelongToTheActiveProgramWindow) {
    auto* window = new ProbeWindow(10, 10, 100, 80, 0);
    Settle();
    SetActiveWindow(window->GetHandle());
    g_PendingInput = InputEvent{};
    // A high word of 1 marks a command that comes from an accelerator. Its id, 464, arrives as the
    // key code, addressed to the active window.
    SendMessageA(g_MainWindow, WM_COMMAND, MAKEWPARAM(464, 1), 0);
    EXPECT_EQ(g_PendingInput.kind, static_cast<uint32_t>(kInputKey));
    EXPECT_EQ(g_PendingInput.x, 464);
    EXPECT_EQ(g_PendingInput.window, window->GetId());
    g_PendingInput = InputEvent{};
    SendMessageA(g_MainWindow, WM_CHAR, 'z', 0);
    EXPECT_EQ(g_PendingInput.x, 'z');
    // A plain character sent to the main window is still recorded as a key, but with no window as
    // its target.
    EXPECT_EQ(g_PendingInput.window, kNoWindow);
}

}  // namespace

namespace {

struct ContextMenuCall {
    std::string path;
    int isDirectory, mode;
};
std::vector<ContextMenuCall> g_ContextMenus;
// The path is copied into a string of the record, so it can be compared after the caller's text is
// gone.
void RecordContextMenu(const RcString& path, int isDirectory, int mode, int, int32_t) {
    g_ContextMenus.push_back({path.CStr(), isDirectory, mode});
}

TEST_F(WindowTest, ARightClickOnAPathCaptionOpensThePathsMenu) {
    g_UiUpcalls.showFileContextMenu = RecordContextMenu;
    struct Case {
        uint32_t style;
        const char* title;
        bool menu;
        const char* path;
        int isDirectory, mode;
    } cases[] = {
        {kStylePathTitle, "[1] C:\\DATA\\NOTES.TXT", true, "C:\\DATA\\NOTES.TXT", 0, -3},
        {kStylePathTitle | kStyleDirectoryPath, "C:\\DATA <3 files>", true, "C:\\DATA", 1, -1},
        {kStylePathTitle | kStyleDirectoryPath, "C:\\PACK.ZIP:", true, "C:\\PACK.ZIP", 0, -3},
    };
    // (Other captions go to the system, whose right press waits for a real
    // release and then opens the system menu.)
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(100, 100, 200, 100, c.style, c.title);
        Settle();
        g_ContextMenus.clear();
        // The right press on the caption only starts the title drag state; the menu waits for the
        // release.
        SendMessageA(window->GetHandle(), WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 105));
        EXPECT_EQ(g_TitleDragState != 0, c.menu) << c.title;
        // The release arrives in client coordinates, and y = -5 lies above the client area, that
        // is, still on the caption.
        SendMessageA(window->GetHandle(), WM_RBUTTONUP, 0, MAKELPARAM(50, -5));
        Settle();
        EXPECT_EQ(g_TitleDragState, 0) << c.title;
        if (c.menu) {
            ASSERT_EQ(g_ContextMenus.size(), 1u) << c.title;
            EXPECT_EQ(g_ContextMenus[0].path, c.path);
            // The directory style alone does not decide: "C:\PACK.ZIP:" has it, but the final
            // colon marks an archive, so the path loses the colon and is reported as a file with
            // mode -3.
            EXPECT_EQ(g_ContextMenus[0].isDirectory, c.isDirectory) << c.title;
            EXPECT_EQ(g_ContextMenus[0].mode, c.mode) << c.title;
            EXPECT_EQ(window->Lock().count, 0) << "unlocked while the menu shows";
        } else {
            EXPECT_TRUE(g_ContextMenus.empty()) << c.title;
        }
        delete window;
    }
    // No real button was released, so a mouse capture may still be in place; it is dropped for the
    // tests that follow.
    ReleaseCapture();
}

}  // namespace

namespace {

std::vector<int32_t> g_HelpShown;
void RecordHelp(int32_t context) { g_HelpShown.push_back(context); }

TEST_F(WindowTest, HelpRequestsShowTheWindowsHelpContext) {
    g_UiUpcalls.showHelpContext = RecordHelp;
    // The top bit is set, so the value is negative as an int32_t. It must come through the request
    // unchanged and not be taken for a missing context.
    constexpr int32_t kContext = static_cast<int32_t>(0x80001234u);
    struct Case {
        int32_t helpContext;
        WPARAM command;
        std::vector<int32_t> shown;
    } cases[] = {
        {kContext, 128, {kContext}},            // the Help item of the system menu
        {kContext, SC_CONTEXTHELP, {kContext}},  // no control offers help of its own
        {kNoHelpContext, 128, {}},
        {kNoHelpContext, SC_CONTEXTHELP, {}},
    };
    for (const Case& c : cases) {
        auto* window = new ProbeWindow(10, 10, 120, 80, kStyleHelpItem, "Help", c.helpContext);
        Settle();
        g_HelpShown.clear();
        SendMessageA(window->GetHandle(), WM_SYSCOMMAND, c.command, 0);
        Settle();
        EXPECT_EQ(g_HelpShown, c.shown) << c.helpContext << " " << c.command;
        // The caption's help button appears only when there is a context to show, even though each
        // case asks for the Help item.
        EXPECT_EQ((GetWindowLongA(window->GetHandle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0,
                  c.helpContext != kNoHelpContext);
        delete window;
    }
}

// Every read of the clock is a long slice later: each outermost no-switch
// region the destruction passes switches to the waiting handlers.
uint32_t g_HurriedClock = 0;
uint32_t HurriedClock() { return g_HurriedClock += 1000; }

// Handlers that reach a window note its id here, where the note outlives it.
std::vector<WindowSerialId> g_HandledBy;

// A window whose destructor passes a switch point, as one freeing texts of
// its own does.
class SwitchingTeardownWindow : public WindowBase {
public:
    explicit SwitchingTeardownWindow(bool switchesWhenDestroyed)
        : WindowBase(10, 10, 120, 80, nullptr, kResizable, kIconDialog, kNoHelpContext, -1),
          switchesWhenDestroyed_(switchesWhenDestroyed) {
        FinishConstruction();
    }
    // The empty region is the switch point: leaving an outermost no-switch region may run other
    // tasks. At that moment the derived part still exists, so a handler that got through would
    // reach Layout or OnEvent here and leave its note.
    ~SwitchingTeardownWindow() override {
        if (!switchesWhenDestroyed_) return;
        EnterNoSwitch();
        LeaveNoSwitch();
    }
    void Layout(int32_t, int32_t) override { g_HandledBy.push_back(GetId()); }
    int OnEvent(const ControlEvent&) override {
        g_HandledBy.push_back(GetId());
        return 0;
    }

private:
    bool switchesWhenDestroyed_;
};

TEST_F(WindowTest, DestroyingAWindowLetsItsRunningHandlerEndAndDropsThePendingOnes) {
    const struct Pending {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } pendings[] = {
        {"activation", WM_ACTIVATE, WA_ACTIVE, 0},
        {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(150, 90)},
        {"close", WM_CLOSE, 0, 0},
    };
    const struct Way {
        const char* how;
        bool byDelete;         // else a plain delete, whose derived part never switches
        bool handlerHoldsLock;  // the handler took the lock and was switched away
    } ways[] = {
        {"deleted", false, false},
        {"Delete while queued", true, false},
        {"Delete while the handler holds the lock", true, true},
    };
    for (const Pending& pending : pendings) {
        for (const Way& way : ways) {
            auto* window = new SwitchingTeardownWindow(way.byDelete);
            // Finishes the tasks left from creation, so that the count of two below means the main
            // task and this one handler.
            Settle();
            const WindowSerialId id = window->GetId();
            g_HandledBy.clear();
            SendMessageA(window->GetHandle(), pending.message, pending.wParam, pending.lParam);
            ASSERT_EQ(TaskCount(), 2) << pending.what << ": one handler task waits";
            // Installed only after the message is queued, so the switches it forces fall into the
            // handler's run and the destruction.
            SetTickSourceForTesting(HurriedClock);
            if (way.handlerHoldsLock) {
                // Lets the handler start. It takes the window's lock and, with the clock running
                // ahead, is switched away while still holding it.
                YieldTask();
                EXPECT_EQ(window->Lock().count, 1) << pending.what;
                EXPECT_NE(window->Lock().owner, CurrentTask()) << pending.what;
            }
            // Delete(1) has to wait for a handler that holds the lock, whereas a handler still
            // queued must be dropped without touching the window.
            if (way.byDelete)
                window->Delete(1);
            else
                delete window;
            // The normal clock returns before anything else runs, and the time slice starts anew
            // because it was last measured with the hurried one.
            SetTickSourceForTesting(nullptr);
            ResetTimeSlice();
            // Gives any handler left over the chance to run; one that had not been dropped would
            // now add its id.
            Settle();
            // A handler that had begun ends before the window goes.
            const std::vector<WindowSerialId> handled =
                way.handlerHoldsLock ? std::vector<WindowSerialId>{id} : std::vector<WindowSerialId>{};
            EXPECT_EQ(g_HandledBy, handled) << pending.what << ", " << way.how;
            EXPECT_EQ(FindWindowBySerial(id), nullptr) << pending.what << ", " << way.how;
            EXPECT_EQ(TaskCount(), 1) << pending.what << ", " << way.how;
        }
    }
}

}  // namespace
