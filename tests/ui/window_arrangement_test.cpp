// Which windows have a button on the system's taskbar, where the placed
// windows are, and rows of push buttons.
#include "ui/window/window_arrangement.h"

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/sorted_vector.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls/push_button.h"
#include "ui/window/desktops/desktops.h"

namespace {

// Checks on real windows which of them carry a taskbar button, which are collected as placed
// windows, and how a text of labels becomes a row of push buttons. A test first sets what the
// decision depends on, the button mode, the desktop or the main menu window, then creates its
// windows and reads back styles, ids and positions. Where windows are minimised or hidden, Settle
// runs before anything is read. The button mode and the main menu pointer are globals, so the
// fixture resets them around each test.
enum ButtonMode { kNone, kMinimisedOnly, kAll, kWithMinimizeBox };

// All three flags are written on each call, so nothing of the previous mode stays set; kNone
// clears them all.
void SetButtonMode(ButtonMode mode) {
    TaskbarButtonsForMinimized = mode == kMinimisedOnly;
    TaskbarButtonsForAll = mode == kAll;
    TaskbarButtonsWithMinimizeBox = mode == kWithMinimizeBox;
}

// Reads the extended style, not the taskbar itself, so a hidden window can count as having a
// button.
bool HasTaskbarButton(const WindowBase* window) {
    return (GetWindowLongA(window->GetHandle(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
}

class PlainWindow : public WindowBase {
public:
    PlainWindow(int32_t x, uint32_t style, int32_t desktop = -1)
        : WindowBase(x, 40, 120, 80, nullptr, style, kIconDialog, kNoHelpContext, desktop) {
        // Called from this constructor's body, where the base part is complete and virtual calls
        // already reach PlainWindow.
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};

WindowBase* g_MainMenu;
WindowBase* MainMenu() { return g_MainMenu; }

class WindowArrangementTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_DesktopCount = kDesktopCount;
        g_CurrentDesktop = 0;
        g_MainMenu = nullptr;
        // The upcall reads g_MainMenu at the time of the call, so a test can assign the window
        // after this point.
        g_UiUpcalls.mainMenuWindow = MainMenu;
    }
    void TearDown() override {
        // Cleared before the base tears down, so the upcall returns null from here on and no
        // pointer is left for the next test.
        g_MainMenu = nullptr;
        WindowTest::TearDown();
        ResetNumericSettings();
        RefreshNumericSettingFlags();
    }
};

TEST_F(WindowArrangementTest, NewWindowsGetATaskbarButtonAsTheSettingSays) {
    const struct {
        ButtonMode mode;
        uint32_t style;
        bool button;
    } cases[] = {
        {kNone, 0, false},
        {kMinimisedOnly, 0, false},
        {kMinimisedOnly, kStyleCreatedMinimized, true},
        {kAll, 0, true},
        {kAll, kStyleNoMinimizeBox, true},
        {kWithMinimizeBox, 0, true},
        {kWithMinimizeBox, kStyleNoMinimizeBox, false},
    };
    for (const auto& c : cases) {
        // The mode must be set before the window is created: nothing here updates existing
        // windows, so the button seen is the one given at construction.
        SetButtonMode(c.mode);
        auto* window = new PlainWindow(40, c.style);
        EXPECT_EQ(c.button, HasTaskbarButton(window)) << "mode " << c.mode << " style " << c.style;
        window->Delete(1);
    }
}

TEST_F(WindowArrangementTest, ChangedSettingsGiveAndTakeTheButtonsOfAllButTheMainMenuWindow) {
    SetButtonMode(kNone);
    g_MainMenu = new PlainWindow(10, kStyleAllDesktops);
    auto* shown = new PlainWindow(150, 0);
    auto* minimised = new PlainWindow(290, 0);
    // Minimize(0) leaves an icon that still counts as visible, while Minimize(1) below hides the
    // window altogether.
    minimised->Minimize(0);
    auto* hidden = new PlainWindow(430, 0);
    hidden->Minimize(1);
    auto* elsewhere = new PlainWindow(570, 0, 1);
    Settle();

    SetButtonMode(kAll);
    // The windows were created under kNone and so have no button yet; this call applies the new
    // mode to existing windows.
    UpdateTaskbarButtons();
    Settle();
    EXPECT_FALSE(HasTaskbarButton(g_MainMenu));
    for (WindowBase* window : {shown, minimised, hidden, elsewhere}) EXPECT_TRUE(HasTaskbarButton(window));
    // Each stays as the user saw it.
    EXPECT_TRUE(IsWindowVisible(shown->GetHandle()) && !IsIconic(shown->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(minimised->GetHandle()) && IsIconic(minimised->GetHandle()));
    EXPECT_FALSE(IsWindowVisible(hidden->GetHandle()));
    EXPECT_FALSE(IsWindowVisible(elsewhere->GetHandle()));
    EXPECT_EQ(kShowMinimized, minimised->GetShowState());

    SetButtonMode(kMinimisedOnly);
    UpdateTaskbarButtons();
    Settle();
    EXPECT_FALSE(HasTaskbarButton(shown));
    EXPECT_TRUE(HasTaskbarButton(minimised));
    EXPECT_TRUE(IsWindowVisible(shown->GetHandle()) && !IsIconic(shown->GetHandle()));
}

// Returns the ids in the order of the list, which compares the window member, so they ascend.
// Later windows have higher ids, and an expected list can name them in order of creation.
std::vector<WindowSerialId> CollectedIds() {
    SortedVector list;
    list.Init(0, CompareFirstInts<PlacedWindowRect, &PlacedWindowRect::window>);
    CollectPlacedWindowRects(&list);
    std::vector<WindowSerialId> ids;
    for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(static_cast<PlacedWindowRect*>(list.GetAt(i))->window);
    // The records are separate allocations that the list holds as pointers, so they are deleted
    // before the array of pointers is freed.
    ClearVectorWith(&list, OperatorDelete);
    list.FreeArray();
    return ids;
}

TEST_F(WindowArrangementTest, PlacedWindowsAreTheShownOnesOfThisDesktopAndThoseKeepingTheirPlace) {
    // Shown, and on all desktops, yet absent from the expected ids: the main menu window is not
    // collected.
    g_MainMenu = new PlainWindow(10, kStyleAllDesktops);
    auto* shown = new PlainWindow(150, 0);
    // Belongs to desktop 2 while desktop 0 is current; the all-desktops style is what gets it
    // collected.
    auto* everywhere = new PlainWindow(290, kStyleAllDesktops, 2);
    auto* elsewhere = new PlainWindow(430, 0, 1);
    auto* hidden = new PlainWindow(570, 0);
    hidden->Minimize(1);
    auto* keepsPlace = new PlainWindow(710, kStyleKeepsPlaceHidden);
    keepsPlace->Minimize(1);
    auto* minimised = new PlainWindow(850, 0);
    minimised->Minimize(0);
    Settle();
    (void)elsewhere;
    EXPECT_EQ(std::vector<WindowSerialId>({shown->GetId(), everywhere->GetId(), keepsPlace->GetId()}),
              CollectedIds());

    SortedVector list;
    list.Init(0, CompareFirstInts<PlacedWindowRect, &PlacedWindowRect::window>);
    CollectPlacedWindowRects(&list);
    // The first entry belongs to shown, which has the lowest id of the collected windows.
    const auto* first = static_cast<PlacedWindowRect*>(list.GetAt(0));
    RECT frame;
    GetWindowRect(shown->GetHandle(), &frame);
    EXPECT_EQ(frame.left, first->frame.left);
    EXPECT_EQ(frame.top, first->frame.top);
    EXPECT_EQ(frame.right, first->frame.right);
    ClearVectorWith(&list, OperatorDelete);
    list.FreeArray();
}

TEST_F(WindowArrangementTest, AButtonRowHasOneButtonPerLineAcrossOrDown) {
    auto* window = new PlainWindow(40, 0);
    Text lines("\bOK\nCancel\n\bHelp");
    // Three lines give ids 5, 6 and 7. Across, each button starts 62 further right, its width of
    // 60 plus a gap of 2: 10, 72, 134. Down, the step is the height of 18 plus 2: 50, 70, 90.
    window->CreateButtonRow(10, 20, 60, 18, 5, kButtonRowAcross, 0, lines, 77);
    window->CreateButtonRow(10, 50, 60, 18, 20, 0, 0, lines, kNoHelpContext);
    const struct {
        int32_t id;
        int32_t left, top;
        const char* label;  // without its accelerator mark
    } cases[] = {
        {5, 10, 20, "OK"},  {6, 72, 20, "Cancel"},  {7, 134, 20, "Help"},
        {20, 10, 50, "OK"}, {21, 10, 70, "Cancel"}, {22, 10, 90, "Help"},
    };
    ASSERT_EQ(6, window->ControlCount());
    for (const auto& c : cases) {
        const Control* button = window->FindControlById(c.id);
        ASSERT_TRUE(button) << c.id;
        EXPECT_EQ(c.left, button->GetLeft()) << c.id;
        EXPECT_EQ(c.top, button->GetTop()) << c.id;
        // The right edge is inclusive, so a button 60 wide ends at its left edge plus 59.
        EXPECT_EQ(c.left + 59, button->GetRight()) << c.id;
        EXPECT_EQ(c.id < 20 ? 77 : kNoHelpContext, button->GetHelpContext()) << c.id;
        EXPECT_EQ(std::string(c.label), Str(window->GetButtonLabelById(c.id))) << c.id;
    }
}

}  // namespace
