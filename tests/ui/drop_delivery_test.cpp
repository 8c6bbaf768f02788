// Finding what lies under a screen point (program windows, their panes,
// other programs' windows, drop areas) and delivering drops by kind, on
// real windows of the test display.
#include "tests/ui/ui_test_support.h"

#include <string>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "ui/controls/drop_areas.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/window/window_at_point.h"

namespace {

// What a drop looked like when it arrived. The path is copied into a string of its own, so a test
// can read it after the delivery has disposed of the item's data.
struct Delivered {
    int32_t target, x, y, kind;
    std::string firstPath;
    int32_t paths;
};

// Areas of 100 by 100 in two rows of three, each taking other kinds, and
// the whole-window area; a pane below them.
class DropWindow : public ProbeWindow {
public:
    DropWindow() : ProbeWindow(100, 100, 300, 300, 0) {
        // The entry at index i belongs to the area with id i + 1. Area 2 takes two kinds, the
        // others one each, so a drop on the wrong area can be told by its not arriving.
        const uint32_t kinds[6] = {kDropFile, kDropDirectory | kDropTextLines, kDropCommands,
                                   kDropNormalizedFileList, kDropFileList, kDropBareCommand};
        for (int32_t i = 0; i < 6; ++i) {
            // For i = 4 this gives left 100 and top 100, so area 5 covers 100 to 199 both ways.
            // The edges are inclusive and neighbours do not overlap.
            const int32_t left = 100 * (i % 3), top = 100 * (i / 3);
            AddDropArea(i + 1, kinds[i], left, top, left + 99, top + 99);
        }
        AddControlDropArea(kWholeWindowArea, kDropFile, kWholeWindowArea);
        CreateSubWindow(0, 0, 220, 300, 80, kColourWindow);
    }
    // The type behind item->data depends on the kind, so it is cast only for the kinds checked
    // here. Dropped lines must stay untouched: the tests pass a pointer that is no list of lines.
    void OnDrop(DragItem* item) override {
        Delivered d = {item->target, item->x, item->y, item->kind, "", 0};
        if (item->kind == kDragFile || item->kind == kDragDirectory)
            d.firstPath = static_cast<RcString*>(item->data)->CStr();
        if (item->kind == kDragFileList) {
            auto* list = static_cast<CountedList*>(item->data);
            d.paths = list->Count();
            if (d.paths) d.firstPath = static_cast<RcString*>(list->GetAt(0))->CStr();
        }
        drops.push_back(d);
    }
    std::vector<Delivered> drops;
};

int g_LinesFreed;
int g_CommandsFreed;
int g_TaskbarDrops;
// Counts without freeing, because the tests pass the address of a global as the lines.
void CountLines(void*) { ++g_LinesFreed; }
// Unlike CountLines this really frees, since the tests pass a newly made list.
void FreeCommands(CountedList* list) {
    ++g_CommandsFreed;
    DeletePlainList(list);
}
void CountTaskbarDrop(DragItem*) { ++g_TaskbarDrops; }

class DropDeliveryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InitInputLoop();
        g_LinesFreed = g_CommandsFreed = g_TaskbarDrops = 0;
        g_UiUpcalls.freeDroppedLines = CountLines;
        g_UiUpcalls.freeDroppedCommands = FreeCommands;
        g_UiUpcalls.dropOnTaskbarIcon = CountTaskbarDrop;
        window = new DropWindow();
        Settle();
        SetForegroundWindow(window->GetHandle());
        // Taken once the window has settled, since the tests give points relative to the client
        // area while the functions under test take screen points.
        ClientToScreen(window->GetHandle(), &origin);
    }
    void TearDown() override {
        for (HWND h : foreign) DestroyWindow(h);
        WindowTest::TearDown();
    }
    // With a parent, x and y are relative to it and the window is not noted for cleanup, as
    // destroying a parent also destroys its children. A holder must therefore be created before
    // its child.
    HWND Foreign(const char* className, DWORD extended, int32_t x, int32_t y, HWND parent = nullptr) {
        const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | WS_BORDER;
        HWND h = CreateWindowExA(extended, className, "x", style, x, y, 80, 60, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (!parent) foreign.push_back(h);
        return h;
    }
    // Takes client coordinates and turns them into screen ones. The item and its data are handed
    // over to the task, so a caller must not use the data again. Settle lets the task run, which
    // is why callers can check the result straight after.
    void Deliver(int32_t kind, void* data, int32_t x, int32_t y, int32_t target = kNoDropIcon) {
        auto* item = new DragItem{data, origin.x + x, origin.y + y, kind, target, kPathIsFile};
        CreateTask(DeliverDropTask, item, kTaskOrdinary);
        Settle();
    }
    DropWindow* window = nullptr;
    POINT origin = {0, 0};
    std::vector<HWND> foreign;
};

CountedList* Paths(std::initializer_list<const char*> paths) {
    CountedList* list = NewCountedList();
    // Inserting at the current count appends, so the list keeps the order of the arguments.
    for (const char* p : paths) list->InsertAt(NewStringFromCStr(p), list->Count());
    return list;
}

TEST_F(DropDeliveryTest, ProgramWindowsAndSystemWindowsAreFoundUnderAPoint) {
    HWND other = Foreign("STATIC", 0, 600, 100);
    HWND holder = Foreign("STATIC", 0, 600, 200);
    HWND edit = Foreign("EDIT", 0, 5, 5, holder);
    Settle();
    const HWND pane = window->GetSubWindow(0)->handle;
    // The two lookups differ over a pane: the program object is the window that owns it, while the
    // system handle is the pane's own. Points above origin.y lie on the caption, outside the
    // client area.
    const struct {
        const char* what;
        int32_t x, y;  // screen
        WindowBase* program;
        HWND system;
    } cases[] = {
        {"client area", origin.x + 50, origin.y + 50, window, window->GetHandle()},
        {"a pane", origin.x + 50, origin.y + 250, window, pane},
        {"the caption", origin.x + 50, origin.y - 5, window, window->GetHandle()},
        {"another program's window", 620, 120, nullptr, other},
        {"a child of another program's window", 620, 220, nullptr, edit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowObjectAtPoint(c.x, c.y), c.program) << c.what;
        EXPECT_EQ(ChildWindowAtPoint(c.x, c.y), c.system) << c.what;
    }
}

TEST_F(DropDeliveryTest, DropAreasUnderAPointInProgramAndOtherWindows) {
    Foreign("STATIC", WS_EX_ACCEPTFILES, 600, 100);
    HWND holder = Foreign("STATIC", 0, 600, 200);
    // The edit field and the combo box below lack the accept-files style, as do their holders, so
    // they can be found as targets only by what kind of window they are.
    Foreign("EDIT", 0, 5, 5, holder);
    Foreign("STATIC", 0, 600, 300);
    HWND comboHolder = Foreign("STATIC", 0, 600, 400);
    Foreign("COMBOBOX", 0, 0, 0, comboHolder);
    Settle();
    const HitArea* whole = window->DropAreas().FindById(kWholeWindowArea);
    // Expected areas are compared by address. kForeignDropTarget stands for a target in another
    // program, which has no area of its own here, and null means that nothing takes a drop.
    const struct {
        const char* what;
        int32_t x, y;
        const HitArea* area;
    } cases[] = {
        {"first area", origin.x + 10, origin.y + 10, window->DropAreas().FindById(1)},
        {"sixth area", origin.x + 250, origin.y + 150, window->DropAreas().FindById(6)},
        {"the caption: the whole window", origin.x + 10, origin.y - 5, whole},
        {"a window that accepts files", 620, 120, kForeignDropTarget},
        {"another program's edit field", 610, 210, kForeignDropTarget},
        {"another program's combo box", 610, 410, kForeignDropTarget},
        {"another program's plain window", 620, 320, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(DropAreaAtPoint(c.x, c.y), c.area) << c.what;

    window->Lock().Lock();
    auto* dialog = new ProbeWindow(600, 500, 100, 60, 0);
    dialog->SetModalOwner(window);
    // The same point gave the first area in the table above, so the null comes from the dialog and
    // not from the place.
    EXPECT_EQ(DropAreaAtPoint(origin.x + 10, origin.y + 10), nullptr) << "blocked by a dialog";
    dialog->ReleaseModalOwner();
    delete dialog;
    window->Lock().Unlock();
}

TEST_F(DropDeliveryTest, EachKindReachesOnlyTheAreasThatTakeIt) {
    // Points are in client coordinates. The text lines fall on 199,99, the last pixel of area 2,
    // which tests the inclusive edges. The caption, at y -5, belongs to the whole-window area,
    // whereas y 330 is below the window altogether.
    const struct {
        const char* what;
        int32_t kind;
        int32_t x, y;
        int32_t target;  // 0 = not delivered
    } cases[] = {
        {"file on a file area", kDragFile, 30, 40, 1},
        {"directory on a file area", kDragDirectory, 30, 40, 0},
        {"directory", kDragDirectory, 130, 40, 2},
        {"text lines", kDragTextLines, 199, 99, 2},
        {"commands", kDragCommands, 230, 40, 3},
        {"commands from another window", kDragForeignCommands, 230, 40, 3},
        {"commands on a single-command area", kDragCommands, 230, 140, 0},
        {"files as they are", kDragFileList, 130, 140, 5},
        {"files on a file area", kDragFileList, 30, 40, 0},
        {"file on the caption", kDragFile, 30, -5, kWholeWindowArea},
        {"file outside every area", kDragFile, 30, 330, 0},
    };
    for (const auto& c : cases) {
        window->drops.clear();
        void* data = nullptr;
        // Each case gets new data, because the delivery takes over what it is given.
        if (c.kind == kDragFile || c.kind == kDragDirectory) data = NewStringFromCStr("C:\\dropped");
        if (c.kind == kDragCommands || c.kind == kDragForeignCommands) data = NewCountedList();
        if (c.kind == kDragFileList) data = Paths({"C:\\a", "C:\\b"});
        if (c.kind == kDragTextLines) data = &g_LinesFreed;
        g_InputLoopLock.Lock();  // the program's own command drag holds the input loop
        // The counters run on through all cases, so each case compares with their values from
        // before its own delivery.
        const int linesFreed = g_LinesFreed, commandsFreed = g_CommandsFreed;
        Deliver(c.kind, data, c.x, c.y);
        if (!c.target) {
            EXPECT_TRUE(window->drops.empty()) << c.what;
        } else if (window->drops.size() != 1) {
            // Reports the failure without leaving the loop body. An ASSERT would return from the
            // test at once, with the input loop still locked.
            ADD_FAILURE() << c.what << ": " << window->drops.size() << " drops";
        } else {
            const Delivered& d = window->drops[0];
            EXPECT_EQ(d.target, c.target) << c.what;
            EXPECT_EQ(d.kind, c.kind) << c.what;
            // The whole-window area's edges hold its id.
            const int32_t left = c.target > 0 ? 100 * ((c.target - 1) % 3) : kWholeWindowArea;
            const int32_t top = c.target > 0 ? 100 * ((c.target - 1) / 3) : kWholeWindowArea;
            EXPECT_EQ(d.x, c.x - left) << c.what << ": relative to the area";
            EXPECT_EQ(d.y, c.y - top) << c.what;
            if (c.kind == kDragFile || c.kind == kDragDirectory) {
                EXPECT_EQ(d.firstPath, "C:\\dropped") << c.what;
            }
            if (c.kind == kDragFileList) {
                EXPECT_EQ(d.paths, 2) << c.what;
            }
        }
        EXPECT_EQ(g_LinesFreed - linesFreed, c.kind == kDragTextLines ? 1 : 0) << c.what << ": freed once";
        const bool commands = c.kind == kDragCommands || c.kind == kDragForeignCommands;
        // This holds for refused drops too: the commands on area 6 reach no window, yet their list
        // must be freed exactly once.
        EXPECT_EQ(g_CommandsFreed - commandsFreed, commands ? 1 : 0) << c.what << ": freed once";
        EXPECT_EQ(g_InputLoopLock.count, c.kind == kDragCommands ? 0 : 1)
            << c.what << ": only the program's own commands release the loop";
        // Apart from the program's own commands, the delivery leaves the loop locked. The lock is
        // released here under the current task's name, or the next case would start with it
        // already held.
        if (g_InputLoopLock.count) {
            g_InputLoopLock.owner = CurrentTask();
            g_InputLoopLock.Unlock();
        }
        EXPECT_EQ(window->Lock().count, 0) << c.what << ": the window is unlocked";
    }
}

TEST_F(DropDeliveryTest, NormalisedFileListsKeepOnlyThePathsThatNormalise) {
    // The point lies in area 4, which takes normalised lists. The first path resolves its ".." to
    // C:\windows and is kept; the second does not normalise and is dropped from the list, leaving
    // one path.
    Deliver(kDragFileList, Paths({"c:\\windows\\system32\\..", "C:\\..."}), 30, 130);
    ASSERT_EQ(window->drops.size(), 1u);
    EXPECT_EQ(window->drops[0].paths, 1);
    EXPECT_STRCASEEQ(window->drops[0].firstPath.c_str(), "C:\\windows");
    window->drops.clear();
    // Place and kind are the same as before, so the missing drop can be due only to the list
    // having become empty.
    Deliver(kDragFileList, Paths({"C:\\...", "C:\\ . \\b"}), 30, 130);
    EXPECT_TRUE(window->drops.empty()) << "none left: not delivered";
}

TEST_F(DropDeliveryTest, TaskbarIconsAndBlockedWindowsTakeTheDropElsewhere) {
    // The point is inside area 1, which takes files, but a target other than kNoDropIcon sends the
    // drop to the taskbar upcall and the window gets nothing.
    Deliver(kDragFile, NewStringFromCStr("C:\\x"), 30, 40, 52);
    EXPECT_EQ(g_TaskbarDrops, 1);
    EXPECT_TRUE(window->drops.empty());

    window->Lock().Lock();
    auto* dialog = new ProbeWindow(600, 500, 100, 60, 0);
    dialog->SetModalOwner(window);
    // Puts the blocked window in front first, so that finding the dialog in front afterwards is
    // the work of the delivery.
    SetForegroundWindow(window->GetHandle());
    Settle();
    Deliver(kDragFile, NewStringFromCStr("C:\\x"), 30, 40);
    EXPECT_TRUE(window->drops.empty());
    EXPECT_EQ(GetForegroundWindow(), dialog->GetHandle()) << "the dialog comes forward";
    EXPECT_EQ(window->Lock().count, 0);
    dialog->ReleaseModalOwner();
    delete dialog;
    window->Lock().Unlock();
}

// Closes itself when something is dropped on it.
class ClosingWindow : public DropWindow {
public:
    // The flag is written by the destructor, so it must outlive the window.
    explicit ClosingWindow(bool* gone) : gone_(gone) {}
    ~ClosingWindow() override { *gone_ = true; }
    // The object is gone when this returns, so the code that called OnDrop must not touch the
    // window through its old pointer afterwards.
    void OnDrop(DragItem*) override { delete this; }

private:
    bool* gone_;
};

TEST_F(DropDeliveryTest, AWindowMayCloseItselfOnADrop) {
    delete window;
    bool gone = false;
    // The new window has the position and areas of the one it replaces, so the origin taken in
    // SetUp still holds.
    window = new ClosingWindow(&gone);
    Settle();
    SetForegroundWindow(window->GetHandle());
    // The id is read before the drop because the pointer dangles after it. The serial number can
    // still be looked up then, and finding nothing shows that the window was also taken off the
    // register.
    const WindowSerialId id = window->GetId();
    Deliver(kDragFile, NewStringFromCStr("C:\\x"), 30, 40);
    window = nullptr;
    EXPECT_TRUE(gone);
    EXPECT_EQ(FindWindowBySerial(id), nullptr);
}

}  // namespace
