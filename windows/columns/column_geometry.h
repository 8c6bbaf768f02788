#pragma once
#include <cstdint>

#include "windows/columns/column_layout.h"
// Where the columns of a file window lie: the x and width of every column
// from the layout, the font's measures and the widths the user gave the name
// and extension columns. Free of windows, so the arithmetic is checked
// anywhere.

// The x of a hidden column.
constexpr int32_t kColumnHidden = 0x3FFFFFFF;

constexpr int32_t kAttributeLetters = 4;  // read-only, hidden, system, archive

struct ColumnMetrics {
    int32_t gap;
    int32_t smallIconWidth;
    int32_t digitWidth;        // the widest digit
    int32_t separatorWidth;    // of the date and time separators
    int32_t headerWidths[kColumnCodeCount];  // header label widths by code
    int32_t attributeLetterWidths[kAttributeLetters];
    int32_t absentAttributeWidth;  // the text shown for a clear attribute
    int32_t nameWidth;         // the description's name and extension widths
    int32_t extensionWidth;
    int32_t sizeColumnWidth;   // the description's size-column width
};

// The x range of a width grip: from left up to (not including) right.
struct GripRange {
    int32_t left, right;
};
constexpr int32_t kGripWidth = 3;

struct ColumnGeometry {
    int32_t x[kColumnCodeCount];      // kColumnHidden when hidden
    int32_t width[kColumnCodeCount];  // 0 when hidden, and for the path
    bool rightOfPath[kColumnCodeCount];
    int32_t nameMinimumWidth;         // 0 when the column is hidden
    int32_t extensionMinimumWidth;
    int32_t attributeCellWidth;       // each letter is centred in its cell
    GripRange nameGrip;               // kColumnHidden..kColumnHidden when hidden
    GripRange extensionGrip;
    bool pathShown;
    bool extensionFollowsName;
    int32_t totalWidth;               // of a row, without the path column
};

// Walks the visible positions with a running x from 0. Each column starts at
// the running x, and its width, which the running x then advances by, holds
// both its label's lead-in (the pad) and its trailing gap. The pad is
// (gap + 1) / 2 + 6 for the first and the last visible column and 6 for the
// others; the icon column has none. The total width drops the last column's
// trailing gap (never below 0). The path column has no width here: the
// widest path in the list gives it one when the rows are drawn, and the
// columns after it are marked to move right by that much. A width grip is
// three pixels centred on its column's right edge, which for the last column
// is the row's end.
void ComputeColumns(const ColumnMetrics& metrics, const ColumnLayout& layout, ColumnGeometry* geometry);
