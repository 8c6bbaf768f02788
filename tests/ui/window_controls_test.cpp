// What a window keeps of its controls between layouts: drop areas found
// newest first, tool tips in the shared tool-tip control, and the focus
// when a control is removed by id. Real windows on the test display.
#include "tests/ui/ui_test_support.h"

#include <commctrl.h>

#include <string>

#include "foundation/text_table.h"
#include "ui/controls/control.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/controls/drop_areas.h"
#include "ui/controls/tool_tips.h"

namespace {

class PlainControl : public Control {
public:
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
    void Layout(int32_t width, int32_t height) override {
        ProbeWindow::Layout(width, height);
        for (int32_t id = 1; id <= 4; ++id) new PlainControl(this, id, 10 + 50 * (id - 1), 10, id != 2);
        AddControlDropArea(30, kDropFileKinds, 3);
        AddDropArea(40, kDropFileKinds, 0, 100, width - 1, height - 1);
        AddControlDropArea(kWholeWindowArea, kDropFileKinds, kWholeWindowArea);
        AutoString tip(RcString{});
        tip->InitCStr("&Open the file");
        for (int32_t id = 1; id <= 4; ++id) AddControlToolTip(static_cast<uintptr_t>(id), tip, id, kPaneWindow);
    }
    static constexpr uint32_t kDropFileKinds = 1;
};

class WindowControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_NE(CreateSharedToolTip(g_MainWindow), nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        DestroySharedToolTip();
    }
    static int32_t ToolCount() { return static_cast<int32_t>(SendMessageA(g_ToolTipControl, TTM_GETTOOLCOUNT, 0, 0)); }
    // The tool's text and rectangle as the shared control holds them.
    static bool ToolOf(HWND window, uintptr_t id, std::string* text, RECT* rect) {
        char buffer[128] = {};
        TTTOOLINFOA info = {};
        info.cbSize = sizeof(info);
        info.hwnd = window;
        info.uId = id;
        if (!SendMessageA(g_ToolTipControl, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) return false;
        *rect = info.rect;
        info.lpszText = buffer;
        SendMessageA(g_ToolTipControl, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        *text = buffer;
        return true;
    }
};

int32_t IdAt(const HitAreaRing& ring, int32_t x, int32_t y) {
    const HitArea* area = ring.FindAt(x, y);
    return area ? area->GetId() : 999;
}

TEST(HitAreaRing, TheNewestAreaHoldingThePointWinsAndEdgesCount) {
    HitAreaRing ring;
    ring.Init();
    const struct {
        int32_t id, left, top, right, bottom;
    } added[] = {{1, 0, 0, 99, 99}, {2, 50, 50, 149, 149}, {3, 60, 60, 70, 70}};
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
    whole->InitFromControl(kWholeWindowArea, 1, nullptr);
    ring.PushFront(whole);
    EXPECT_EQ(IdAt(ring, -1, 5), kWholeWindowArea) << "left of the client area";
    EXPECT_EQ(IdAt(ring, 5, -20), kWholeWindowArea) << "above it";
    EXPECT_EQ(IdAt(ring, 65, 65), 3) << "the whole-window area has no client rectangle";

    EXPECT_TRUE(ring.RemoveById(3));
    EXPECT_EQ(IdAt(ring, 65, 65), 2) << "the next newest once the newest went";
    EXPECT_FALSE(ring.RemoveById(3));
    int32_t x = 65, y = 70;
    ring.FindAt(x, y)->ToLocal(&x, &y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 20);
    FreeHitAreaChain(ring.Detach());
    EXPECT_TRUE(ring.IsEmpty());
}

TEST_F(WindowControlsTest, EveryResizeMakesTheDropAreasAndToolTipsAnew) {
    auto* window = new LaidOutWindow();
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
        for (const HitArea* a = areas.head.next; a != &areas.head; a = a->next) ++count;
        EXPECT_EQ(count, 3) << "round " << round;
        EXPECT_EQ(IdAt(areas, 115, 15), 30) << "over control 3";
        EXPECT_EQ(IdAt(areas, 15, 15), 999) << "over control 1";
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
    delete window;
    EXPECT_EQ(ToolCount(), toolsOfOthers) << "a destroyed window leaves no tools";
}

TEST_F(WindowControlsTest, ToolTipsAreAddedRemovedAndAskedForByTheirIds) {
    auto* window = new ProbeWindow(60, 60, 300, 200, kStyleResizable);
    const int32_t pane = window->CreateSubWindow(0, 100, 50, 150, 100, kColourWindow) ? 0 : -1;
    ASSERT_EQ(pane, 0);
    new PlainControl(window, 7, 120, 70, true);
    AutoString tip(RcString{});
    tip->InitCStr("Save && go");
    window->AddToolTip(1, tip, 0, 0, 19, 9, kPaneWindow);
    window->AddCallbackToolTip(kDriveToolTipBase + 'Q', 20, 0, 39, 9, kPaneWindow);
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
    EXPECT_EQ(window->ToolTips().FindById(1), nullptr);
    EXPECT_NE(window->ToolTips().FindById(2), nullptr);
    delete window;
}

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
        auto* next = static_cast<PlainControl*>(window->FindControlById(c.after));
        const int before = next ? next->gotFocus : 0;
        EXPECT_EQ(window->RemoveControlById(c.removed), c.answer) << c.what;
        EXPECT_EQ(window->FindControlById(c.removed), nullptr) << c.what;
        EXPECT_EQ(window->ControlCount(), 4 - c.answer) << c.what;
        ASSERT_NE(window->GetFocusControl(), nullptr) << c.what;
        EXPECT_EQ(window->GetFocusControl()->GetId(), c.after) << c.what;
        EXPECT_TRUE(window->GetFocusControl()->IsFocused()) << c.what;
        if (c.focused == c.removed) {
            EXPECT_EQ(next->gotFocus, before + 1) << c.what;
        }
        delete window;
    }
}

TEST_F(WindowControlsTest, RemovingTheOnlyFocusTakerLeavesNoFocus) {
    auto* window = new ProbeWindow(60, 60, 300, 200, 0);
    new PlainControl(window, 1, 0, 0, false);
    new PlainControl(window, 2, 50, 0, true);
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
    window->FindControlById(3)->Activate();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 3);
    EXPECT_FALSE(window->FindControlById(2)->IsActive()) << "one active control at a time";
    window->ActivateDefaultButton();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 2);
    window->SetDefaultButton(-1);
    window->FindControlById(1)->Activate();
    window->ActivateDefaultButton();
    EXPECT_EQ(window->FindActiveControl()->GetId(), 1) << "no default button: nothing changes";
    delete window;
}

}  // namespace
