// What a window keeps of its controls between layouts: drop areas found
// newest first, tool tips in the shared tool-tip control, and the focus
// when a control is removed by id. Real windows on the test display.
#include "tests/ui/ui_test_support.h"

#include <commctrl.h>

#include <string>

#include "foundation/text/text_table.h"
#include "ui/controls/control.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/controls/drop_areas.h"
#include "ui/controls/tool_tips.h"

namespace {

// Controls are created with new and never deleted here. The tests reach them through the window,
// by id or by focus.
class PlainControl : public Control {
public:
    // The right and bottom edges are inclusive, so +39 and +19 give a control of 40 by 20. Control
    // 3 of LaidOutWindow starts at 110,10 and ends at 149,29, which its tool tip reports as the
    // exclusive edges 150 and 30.
    PlainControl(WindowBase* owner, int32_t id, int32_t left, int32_t top, bool takesFocus)
        : Control(left, top, left + 39, top + 19, id, owner, takesFocus, false, kNoHelpContext) {}
    void OnGotFocus() override { ++gotFocus; }
    int gotFocus = 0;
};

// Each layout makes controls 1 to 4 (2 takes no focus), a drop area over
// control 3, one of its own and the whole-window area, and a tip per control.
class LaidOutWindow : public ProbeWindow {
public:
    LaidOutWindow() : ProbeWindow(60, 60, 300, 200, kStyleResizable) {}
    // This runs again on each layout and keeps no pointers to what it made. The resize test
    // expects unchanged counts after several layouts, so the earlier set must be gone by the time
    // the new one is counted.
    void Layout(int32_t width, int32_t height) override {
        ProbeWindow::Layout(width, height);
        // The left edges come out at 10, 60, 110 and 160, leaving gaps of 10 between the controls.
        // Points such as 15,15 and 115,15 therefore lie in controls 1 and 3 and in no other.
        for (int32_t id = 1; id <= 4; ++id) new PlainControl(this, id, 10 + 50 * (id - 1), 10, id != 2);
        AddControlDropArea(30, kDropFileKinds, 3);
        // Area edges are inclusive, hence width - 1 and height - 1. The area starts at row 100,
        // well below the controls, so a point on a control can't hit it by accident.
        AddDropArea(40, kDropFileKinds, 0, 100, width - 1, height - 1);
        // The whole-window area is added last and is thus the newest, yet it must not hide the
        // other two. It answers for points outside the client area only.
        AddControlDropArea(kWholeWindowArea, kDropFileKinds, kWholeWindowArea);
        AutoString tip(RcString{});
        tip->InitCStr("&Open the file");
        for (int32_t id = 1; id <= 4; ++id) AddControlToolTip(static_cast<uintptr_t>(id), tip, id, kPaneWindow);
    }
    static constexpr uint32_t kDropFileKinds = 1;
};

// The tool-tip control is shared by all windows of a test, so it is made once, on the main window,
// and has to exist before a test adds its first tip.
class WindowControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_NE(CreateSharedToolTip(g_MainWindow), nullptr);
    }
    // The base tear-down comes first, so the shared control still exists while that runs.
    void TearDown() override {
        WindowTest::TearDown();
        DestroySharedToolTip();
    }
    static int32_t ToolCount() { return static_cast<int32_t>(SendMessageA(g_ToolTipControl, TTM_GETTOOLCOUNT, 0, 0)); }
    // The tool's text and rectangle as the shared control holds them.
    static bool ToolOf(HWND window, uintptr_t id, std::string* text, RECT* rect) {
        // A tool is identified by window handle and id together. The same id asked of another
        // window is a different tool, which the pane test relies on.
        char buffer[128] = {};
        TTTOOLINFOA info = {};
        info.cbSize = sizeof(info);
        info.hwnd = window;
        info.uId = id;
        if (!SendMessageA(g_ToolTipControl, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) return false;
        *rect = info.rect;
        // The first query left lpszText null and served to prove the tool exists and to get its
        // rectangle. The text is asked for separately, which also yields the text of a callback
        // tool, since the window supplies that on request.
        info.lpszText = buffer;
        SendMessageA(g_ToolTipControl, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        *text = buffer;
        return true;
    }
};

// Answers 999 when no area holds the point, so a miss can be compared like any id. No area in
// these tests may use 999 itself.
int32_t IdAt(const HitAreaRing& ring, int32_t x, int32_t y) {
    const HitArea* area = ring.FindAt(x, y);
    return area ? area->GetId() : 999;
}

// At 55,55 areas 1 and 2 both match, and 2 wins because it was pushed later. Area 3 starts at 60
// and isn't reached. At 149,149 only area 2 matches, on its inclusive corner, and one pixel
// further nothing does.
TEST(HitAreaRing, TheNewestAreaHoldingThePointWinsAndEdgesCount) {
    HitAreaRing ring;
    ring.Init();
    const struct {
        int32_t id, left, top, right, bottom;
    } added[] = {{1, 0, 0, 99, 99}, {2, 50, 50, 149, 149}, {3, 60, 60, 70, 70}};
    // Pushing to the front in array order makes the last entry, id 3, the first one a search
    // meets.
    for (const auto& a : added) {
        auto* area = new HitArea;
        area->Init(a.id, 1, a.left, a.top, a.right, a.bottom);
        ring.PushFront(area);
    }
    const struct {
        const char* what;
        int32_t x, y, id;
    } cases[] = {
        {"only the first", 10, 10, 1},   {"overlap: the newer", 55, 55, 2}, {"inside all three: the newest", 65, 65, 3},
        {"right edge included", 149, 149, 2}, {"past every edge", 150, 150, 999}, {"left of the client area", -1, 5, 999},
    };
    for (const auto& c : cases) EXPECT_EQ(IdAt(ring, c.x, c.y), c.id) << c.what;

    auto* whole = new HitArea;
    // Without a control there is no rectangle to take over. Though now the newest, the area
    // matches only points that lie outside the client area.
    whole->InitFromControl(kWholeWindowArea, 1, nullptr);
    ring.PushFront(whole);
    EXPECT_EQ(IdAt(ring, -1, 5), kWholeWindowArea) << "left of the client area";
    EXPECT_EQ(IdAt(ring, 5, -20), kWholeWindowArea) << "above it";
    EXPECT_EQ(IdAt(ring, 65, 65), 3) << "the whole-window area has no client rectangle";

    EXPECT_TRUE(ring.RemoveById(3));
    EXPECT_EQ(IdAt(ring, 65, 65), 2) << "the next newest once the newest went";
    EXPECT_FALSE(ring.RemoveById(3));
    int32_t x = 65, y = 70;
    // With area 3 removed, 65,70 falls to area 2, whose corner is at 50,50. ToLocal subtracts that
    // corner in place and leaves 15,20.
    ring.FindAt(x, y)->ToLocal(&x, &y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 20);
    // Detach empties the ring and hands the remaining chain to the caller, who has to free it: the
    // whole-window area and areas 2 and 1.
    FreeHitAreaChain(ring.Detach());
    EXPECT_TRUE(ring.IsEmpty());
}

// Round 0 looks at the first layout, round 1 at a real change of size and round 2 at a layout
// without one. The counts must be the same each time, or a layout has added to the old set instead
// of replacing it.
TEST_F(WindowControlsTest, EveryResizeMakesTheDropAreasAndToolTipsAnew) {
    auto* window = new LaidOutWindow();
    // The call is made on the finished object, so it reaches LaidOutWindow::Layout. A virtual call
    // from the base constructor would still have run the base version.
    window->Relayout();
    Settle();
    const int32_t toolsOfOthers = 0;
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            ASSERT_EQ(window->Resize(320, 220, kResizeMoveTo), 0);
        } else if (round == 2) {
            window->Relayout();
        }
        const HitAreaRing& areas = window->DropAreas();
        int32_t count = 0;
        // The list is circular with head as its sentinel. Reaching head again ends the walk, and
        // an empty ring gives 0.
        for (const HitArea* a = areas.head.next; a != &areas.head; a = a->next) ++count;
        EXPECT_EQ(count, 3) << "round " << round;
        EXPECT_EQ(IdAt(areas, 115, 15), 30) << "over control 3";
        // Control 1 has a tip but no drop area, and row 15 lies above area 40, so the search finds
        // nothing.
        EXPECT_EQ(IdAt(areas, 15, 15), 999) << "over control 1";
        // The last client row shows whether the area was rebuilt with the current height. At a
        // height of 220 this row is 219, which an area left over from a height of 200, ending at
        // row 199, would miss.
        EXPECT_EQ(IdAt(areas, 15, window->GetClientHeight() - 1), 40);
        EXPECT_EQ(IdAt(areas, -3, 50), kWholeWindowArea);
        EXPECT_EQ(ToolCount(), toolsOfOthers + 4) << "round " << round;
    }
    std::string text;
    RECT rect;
    ASSERT_TRUE(ToolOf(window->GetHandle(), 3, &text, &rect));
    EXPECT_EQ(text, "Open the file") << "without its & mark";
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right, 150) << "right edge exclusive for the control";
    EXPECT_EQ(rect.bottom, 30);
    // The shared control outlives the window, so the window has to take its own tools out of it
    // when it is destroyed.
    delete window;
    EXPECT_EQ(ToolCount(), toolsOfOthers) << "a destroyed window leaves no tools";
}

TEST_F(WindowControlsTest, ToolTipsAreAddedRemovedAndAskedForByTheirIds) {
    auto* window = new ProbeWindow(60, 60, 300, 200, kStyleResizable);
    // The created pane is turned into its index, or -1 on failure, so that the assertion stops the
    // test before a pane that isn't there is used.
    const int32_t pane = window->CreateSubWindow(0, 100, 50, 150, 100, kColourWindow) ? 0 : -1;
    ASSERT_EQ(pane, 0);
    // Controls are placed in window coordinates. This one lies at 120,70, inside the pane that
    // starts at 100,50.
    new PlainControl(window, 7, 120, 70, true);
    AutoString tip(RcString{});
    // A doubled & stands for one literal &, so the tip must read "Save & go", while a single & is
    // dropped as a mark.
    tip->InitCStr("Save && go");
    window->AddToolTip(1, tip, 0, 0, 19, 9, kPaneWindow);
    // No text is passed. The id carries the drive letter, and the window works out the text when
    // it is asked.
    window->AddCallbackToolTip(kDriveToolTipBase + 'Q', 20, 0, 39, 9, kPaneWindow);
    // The rectangle comes from control 7 and is made relative to the pane: 120 - 100 and 70 - 50
    // give 20,20. The tool is registered under the pane's handle, so a search under the window's
    // handle must fail.
    window->AddControlToolTip(2, tip, 7, pane);
    window->AddControlToolTip(3, tip, 99, kPaneWindow);  // no such control
    EXPECT_EQ(ToolCount(), 3);

    std::string text;
    RECT rect;
    ASSERT_TRUE(ToolOf(window->GetHandle(), 1, &text, &rect));
    EXPECT_EQ(text, "Save & go");
    // The test prefix has no drive Q: the window answers that it is gone.
    ASSERT_TRUE(ToolOf(window->GetHandle(), kDriveToolTipBase + 'Q', &text, &rect));
    EXPECT_EQ(text, GetText(1945).CStr()) << "asked of the window when it shows";
    ASSERT_TRUE(ToolOf(window->GetSubWindow(0)->handle, 2, &text, &rect)) << "belongs to the pane";
    EXPECT_EQ(rect.left, 20) << "relative to the pane";
    EXPECT_EQ(rect.top, 20);
    EXPECT_FALSE(ToolOf(window->GetHandle(), 2, &text, &rect));

    window->RemoveToolTip(1);
    window->RemoveToolTip(1);  // gone already: nothing
    EXPECT_EQ(ToolCount(), 2);
    EXPECT_FALSE(ToolOf(window->GetHandle(), 1, &text, &rect));
    // A removal has to reach both the shared control and the window's own list, and it must leave
    // the other tips in place.
    EXPECT_EQ(window->ToolTips().FindById(1), nullptr);
    EXPECT_NE(window->ToolTips().FindById(2), nullptr);
    delete window;
}

// Controls 1, 3 and 4 take focus. Removing the focused 3 passes the focus to 4, and removing the
// focused 4 wraps round to 1. In the remaining cases the focus must stay where it was.
TEST_F(WindowControlsTest, RemovingAControlPassesItsFocusOn) {
    const struct {
        const char* what;
        int32_t focused, removed;
        int answer;
        int32_t after;  // -1 none
    } cases[] = {
        {"the focused one: the next that takes focus", 3, 3, 1, 4},
        {"the focused last one: wraps to the first", 4, 4, 1, 1},
        {"another one: the focus stays", 1, 3, 1, 1},
        {"one that takes no focus", 4, 2, 1, 4},
        {"no such control", 3, 9, 0, 3},
    };
    for (const auto& c : cases) {
        auto* window = new LaidOutWindow();
        window->Relayout();
        window->FocusControlById(c.focused);
        // The pointer is still good after the removal, because in no case is the control expected
        // to hold the focus the one removed.
        auto* next = static_cast<PlainControl*>(window->FindControlById(c.after));
        // Creating the controls and focusing one may already have sent notices, so only the
        // increase from here on is compared.
        const int before = next ? next->gotFocus : 0;
        EXPECT_EQ(window->RemoveControlById(c.removed), c.answer) << c.what;
        EXPECT_EQ(window->FindControlById(c.removed), nullptr) << c.what;
        // The answer is 1 for a removed control and 0 for an unknown id, so it doubles as the
        // number of controls that went.
        EXPECT_EQ(window->ControlCount(), 4 - c.answer) << c.what;
        ASSERT_NE(window->GetFocusControl(), nullptr) << c.what;
        EXPECT_EQ(window->GetFocusControl()->GetId(), c.after) << c.what;
        EXPECT_TRUE(window->GetFocusControl()->IsFocused()) << c.what;
        // Only a focus that really moved must send a notice, and exactly one.
        if (c.focused == c.removed) {
            EXPECT_EQ(next->gotFocus, before + 1) << c.what;
        }
        delete window;
    }
}

// Control 1 refuses the focus, so after control 2 goes there is no candidate left. The window must
// then hold a null focus pointer, neither the removed control nor the one that refuses.
TEST_F(WindowControlsTest, RemovingTheOnlyFocusTakerLeavesNoFocus) {
    auto* window = new ProbeWindow(60, 60, 300, 200, 0);
    new PlainControl(window, 1, 0, 0, false);
    new PlainControl(window, 2, 50, 0, true);
    // Nobody set the focus: creating the first control that accepts it was enough.
    ASSERT_EQ(window->GetFocusControl()->GetId(), 2);
    EXPECT_EQ(window->RemoveControlById(2), 1);
    EXPECT_EQ(window->GetFocusControl(), nullptr);
    delete window;
}

TEST_F(WindowControlsTest, TheDefaultButtonIsTheActiveControlWithTheHighestId) {
    auto* window = new ProbeWindow(60, 60, 300, 200, 0);
    for (int32_t id = 1; id <= 3; ++id) new PlainControl(window, id, 50 * id, 0, true);
    EXPECT_EQ(window->FindActiveControl(), nullptr);
    window->SetDefaultButton(2);
    window->ActivateDefaultButton();
    ASSERT_NE(window->FindActiveControl(), nullptr);
    EXPECT_EQ(window->FindActiveControl()->GetId(), 2);
    // Activating another control directly takes the active state from the default button but
    // doesn't change which button is the default. The next ActivateDefaultButton therefore returns
    // to control 2.
    window->FindControlById(3)->Activate();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 3);
    EXPECT_FALSE(window->FindControlById(2)->IsActive()) << "one active control at a time";
    window->ActivateDefaultButton();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 2);
    // The id -1 means no default button. Control 1 is made active first, so that a default of 2
    // still remembered would show.
    window->SetDefaultButton(-1);
    window->FindControlById(1)->Activate();
    window->ActivateDefaultButton();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 1) << "no default button: nothing changes";
    delete window;
}

// Records the change bits each layout saw.
class EdgeWindow : public ProbeWindow {
public:
    EdgeWindow() : ProbeWindow(200, 200, 300, 200, kStyleResizable) {}
    void Layout(int32_t width, int32_t height) override {
        ProbeWindow::Layout(width, height);
        // The bits have to be read inside the layout, since they are back to 0 once Resize
        // returns.
        bits.push_back(GetChangeBits());
    }
    std::vector<uint32_t> bits;
};

// The upcalls are plain functions without a context argument, so the window they answer with has
// to be a global. Each test that uses it sets it and puts it back to null after the delete.
WindowBase* g_DockedMenu;
WindowBase* DockedMenu() { return g_DockedMenu; }
bool Docked() { return true; }

// Resize answers 0 both when it does nothing and when it lays out, so the recorded layouts have to
// tell the two apart.
TEST_F(WindowControlsTest, AnUnchangedSizeLaysOutOnlyWhenAsked) {
    auto* window = new ProbeWindow(60, 60, 300, 200, kStyleResizable);
    Settle();
    RECT before, after;
    GetWindowRect(window->GetHandle(), &before);
    window->layouts.clear();
    EXPECT_EQ(window->Resize(300, 200, kResizeMoveTo), 0);
    EXPECT_EQ(window->layouts.size(), 0u) << "same size: nothing";
    // The system call moves the window only, and the two zeros are ignored because of SWP_NOSIZE.
    // The frame is then read again, so the later comparison starts from the moved place.
    SetWindowPos(window->GetHandle(), nullptr, 80, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(window->GetHandle(), &before);
    EXPECT_EQ(window->Resize(300, 200, kResizeKeepCentre | kResizeEvenUnchanged), 0);
    ASSERT_EQ(window->layouts.size(), 1u) << "asked to lay out again";
    EXPECT_EQ(window->layouts[0], std::make_pair(300, 200));
    GetWindowRect(window->GetHandle(), &after);
    EXPECT_EQ(after.left, before.left) << "the window stays where it is";
    EXPECT_EQ(after.top, before.top);
    delete window;
}

TEST_F(WindowControlsTest, ACentredWindowGrowsInsideTheWorkAreaAndOffTheDockedMenu) {
    g_DockedMenu = new ProbeWindow(0, 0, 150, 400, 0);
    g_UiUpcalls.mainMenuWindow = DockedMenu;
    g_UiUpcalls.mainMenuIsDocked = Docked;
    // The cursor is put over the docked window. The ASSERT_LT below ends the test if the centred
    // window doesn't start out overlapping it, since moving off would then prove nothing.
    SetCursorPos(120, 300);
    auto* centred = new ProbeWindow(kCentredPosition, kCentredPosition, 100, 80, kStyleResizable);
    auto* placed = new ProbeWindow(40, 200, 100, 80, kStyleResizable);
    Settle();
    RECT menu, frame;
    GetWindowRect(g_DockedMenu->GetHandle(), &menu);
    GetWindowRect(centred->GetHandle(), &frame);
    ASSERT_LT(frame.left, menu.right) << "made over the docked main menu window";
    ASSERT_EQ(centred->Resize(240, 160, kResizeMoveTo), 0);
    GetWindowRect(centred->GetHandle(), &frame);
    EXPECT_GE(frame.left, menu.right) << "moved off the docked main menu window";
    RECT client;
    GetClientRect(centred->GetHandle(), &client);
    EXPECT_EQ(client.right, 240) << "at the new size";
    ASSERT_EQ(centred->Resize(4000, 160, kResizeMoveTo), 0);
    GetWindowRect(centred->GetHandle(), &frame);
    EXPECT_LE(frame.right, g_WorkArea.left + g_WorkArea.width) << "limited to the work area";
    EXPECT_GE(frame.left, g_WorkArea.left);
    // This window gets the same new size and its frame starts at 40, also within the docked
    // window's width. It is not moved, because it was made at a given position and not with
    // kCentredPosition.
    ASSERT_EQ(placed->Resize(240, 160, kResizeMoveTo), 0);
    GetWindowRect(placed->GetHandle(), &frame);
    EXPECT_EQ(frame.left, 40) << "a placed window stays where it was put";
    delete centred;
    delete placed;
    delete g_DockedMenu;
    // The upcall would otherwise go on handing out a deleted window.
    g_DockedMenu = nullptr;
}

TEST_F(WindowControlsTest, AUserResizeTellsTheLayoutWhichEdgesMoved) {
    auto* window = new EdgeWindow();
    Settle();
    const struct {
        const char* what;
        // How far each frame edge moves, with positive values to the right and down. One window
        // serves all cases, so each case starts from the frame the last one left.
        int32_t dLeft, dTop, dRight, dBottom;
        uint32_t bits;
    } cases[] = {
        {"right edge", 0, 0, 30, 0, kChangedWidth},
        {"left edge", -20, 0, 0, 0, kChangedLeftEdge},
        {"bottom edge", 0, 0, 0, 25, kChangedHeight},
        {"top edge", 0, -15, 0, 0, kChangedTopEdge},
        {"top left corner", 10, 10, 0, 0, kChangedLeftEdge | kChangedTopEdge},
        {"bottom right corner", 0, 0, -10, -10, kChangedWidth | kChangedHeight},
    };
    for (const auto& c : cases) {
        RECT frame;
        GetWindowRect(window->GetHandle(), &frame);
        window->internalResize_ = true;  // the size report is the test's to give
        // Moving the left or top edge must leave the opposite edge in place, so its offset is
        // taken off the size as well. With dLeft = -20 the window starts 20 further left and is 20
        // wider.
        SetWindowPos(window->GetHandle(), nullptr, frame.left + c.dLeft, frame.top + c.dTop,
                     frame.right - frame.left - c.dLeft + c.dRight, frame.bottom - frame.top - c.dTop + c.dBottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        window->internalResize_ = false;
        RECT client;
        GetClientRect(window->GetHandle(), &client);
        window->bits.clear();
        // The frame already has its new size, so Resize gets the client size just read and is told
        // to keep the frame.
        ASSERT_EQ(window->Resize(client.right, client.bottom, kResizeKeepFrame), 0) << c.what;
        ASSERT_EQ(window->bits.size(), 1u) << c.what;
        // A moved left edge changes the width too, but only kChangedLeftEdge is expected.
        // kChangedWidth is kept for a moved right edge, and the vertical pair works likewise.
        EXPECT_EQ(window->bits[0], c.bits) << c.what;
        EXPECT_EQ(window->GetChangeBits(), 0u) << c.what << ": cleared after the layout";
    }
    Settle();
    delete window;
}

TEST_F(WindowControlsTest, ActivationGivesTheFocusControlItsFocusAgain) {
    auto* window = new ProbeWindow(60, 60, 300, 200, 0);
    auto* focus = new PlainControl(window, 1, 0, 0, true);
    new PlainControl(window, 2, 50, 0, false);
    // The system's own activation of the new window comes first and is not
    // what this test counts.
    Settle();
    window->events.clear();
    const int before = focus->gotFocus;
    // Activation runs event and focus handlers. An error set beforehand must come out unchanged,
    // as the interrupted code may not have looked at it yet.
    SetTaskError(77);
    window->NotifyActivated();
    EXPECT_EQ(focus->gotFocus, before + 1);
    EXPECT_EQ(window->events, std::vector<int32_t>{kEventActivated});
    EXPECT_EQ(TakeTaskError(1), 77) << "the task error is kept";
    delete window;
}

// Answers a chosen preferred client size.
class PreferringWindow : public ProbeWindow {
public:
    PreferringWindow(int32_t width, int32_t height)
        : ProbeWindow(100, 100, 200, 100, kStyleResizable), preferredWidth(width), preferredHeight(height) {}
    // The offered size arrives in the arguments and has to be noted before it is overwritten. A
    // preference of 0 keeps the offer for that side, while -1 is passed on and makes the window
    // keep its present size.
    void GetPreferredSize(int32_t* width, int32_t* height) override {
        offeredWidth = *width;
        if (preferredWidth != 0) *width = preferredWidth;
        if (preferredHeight != 0) *height = preferredHeight;
    }
    int32_t preferredWidth, preferredHeight, offeredWidth = 0;
};

// One case grows the window and one shrinks it. In the other two a single side of -1 is enough to
// prevent any resize or layout.
TEST_F(WindowControlsTest, ThePreferredSizeIsTakenAroundTheSameCentre) {
    const struct {
        int32_t width, height;
        bool resized;
    } cases[] = {{260, 140, true}, {-1, 140, false}, {260, -1, false}, {180, 60, true}};
    for (const auto& c : cases) {
        auto* window = new PreferringWindow(c.width, c.height);
        Settle();
        RECT before, after;
        GetWindowRect(window->GetHandle(), &before);
        window->layouts.clear();
        window->ApplyPreferredSize();
        EXPECT_EQ(window->offeredWidth, g_WorkArea.width - 2 * GetSystemMetrics(SM_CXFRAME));
        GetWindowRect(window->GetHandle(), &after);
        if (!c.resized) {
            EXPECT_TRUE(window->layouts.empty()) << c.width << "x" << c.height;
            EXPECT_TRUE(EqualRect(&before, &after));
        } else {
            ASSERT_EQ(window->layouts.size(), 1u) << c.width << "x" << c.height;
            EXPECT_EQ(window->layouts[0], std::make_pair(c.width, c.height));
            // Growing from 200 to 260 moves each side by 30 and keeps the centre. One pixel of
            // difference is allowed, because the halves are integer divisions.
            EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 2, 1) << "the same centre";
            EXPECT_NEAR((after.top + after.bottom) / 2, (before.top + before.bottom) / 2, 1);
        }
        delete window;
    }
}

// A control with a label, as buttons and check boxes have.
class LabelledControl : public PlainControl {
public:
    LabelledControl(WindowBase* owner, int32_t id) : PlainControl(owner, id, 0, 0, true) {}
    // The parameter hides the member of the same name, hence this->value.
    void SetLabel(const RcString& text, int32_t value) override {
        label = text.CStr();
        this->value = value;
    }
    std::string label;
    int32_t value = 0;
};

// Both controls lie at the same place, so only the id can tell them apart. The label arrives with
// its & mark, which a tool tip would have dropped.
TEST_F(WindowControlsTest, ALabelIsSetThroughTheControlsId) {
    auto* window = new ProbeWindow(60, 60, 300, 200, 0);
    auto* first = new LabelledControl(window, 4);
    auto* second = new LabelledControl(window, 6);
    AutoString text(RcString{});
    text->InitCStr("&Start");
    window->SetControlLabelById(6, text, -1);
    EXPECT_EQ(second->label, "&Start");
    EXPECT_EQ(second->value, -1);
    EXPECT_EQ(first->label, "");
    delete window;
}

bool g_MenuDocked;
bool MenuDocked() { return g_MenuDocked; }

TEST_F(WindowControlsTest, WindowsKeepOffTheMainMenuWindowOnlyWhileItIsDocked) {
    g_DockedMenu = new ProbeWindow(0, 0, 150, 400, 0);
    g_UiUpcalls.mainMenuWindow = DockedMenu;
    g_UiUpcalls.mainMenuIsDocked = MenuDocked;
    // The window overlaps the main menu window in both rounds. Only the answer of the
    // mainMenuIsDocked upcall differs, and it is set before the window is made.
    for (const bool docked : {false, true}) {
        g_MenuDocked = docked;
        auto* window = new ProbeWindow(60, 100, 100, 80, 0);
        Settle();
        EXPECT_EQ(window->MoveOutOf(*g_DockedMenu), docked ? 1 : 0) << (docked ? "docked" : "floating");
        delete window;
    }
    RECT before, after;
    GetWindowRect(g_DockedMenu->GetHandle(), &before);
    // The cursor is moved well away from the main menu window, so that centring on it, as
    // BringForward does for other windows, would change the frame.
    SetCursorPos(600, 500);
    g_DockedMenu->BringForward(true);
    GetWindowRect(g_DockedMenu->GetHandle(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the main menu window is not brought forward like the others";
    delete g_DockedMenu;
    g_DockedMenu = nullptr;
}

}  // namespace
