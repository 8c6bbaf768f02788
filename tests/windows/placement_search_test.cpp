/*
 * Checks the arithmetic of placement on plain rectangles, without any window. Most tests walk a
 * table of cases against one desktop of 1024 x 748 and print the case on failure. They cover the
 * free place near the cursor, the cycle along the edges, the strip for minimised windows, the two
 * halves, the order of records and the window at a screen side.
 */
#include <gtest/gtest.h>

#include <vector>

#include "windows/placement/placement_search.h"

namespace {

// Left, top, width and height. With the origin at 0, width and height are also the right and
// bottom edges in the sums below.
const PlacementArea kDesktop = {0, 0, 1024, 748};

// The last two fields of the record stay 0; these tests set only position and size.
PlacementRecord Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return PlacementRecord{x, y, width, height, 0, 0};
}

struct FreePlaceCase {
    const char* what;
    PlacementArea area;
    std::vector<PlacementRecord> windows;
    int32_t width, height;
    PlacementPoint cursor;
    PlacementPoint expected;
};

TEST(FindFreePlace, ChoosesTheEmptiestCellsNearestTheCursorThenAlignsEachAxis) {
    // The start is the cursor less half the size: (500, 400) with 300 x 200 gives (350, 300). It
    // is then kept inside: 850 becomes 1024 - 300 = 724. Edges pull last: a trailing edge at 528 +
    // 300 = 828 moves to the neighbour's 620 + 200 = 820, so x is 520.
    const FreePlaceCase cases[] = {
        {"an empty desktop centres the window on the cursor", kDesktop, {}, 300, 200, {500, 400}, {350, 300}},
        {"near the bottom right corner the window stays inside, flush with both edges", kDesktop, {}, 300, 200,
         {1000, 700}, {724, 548}},
        {"near the top left corner it lies on the area's leading edges", kDesktop, {}, 300, 200, {10, 10}, {0, 0}},
        {"a window over the left half sends the new one beside it, aligned with its top", kDesktop,
         {Rect(0, 0, 512, 748)}, 300, 200, {100, 100}, {512, 0}},
        {"the fewest covering windows win over the cursor's nearness", kDesktop,
         {Rect(0, 0, 1024, 400), Rect(0, 0, 1024, 400)}, 300, 200, {500, 100}, {350, 416}},
        {"a neighbour's leading edge within reach pulls the window onto it", kDesktop,
         {Rect(0, 40, 400, 300)}, 300, 200, {700, 150}, {550, 40}},
        {"a neighbour's trailing edge within reach pulls the window's trailing edge onto it", kDesktop,
         {Rect(620, 450, 200, 100)}, 300, 200, {678, 300}, {520, 200}},
        {"a work area with an origin keeps its offsets", {100, 50, 800, 600}, {}, 200, 100, {500, 300},
         {400, 250}},
        {"a window larger than the area still gets one position", kDesktop, {}, 1100, 800, {500, 400}, {0, 0}},
    };
    for (const FreePlaceCase& c : cases) {
        // An empty vector may give a null pointer here; the count of 0 that goes with it means
        // nothing is to be read.
        const PlacementPoint got = FindFreePlace(c.area, c.windows.data(), static_cast<int32_t>(c.windows.size()),
                                                 c.width, c.height, c.cursor);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

// AdvanceEdge steps the counter before it answers, so a start at kEdgeBeforeTop gives the top
// first; the fifth call wraps round to the top.
TEST(EdgePlacement, CyclesTopRightBottomLeftFromItsStart) {
    int32_t counter = kEdgeBeforeTop;
    const int32_t expected[] = {kEdgeTop, kEdgeRight, kEdgeBottom, kEdgeLeft, kEdgeTop};
    for (int32_t edge : expected) EXPECT_EQ(AdvanceEdge(&counter), edge);
}

// The offset runs along x at the top and bottom and along y at the sides. The far edges put the
// window at 1024 - 300 = 724 and 748 - 200 = 548.
TEST(EdgePlacement, PutsTheWindowFlushWithItsEdgeAtTheOffset) {
    struct Case {
        int32_t edge;
        int32_t limit;
        PlacementPoint place;
    } const cases[] = {
        {kEdgeTop, 1024 - 300 - 1, {10, 0}},
        {kEdgeRight, 748 - 200 - 1, {724, 10}},
        {kEdgeBottom, 1024 - 300 - 1, {10, 548}},
        {kEdgeLeft, 748 - 200 - 1, {0, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EdgeOffsetLimit(c.edge, kDesktop, 300, 200), c.limit) << c.edge;
        const PlacementPoint got = PlaceAtEdge(c.edge, kDesktop, 300, 200, 10);
        EXPECT_EQ(got.x, c.place.x) << c.edge;
        EXPECT_EQ(got.y, c.place.y) << c.edge;
    }
}

// The vertical flag chooses between a column and a row; the right flag alone still takes a row. A
// row leaves 748 - 21 = 727 in height and a column 1024 - 164 = 860 in width. Only a strip at the
// top or on the left moves the origin.
TEST(LeaveRoomForMinimised, TakesOneRowOrColumnOnTheArrangedSide) {
    struct Case {
        const char* what;
        int32_t arrange;
        PlacementArea expected;
    } const cases[] = {
        // Row: vertical gap 2 + two borders of 1 + caption 18 - 1 = 21.
        // Column: width 160 + horizontal gap 2 + two borders = 164.
        {"starting at the top", kArrangeStartTop, {0, 21, 1024, 727}},
        {"starting at the top right", kArrangeStartTop | kArrangeStartRight, {0, 21, 1024, 727}},
        {"upward on the left", kArrangeVertical, {164, 0, 860, 748}},
        {"upward on the right", kArrangeVertical | kArrangeStartRight, {0, 0, 860, 748}},
        {"along the bottom from the left", 0, {0, 0, 1024, 727}},
        {"along the bottom from the right", kArrangeStartRight, {0, 0, 1024, 727}},
    };
    for (const Case& c : cases) {
        const MinimisedLayout layout = {c.arrange, 160, 2, 2, 1, 18};
        const PlacementArea got = LeaveRoomForMinimised(kDesktop, layout);
        EXPECT_EQ(got.left, c.expected.left) << c.what;
        EXPECT_EQ(got.top, c.expected.top) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
    }
}

// The height is 740 - 30 = 710. The second half is measured from the right: it starts at 514, and
// 514 + 498 + 8 = 1020 leaves the spacing of 4 before the desktop's edge.
TEST(HalfCandidates, SplitTheSpacedAreaIntoTwoClientRectangles) {
    PlacementRecord halves[2];
    MakeHalfCandidates(kDesktop, HalfMeasures{4, 4, 30}, halves);
    // Inner area 1016 x 740 at (4, 4); half width (1016 - 4) / 2 - 8 = 498.
    EXPECT_TRUE(SamePlace(halves[0], Rect(4, 4, 498, 710)));
    EXPECT_TRUE(SamePlace(halves[1], Rect(4 + 1016 - 8 - 498, 4, 498, 710)));
}

// A half counts as taken only by a window in the same place; the one elsewhere overlaps the left
// half and does not take it. When both are taken, the first occupied record that matches a half
// decides, so the order of the list matters.
TEST(ChooseCandidate, TakesTheFirstFreePlaceElseTheBottomMostWindowsPlace) {
    const PlacementRecord left = Rect(4, 4, 498, 710);
    const PlacementRecord right = Rect(514, 4, 498, 710);
    const PlacementRecord candidates[] = {left, right};
    const PlacementRecord elsewhere = Rect(100, 100, 300, 200);
    struct Case {
        const char* what;
        std::vector<PlacementRecord> occupied;  // bottom-most first
        int32_t index;
        bool taken;
    } const cases[] = {
        {"nothing open: the left half", {}, 0, false},
        {"a window elsewhere does not take a half", {elsewhere}, 0, false},
        {"the left half taken: the right half", {left}, 1, false},
        {"both taken, the right one lower: its half, to be closed", {elsewhere, right, left}, 1, true},
        {"both taken, the left one lower: its half", {left, right}, 0, true},
    };
    for (const Case& c : cases) {
        const CandidateChoice got =
            ChooseCandidate(candidates, 2, c.occupied.data(), static_cast<int32_t>(c.occupied.size()));
        EXPECT_EQ(got.index, c.index) << c.what;
        EXPECT_EQ(got.taken, c.taken) << c.what;
    }
    // Without candidates there is no index to give, even though a window is open.
    EXPECT_EQ(ChooseCandidate(nullptr, 0, &left, 1).index, -1);
}

// The pairs differ at one later step each: sums 20 and 30; equal sums with x 0 and 10; width 4
// before 5 although the height is larger; then height 6 after 5. The result is 0 when all four
// values agree.
TEST(CompareByPlace, OrdersBySumThenXThenSize) {
    EXPECT_LT(CompareByPlace(Rect(10, 10, 5, 5), Rect(0, 30, 5, 5)), 0);
    EXPECT_LT(CompareByPlace(Rect(0, 20, 5, 5), Rect(10, 10, 5, 5)), 0);
    EXPECT_LT(CompareByPlace(Rect(10, 10, 4, 9), Rect(10, 10, 5, 1)), 0);
    EXPECT_GT(CompareByPlace(Rect(10, 10, 5, 6), Rect(10, 10, 5, 5)), 0);
    EXPECT_EQ(CompareByPlace(Rect(10, 10, 5, 5), Rect(10, 10, 5, 5)), 0);
}

// The result is an index into the windows, or -1. A third of 1024 is 341.33, so x = 341 still
// counts and 342 does not. On the right 383 + 300 = 683 lies beyond 682.67 and 682 does not. The
// right side compares right edges: 400 + 600 = 1000 beats 600 + 300 = 900.
TEST(FindSideWindow, TakesTheOutermostWindowOnlyWithinItsThird) {
    struct Case {
        const char* what;
        std::vector<PlacementRecord> windows;
        int32_t side;
        int32_t expected;
    } const cases[] = {
        {"no windows", {}, kLeftSide, -1},
        {"the leftmost of two", {Rect(400, 0, 300, 200), Rect(50, 300, 300, 200)}, kLeftSide, 1},
        {"the rightmost right edge of two", {Rect(400, 0, 600, 200), Rect(600, 300, 300, 200)}, kRightSide, 0},
        {"left: x just under a third", {Rect(341, 0, 300, 200)}, kLeftSide, 0},
        {"left: x at a third is too far in", {Rect(342, 0, 300, 200)}, kLeftSide, -1},
        {"right: right edge just over two thirds", {Rect(383, 0, 300, 200)}, kRightSide, 0},
        {"right: right edge at two thirds is too far in", {Rect(382, 0, 300, 200)}, kRightSide, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSideWindow(c.windows.data(), static_cast<int32_t>(c.windows.size()), c.side, kDesktop),
                  c.expected)
            << c.what;
}

}  // namespace
