/*
 * Splits one visible row into text and blank runs, selected or not, left to right in columns
 * relative to firstColumn. AddRun drops empty ranges, so ComputeRowRuns can list the candidates
 * without testing which exist.
 */
#include "editor/view/editor_row_runs.h"

#include <algorithm>

namespace {

void AddRun(RowRuns* runs, RowRunKind kind, bool selected, int32_t first, int32_t end) {
    if (end <= first || runs->count == kMaxRowRuns) return;
    runs->runs[runs->count++] = RowRun{kind, selected, first, end - first};
}

}  // namespace

RowRuns ComputeRowRuns(int32_t row, int32_t lineLength, int32_t firstColumn, int32_t width,
                       TextPosition selectionStart, TextPosition selectionEnd) {
    RowRuns runs = {};
    const int32_t n = lineLength < 0 ? 0 : std::clamp(lineLength - firstColumn, 0, width);
    int32_t off = 0, pos = 0;
    if (row >= selectionStart.row && row <= selectionEnd.row) {
        off = row == selectionStart.row ? std::max(selectionStart.column - firstColumn, 0) : 0;
        pos = row == selectionEnd.row ? std::min(selectionEnd.column - firstColumn, width) : width;
        // A selection end left of the view is negative and would start the third run before column
        // 0.
        if (off >= pos) off = pos = 0;
    }
    runs.characters = n;
    runs.selectedFirst = off;
    runs.selectedEnd = pos;
    // Length 5, firstColumn 0, width 10, selection 3 to 7: text 0-3, selected text 3-5, selected
    // blanks 5-7, blanks 7-10.
    AddRun(&runs, RowRunKind::kText, false, 0, std::min(n, off));
    AddRun(&runs, RowRunKind::kText, true, off, std::min(n, pos));
    AddRun(&runs, RowRunKind::kText, false, pos, n);
    if (n == width) return runs;
    AddRun(&runs, RowRunKind::kBlanks, false, n, off);
    if (off < pos) AddRun(&runs, RowRunKind::kBlanks, true, std::max(n, off), pos);
    AddRun(&runs, RowRunKind::kBlanks, false, std::max(n, pos), width);
    return runs;
}
