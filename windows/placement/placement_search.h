#pragma once
#include <cstdint>

#include "windows/placement/placement_records.h"
// Where a new window goes, worked out on rectangles alone: the free-area
// search on a grid of cells with its fine placement, the screen edges in
// turn, the two halves, the choice among remembered places and the strip
// that minimised windows take from the work area. Free of windows: the
// callers hand in the work area, the occupied rectangles, the cursor and
// the system's measures.

struct PlacementArea {
    int32_t left, top, width, height;
};
struct PlacementPoint {
    int32_t x, y;
};

// The grid's cell edge in pixels.
constexpr int32_t kPlacementCell = 32;
// A fine position this close to a neighbour's edge counts as aligned; farther
// ones all score alike.
constexpr int32_t kAlignReach = 16;

// The outer top-left corner for a window of the outer size: the cells its
// size covers with the fewest windows over them, nearest to the cursor,
// then each axis moved onto the work area's edge or a neighbour's edge
// near the cursor. windows are the occupied outer rectangles.
PlacementPoint FindFreePlace(const PlacementArea& area, const PlacementRecord* windows, int32_t count,
                             int32_t width, int32_t height, PlacementPoint cursor);

// The screen edges of the edge mode, taken in this order.
enum PlacementEdge : int32_t {
    kEdgeTop = 0,
    kEdgeRight = 1,
    kEdgeBottom = 2,
    kEdgeLeft = 3,
};
constexpr int32_t kEdgeCount = 4;
// The edge counter a desktop starts with, so that the first window takes
// the top edge.
constexpr int32_t kEdgeBeforeTop = kEdgeLeft;
// Moves a desktop's counter on to the next edge and answers it.
int32_t AdvanceEdge(int32_t* counter);
// The largest offset along the edge that keeps the window inside the area
// (negative when it does not fit).
int32_t EdgeOffsetLimit(int32_t edge, const PlacementArea& area, int32_t width, int32_t height);
// The outer corner flush with the edge, offset along it.
PlacementPoint PlaceAtEdge(int32_t edge, const PlacementArea& area, int32_t width, int32_t height,
                           int32_t offset);

// How the system lays out minimised windows (its arrangement bits and the
// minimised width and gaps) and the frame measures a minimised row is made of.
struct MinimisedLayout {
    int32_t arrange;
    int32_t width;
    int32_t horizontalGap;
    int32_t verticalGap;
    int32_t borderWidth;
    int32_t captionHeight;
};
// The arrangement bits that decide the side.
constexpr int32_t kArrangeStartRight = 1;
constexpr int32_t kArrangeStartTop = 2;
constexpr int32_t kArrangeVertical = 4;
// The area less one row or column of minimised windows on their side.
PlacementArea LeaveRoomForMinimised(const PlacementArea& area, const MinimisedLayout& layout);

// The two halves of the halves mode: the area less the spacing on every
// side, split in two client rectangles (frames and caption outside them).
struct HalfMeasures {
    int32_t spacing;
    int32_t frameWidth;        // one side frame
    int32_t captionAndFrames;  // caption plus top and bottom frames
};
void MakeHalfCandidates(const PlacementArea& area, const HalfMeasures& measures, PlacementRecord halves[2]);

// Same place and size.
bool SamePlace(const PlacementRecord& a, const PlacementRecord& b);
// The order of remembered places: x + y, then x, width, height.
int CompareByPlace(const PlacementRecord& a, const PlacementRecord& b);

// Which candidate a new window takes. occupied are the open windows'
// records in screen order, the bottom-most first. The first free candidate;
// when all are taken, the one the bottom-most window on a candidate holds
// (taken is set then: the windows there are to close). index -1 without
// candidates.
struct CandidateChoice {
    int32_t index;
    bool taken;
};
CandidateChoice ChooseCandidate(const PlacementRecord* candidates, int32_t candidateCount,
                                const PlacementRecord* occupied, int32_t occupiedCount);

// The side window of Alt+F1 / Alt+F2 among the records: left the smallest
// x, right the largest right edge. -1 when there is none or when it stands
// too far inside (left: x a third of the area's width or more from its left
// edge; right: its right edge two thirds or less of the width from the left).
constexpr int32_t kLeftSide = 0;
constexpr int32_t kRightSide = 1;
int32_t FindSideWindow(const PlacementRecord* windows, int32_t count, int32_t side, const PlacementArea& area);
