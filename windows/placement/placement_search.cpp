/*
 * Works out window places with plain arithmetic on rectangles and holds no state; the edge counter
 * belongs to the caller. The free-place search runs coarse to fine: windows are counted per
 * 32-pixel cell, the least covered block nearest the cursor is chosen, then each axis is tuned by
 * the pixel from that cell. The other functions stand apart from the search. Sizes are outer ones
 * for the search and the edges but client ones for the halves, so the two kinds must not be mixed.
 */
#include "windows/placement/placement_search.h"

#include <cstddef>
#include <vector>

namespace {

// Rounds up and never answers less than 1, so grids and blocks always have a cell: 32 gives 1, 33
// gives 2, 0 gives 1.
int32_t CellsFor(int32_t length) {
    const int32_t cells = (length + kPlacementCell - 1) / kPlacementCell;
    return cells < 1 ? 1 : cells;
}

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// One axis of the search: the area's extent and, per window, its extent.
struct AxisSpan {
    int32_t start, length;
};

AxisSpan Horizontal(const PlacementRecord& r) { return {r.x, r.width}; }
AxisSpan Vertical(const PlacementRecord& r) { return {r.y, r.height}; }

// How many windows cover each cell (row-major by column).
class CellCounts {
public:
    CellCounts(const PlacementArea& area, const PlacementRecord* windows, int32_t count)
        : columns_(CellsFor(area.width)), rows_(CellsFor(area.height)),
          counts_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0) {
        for (int32_t i = 0; i < count; ++i) Add(area, windows[i]);
    }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    // The windows over a block of cells (clipped to the grid).
    int64_t Sum(int32_t column, int32_t row, int32_t blockColumns, int32_t blockRows) const {
        // A window is counted once for each cell it covers in the block, so a large overlap weighs
        // more than a small one.
        int64_t sum = 0;
        for (int32_t c = column; c < column + blockColumns && c < columns_; ++c)
            for (int32_t r = row; r < row + blockRows && r < rows_; ++r) sum += At(c, r);
        return sum;
    }

private:
    int32_t At(int32_t column, int32_t row) const {
        return counts_[static_cast<size_t>(column) * static_cast<size_t>(rows_) + static_cast<size_t>(row)];
    }
    // The cells a rectangle overlaps by at least one pixel.
    void Add(const PlacementArea& area, const PlacementRecord& window) {
        // An empty rectangle covers nothing; left in, one of zero width could still pass the
        // overlap tests below.
        if (window.width <= 0 || window.height <= 0) return;
        const int64_t left = static_cast<int64_t>(window.x) - area.left;
        const int64_t top = static_cast<int64_t>(window.y) - area.top;
        // Edges are relative to the area and the right one is exclusive: offset 30 with width 2
        // ends at 32 and stays in column 0, width 3 reaches column 1.
        const int64_t right = left + window.width;  // exclusive
        const int64_t bottom = top + window.height;
        for (int32_t c = 0; c < columns_; ++c) {
            const int64_t cellLeft = static_cast<int64_t>(c) * kPlacementCell;
            if (right <= cellLeft || left >= cellLeft + kPlacementCell) continue;
            for (int32_t r = 0; r < rows_; ++r) {
                const int64_t cellTop = static_cast<int64_t>(r) * kPlacementCell;
                if (bottom <= cellTop || top >= cellTop + kPlacementCell) continue;
                ++counts_[static_cast<size_t>(c) * static_cast<size_t>(rows_) + static_cast<size_t>(r)];
            }
        }
    }

    int32_t columns_, rows_;
    std::vector<int32_t> counts_;
};

struct Cell {
    int32_t column, row;
};

// Among the positions whose block has the fewest windows over it, the one
// whose corner is nearest to the target (the later one on a tie).
Cell ChooseCell(const CellCounts& cells, int32_t blockColumns, int32_t blockRows, int64_t targetX, int64_t targetY) {
    const int32_t lastColumn = cells.Columns() - blockColumns > 0 ? cells.Columns() - blockColumns : 0;
    const int32_t lastRow = cells.Rows() - blockRows > 0 ? cells.Rows() - blockRows : 0;
    // Sums cannot be negative, so -1 marks that none is known yet. The minimum must be final
    // before the second pass compares distances among the positions that share it.
    int64_t fewest = -1;
    for (int32_t c = 0; c <= lastColumn; ++c)
        for (int32_t r = 0; r <= lastRow; ++r) {
            const int64_t sum = cells.Sum(c, r, blockColumns, blockRows);
            if (fewest < 0 || sum < fewest) fewest = sum;
        }
    Cell best = {0, 0};
    int64_t bestDistance = -1;
    for (int32_t c = 0; c <= lastColumn; ++c)
        for (int32_t r = 0; r <= lastRow; ++r) {
            if (cells.Sum(c, r, blockColumns, blockRows) != fewest) continue;
            const int64_t dx = static_cast<int64_t>(c) * kPlacementCell - targetX;
            const int64_t dy = static_cast<int64_t>(r) * kPlacementCell - targetY;
            const int64_t distance = dx * dx + dy * dy;
            if (bestDistance < 0 || distance <= bestDistance) {
                bestDistance = distance;
                best = {c, r};
            }
        }
    return best;
}

// How well a position lines up with the windows: the distance of its
// leading edge to the nearest leading edge, or of its trailing edge to the
// nearest trailing edge, capped at the reach.
int32_t AlignmentScore(int32_t position, int32_t size, const PlacementRecord* windows, int32_t count,
                       AxisSpan (*span)(const PlacementRecord&)) {
    // Lower is better: 0 is flush, and 16 means no edge in reach, also without windows. Leading
    // edges are compared only with leading ones and trailing with trailing, on this axis alone.
    int32_t best = kAlignReach;
    for (int32_t i = 0; i < count; ++i) {
        const AxisSpan other = span(windows[i]);
        const int32_t leading = Distance(position, other.start);
        const int32_t trailing = Distance(position + size, other.start + other.length);
        if (leading < best) best = leading;
        if (trailing < best) best = trailing;
    }
    return best;
}

// The fine position on one axis within the chosen cell.
int32_t FinePosition(int32_t cellStart, AxisSpan area, int32_t size, int32_t centred, const PlacementRecord* windows,
                     int32_t count, AxisSpan (*span)(const PlacementRecord&)) {
    int32_t first = cellStart;
    int32_t last = cellStart + kPlacementCell - 1;
    // The 32 candidate pixels are shifted back together when the last would push the window out.
    // Area 0 to 100, size 50, cell at 32: the range 32 to 63 becomes 19 to 50. A window larger
    // than the area is left with the area's start alone.
    const int32_t lastInside = area.start + area.length - size;
    if (last > lastInside) {
        const int32_t back = last - lastInside;
        first -= back;
        last -= back;
        if (first < area.start) first = area.start;
        if (last < first) last = first;
    }
    int32_t bestScore = kAlignReach + 1;
    for (int32_t p = first; p <= last; ++p) {
        const int32_t score = AlignmentScore(p, size, windows, count, span);
        if (score < bestScore) bestScore = score;
    }
    int32_t chosen = first;
    int32_t chosenDistance = -1;
    for (int32_t p = first; p <= last; ++p) {
        if (AlignmentScore(p, size, windows, count, span) != bestScore) continue;
        // Only positions with the best score get here, so flush with a neighbour beats flush with
        // the area. With no neighbour in reach all score 16, and an area edge within the range
        // wins.
        if (p == area.start || p + size == area.start + area.length) return p;
        const int32_t distance = Distance(p, centred);
        if (chosenDistance < 0 || distance <= chosenDistance) {
            chosenDistance = distance;
            chosen = p;
        }
    }
    return chosen;
}

}  // namespace

PlacementPoint FindFreePlace(const PlacementArea& area, const PlacementRecord* windows, int32_t count,
                             int32_t width, int32_t height, PlacementPoint cursor) {
    const CellCounts cells(area, windows, count);
    // The wanted corner centres the window on the cursor; taking off half a cell as well compares
    // cell centres with it. Cursor 500, width 200, area at 0: the target is 384, column 12, whose
    // pixels 384 to 415 hold the wanted 400.
    const int64_t targetX = static_cast<int64_t>(cursor.x) - width / 2 - area.left - kPlacementCell / 2;
    const int64_t targetY = static_cast<int64_t>(cursor.y) - height / 2 - area.top - kPlacementCell / 2;
    const Cell cell = ChooseCell(cells, CellsFor(width), CellsFor(height), targetX, targetY);
    const int32_t x = FinePosition(area.left + cell.column * kPlacementCell, {area.left, area.width}, width,
                                   cursor.x - width / 2, windows, count, Horizontal);
    const int32_t y = FinePosition(area.top + cell.row * kPlacementCell, {area.top, area.height}, height,
                                   cursor.y - height / 2, windows, count, Vertical);
    return {x, y};
}

int32_t AdvanceEdge(int32_t* counter) {
    *counter = (*counter + 1) % kEdgeCount;
    // A negative remainder keeps its sign in C++, so a counter of -2 would give -1; it restarts at
    // the top.
    if (*counter < 0) *counter = kEdgeTop;
    return *counter;
}

// Answers for the axis the edge runs along: width 300 in an area 1000 wide gives 699, and an exact
// fit gives -1.
int32_t EdgeOffsetLimit(int32_t edge, const PlacementArea& area, int32_t width, int32_t height) {
    return edge == kEdgeTop || edge == kEdgeBottom ? area.width - width - 1 : area.height - height - 1;
}

PlacementPoint PlaceAtEdge(int32_t edge, const PlacementArea& area, int32_t width, int32_t height, int32_t offset) {
    switch (edge) {
    case kEdgeRight: return {area.left + area.width - width, area.top + offset};
    case kEdgeBottom: return {area.left + offset, area.top + area.height - height};
    case kEdgeLeft: return {area.left, area.top + offset};
    // The top edge and any unknown value land here. The offset is used as given, so staying inside
    // the area depends on EdgeOffsetLimit.
    default: return {area.left + offset, area.top};
    }
}

PlacementArea LeaveRoomForMinimised(const PlacementArea& area, const MinimisedLayout& layout) {
    PlacementArea result = area;
    const int32_t rowHeight = layout.verticalGap + 2 * layout.borderWidth + layout.captionHeight - 1;
    const int32_t columnWidth = layout.width + layout.horizontalGap + 2 * layout.borderWidth;
    // Start-top is tested first and takes a row even with the vertical bit set. So 4 takes a
    // column at the left, 5 one at the right, 0 and 1 a row at the bottom, and 2, 3, 6 and 7 one
    // at the top.
    if (layout.arrange & kArrangeStartTop) {
        result.top += rowHeight;
        result.height -= rowHeight;
    } else if ((layout.arrange & kArrangeVertical) && !(layout.arrange & kArrangeStartRight)) {
        result.left += columnWidth;
        result.width -= columnWidth;
    } else if (layout.arrange & kArrangeVertical) {
        result.width -= columnWidth;
    } else {
        result.height -= rowHeight;
    }
    return result;
}

void MakeHalfCandidates(const PlacementArea& area, const HalfMeasures& m, PlacementRecord halves[2]) {
    const int32_t left = area.left + m.spacing;
    const int32_t top = area.top + m.spacing;
    const int32_t width = area.width - 2 * m.spacing;
    const int32_t height = area.height - 2 * m.spacing;
    // The gap in the middle equals the spacing. Width 1000, spacing 10 and frame 4 give 477 client
    // pixels each: the left half's frame spans 10 to 495, the right one's 505 to 990.
    const int32_t halfWidth = (width - m.spacing) / 2 - 2 * m.frameWidth;
    const int32_t clientHeight = height - m.captionAndFrames;
    halves[0] = PlacementRecord{left, top, halfWidth, clientHeight, 0, 0};
    // Measured from the right end, so an odd leftover pixel widens the middle gap instead of the
    // margin.
    halves[1] = PlacementRecord{left + width - 2 * m.frameWidth - halfWidth, top, halfWidth, clientHeight, 0, 0};
}

bool SamePlace(const PlacementRecord& a, const PlacementRecord& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

int CompareByPlace(const PlacementRecord& a, const PlacementRecord& b) {
    // Added in 64 bits since two large coordinates could overflow.
    const int64_t sumA = static_cast<int64_t>(a.x) + a.y;
    const int64_t sumB = static_cast<int64_t>(b.x) + b.y;
    if (sumA != sumB) return sumA < sumB ? -1 : 1;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    if (a.width != b.width) return a.width < b.width ? -1 : 1;
    if (a.height != b.height) return a.height < b.height ? -1 : 1;
    return 0;
}

CandidateChoice ChooseCandidate(const PlacementRecord* candidates, int32_t candidateCount,
                                const PlacementRecord* occupied, int32_t occupiedCount) {
    for (int32_t c = 0; c < candidateCount; ++c) {
        bool free = true;
        for (int32_t o = 0; o < occupiedCount && free; ++o) free = !SamePlace(candidates[c], occupied[o]);
        if (free) return {c, false};
    }
    // The outer loop runs over the windows, so their order decides: with candidates A and B and
    // windows on B, then A, the answer is B.
    for (int32_t o = 0; o < occupiedCount; ++o)
        for (int32_t c = 0; c < candidateCount; ++c)
            if (SamePlace(candidates[c], occupied[o])) return {c, true};
    return {-1, false};
}

int32_t FindSideWindow(const PlacementRecord* windows, int32_t count, int32_t side, const PlacementArea& area) {
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (found < 0) {
            found = i;
        } else if (side == kLeftSide ? windows[i].x < windows[found].x
                                     : static_cast<int64_t>(windows[i].x) + windows[i].width >
                                           static_cast<int64_t>(windows[found].x) + windows[found].width) {
            found = i;
        }
    }
    if (found < 0) return -1;
    const int64_t third = area.width;  // compared in thirds: 3 * offset against the width
    // Testing the winner is enough, since the others stand at least as far inside. Multiplying
    // avoids rounding: with width 1200, a left offset of 399 passes and 400 fails; a right edge at
    // 801 passes and 800 fails.
    if (side == kLeftSide) {
        const int64_t offset = static_cast<int64_t>(windows[found].x) - area.left;
        return 3 * offset >= third ? -1 : found;
    }
    const int64_t right = static_cast<int64_t>(windows[found].x) + windows[found].width - area.left;
    return 3 * right <= 2 * third ? -1 : found;
}
