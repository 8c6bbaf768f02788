#pragma once
#include <cstdint>

#include "editor/text/text_position.h"
// How one visible row of the editor view is drawn: up to three runs of
// characters and up to three runs of blanks, in view columns from the first
// visible column. The selection shows over the virtual space behind a line:
// up to the end column on its end row, to the right edge on the rows before.

enum class RowRunKind : uint8_t { kText, kBlanks };

struct RowRun {
    RowRunKind kind;
    bool selected;       // selection colours, else the text colours
    int32_t firstColumn; // view column
    int32_t count;
};

constexpr int32_t kMaxRowRuns = 6;

struct RowRuns {
    int32_t characters;      // the line's characters in view
    int32_t selectedFirst;   // the selected span [first, end) in view columns
    int32_t selectedEnd;
    int32_t count;
    RowRun runs[kMaxRowRuns];
};

// lineLength: the line's length, or -1 when the row lies past the last line;
// firstColumn: the first visible column; width: the columns drawn.
RowRuns ComputeRowRuns(int32_t row, int32_t lineLength, int32_t firstColumn, int32_t width,
                       TextPosition selectionStart, TextPosition selectionEnd);
