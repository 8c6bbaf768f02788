// Multi-selection lists: plain, Shift and Ctrl clicks in and out of
// explorer mode, press-and-drag ranges with pending marks that undo
// themselves, the marking keys, and one release of the loop on every key
// and action path.
#include "tests/ui/lists_test_support.h"

#include <map>
#include <string>

#include "ui/input/click_interpreter.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/multi_select_list.h"

namespace {

// Feeds a list control with row events, keys and whole mouse sequences and compares its marks with
// strings such as "x.x...". The list under test decides which range gets which state; MarkList
// only stores the marks and logs the calls in order. SetMarks is the provisional step of a change
// and OnMarksChanged the final one, so most tests also check that nothing is left pending.
// Modifier keys come from two flags instead of the keyboard. MakeList builds a fresh list for each
// case, and Relayout separates it from the next one, which has the same control id.
constexpr int32_t kListId = 5;
constexpr int32_t kRow = 16, kGap = 2;

bool g_Shift = false, g_Ctrl = false;
// The system reports a held key in the top bit of a short. -128 is 0xFF80, so that bit is set and
// the value is negative, while 0 means released.
short TestKeyState(int key) {
    if (key == VK_SHIFT) return g_Shift ? -128 : 0;
    if (key == VK_CONTROL) return g_Ctrl ? -128 : 0;
    return 0;
}

// Marks kept as the derived lists keep them: final marks, and pending
// states that a second call with the same state undoes.
class MarkList : public MultiSelectListBox {
public:
    // 13 whole rows.
    explicit MarkList(WindowBase* owner) : MultiSelectListBox(20, 20, 219, 259, owner, kListId, kNoHelpContext) {}
    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text.InitCStr(("Item " + std::to_string(item)).c_str());
        out->accelPosition = -1;
    }
    bool IsMarked(int32_t item) override {
        auto p = pending.find(item);
        // A pending state hides the final mark without changing it. The final marks are indexed
        // unchecked, so the item has to lie below the count.
        return p != pending.end() ? p->second : marks[item];
    }
    void SetMarks(int32_t first, int32_t last, bool state) override {
        calls.push_back("S " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(state));
        for (int32_t i = first; i <= last; ++i) {
            auto p = pending.find(i);
            // Asking for a state that is already pending takes it back, and the item shows its
            // final mark again. On an unmarked item, state 1 gives 'x' and a second state 1 gives
            // '.'. The opposite state replaces the pending one instead.
            if (p != pending.end() && p->second == state) {
                pending.erase(p);
            } else {
                pending[i] = state;
            }
        }
        RedrawItems(first, last);
    }
    void OnMarksChanged(int32_t first, int32_t last, bool state) override {
        calls.push_back("F " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(state));
        for (int32_t i = first; i <= last; ++i) {
            // at() throws beyond the end, so a final range that runs past the items fails the test
            // instead of writing outside. Removing the pending entry matters as well, since it
            // would go on hiding the new mark.
            marks.at(i) = state;
            pending.erase(i);
        }
    }
    std::string Marked() {
        std::string shown;
        // Goes through IsMarked, so pending states show as they would on the screen. Whether a
        // mark is final has to be checked on pending.
        for (int32_t i = 0; i < GetCount(); ++i) shown += IsMarked(i) ? 'x' : '.';
        return shown;
    }
    std::vector<bool> marks;
    std::map<int32_t, bool> pending;
    // S stands for SetMarks and F for OnMarksChanged, followed by first, last and state: "S 6 8 1"
    // marks items 6 to 8 provisionally.
    std::vector<std::string> calls;
};

class MultiSelectTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        SetKeyStateSourceForTesting(TestKeyState);
        g_Shift = g_Ctrl = false;
    }
    void TearDown() override {
        SetKeyStateSourceForTesting(nullptr);
        ListsTest::TearDown();
    }
    // marked: one character per item, 'x' marked.
    MarkList* MakeList(const std::string& marked, int32_t current, bool explorer) {
        // Explorer mode needs both this setting and the list's own consent below. The consent is
        // given in every case, and with the setting at 0 a plain click still toggles.
        g_NumericSettings[8] = explorer ? kExplorerMarkingBit : 0;
        auto* list = new MarkList(window);
        list->SetExplorerMarking(true);
        // One mark for each item before Configure announces the count, so that any item the list
        // asks about already exists.
        for (char c : marked) list->marks.push_back(c == 'x');
        list->Configure(ListSetup{kRow, kGap, static_cast<int32_t>(marked.size()), true,
                                  kActionClick | kActionDrag, current, 0, 0});
        return list;
    }
    void RowEvent(MarkList* list, int32_t code, int32_t row) {
        // The event carries a row of the pane and not an item: with item 3 at the top, row 5 is
        // item 8. Tests that may have scrolled subtract the top item for this reason.
        list->OnEvent(ControlEvent{10, row, kListId, code});
    }
};

TEST_F(MultiSelectTest, ClicksMarkByModifiersInAndOutOfExplorerMode) {
    const struct Case {
        const char* name;
        bool explorer, shift, ctrl;
        std::string before;
        int32_t current, row;
        std::string after;
        // The current item is the fixed end of a Shift range. In explorer mode Shift alone leaves
        // it at 1, so a further Shift click starts there again; with Ctrl added, and outside
        // explorer mode, it moves to the clicked item.
        int32_t newCurrent;
    } cases[] = {
        {"plain click toggles", false, false, false, "x.x...", 0, 3, "x.xx..", 3},
        {"plain click on a marked item unmarks it", false, false, false, "x.x...", 0, 2, "x.....", 2},
        {"Shift range takes the state of the current item", false, true, false, "x.....", 0, 3, "xxxx..", 3},
        {"Shift range from an unmarked item to a marked one unmarks", false, true, false, "...xx.", 1, 4, "......",
         4},
        {"below the items nothing", false, false, false, "x.x", 0, 4, "x.x", 0},
        {"explorer: a plain click marks only its item", true, false, false, "x.x...", 0, 3, "...x..", 3},
        {"explorer: Ctrl toggles", true, false, true, "x.x...", 0, 3, "x.xx..", 3},
        {"explorer: Shift marks only the range", true, true, false, "x....x", 1, 3, ".xxx..", 1},
        {"explorer: Shift+Ctrl adds the range", true, true, true, "x....x", 1, 3, "xxxx.x", 3},
    };
    for (const Case& c : cases) {
        MarkList* list = MakeList(c.before, c.current, c.explorer);
        g_Shift = c.shift, g_Ctrl = c.ctrl;
        // These lists are short and not scrolled, so the row equals the item number. Row 4 of a
        // list with three items lies below the last one.
        RowEvent(list, kActionClick, c.row);
        EXPECT_EQ(list->Marked(), c.after) << c.name;
        EXPECT_TRUE(list->pending.empty()) << c.name << ": every mark is final";
        EXPECT_EQ(list->GetCurrent(), c.newCurrent) << c.name;
        g_Shift = g_Ctrl = false;
        window->Relayout();
    }
    // A click below the items in explorer mode unmarks everything.
    MarkList* list = MakeList("x.x", 0, true);
    RowEvent(list, kActionClick, 4);
    EXPECT_EQ(list->Marked(), "...");
}

TEST_F(MultiSelectTest, ADragShowsPendingMarksAndLeavesItemsItPassedAsTheyWere) {
    MarkList* list = MakeList("........x..", 0, false);
    // Item 5 is unmarked, so the press chooses state 1 for the whole drag.
    RowEvent(list, kActionDrag, 5);
    EXPECT_EQ(list->GetCurrent(), 5);
    const int32_t top = list->GetTopItem();
    RowEvent(list, kActionDrag | kActionMoving, 8 - top);
    EXPECT_EQ(list->Marked(), ".....xxxx..") << "item 8 was marked: the drag state marks it anew";
    // Going back from 8 to 6 repeats state 1 for 7 and 8, which undoes their pending marks. Item 7
    // is empty again, and item 8 shows the final mark it had before.
    RowEvent(list, kActionDrag | kActionMoving, 6 - top);
    EXPECT_EQ(list->Marked(), ".....xx.x..") << "7 and 8 look as they were";
    RowEvent(list, kActionDrag | kActionFinal, 6 - top);
    // Each move names only the items that joined or left the range. The final call alone covers
    // the whole range that remains, 5 to 6, and items 7 and 8 never get one.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"S 5 5 1", "S 6 8 1", "S 7 8 1", "F 5 6 1"}));
    EXPECT_EQ(list->Marked(), ".....xx.x..");
    EXPECT_TRUE(list->pending.empty());
}

TEST_F(MultiSelectTest, ADragBelowThePaneScrollsAndGrowsTheRange) {
    MarkList* list = MakeList(std::string(30, '.'), 0, false);
    const int32_t rows = list->GetVisibleRows();
    RowEvent(list, kActionDrag, 1);
    // Rows count from 0, so the row with the number of visible rows is the first one below the
    // pane. Each such move scrolls by one item, which makes the top item 3 after three.
    for (int step = 0; step < 3; ++step) RowEvent(list, kActionDrag | kActionMoving, rows);
    EXPECT_EQ(list->GetTopItem(), 3);
    RowEvent(list, kActionDrag | kActionFinal, rows);
    // The last visible item is 3 + rows - 1 = rows + 2. With 13 rows the range is 1 to 15, and the
    // release itself does not scroll any further.
    EXPECT_EQ(list->calls.back(), "F 1 " + std::to_string(rows + 2) + " 1");
    EXPECT_EQ(list->Marked().substr(0, rows + 4), "." + std::string(rows + 2, 'x') + ".");
}

TEST_F(MultiSelectTest, ADragInAnEmptyListOrBelowTheItemsMakesNothingFinal) {
    for (const std::string& items : {std::string(), std::string("..")}) {
        MarkList* list = MakeList(items, 0, false);
        RowEvent(list, kActionDrag, 3);
        RowEvent(list, kActionDrag | kActionMoving, 4);
        RowEvent(list, kActionDrag | kActionFinal, 4);
        // Pending calls are allowed here; what must not happen is a final one, which would report
        // items that do not exist.
        for (const std::string& call : list->calls) EXPECT_NE(call[0], 'F') << items.size() << ": " << call;
        window->Relayout();
    }
}

TEST_F(MultiSelectTest, MarkingKeysToggleRunsAndMoveTheCurrentItem) {
    const struct Case {
        const char* name;
        std::string before;
        int32_t current, key;
        // The Shift+End and Shift+Home cases invert each item between the current one and the end
        // of the list, both included. From item 1 of "..xx.." the items 1 to 5 read ".xx.." and
        // become "x..xx", with item 0 left alone.
        std::string after;
        int32_t newCurrent;
    } cases[] = {
        {"'*' toggles and moves down", "......", 2, '*', "..x...", 3},
        {"Ins", "..x...", 2, 316, "......", 3},
        {"Shift+Ins moves up", "......", 2, 317, "..x...", 1},
        {"'+' marks", "......", 2, '+', "..x...", 3},
        {"'+' keeps a mark", "..x...", 2, '+', "..x...", 3},
        {"'-' unmarks", "..x...", 2, '-', "......", 3},
        {"Shift+Down", "......", 2, kKeyShiftDown, "..x...", 3},
        {"Shift+End inverts runs", "..xx..", 1, 342, ".x..xx", 5},
        {"Shift+Home", "x.x...", 3, 338, ".x.x..", 0},
        {"Ctrl+pad + marks all", "x.....", 3, 364, "xxxxxx", 3},
        {"Ctrl+pad - unmarks all", "x.x.xx", 3, 365, "......", 3},
        {"Ctrl+pad * inverts", "x.x.xx", 3, 366, ".x.x..", 3},
        {"'*' in an empty list", "", 0, '*', "", 0},
        {"Shift+PgDn in an empty list", "", 0, kKeyShiftPageDown, "", 0},
    };
    for (const Case& c : cases) {
        MarkList* list = MakeList(c.before, c.current, false);
        PressKey(c.key);
        EXPECT_EQ(list->Marked(), c.after) << c.name;
        EXPECT_EQ(list->GetCurrent(), c.newCurrent) << c.name;
        EXPECT_TRUE(list->pending.empty()) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

TEST_F(MultiSelectTest, MarkingKeysReportEachRunOnceAndNothingForAnUnchangedMark) {
    const struct Case {
        const char* name;
        std::string before;
        int32_t current, key;
        // A run is a stretch of neighbours with the same mark, and each gets its pending call and
        // at once its final one. Runs are reported from low to high even for Shift+Home, where the
        // current item moves up. Marking all does not split into runs: "xx.x" gives one range 0 to
        // 3, though only item 2 changes.
        std::vector<std::string> calls;
        int32_t newCurrent;
    } cases[] = {
        {"'+' on a marked item still moves down", "..x...", 2, '+', {}, 3},
        {"'-' on an unmarked item still moves down", "......", 2, '-', {}, 3},
        {"Shift+End over marked, unmarked, marked: three runs", "..x.x", 2, 342,
         {"S 2 2 0", "F 2 2 0", "S 3 3 1", "F 3 3 1", "S 4 4 0", "F 4 4 0"}, 4},
        {"Shift+Home over a run of two and one", "xx.", 2, 338, {"S 0 1 0", "F 0 1 0", "S 2 2 1", "F 2 2 1"}, 0},
        {"Ctrl+pad + on a list all marked but one", "xx.x", 0, 364, {"S 0 3 1", "F 0 3 1"}, 0},
    };
    for (const Case& c : cases) {
        MarkList* list = MakeList(c.before, c.current, false);
        PressKey(c.key);
        EXPECT_EQ(list->calls, c.calls) << c.name;
        EXPECT_EQ(list->GetCurrent(), c.newCurrent) << c.name;
        // The calls are logged in the list itself, so each new list starts with an empty log.
        window->Relayout();
    }
}

TEST_F(MultiSelectTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    const int32_t keys[] = {'*', '+', '-', 316, 317, 362, kKeyShiftUp, kKeyShiftDown, 338, 339, 347, 342, 343, 351,
                            kKeyShiftPageUp, kKeyShiftPageDown, 364, 365, 366, kKeyDown, 's', kKeyEnter};
    for (bool handlerReleases : {false, true}) {
        // Both kinds of handler are tried, one that releases the loop itself and one that leaves
        // it to the caller. The release has to come out right either way.
        window->releasesItself = handlerReleases;
        for (bool explorer : {false, true}) {
            for (const std::string& items : {std::string(), std::string(20, '.')}) {
                for (int32_t key : keys) {
                    // The current item is 3 even for the empty list, where no such item exists, so
                    // the keys also meet a current item out of range.
                    MakeList(items, 3, explorer);
                    g_InputTaskFaults = 0;
                    PressKey(key);
                    EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key;
                    // A path that forgot its release would leave a count above 0 here, and the
                    // keys that follow would then be tested on a loop that is still held.
                    EXPECT_EQ(g_InputLoopLock.count, 0);
                    window->Relayout();
                }
                // The first sequence stays at one point, the second goes from y 30 to y 200 before
                // it ends, and the third stays at y 110 but ends later. In the empty list they all
                // land where there is no item.
                const std::vector<std::vector<Placed>> presses = {
                    {{0, kLP, 40, 30}, {1, kLR, 40, 30}},
                    {{0, kLP, 40, 30}, {3, kLM, 40, 200}, {8, kLR, 40, 200}},
                    {{0, kLP, 40, 110}, {8, kLR, 40, 110}},
                };
                for (const auto& press : presses) {
                    MakeList(items, 0, explorer);
                    g_InputTaskFaults = 0;
                    Play(press, 10);
                    EXPECT_EQ(g_InputTaskFaults, 0) << "press " << press.size() << " explorer " << explorer;
                    EXPECT_EQ(g_InputLoopLock.count, 0);
                    window->Relayout();
                }
            }
        }
    }
}

}  // namespace
