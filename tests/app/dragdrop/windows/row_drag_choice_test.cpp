// What a hold on a row drags: a row naming a path (trees, dialogs) and a
// file window's entry or selection.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "windows/keys/row_drag_choice.h"

namespace {

struct PathRowCase {
    const char* path;
    bool isDirectory;
    int32_t kind, mode, pathLength;
};

TEST(RowDragChoice, APathRowDragsAContainerAsItsFileAndOtherRowsAsWhatTheyAre) {
    const PathRowCase cases[] = {
        {"C:\\DOCS", true, kDragDirectory, kPathIsDirectory, 7},
        {"C:\\DOCS\\A.TXT", false, kDragFile, kPathIsFile, 13},
        // A container row loses its colon and drags as the file it is.
        {"C:\\ARC.ZIP:", true, kDragFile, kPathIsFile, 10},
        {"C:\\ARC.ZIP:", false, kDragFile, kPathIsFile, 10},
        {"C:\\ARC.ZIP:\\SUB", true, kDragDirectory, kPathIsDirectory, 15},
        // A bare drive is no container: the tree's root row drags as a directory.
        {"C:", true, kDragDirectory, kPathIsDirectory, 2},
        {"C:\\", true, kDragDirectory, kPathIsDirectory, 3},
        {"", true, kDragDirectory, kPathIsDirectory, 0},
    };
    for (const PathRowCase& c : cases) {
        SCOPED_TRACE(c.path);
        const RowDrag drag = ChoosePathRowDrag(c.path, int32_t(std::strlen(c.path)), c.isDirectory);
        EXPECT_EQ(c.kind, drag.kind);
        EXPECT_EQ(c.mode, drag.mode);
        EXPECT_EQ(c.pathLength, drag.pathLength);
        EXPECT_FALSE(drag.selection);
    }
}

struct EntryRowCase {
    ItemOperand operand;
    bool entryIsDirectory;
    int32_t kind, mode, pathLength;
    bool selection;
};

TEST(RowDragChoice, AFileWindowRowDragsItsEntryOrTheWindowsSelection) {
    constexpr int32_t kSerial = 4711;
    constexpr int32_t kLength = 9;
    const EntryRowCase cases[] = {
        {{OperandKind::kEntry, 3}, false, kDragFile, kPathIsFile, kLength, false},
        {{OperandKind::kEntry, 0}, true, kDragDirectory, kPathIsDirectory, kLength, false},
        // The selection is the shown directory with the source's serial id as mode.
        {{OperandKind::kSelection, -1}, false, kDragDirectory, kSerial, kLength, true},
        {{OperandKind::kNothing, -1}, false, kDragFile, kPathIsFile, -1, false},
    };
    for (const EntryRowCase& c : cases) {
        SCOPED_TRACE(int(c.operand.kind));
        const RowDrag drag = ChooseEntryRowDrag(c.operand, c.entryIsDirectory, kLength, kSerial);
        EXPECT_EQ(c.kind, drag.kind);
        EXPECT_EQ(c.mode, drag.mode);
        EXPECT_EQ(c.pathLength, drag.pathLength);
        EXPECT_EQ(c.selection, drag.selection);
    }
}

}  // namespace
