// Tree lists: the outline as text lines, connectors and boxes drawn with
// the tree brushes, the current item following collapses and removals,
// the tree keys, expanding and collapsing by dragging, and one release of
// the loop on every key path.
#include "tests/ui/lists_test_support.h"

#include <string>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_keys.h"
#include "ui/lists/tree_list.h"

namespace {

// Drives a real tree list box through its public calls, played keys and played mouse presses, and
// checks what it reports and draws. RowTree supplies the outline from a plain vector and records
// the calls the box makes on it, while MakeTree builds a fresh tree for each case and clears what
// the set-up recorded. The box does not own the rows, so a test that collapses or removes
// something first edits the vector and then reports the change. The expected row numbers refer to
// the outline from Sample.
constexpr int32_t kTreeId = 5;

// One shown row. The rows stand in outline order, so a parent comes before its children and each
// child lies one level deeper. Parents and siblings are found from the order and the levels alone.
struct Node {
    int32_t level;
    std::string text;
    int32_t state;  // TreeExpandState
};

// The shown rows of a tree; expanding and collapsing are recorded, the
// test changes the rows itself and reports them.
class RowTree : public TreeListBox {
public:
    explicit RowTree(WindowBase* owner) : TreeListBox(20, 20, 259, 259, owner, kTreeId, kNoHelpContext) {}
    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text.InitCStr(rows[item].text.c_str());
        out->accelPosition = -1;
    }
    int32_t GetLevel(int32_t item) override { return rows[item].level; }
    // The cursor of a walk is simply the row index, so nothing has to be allocated or closed. The
    // state goes out with the first call because the walk itself only moves to ancestors.
    intptr_t BeginAncestorWalk(int32_t item, int32_t* state) override {
        *state = rows[item].state;
        return item;
    }
    // Writes the row of the item's parent and returns true when the item is its parent's last
    // child. For B2 (row 5, level 2) the upward search passes B1 and stops at B, row 3; no row
    // follows, so the result is true. Passing the parent back in as the cursor climbs one level.
    // For row 0 the parent comes out as -1.
    bool NextAncestor(intptr_t cursor, intptr_t* parent) override {
        const int32_t item = static_cast<int32_t>(cursor), level = rows[item].level;
        int32_t up = item - 1;
        while (up > 0 && rows[up].level >= level) --up;
        *parent = up;
        // Deeper rows are the item's own descendants and are skipped. The first row that is not
        // deeper decides: for A the search skips A1 and meets B at the same level, so A is not the
        // last child; for A1 it meets B at a lesser level, so A1 is.
        for (size_t next = item + 1; next < rows.size(); ++next) {
            if (rows[next].level == level) return false;
            if (rows[next].level < level) return true;
        }
        return true;
    }
    bool IsExpanded(int32_t item) override { return rows[item].state == kTreeExpanded; }
    // The three actions only note the current row and leave the states alone, so a case sees
    // exactly which call was made and the outline stays as it was built.
    void Collapse() override { actions.push_back("collapse " + std::to_string(GetCurrent())); }
    void Expand() override { actions.push_back("expand " + std::to_string(GetCurrent())); }
    void ExpandAll() override { actions.push_back("expand all " + std::to_string(GetCurrent())); }
    void OnCurrentChanged() override { ++currentChanges; }
    // Notes the row and still draws it, since the brush test counts the fills that the real
    // drawing leaves behind.
    void DrawItem(int32_t item, int32_t y) override {
        drawn.push_back(item);
        TreeListBox::DrawItem(item, y);
    }

    std::vector<Node> rows;
    std::vector<std::string> actions;
    std::vector<int32_t> drawn;
    int currentChanges = 0;
};

// Root, A (A1), B (B1, B2): the sample outline.
std::vector<Node> Sample() {
    return {{0, "Root", kTreeExpanded}, {1, "A", kTreeExpanded},  {2, "A1", kTreeNoChildren},
            {1, "B", kTreeExpanded},    {2, "B1", kTreeCollapsed}, {2, "B2", kTreeNoChildren}};
}

class TreeListTest : public ListsTest {
protected:
    // The rows must be in place before Configure, which is told their number and may ask for them.
    // The count is taken from the tree's own vector because the parameter has been moved from by
    // then.
    RowTree* MakeTree(std::vector<Node> rows, int32_t current) {
        auto* tree = new RowTree(window);
        tree->rows = std::move(rows);
        tree->Configure(ListSetup{18, 0, static_cast<int32_t>(tree->rows.size()), true, kActionClick | kActionDrag,
                                  current, 0, 0});
        // Setting up may already draw rows or report a current item; clearing here lets a test
        // count just what its own step causes.
        tree->drawn.clear();
        tree->currentChanges = 0;
        return tree;
    }
};

TEST_F(TreeListTest, TheOutlineBecomesTextLinesWithConnectorPieces) {
    RowTree* tree = MakeTree(Sample(), 0);
    CountedList* lines = tree->BuildTextLines();
    std::vector<std::string> got;
    // Copies each text out, so the comparison does not depend on the list after it is deleted.
    for (int32_t i = 0; i < lines->Count(); ++i) got.push_back(static_cast<RcString*>(lines->GetAt(i))->CStr());
    DeleteStringList(lines);
    // Each level above an item adds four characters. A1 gets a bar first because B still follows
    // A; B1 and B2 get blanks there because B is the last child. The list ends with an empty line.
    const std::vector<std::string> expected = {"Root", "|-- A", "|   `-- A1", "`-- B", "    |-- B1", "    `-- B2", ""};
    EXPECT_EQ(got, expected);
    // Pieces of unequal length would shift the deeper lines out of their columns.
    for (int piece : {kTextTreeChild, kTextTreeAfterLast, kTextTreeBeside})
        EXPECT_EQ(GetText(piece).GetLength(), GetText(kTextTreeLastChild).GetLength()) << "equal widths: " << piece;
}

TEST_F(TreeListTest, ConnectorsAndBoxesUseTheTreeBrushes) {
    RowTree* tree = MakeTree(Sample(), 0);
    const int32_t pane = tree->GetPane(), p = tree->GetPitch();
    // B1 (row 4, level 2) is collapsed: a plus box left of it.
    const int32_t x = kTreeIndent * 2;
    // The span covers just row 4, from 15 to 7 pixels left of where level 2 begins, so a box drawn
    // in another row or column is not counted.
    EXPECT_EQ(CountRecords(pane, x - 15, 4 * p, x - 7, 5 * p - 1, kDisplayFill, kColourPlusBox), 1);
    EXPECT_EQ(CountRecords(pane, 0, 0, 500, 6 * p, kDisplayFill, kColourMinusBox), 2) << "A and B: the root has none";
    // B's own connector stops at its stub (last child): no line at column 8 below row 3.
    EXPECT_EQ(CountRecords(pane, 8, 4 * p, 8, 6 * p - 1, kDisplayFill, kColourTreeDots), 0);
    // A's connector runs the whole row (A has a sibling below).
    EXPECT_GE(CountRecords(pane, 8, p, 8, 2 * p - 1, kDisplayFill, kColourTreeDots), 1);
    // The row's width includes its indent: two steps for A1 at level 2, on top of the plain list's
    // width for the same text.
    EXPECT_EQ(tree->ItemWidth(2), 2 * kTreeIndent + tree->ListBox::ItemWidth(2));
}

TEST_F(TreeListTest, CollapsingAnAncestorOfTheCurrentItemMakesItCurrent) {
    RowTree* tree = MakeTree(Sample(), 5);
    // Takes out B1 and B2 before the report, so the tree finds the rows as they are after the
    // collapse. The current item B2 is gone, and B at row 3 must take over, which counts as one
    // change.
    tree->rows.erase(tree->rows.begin() + 4, tree->rows.begin() + 6);
    tree->rows[3].state = kTreeCollapsed;
    tree->OnCollapsed(3, 2, 0, false);
    EXPECT_EQ(tree->GetCurrent(), 3);
    EXPECT_EQ(tree->currentChanges, 1);
    EXPECT_EQ(tree->GetCount(), 4);
    window->Relayout();
    tree = MakeTree(Sample(), 5);
    tree->rows.erase(tree->rows.begin() + 2);
    tree->rows[1].state = kTreeCollapsed;
    // One row went away above the current item, so index 5 becomes 4. It is still B2, which is why
    // no change of the current item is reported.
    tree->OnCollapsed(1, 1, 0, false);
    EXPECT_EQ(tree->GetCurrent(), 4) << "a current item after the removed rows moves up";
    EXPECT_EQ(tree->currentChanges, 0);
}

TEST_F(TreeListTest, RemovingTheLastChildsSubtreeMakesThePreviousSiblingCurrent) {
    // The expected row is an index after the removal. With B and its two children gone, three rows
    // remain and the last, A1 at row 2, becomes current rather than B's sibling A. When B1 goes,
    // index 4 stays but now means B2, so a change is still expected.
    const struct Case {
        const char* name;
        int32_t position, descendants, current, expected;
    } cases[] = {
        {"the last child B2: its sibling B1", 5, 0, 5, 4},
        {"A's only child A1: the parent A", 2, 0, 2, 1},
        {"B with its children at the end: A1 above", 3, 2, 4, 2},
        {"B1 in the middle: B2 moves up into its place", 4, 0, 4, 4},
    };
    for (const Case& c : cases) {
        RowTree* tree = MakeTree(Sample(), c.current);
        // Read before the erase: afterwards this index holds another row or lies past the end.
        const int32_t level = tree->rows[c.position].level;
        // The end is exclusive, hence the extra one: B at 3 with 2 descendants removes rows 3, 4
        // and 5.
        tree->rows.erase(tree->rows.begin() + c.position, tree->rows.begin() + c.position + c.descendants + 1);
        tree->drawn.clear();
        tree->OnItemRemoved(c.position, c.descendants, 0, level, false);
        EXPECT_EQ(tree->GetCurrent(), c.expected) << c.name;
        EXPECT_EQ(tree->currentChanges, 1) << c.name;
        EXPECT_EQ(tree->GetCount(), static_cast<int32_t>(tree->rows.size())) << c.name;
        window->Relayout();
    }
    RowTree* tree = MakeTree(Sample(), 0);
    tree->rows.erase(tree->rows.begin() + 5);
    tree->OnItemRemoved(5, 0, 0, 2, false);
    // Without B2, B1 is the last child and needs another connector. The first row drawn must be
    // row 0, though the change lies at the bottom.
    EXPECT_EQ(tree->drawn.front(), 0) << "a removed last child redraws every row (the connectors change)";
}

TEST_F(TreeListTest, TreeKeysExpandCollapseAndWalkTheLevels) {
    const struct Case {
        const char* name;
        int32_t current, key;
        int32_t expectedCurrent;
        std::vector<std::string> actions;
    } cases[] = {
        {"Enter on an expanded item collapses", 3, kKeyEnter, 3, {"collapse 3"}},
        {"Enter on a collapsed item expands", 4, kKeyEnter, 4, {"expand 4"}},
        {"'+' on an expanded item", 3, '+', 3, {}},
        {"'-' on a collapsed item", 4, '-', 4, {}},
        {"'*' expands the subtree", 4, '*', 4, {"expand all 4"}},
        {"Ctrl+Left goes to the parent", 5, kKeyCtrlLeft, 3, {}},
        {"Ctrl+Left on a top-level item goes to the root", 3, kKeyCtrlLeft, 0, {}},
        {"Ctrl+Right goes to the first child", 3, kKeyCtrlRight, 4, {}},
        {"Ctrl+Right without children stays", 2, kKeyCtrlRight, 2, {}},
        {"Right opens a closed item", 4, kKeyRight, 4, {"expand 4"}},
        {"Right on an open item goes to its first child", 3, kKeyRight, 4, {}},
        {"Right on an item without children stays", 2, kKeyRight, 2, {}},
        {"Left closes an open item", 3, kKeyLeft, 3, {"collapse 3"}},
        {"Left on a closed item goes to its parent", 4, kKeyLeft, 3, {}},
        {"Left on an item without children goes to its parent", 5, kKeyLeft, 3, {}},
    };
    for (const Case& c : cases) {
        RowTree* tree = MakeTree(Sample(), c.current);
        // The recorded actions leave the row states untouched, so a key that expands or collapses
        // must also leave the current item where it was.
        PressKey(c.key);
        EXPECT_EQ(tree->GetCurrent(), c.expectedCurrent) << c.name;
        EXPECT_EQ(tree->actions, c.actions) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

TEST_F(TreeListTest, AClickMakesItsItemCurrentAndOnABoxOpensOrClosesIt) {
    // The pane begins 3 pixels inside the tree's rectangle; rows of 18.
    const int32_t paneLeft = 23, paneTop = 23;
    // Aims at the middle of the box, 11 pixels left of the level's text, between the 15 and 7 that
    // the brush test uses. Level 1 gives 31 and level 2 gives 50.
    auto boxX = [&](int32_t level) { return paneLeft + 19 * level - 11; };
    const struct Case {
        const char* name;
        int32_t x, row;
        int32_t expectedCurrent;
        std::vector<std::string> actions;
        bool toWindow;
    } cases[] = {
        {"on an item's text", paneLeft + 19 * 2 + 6, 2, 2, {}, true},
        {"on a closed item's box", boxX(2), 4, 4, {"expand 4"}, false},
        {"on an open item's box", boxX(1), 3, 3, {"collapse 3"}, false},
        {"left of a leaf, where no box is", boxX(2), 5, 5, {}, true},
        {"below the items: the window hears it", paneLeft + 40, 9, 0, {}, true},
    };
    for (const Case& c : cases) {
        RowTree* tree = MakeTree(Sample(), 0);
        // Six pixels into the row: row 4 gives 101. Row 9 gives 191, below the six rows, which end
        // at 131, but still inside the tree.
        const int32_t y = paneTop + c.row * 18 + 6;
        Play({{0, kLP, c.x, y}, {1, kLR, c.x, y}}, 6);
        EXPECT_EQ(tree->GetCurrent(), c.expectedCurrent) << c.name;
        EXPECT_EQ(tree->actions, c.actions) << c.name;
        bool clickSeen = false;
        // A press on a box is used up by the tree, so the window must not receive a click for it.
        // The check needs a record holding this case's events alone, as an earlier click would
        // count too.
        for (const SeenEvent& seen : window->seen) clickSeen |= seen.event.code == static_cast<int32_t>(kActionClick);
        EXPECT_EQ(clickSeen, c.toWindow) << c.name;
        EXPECT_EQ(g_InputTaskFaults, 0) << c.name;
        window->Relayout();
    }
}

TEST_F(TreeListTest, DraggingDownExpandsTheSubtreeAndUpCollapses) {
    const struct Case {
        const char* name;
        int32_t from, to;
        std::vector<std::string> actions;
    } cases[] = {
        {"down", 3, 5, {"expand all 3"}},
        {"up over an expanded item", 3, 1, {"collapse 3"}},
        {"up over a collapsed item", 4, 1, {}},
        {"released on the anchor", 3, 3, {}},
    };
    for (const Case& c : cases) {
        RowTree* tree = MakeTree(Sample(), 0);
        // The first event, not yet final, sets the anchor and makes it current. The final one
        // compares its row with the anchor, and the action applies to the anchor: dragging from 3
        // to 5 expands the subtree of 3.
        tree->OnEvent(ControlEvent{30, c.from, kTreeId, kActionDrag});
        EXPECT_EQ(tree->GetCurrent(), c.from) << c.name;
        tree->OnEvent(ControlEvent{30, c.to, kTreeId, kActionDrag | kActionFinal});
        EXPECT_EQ(tree->actions, c.actions) << c.name;
        window->Relayout();
    }
}

TEST_F(TreeListTest, EveryKeyAndActionPathReleasesTheLoopOnce) {
    const int32_t keys[] = {kKeyEnter, '*', '+', '-', kKeyCtrlLeft, kKeyCtrlRight, kKeyLeft, kKeyRight, kKeyDown,
                            'b', kKeyEscape, WheelKey(3)};
    // Runs every key and press with a window handler that releases the loop itself and with one
    // that does not, each on a filled and an empty tree. In all four combinations the lock count
    // must return to zero without a fault, so neither a missing nor a doubled release passes.
    for (bool handlerReleases : {false, true}) {
        window->releasesItself = handlerReleases;
        for (bool empty : {false, true}) {
            for (int32_t key : keys) {
                MakeTree(empty ? std::vector<Node>{} : Sample(), 0);
                g_InputTaskFaults = 0;
                PressKey(key);
                EXPECT_EQ(g_InputTaskFaults, 0) << "key " << key << " empty " << empty;
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
            // Rows of 18 from y 23: a click, a double click, drags down
            // and up over the rows, and a click below the items.
            const int32_t x = 60, row0 = 28, row3 = 28 + 3 * 18, below = 240;
            const std::vector<std::vector<Placed>> presses = {
                {{0, kLP, x, row0}, {1, kLR, x, row0}},
                {{0, kLP, x, row0}, {1, kLR, x, row0}, {2, kLP, x, row0}, {3, kLR, x, row0}},
                {{0, kLP, x, row0}, {3, kLM, x, row3}, {6, kLR, x, row3}},
                {{0, kLP, x, row3}, {3, kLM, x, row0}, {6, kLR, x, row0}},
                {{0, kLP, x, below}, {1, kLR, x, below}},
            };
            for (const auto& press : presses) {
                MakeTree(empty ? std::vector<Node>{} : Sample(), 0);
                // Starts each press from zero, so a fault is blamed on the press that caused it.
                g_InputTaskFaults = 0;
                Play(press, 8);
                EXPECT_EQ(g_InputTaskFaults, 0) << "press " << press.size() << " empty " << empty;
                EXPECT_EQ(g_InputLoopLock.count, 0);
                window->Relayout();
            }
        }
    }
}

}  // namespace
