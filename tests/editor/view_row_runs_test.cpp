// How the editor view draws a row: text runs in text and selection colours,
// and blanks that carry the selection over the virtual space.
#include <gtest/gtest.h>

#include <string>

#include "editor/view/editor_row_runs.h"

namespace {

// One letter per drawn column: t/T text (T selected), b/B blanks.
std::string Picture(const RowRuns& runs, int32_t width) {
    std::string picture(width, '?');
    for (int32_t i = 0; i < runs.count; ++i) {
        const RowRun& run = runs.runs[i];
        const char c = run.kind == RowRunKind::kText ? (run.selected ? 'T' : 't') : (run.selected ? 'B' : 'b');
        for (int32_t k = 0; k < run.count; ++k) picture[run.firstColumn + k] = c;
    }
    return picture;
}

TEST(EditorViewRows, SelectionsShowOverTextAndVirtualSpace) {
    const TextPosition start{5, 2}, end{3, 4};
    const struct Case {
        const char* name;
        int32_t row, length, first;
        TextPosition start, end;
        const char* picture;
    } cases[] = {
        {"start row, short line: to the right edge", 2, 7, 0, start, end, "tttttTTBBBBB"},
        {"start row, line past the edge", 2, 20, 0, start, end, "tttttTTTTTTT"},
        {"middle row, empty line", 3, 0, 0, start, end, "BBBBBBBBBBBB"},
        {"end row up to column 2", 4, 10, 0, start, end, "TTTtttttttbb"},
        {"end row, shorter line", 4, 2, 0, start, end, "TTBbbbbbbbbb"},
        {"a row outside", 5, 4, 0, start, end, "ttttbbbbbbbb"},
        {"past the last line", 6, -1, 0, start, end, "bbbbbbbbbbbb"},
        {"scrolled: end left of the first column", 4, 10, 4, start, end, "ttttttbbbbbb"},
        {"scrolled: start row", 2, 7, 4, start, end, "tTTBBBBBBBBB"},
        {"no selection", 2, 3, 0, TextPosition{0, 0}, TextPosition{0, 0}, "tttbbbbbbbbb"},
        {"a full row of text", 1, 12, 0, start, end, "tttttttttttt"},
    };
    for (const Case& c : cases) {
        const RowRuns runs = ComputeRowRuns(c.row, c.length, c.first, 12, c.start, c.end);
        EXPECT_EQ(Picture(runs, 12), c.picture) << c.name;
    }
}

}  // namespace
