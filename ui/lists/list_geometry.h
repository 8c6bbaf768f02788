#pragma once
#include <cstdint>
// The sizes of lists and grids for layouts: which scroll bars a content
// needs, how many rows fit, and what size a window should take around a
// list. Free of windows; the bar sizes come from the start-up metrics.
//
// The size helpers take arguments of distinct types: a row height, a gap, a
// row count, a column count and a cell width are all ints, and a call that
// swaps two of them must not compile.

// One int that only its own kind of argument takes.
template <typename Kind>
struct SizeArgument {
    explicit SizeArgument(int32_t value) : value(value) {}
    int32_t value;
};
using RowHeight = SizeArgument<struct RowHeightKind>;
using RowGap = SizeArgument<struct RowGapKind>;
using RowCount = SizeArgument<struct RowCountKind>;
using ColumnCount = SizeArgument<struct ColumnCountKind>;
using CellWidth = SizeArgument<struct CellWidthKind>;
using CellHeight = SizeArgument<struct CellHeightKind>;

// The least height of a list: two rows and its horizontal bar, or the room
// its vertical bar's arrows need.
int32_t ListMinHeight(RowHeight height, RowGap gap);
// The height that shows rows whole rows (at least ListMinHeight).
int32_t ListHeightForRows(RowHeight height, RowGap gap, RowCount rows);
// The least width of a list: its bar's arrows, or one character beside it.
int32_t MinListWidth();
// The least size of a grid of that many cells with both bars.
int32_t GridMinWidth(ColumnCount columns, CellWidth width);
int32_t GridMinHeight(RowCount rows, CellHeight height);

struct BarNeed {
    bool vertical;
    bool horizontal;
    bool operator==(const BarNeed& other) const {
        return vertical == other.vertical && horizontal == other.horizontal;
    }
};

// The bars a content of contentWidth x contentHeight pixels needs in a
// framed area of outerWidth x outerHeight (the frame takes 3 a side).
// slack is added to the room before the comparison: a list's row gap,
// because its last row needs no gap below it. Rows are compared by count
// through the pitch (0: compare pixels).
struct BarQuestion {
    int32_t outerWidth, outerHeight;
    int32_t contentWidth;
    int32_t rows, pitch, slack;
};
BarNeed NeedBars(const BarQuestion& question);

// Fits a proposed window size (width, height) to a list or grid inside it:
// the window keeps a size the content fills or overflows, and otherwise
// shrinks toward what the content needs, within the given lower limits.
struct FitQuestion {
    int32_t restWidth, restHeight;  // the window's room around the list
    int32_t minimumWidth, minimumHeight;
    int32_t header;                 // a header band above the rows
    int32_t neededWidth, neededHeight;  // the content with its frame
    int32_t leastWidth, leastHeight;    // the list's own lower limits
};
void FitWindowSize(const FitQuestion& question, int32_t* width, int32_t* height);
