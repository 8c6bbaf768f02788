// Placement: moving a rectangle off another inside the work area, and
// zooming real windows on the test display to their preferred size and back.
#include "tests/ui/ui_test_support.h"

#include <algorithm>
#include <string>

#include "ui/window/window_messages.h"

namespace {

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A rectangle can leave the other one in four directions, and the smallest shift that stays inside
// the work area wins. From 280..380 against 300..500, right needs 220 and left 80, so it goes
// left. Equal shifts prefer right over down and down over left: with 200 each for down and left,
// it goes down.
TEST(MoveRectOutOf, SmallestShiftInsideTheWorkAreaWins) {
    // The work area is a global that other tests place windows by, so it is put back at the end.
    const WorkArea saved = g_WorkArea;
    struct Case {
        const char* what;
        WorkArea area;
        RECT rect, other;
        int moved;
        RECT expected;
    } cases[] = {
        {"apart", {0, 0, 1024, 768, 0, 0}, {300, 100, 500, 300}, {0, 0, 200, 768}, 0, {300, 100, 500, 300}},
        {"edges touch", {0, 0, 1024, 768, 0, 0}, {200, 100, 500, 300}, {0, 0, 200, 768}, 0, {200, 100, 500, 300}},
        {"off a docked bar to the right", {0, 0, 1024, 768, 0, 0}, {150, 100, 450, 300}, {0, 0, 200, 768}, 1,
         {200, 100, 500, 300}},
        {"right and down equal: right", {0, 0, 1024, 768, 0, 0}, {160, 160, 460, 360}, {0, 0, 200, 200}, 1,
         {200, 160, 500, 360}},
        {"right does not fit; down and left equal: down", {0, 0, 1024, 768, 0, 0}, {600, 100, 900, 250},
         {700, 0, 1024, 300}, 1, {600, 300, 900, 450}},
        {"only left fits", {0, 0, 1024, 768, 0, 0}, {250, 100, 450, 300}, {300, 0, 1024, 768}, 1,
         {100, 100, 300, 300}},
        {"only up fits", {0, 0, 1024, 768, 0, 0}, {100, 350, 400, 500}, {0, 400, 1024, 768}, 1,
         {100, 250, 400, 400}},
        {"as large as the work area stays", {0, 0, 1024, 768, 0, 0}, {0, 0, 1024, 768}, {0, 0, 200, 768}, 0,
         {0, 0, 1024, 768}},
        {"work area below a top bar: no room above it", {0, 30, 1024, 738, 0, 30}, {100, 40, 400, 200},
         {0, 30, 1024, 100}, 1, {100, 100, 400, 260}},
        {"smaller shift beats preference: left", {0, 0, 1024, 768, 0, 0}, {280, 100, 380, 200},
         {300, 0, 500, 768}, 1, {200, 100, 300, 200}},
    };
    for (const Case& c : cases) {
        g_WorkArea = c.area;
        RECT rect = c.rect;
        // The answer is 0 with the rectangle untouched both when nothing overlaps and when no
        // direction fits. Right and bottom are exclusive, so a left edge of 200 against a right
        // edge of 200 doesn't overlap.
        EXPECT_EQ(MoveRectOutOf(&rect, c.other), c.moved) << c.what;
        EXPECT_TRUE(SameRect(rect, c.expected)) << c.what << ": " << Describe(rect) << " not " << Describe(c.expected);
    }
    g_WorkArea = saved;
}

// A resizable window with a chosen preferred client size (-1 keeps the
// work-area size for that side); it counts its zoom notices.
class ZoomProbe : public ProbeWindow {
public:
    ZoomProbe(int32_t x, int32_t y, int32_t preferredWidth, int32_t preferredHeight)
        : ProbeWindow(x, y, 200, 120, kStyleResizable), width_(preferredWidth), height_(preferredHeight) {}
    // Only kKeep, which is -2, leaves the offered size of a side alone. Any other value is passed
    // on, including -1, with which the window refuses the zoom.
    void GetPreferredSize(int32_t* width, int32_t* height) override {
        if (width_ != kKeep) *width = width_;
        if (height_ != kKeep) *height = height_;
    }
    void OnZoom() override { ++zooms; }
    void OnUnzoom() override { ++unzooms; }
    static constexpr int32_t kKeep = -2;
    int zooms = 0, unzooms = 0;

private:
    int32_t width_, height_;
};

class ZoomTest : public WindowTest {
protected:
    // The outer frame in screen coordinates, so the window's borders and caption are included.
    static RECT FrameOf(WindowBase* window) {
        RECT frame;
        GetWindowRect(window->GetHandle(), &frame);
        return frame;
    }
    // The command runs in a task of its own, so its effect can be checked only after Settle. The
    // same command zooms a normal window and brings a zoomed one back.
    static void ZoomBySystem(WindowBase* window) {
        StartWindowTask(kTaskCommand, kCommandZoom, 1, window);
        Settle();
    }
};

TEST_F(ZoomTest, ZoomToPreferredSizeClampedIntoTheWorkAreaAndBack) {
    const int32_t frameX = GetSystemMetrics(SM_CXFRAME);
    // The least client width a zoom gives. With caption buttons 18 wide it is 6 * 18 + 4 = 112, so
    // a preferred width of 10 is raised to that.
    const int32_t minimumWidth = 6 * GetSystemMetrics(SM_CXSIZE) + 4;
    struct Case {
        const char* what;
        int32_t x, y, preferredWidth, preferredHeight;
        // A height of -1 means that the whole frame is as high as the work area. Other heights are
        // client heights, to which the top frame is added.
        int32_t clientWidth, clientHeight;  // expected after the zoom
        bool clampedRight, clampedDown;
    } cases[] = {
        {"preferred size where it stands", 50, 60, 300, 200, 300, 200, false, false},
        {"near the corner: moved in", 700, 500, 500, 400, 500, 400, true, true},
        {"too narrow: widened to the caption buttons", 40, 40, 10, 150, minimumWidth, 150, false, false},
        {"no preference: the whole work area", 100, 100, ZoomProbe::kKeep, ZoomProbe::kKeep,
         g_WorkArea.width - 2 * frameX, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new ZoomProbe(c.x, c.y, c.preferredWidth, c.preferredHeight);
        Settle();
        const RECT before = FrameOf(window);
        const int32_t topFrame = window->GetTopFrameHeight();
        ZoomBySystem(window);
        const RECT zoomed = FrameOf(window);
        const int32_t expectedHeight = c.clientHeight == -1 ? g_WorkArea.height : c.clientHeight + topFrame;
        EXPECT_EQ(zoomed.right - zoomed.left, c.clientWidth + 2 * frameX) << Describe(zoomed);
        EXPECT_EQ(zoomed.bottom - zoomed.top, expectedHeight) << Describe(zoomed);
        // A window that would stick out is moved back until its right edge meets that of the work
        // area. In an area 1024 wide, a frame of 508 that stood at 700 ends up at 516.
        EXPECT_EQ(zoomed.left, c.clampedRight ? g_WorkArea.left + g_WorkArea.width - (zoomed.right - zoomed.left)
                                              : before.left);
        EXPECT_EQ(zoomed.top, c.clampedDown ? g_WorkArea.top + g_WorkArea.height - (zoomed.bottom - zoomed.top)
                                            : before.top);
        EXPECT_TRUE(window->IsZoomed());
        EXPECT_EQ(window->zooms, 1);
        ASSERT_FALSE(window->layouts.empty());
        // Layouts get client sizes, so both side frames are taken off the zoomed width.
        EXPECT_EQ(window->layouts.back().first, zoomed.right - zoomed.left - 2 * frameX) << "laid out at the new size";

        // The second command must restore the exact frame from before the zoom, also where the
        // zoom had moved the window.
        ZoomBySystem(window);
        EXPECT_TRUE(SameRect(FrameOf(window), before)) << Describe(FrameOf(window)) << " not " << Describe(before);
        EXPECT_FALSE(window->IsZoomed());
        EXPECT_EQ(window->unzooms, 1);
        delete window;
    }
}

TEST_F(ZoomTest, NoPreferredSizeLeavesTheWindowAlone) {
    auto* window = new ZoomProbe(80, 90, -1, -1);
    Settle();
    const RECT before = FrameOf(window);
    ZoomBySystem(window);
    EXPECT_TRUE(SameRect(FrameOf(window), before));
    EXPECT_FALSE(window->IsZoomed());
    EXPECT_EQ(window->zooms, 0);
}

// The zoom must end in the normal show state with the preferred client size, not stop at the
// restored old size of 200 by 120.
TEST_F(ZoomTest, MinimisedWindowIsRestoredBeforeTheZoom) {
    auto* window = new ZoomProbe(60, 70, 320, 180);
    Settle();
    window->Minimize(0);
    Settle();
    ASSERT_EQ(window->GetShowState(), kShowMinimized);
    ZoomBySystem(window);
    EXPECT_EQ(window->GetShowState(), kShowNormal);
    EXPECT_FALSE(IsIconic(window->GetHandle()));
    RECT client;
    GetClientRect(window->GetHandle(), &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 180);
}

TEST_F(ZoomTest, MoveOutOfShiftsTheFrameOffTheOtherWindow) {
    auto* bar = new ProbeWindow(0, 0, 150, 500, kStyleResizable);
    auto* window = new ProbeWindow(100, 100, 200, 120, kStyleResizable);
    Settle();
    const RECT barFrame = FrameOf(bar);
    const RECT before = FrameOf(window);
    // The bar is far taller than it is wide, so right is the shortest way out. The frame lands
    // exactly on the bar's right edge with its top and size unchanged, and as touching edges don't
    // overlap, a second call finds nothing to do.
    EXPECT_EQ(window->MoveOutOf(*bar), 1);
    Settle();
    const RECT after = FrameOf(window);
    EXPECT_EQ(after.left, barFrame.right) << Describe(after);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(window->MoveOutOf(*bar), 0) << "already clear";
}

TEST_F(ZoomTest, BringForwardCentresOnTheCursorInsideTheWorkArea) {
    struct Case {
        const char* what;
        POINT cursor;
    } cases[] = {
        {"middle of the screen", {500, 400}},
        {"top left corner", {3, 4}},
        {"bottom right corner", {1020, 760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* window = new ProbeWindow(700, 500, 200, 120, kStyleResizable);
        Settle();
        // The window is listed as hidden by hand, so that BringForward has an entry to remove.
        AppendHiddenWindow(0, window->GetHandle(), window);
        ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
        window->BringForward(true);
        EXPECT_TRUE(SettleUntil([&] { return GetActiveWindow() == window->GetHandle(); }));
        const RECT frame = FrameOf(window);
        const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
        // The frame is centred on the cursor and then limited to the work area. For a frame 208
        // wide in an area of 1024 from 0, a cursor at 500 gives 396, one at 3 gives -101 and so 0,
        // and one at 1020 gives 916 and so 816.
        const int32_t left = std::max<int32_t>(
            g_WorkArea.left, std::min<int32_t>(c.cursor.x - width / 2, g_WorkArea.left + g_WorkArea.width - width));
        const int32_t top = std::max<int32_t>(
            g_WorkArea.top, std::min<int32_t>(c.cursor.y - height / 2, g_WorkArea.top + g_WorkArea.height - height));
        EXPECT_EQ(frame.left, left) << Describe(frame);
        EXPECT_EQ(frame.top, top) << Describe(frame);
        EXPECT_EQ(HiddenWindowCount(0), 0) << "no longer listed as hidden";
        delete window;
    }
}

TEST_F(ZoomTest, ActivationGoesToTheLastDialogOfTheChain) {
    auto* owner = new ProbeWindow(40, 40, 200, 120, kStyleResizable);
    auto* other = new ProbeWindow(400, 40, 200, 120, kStyleResizable);
    Settle();
    // The owner must be locked by this task before the dialog takes it over, and is unlocked by it
    // again after ReleaseModalOwner.
    owner->Lock().Lock();
    auto* dialog = new ProbeWindow(80, 80, 120, 60, 0);
    dialog->SetModalOwner(owner);
    dialog->Minimize(0);
    Settle();
    // Another window is made active first, so that the change to the dialog can be seen.
    SetActiveWindow(other->GetHandle());
    ASSERT_TRUE(SettleUntil([&] { return GetActiveWindow() == other->GetHandle(); }));
    ActivateWindowBySerial(owner->GetId(), false);
    EXPECT_TRUE(SettleUntil([&] { return GetActiveWindow() == dialog->GetHandle(); }))
        << "the activation reaches the dialog at the end of the chain";
    EXPECT_EQ(dialog->GetShowState(), kShowNormal) << "the minimised dialog is restored";

    // The serial id is copied before the delete, as the window can't be asked for it afterwards.
    // Looking it up later must find nothing and leave the active window alone.
    const WindowSerialId gone = other->GetId();
    delete other;
    // The closing window hands the activation on by itself; wait until the owner
    // holds it before asking for the one that went.
    Settle();
    SetActiveWindow(owner->GetHandle());
    ASSERT_TRUE(SettleUntil([&] { return GetActiveWindow() == owner->GetHandle(); }));
    ActivateWindowBySerial(gone, true);
    Settle();
    EXPECT_EQ(GetActiveWindow(), owner->GetHandle()) << "a window that went changes nothing";
    dialog->ReleaseModalOwner();
    owner->Lock().Unlock();
}

// Counts the drawing records kept for one pane. The comparison adds 1 or 0, and the list ends at
// End(), not at null.
int32_t RecordsOfPane(WindowBase* window, int32_t pane) {
    int32_t count = 0;
    DisplayList& list = window->GetDisplayList();
    for (DisplayRecord* record = list.First(); record != list.End(); record = record->next) count += record->pane == pane;
    return count;
}

TEST_F(ZoomTest, MovedPaneTakesItsNewPlaceAndDropsItsOldDrawing) {
    auto* window = new ProbeWindow(40, 40, 300, 200, kStyleResizable);
    Settle();
    SubWindow* pane = window->CreateSubWindow(0, 10, 10, 100, 80, kNoColour);
    ASSERT_NE(pane, nullptr);
    // One record for the pane and one for the window itself, so the test can tell dropping the
    // pane's drawing from dropping everything.
    window->FillRect(5, 5, 40, 30, 0);
    window->FillRect(5, 5, 40, 30, kPaneWindow);
    ASSERT_EQ(RecordsOfPane(window, 0), 1);
    // The last two numbers are a width and a height: 50 + 150 and 40 + 60 give the expected right
    // and bottom edges 200 and 100.
    window->MoveSubWindow(0, 50, 40, 150, 60);
    window->MoveSubWindow(2, 1, 1, 10, 10);  // an empty slot: nothing
    Settle();
    RECT placed;
    GetWindowRect(pane->handle, &placed);
    // The system reports the pane in screen coordinates. Mapping from a null window turns both
    // corners of the rectangle, taken as two points, into client coordinates of the parent.
    MapWindowPoints(nullptr, window->GetHandle(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(SameRect(placed, RECT{50, 40, 200, 100})) << Describe(placed);
    EXPECT_EQ(pane->width, 150);
    EXPECT_EQ(RecordsOfPane(window, 0), 0);
    EXPECT_EQ(RecordsOfPane(window, kPaneWindow), 1) << "the window's own drawing stays";
    EXPECT_EQ(window->GetSubWindow(2), nullptr);
}

}  // namespace
