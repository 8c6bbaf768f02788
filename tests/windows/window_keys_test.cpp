// The file windows' own list keys and the operand that item keys, context
// menus and drags act on, chosen by the marks.
#include <gtest/gtest.h>

#include <string>

#include "windows/columns/sort_keys.h"
#include "windows/description/description_sizes.h"
#include "windows/keys/item_operand.h"
#include "windows/keys/list_key_table.h"

namespace {

// Passed where a list has no current row or a click hit no row. In both operand tables it leads to
// kNothing, as neither has a case with no row and a mark that could supply the operand instead.
constexpr int32_t kNoRow = -1;

// One lookup and the row it should find. When hasRow is false the test stops after checking for
// null, so action, argument and opensDialog are fillers in such a case.
struct KeyCase {
    const char* what;
    int32_t keyCode;
    int32_t windowType;
    bool hasRow;
    ListKeyAction action;
    int32_t argument;
    bool opensDialog;
};

using A = ListKeyAction;

// The window type is part of each case because one key code can have a row in one type and none in
// another: 281 is found for kDirectoryWindow and kMultiDirectoryWindow, but not for
// kSearchResultWindow or kTreeDirectoryWindow. The sort keys run from 490 to 495, and 496 is
// listed to pin the end of that run.
const KeyCase kKeyCases[] = {
    {"slash chooses a mask", '/', kDirectoryWindow, true, A::kChooseMask, 0, true},
    {"Ctrl+Enter offers the window types", 274, kDirectoryWindow, true, A::kViewChoice, 0, true},
    {"Ctrl+minus in a directory window", 281, kDirectoryWindow, true, A::kSecondWindow, 0, false},
    {"Ctrl+minus in a multi-directory window", 281, kMultiDirectoryWindow, true, A::kSecondWindow, 0, false},
    {"Ctrl+minus not in a search-result window", 281, kSearchResultWindow, false, A::kSecondWindow, 0, false},
    {"Ctrl+minus not in a tree-with-directory pane", 281, kTreeDirectoryWindow, false, A::kSecondWindow, 0, false},
    {"Apps", 283, kDirectoryWindow, true, A::kContextMenu, 0, true},
    {"Shift+F10", 485, kSearchResultWindow, true, A::kContextMenu, 0, true},
    {"Ctrl+Ins", 318, kDirectoryWindow, true, A::kCopyListing, 0, false},
    {"Alt+Num+ marks", 368, kDirectoryWindow, true, A::kMarkByMasks, 1, true},
    {"Alt+Num- unmarks", 369, kDirectoryWindow, true, A::kMarkByMasks, 0, true},
    {"Alt+Num*", 370, kDirectoryWindow, true, A::kSelectWithFileSet, 0, true},
    {"Alt+Num/", 371, kDirectoryWindow, true, A::kEditDisplayFilter, 0, true},
    {"Ctrl+G", 392, kDirectoryWindow, true, A::kBrowse, 0, true},
    {"Alt+F10", 509, kMultiDirectoryWindow, true, A::kBrowse, 0, true},
    {"Ctrl+G not in a search-result window", 392, kSearchResultWindow, false, A::kBrowse, 0, false},
    {"Ctrl+F3 by name", 490, kDirectoryWindow, true, A::kSort, kSortColumnByName, false},
    {"Ctrl+F4 by extension", 491, kDirectoryWindow, true, A::kSort, kSortColumnByExtension, false},
    {"Ctrl+F5 by modification", 492, kDirectoryWindow, true, A::kSort, kSortColumnByModification, false},
    {"Ctrl+F6 by size", 493, kDirectoryWindow, true, A::kSort, kSortColumnBySize, false},
    {"Ctrl+F7 by attributes", 494, kDirectoryWindow, true, A::kSort, kSortColumnByAttributes, false},
    {"Ctrl+F8 by path", 495, kSearchResultWindow, true, A::kSort, kSortColumnByPath, false},
    // Item commands and the base's keys have no row here.
    {"F5 is an item command", 468, kDirectoryWindow, false, A::kSort, 0, false},
    {"Del is an item command", 312, kDirectoryWindow, false, A::kSort, 0, false},
    {"Ctrl+U is an item command", 406, kDirectoryWindow, false, A::kSort, 0, false},
    {"Ctrl+F9 is no sort key", 496, kDirectoryWindow, false, A::kSort, 0, false},
    {"Enter is the base's", 13, kDirectoryWindow, false, A::kSort, 0, false},
    {"a letter", 'a', kDirectoryWindow, false, A::kSort, 0, false},
};

class ListKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListKeyTable, FindsTheRowOfTheKey) {
    const KeyCase& c = GetParam();
    const ListKeyRow* row = FindListKey(c.keyCode, c.windowType);
    // An ASSERT, because the checks below read through row: when a row is expected and none comes
    // back, the test has to end here.
    ASSERT_EQ(row != nullptr, c.hasRow) << c.what;
    // Null gets this far only when the case expects no row, so leaving here is a pass.
    if (!row) return;
    // Comparing the code as well catches a lookup that lands on a neighbouring row with the same
    // action, such as 491 for 490.
    EXPECT_EQ(row->keyCode, c.keyCode) << c.what;
    EXPECT_EQ(row->action, c.action) << c.what;
    EXPECT_EQ(row->argument, c.argument) << c.what;
    EXPECT_EQ(row->opensDialog, c.opensDialog) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Keys, ListKeyTable, ::testing::ValuesIn(kKeyCases));

// A list drawn as a string: '*' a marked row, '.' an unmarked one.
bool RowMarked(const void* list, int32_t index) { return static_cast<const std::string*>(list)->at(index) == '*'; }

// Counts the marks from the same string that RowMarked reads, so count and rows agree: "**.*"
// gives four rows, three of them marked. The result keeps the address of rows, so the caller's
// string must outlive it.
ListMarks MarksOf(const std::string& rows, int32_t current) {
    int32_t marked = 0;
    for (char row : rows) marked += row == '*';
    // RowMarked gets &rows back as its list pointer and reads it with at(), which throws for an
    // index outside the string. Asking for the mark of row 4 in a list of four therefore fails the
    // test instead of reading past the end.
    return {int32_t(rows.size()), current, marked, RowMarked, &rows};
}

// Serves both operand tables. In kKeyOperandCases current is the list's current row, in
// kRowOperandCases it is the row under the mouse. The expected entry is -1 unless kind is kEntry.
struct OperandCase {
    const char* what;
    const char* rows;
    int32_t current;
    OperandKind kind;
    int32_t entry;
};

// The number of marks decides: none takes the current row, one takes the marked row wherever the
// current one is, and two or more take the selection. So "...*" with row 0 current gives entry 3,
// while "**.." with row 3 current gives the selection and ignores row 3.
const OperandCase kKeyOperandCases[] = {
    {"an empty list", "", kNoRow, OperandKind::kNothing, -1},
    {"nothing marked: the current entry", "....", 2, OperandKind::kEntry, 2},
    {"nothing marked, no current row", "....", kNoRow, OperandKind::kNothing, -1},
    {"one marked entry that is not current", ".*..", 3, OperandKind::kEntry, 1},
    {"one marked entry that is current", "..*.", 2, OperandKind::kEntry, 2},
    {"the last row marked, the first current", "...*", 0, OperandKind::kEntry, 3},
    {"current among several marked", "**.*", 1, OperandKind::kSelection, -1},
    {"several marked, the current one not", "**..", 3, OperandKind::kSelection, -1},
};

class KeyOperand : public ::testing::TestWithParam<OperandCase> {};

TEST_P(KeyOperand, FollowsTheNumberOfMarks) {
    const OperandCase& c = GetParam();
    // A named string, since MarksOf stores its address and the marks are read inside
    // ChooseKeyOperand.
    const std::string rows = c.rows;
    const ItemOperand operand = ChooseKeyOperand(MarksOf(rows, c.current));
    EXPECT_EQ(operand.kind, c.kind) << c.what;
    EXPECT_EQ(operand.entry, c.entry) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Marks, KeyOperand, ::testing::ValuesIn(kKeyOperandCases));

// A plain TEST, as it needs marks that contradict each other, which a drawn list cannot express.
TEST(KeyOperand, CountersThatFindNoMarkFallBackToTheCurrentEntry) {
    const std::string rows = "....";
    ListMarks marks = MarksOf(rows, 1);
    // The count now claims one mark although no row has a '*', so the search for the marked row
    // finds nothing. The expected answer is the current row 1, not kNothing.
    marks.markedCount = 1;
    const ItemOperand operand = ChooseKeyOperand(marks);
    EXPECT_EQ(operand.kind, OperandKind::kEntry);
    EXPECT_EQ(operand.entry, 1);
}

// The row is what was clicked (context menu) or pressed (drag).
const OperandCase kRowOperandCases[] = {
    {"a row, nothing marked", "....", 2, OperandKind::kEntry, 2},
    {"a marked row among several marked", "*.**", 2, OperandKind::kSelection, -1},
    {"an unmarked row while others are marked", "*.**", 1, OperandKind::kEntry, 1},
    {"the one marked row", ".*..", 1, OperandKind::kEntry, 1},
    {"below the last row", "**..", 4, OperandKind::kNothing, -1},
    {"no row", "....", kNoRow, OperandKind::kNothing, -1},
};

class RowOperand : public ::testing::TestWithParam<OperandCase> {};

// In "*.**" row 2 is marked and stands for all three marked rows, but row 1 is unmarked and stands
// for itself alone. A single marked row gives an entry, not a selection of one.
TEST_P(RowOperand, IsTheSelectionOnlyOnOneOfSeveralMarked) {
    const OperandCase& c = GetParam();
    const std::string rows = c.rows;
    // The current row is elsewhere: the clicked row decides.
    const ItemOperand operand = ChooseRowOperand(MarksOf(rows, 0), c.current);
    EXPECT_EQ(operand.kind, c.kind) << c.what;
    EXPECT_EQ(operand.entry, c.entry) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Marks, RowOperand, ::testing::ValuesIn(kRowOperandCases));

}  // namespace
