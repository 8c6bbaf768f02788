// What a file window does with a drop, by the area it lands on, the kind
// of what is dropped, its mode and the window's type: commands on the
// status lines run on listing lines and elsewhere on a row or the
// selection; names on the status lines start the file-set dialog; files
// on the list, in search results and every file list are copied; a path
// dropped elsewhere (or a drive root anywhere) opens.
#include <gtest/gtest.h>

#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "windows/description/description_sizes.h"
#include "windows/drops/drop_choice.h"

namespace {

// A serial of a source window, given as the mode of a dragged item. The mode decides between cases
// of the same kind: kDragDirectory on a status line starts the file set with this value but opens
// with kPathIsDirectory.
constexpr int32_t kSourceWindowSerial = 7;

// Turns an action into a word, so that a failed comparison prints "copy" and "open" instead of two
// enumerator numbers. The table test compares these words, not the values, so each action needs a
// text of its own: two actions sharing one would pass for each other.
const char* Name(DropAction action) {
    switch (action) {
    case DropAction::kIgnore: return "ignore";
    case DropAction::kDriveBar: return "drive bar";
    case DropAction::kCommandsOnAllLines: return "commands on all lines";
    case DropAction::kCommandsOnMarkedLines: return "commands on marked lines";
    case DropAction::kCommandsOnItem: return "commands on the item";
    case DropAction::kSelectWithFileSet: return "file set";
    case DropAction::kCopy: return "copy";
    case DropAction::kOpen: return "open";
    }
    // Reached for a value that has no case above. A new action needs its case here, because two
    // actions without one would both give this text and compare equal.
    return "?";
}

// Each row fixes one combination of facts and the action ChooseDropAction must give for it.
// Neighbouring rows often differ in a single fact, which shows what that fact decides: a drive
// root on the list opens in a directory window, yet the same drop on search results is copied.
TEST(DropChoice, AreaKindModeAndWindowTypeChooseTheAction) {
    const struct Case {
        const char* what;
        // Filled by position in the rows below: area, kind, mode, window type.
        DropFacts facts;
        DropAction action;
    } cases[] = {
        {"a file on the drive bar", {kDropAreaDriveBar, kDragFile, kPathIsFile, kDirectoryWindow},
         DropAction::kDriveBar},
        {"commands on the drive bar", {kDropAreaDriveBar, kDragCommands, -1, kDirectoryWindow}, DropAction::kDriveBar},
        {"commands on the first status line", {kDropAreaStatusLine, kDragCommands, -1, kDirectoryWindow},
         DropAction::kCommandsOnAllLines},
        {"commands on the second status line", {kDropAreaMarkedStatusLine, kDragCommands, -1, kDirectoryWindow},
         DropAction::kCommandsOnMarkedLines},
        {"one command on the second status line", {kDropAreaMarkedStatusLine, kDragOneCommand, -1, kDirectoryWindow},
         DropAction::kCommandsOnMarkedLines},
        {"another window's commands on the list",
         {kDropAreaEntryList, kDragForeignCommands, kSourceWindowSerial, kDirectoryWindow},
         DropAction::kCommandsOnItem},
        {"commands on the list", {kDropAreaEntryList, kDragCommands, -1, kDirectoryWindow},
         DropAction::kCommandsOnItem},
        {"commands on the window", {kDropAreaWholeWindow, kDragCommands, -1, kDirectoryWindow},
         DropAction::kCommandsOnItem},
        {"commands on a grip", {kDropAreaNameGrip, kDragCommands, -1, kDirectoryWindow}, DropAction::kCommandsOnItem},
        {"text lines on the first status line", {kDropAreaStatusLine, kDragTextLines, -1, kDirectoryWindow},
         DropAction::kSelectWithFileSet},
        {"a file list on the second status line", {kDropAreaMarkedStatusLine, kDragFileList, -4, kDirectoryWindow},
         DropAction::kSelectWithFileSet},
        {"a window's selection on a status line",
         {kDropAreaStatusLine, kDragDirectory, kSourceWindowSerial, kDirectoryWindow}, DropAction::kSelectWithFileSet},
        {"a directory on a status line", {kDropAreaStatusLine, kDragDirectory, kPathIsDirectory, kDirectoryWindow},
         DropAction::kOpen},
        {"a file on a status line", {kDropAreaMarkedStatusLine, kDragFile, kPathIsFile, kDirectoryWindow},
         DropAction::kOpen},
        {"a file on the list", {kDropAreaEntryList, kDragFile, kPathIsFile, kDirectoryWindow}, DropAction::kCopy},
        {"a directory on the list", {kDropAreaEntryList, kDragDirectory, kPathIsDirectory, kDirectoryWindow},
         DropAction::kCopy},
        {"a window's selection on the list",
         {kDropAreaEntryList, kDragDirectory, kSourceWindowSerial, kDirectoryWindow}, DropAction::kCopy},
        {"a drive root on the list", {kDropAreaEntryList, kDragDirectory, kPathIsDriveRoot, kDirectoryWindow},
         DropAction::kOpen},
        {"a file list on the window", {kDropAreaWholeWindow, kDragFileList, -4, kDirectoryWindow}, DropAction::kCopy},
        {"a file list on the list", {kDropAreaEntryList, kDragFileList, -4, kMultiDirectoryWindow}, DropAction::kCopy},
        {"a directory on the window", {kDropAreaWholeWindow, kDragDirectory, kPathIsDirectory, kDirectoryWindow},
         DropAction::kOpen},
        {"a file on a grip", {kDropAreaExtensionGrip, kDragFile, kPathIsFile, kMultiDirectoryWindow},
         DropAction::kOpen},
        {"a directory on search results", {kDropAreaWholeWindow, kDragDirectory, kPathIsDirectory, kSearchResultWindow},
         DropAction::kCopy},
        {"a drive root on search results", {kDropAreaEntryList, kDragDirectory, kPathIsDriveRoot, kSearchResultWindow},
         DropAction::kCopy},
        {"text lines on the list", {kDropAreaEntryList, kDragTextLines, -1, kDirectoryWindow}, DropAction::kIgnore},
    };
    // All rows run even after one fails, and the row's description names the failing one.
    for (const Case& c : cases) EXPECT_STREQ(Name(c.action), Name(ChooseDropAction(c.facts))) << c.what;
}

// The expected row is the top item plus the whole pitches above the point: at y 40 with pitch 18,
// 40 / 18 is 2, and with top item 10 the row is 12. Every point without a row gives -1. At y 90
// the quotient is 5, one past the last of five rows. At y -1 a plain integer division would give
// 0, the first row, so this case pins down that points above the rows count as outside.
TEST(DropChoice, DropRowCountsPitchesFromTheTopRow) {
    const struct Case {
        const char* what;
        // Filled by position; the first four are DropRow's arguments in its own order, the last is
        // the expected result.
        int32_t rowsY, pitch, topItem, itemCount, row;
    } cases[] = {
        {"the first row", 0, 18, 0, 5, 0},
        {"the last pixel of the first row", 17, 18, 0, 5, 0},
        {"the third row", 40, 18, 0, 5, 2},
        {"scrolled down", 40, 18, 10, 20, 12},
        {"below the last row", 90, 18, 0, 5, -1},
        {"above the rows", -1, 18, 0, 5, -1},
        {"an empty list", 0, 18, 0, 0, -1},
        {"no pitch yet", 10, 0, 0, 5, -1},
    };
    // The row with pitch 0 also shows that the pitch is tested before it is used as a divisor.
    for (const Case& c : cases) EXPECT_EQ(c.row, DropRow(c.rowsY, c.pitch, c.topItem, c.itemCount)) << c.what;
}

}  // namespace
