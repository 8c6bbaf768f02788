// The document engine's limits and effects: each row sets up a document,
// applies one operation and checks the lines, the caret, the message and
// the record kind it left.
#include <gtest/gtest.h>

#include "tests/editor/document_test_support.h"

namespace {

// Each row of kEditCases names one of these operations, and Apply turns it into a single call on
// the document. A new operation needs an enumerator here, a case in Apply and at least one row
// that uses it.
enum class Op { kType, kBackspace, kDelete, kEnter, kTab, kUpper, kLower, kDeleteLine, kDeleteBlock, kCopyBlock,
                kMoveBlock, kIndent, kUnindent, kPaste };

// Lies outside the kinds the rows expect, which are between 0 and 17, so no cast record kind in
// the table can match it. EditCaseTest checks for it first, because such a row expects a null
// record that must not be read.
constexpr int kNoRecord = -1;
// A position is written column first, then row. Two equal ends select nothing, so {0, 0} given
// twice stands for no selection even when the caret is at {0, 0} too.
constexpr TextPosition kNoSelection{0, 0};

struct EditCase {
    const char* name;
    std::vector<std::string> lines;
    TextPosition caret;
    // The end is exclusive: {1, 0} to {4, 0} in "hello" covers "ell". An end at column 0 leaves
    // its own row out, so indenting from {0, 0} to {0, 3} changes rows 0 to 2 and not row 3.
    TextPosition selectionStart, selectionEnd;
    Op op;
    // Read for kType alone. An int holds codes above 127, such as 228, whatever the sign of char;
    // Apply narrows it to a byte.
    int argument;  // the typed character
    std::vector<std::string> pasted;
    // False makes the stored bytes OEM while typed codes still arrive as ANSI: typing 228 goes
    // through ansiToOem and is stored as 132, which is \x84.
    bool ansi;
    bool persistent;
    std::vector<std::string> expected;
    TextPosition expectedCaret;
    // 0 means no message. Any other value marks a refusal and makes the test check that the
    // selection stayed put as well.
    int32_t expectedMessage;
    // The record's kind as a plain number, so renumbering the engine's kinds breaks these rows.
    int expectedKind;
};

EditOutcome Apply(TextDocument& document, const EditCase& c) {
    switch (c.op) {
    case Op::kType: return document.InsertCharacter(static_cast<uint8_t>(c.argument));
    case Op::kBackspace: return document.Backspace();
    case Op::kDelete: return document.DeleteForward();
    case Op::kEnter: return document.SplitLine();
    case Op::kTab: return document.InsertTab();
    case Op::kUpper: return document.ChangeCase(CaseChange::kUpper);
    case Op::kLower: return document.ChangeCase(CaseChange::kLower);
    case Op::kDeleteLine: return document.DeleteLine();
    case Op::kDeleteBlock: return document.DeleteBlock();
    case Op::kCopyBlock: return document.CopyBlock();
    case Op::kMoveBlock: return document.MoveBlock();
    case Op::kIndent: return document.IndentBlock();
    case Op::kUnindent: return document.UnindentBlock();
    // The new list is handed over in the call and Apply keeps no pointer to it. The second
    // argument is the message the paste reports when a line would get too long.
    case Op::kPaste: return document.InsertLines(MakeLines(c.pasted), kTextLineTooLong);
    }
    // Every enumerator returns from its own case, so this is reached only by a value outside the
    // enum. The switch has no default, which lets a compiler warn about an enumerator that was
    // forgotten.
    return EditOutcome{};
}

// These strings must stay above kEditCases: objects in one source file are initialised in the
// order they are defined, and the table copies them. Their lengths sit around the line limits, and
// the different letters show which line a character came from.
const std::string k600 = Repeat('a', 600);
const std::string k1021 = Repeat('b', 1021);
const std::string k1022 = Repeat('c', 1022);

// Typing may fill a line to 1022 characters, so 1021 + 1 passes, but Backspace joins only up to
// 1021: 600 + 421 passes and 600 + 422 is refused. Removing a block from {600, 0} to {100, 1}
// would leave 600 + (700 - 100) = 1200 and is refused too. A record does not imply changed text: a
// blank or a tab behind the text moves the caret, leaves the lines alone and still records, while
// Backspace there records nothing.
const EditCase kEditCases[] = {
    {"TypingAtColumn1022IsRefused", {"ab"}, {1022, 0}, kNoSelection, kNoSelection, Op::kType, 'x', {}, true, false,
     {"ab"}, {1022, 0}, kTextLineTooLong, kNoRecord},
    {"TypingIntoAFullLineIsRefused", {k1022}, {5, 0}, kNoSelection, kNoSelection, Op::kType, 'x', {}, true, false,
     {k1022}, {5, 0}, kTextLineTooLong, kNoRecord},
    {"TypingAtColumn1021OfA1021LineFillsIt", {k1021}, {1021, 0}, kNoSelection, kNoSelection, Op::kType, 'x', {}, true,
     false, {k1021 + "x"}, {1022, 0}, 0, 0},
    {"ABlankTypedBehindTheTextIsNotStored", {"ab"}, {2, 0}, kNoSelection, kNoSelection, Op::kType, ' ', {}, true,
     false, {"ab"}, {3, 0}, 0, 0},
    {"ALetterInVirtualSpacePadsWithBlanks", {""}, {10, 0}, kNoSelection, kNoSelection, Op::kType, 'x', {}, true, false,
     {Repeat(' ', 10) + "x"}, {11, 0}, 0, 0},
    {"OemDocumentsStoreTheOemCodeOfATypedCharacter", {""}, {0, 0}, kNoSelection, kNoSelection, Op::kType, 228, {},
     false, false, {"\x84"}, {1, 0}, 0, 0},
    {"TypingInsideATransientSelectionReplacesIt", {"hello"}, {2, 0}, {1, 0}, {4, 0}, Op::kType, 'X', {}, true, false,
     {"hXo"}, {2, 0}, 0, 17},
    {"TypingAtASelectionEndCountsAsInside", {"hello"}, {4, 0}, {1, 0}, {4, 0}, Op::kType, 'X', {}, true, false,
     {"hXo"}, {2, 0}, 0, 17},
    {"TypingOutsideASelectionKeepsIt", {"hello"}, {5, 0}, {1, 0}, {4, 0}, Op::kType, 'X', {}, true, false,
     {"helloX"}, {6, 0}, 0, 0},
    {"PersistentBlocksStayWhenTyping", {"hello"}, {2, 0}, {1, 0}, {4, 0}, Op::kType, 'X', {}, true, true,
     {"heXllo"}, {3, 0}, 0, 0},
    // Joins are allowed up to 1021 characters.
    {"BackspaceJoining600And422IsRefused", {k600, Repeat('d', 422)}, {0, 1}, kNoSelection, kNoSelection,
     Op::kBackspace, 0, {}, true, false, {k600, Repeat('d', 422)}, {0, 1}, kTextLineTooLong, kNoRecord},
    {"BackspaceJoining600And421Joins", {k600, Repeat('d', 421)}, {0, 1}, kNoSelection, kNoSelection, Op::kBackspace,
     0, {}, true, false, {k600 + Repeat('d', 421)}, {600, 0}, 0, 2},
    {"BackspaceRemovesTheCharacterBefore", {"abc"}, {2, 0}, kNoSelection, kNoSelection, Op::kBackspace, 0, {}, true,
     false, {"ac"}, {1, 0}, 0, 2},
    {"BackspaceBehindTheTextOnlyMovesTheCaret", {"abc"}, {7, 0}, kNoSelection, kNoSelection, Op::kBackspace, 0, {},
     true, false, {"abc"}, {6, 0}, 0, kNoRecord},
    {"BackspaceAtTheDocumentStartDoesNothing", {"abc"}, {0, 0}, kNoSelection, kNoSelection, Op::kBackspace, 0, {},
     true, false, {"abc"}, {0, 0}, 0, kNoRecord},
    {"DeleteBehindTheTextJoinsAtTheCaretColumn", {"ab", "cd"}, {4, 0}, kNoSelection, kNoSelection, Op::kDelete, 0,
     {}, true, false, {"ab  cd"}, {4, 0}, 0, 3},
    {"DeleteJoiningPast1021IsRefused", {"ab", k1021}, {2, 0}, kNoSelection, kNoSelection, Op::kDelete, 0, {}, true,
     false, {"ab", k1021}, {2, 0}, kTextLineTooLong, kNoRecord},
    {"DeleteLeavesNoTrailingBlank", {"a b"}, {2, 0}, kNoSelection, kNoSelection, Op::kDelete, 0, {}, true, false,
     {"a"}, {2, 0}, 0, 3},
    {"EnterMovesTheRestToANewLine", {"  abcd"}, {4, 0}, kNoSelection, kNoSelection, Op::kEnter, 0, {}, true, false,
     {"  ab", "cd"}, {0, 1}, 0, 4},
    {"TabAtColumn13Inserts3Blanks", {Repeat('e', 20)}, {13, 0}, kNoSelection, kNoSelection, Op::kTab, 0, {}, true,
     false, {Repeat('e', 13) + "   " + Repeat('e', 7)}, {16, 0}, 0, 1},
    {"TabAtColumn16Inserts8Blanks", {Repeat('e', 20)}, {16, 0}, kNoSelection, kNoSelection, Op::kTab, 0, {}, true,
     false, {Repeat('e', 16) + Repeat(' ', 8) + "eeee"}, {24, 0}, 0, 1},
    {"TabBehindTheTextOnlyMovesTheCaret", {"ab"}, {5, 0}, kNoSelection, kNoSelection, Op::kTab, 0, {}, true, false,
     {"ab"}, {8, 0}, 0, 1},
    {"TabThatWouldOverfillTheLineIsRefused", {k1021}, {0, 0}, kNoSelection, kNoSelection, Op::kTab, 0, {}, true,
     false, {k1021}, {0, 0}, kTextLineTooLong, kNoRecord},
    {"UpperCaseInAnOemDocumentUsesTheOemTable", {"\x84x"}, {0, 0}, kNoSelection, kNoSelection, Op::kUpper, 0, {},
     false, false, {"\x8ex"}, {1, 0}, 0, 5},
    {"LowerCaseInAnOemDocumentGoesThroughAnsi", {"\x8ex"}, {0, 0}, kNoSelection, kNoSelection, Op::kLower, 0, {},
     false, false, {"\x84x"}, {1, 0}, 0, 6},
    {"LowerCaseInAnAnsiDocument", {"Ab"}, {0, 0}, kNoSelection, kNoSelection, Op::kLower, 0, {}, true, false,
     {"ab"}, {1, 0}, 0, 6},
    {"DeletingTheOnlyLineLeavesAnEmptyDocument", {"only"}, {3, 0}, kNoSelection, kNoSelection, Op::kDeleteLine, 0,
     {}, true, false, {""}, {0, 0}, 0, 14},
    {"DeletingTheLastLineMovesTheCaretUp", {"a", "b"}, {1, 1}, kNoSelection, kNoSelection, Op::kDeleteLine, 0, {},
     true, false, {"a"}, {0, 0}, 0, 13},
    {"RemovingASelectionThatWouldJoinPast1022IsRefused", {k600, Repeat('f', 700)}, {0, 0}, {600, 0}, {100, 1},
     Op::kDeleteBlock, 0, {}, true, false, {k600, Repeat('f', 700)}, {0, 0}, kTextLineTooLong, kNoRecord},
    {"DeletingAStreamBlockJoinsItsEnds", {"abcd", "efgh"}, {2, 1}, {2, 0}, {2, 1}, Op::kDeleteBlock, 0, {}, true,
     false, {"abgh"}, {2, 0}, 0, 7},
    {"CopyingABlockInsertsItAtTheCaret", {"abcd"}, {4, 0}, {0, 0}, {2, 0}, Op::kCopyBlock, 0, {}, true, true,
     {"abcdab"}, {6, 0}, 0, 8},
    {"MovingABlockTakesItAlong", {"abcd", "xy"}, {2, 1}, {0, 0}, {2, 0}, Op::kMoveBlock, 0, {}, true, true,
     {"cd", "xyab"}, {4, 1}, 0, 9},
    {"IndentingARangeWithA1022LineIsRefused", {"a", k1022}, {0, 0}, {0, 0}, {1, 1}, Op::kIndent, 0, {}, true, true,
     {"a", k1022}, {0, 0}, kTextLineTooLong, kNoRecord},
    {"IndentingLeavesEmptyLinesEmpty", {"a", "", "b", "c"}, {0, 0}, {0, 0}, {0, 3}, Op::kIndent, 0, {}, true, true,
     {" a", "", " b", "c"}, {1, 0}, 0, 10},
    {"UnindentingALineStartingWithALetterIsRefused", {" a", "b"}, {0, 0}, {0, 0}, {1, 1}, Op::kUnindent, 0, {}, true,
     true, {" a", "b"}, {0, 0}, kTextCannotUnindent, kNoRecord},
    {"UnindentingRemovesOneBlank", {"  a", "", " b"}, {0, 0}, {0, 0}, {2, 2}, Op::kUnindent, 0, {}, true, true,
     {" a", "", "b"}, {0, 0}, 0, 11},
    {"PastingReplacesASelectionHoldingTheCaret", {"abcd"}, {1, 0}, {1, 0}, {3, 0}, Op::kPaste, 0, {"X", "Y"}, true,
     false, {"aX", "Yd"}, {1, 1}, 0, 17},
    {"PastingAPersistentBlockKeepsItMarked", {"abcd"}, {1, 0}, kNoSelection, kNoSelection, Op::kPaste, 0, {"X", "Y"},
     true, true, {"aX", "Ybcd"}, {1, 1}, 0, 15},
    {"PastingPastTheLineLimitIsRefused", {k1021}, {3, 0}, kNoSelection, kNoSelection, Op::kPaste, 0, {"XY"}, true,
     false, {k1021}, {3, 0}, kTextLineTooLong, kNoRecord},
};

// Adds nothing to the gtest base; it ties the parameter type to the test, so each row runs as its
// own test with a fresh document.
class EditCaseTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditCaseTest, ChangesTheDocumentOrRefusesWhole) {
    const EditCase& c = GetParam();
    // Must be declared before the document, so that it is destroyed after it: the view points into
    // this object's own arrays. There is no OEM lower-case table, so lowering \x8e (142) goes 142
    // to ANSI 196, to 228, and back to OEM 132, which is \x84.
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines(c.lines));
    document.SetAnsi(c.ansi);
    document.SetPersistentBlocks(c.persistent);
    document.SetCaret(c.caret);
    document.SetSelection(c.selectionStart, c.selectionEnd);
    EditOutcome outcome = Apply(document, c);
    EXPECT_EQ(outcome.messageId, c.expectedMessage);
    // All lines are compared, in refused rows as well, so an edit that stopped halfway would show
    // up here.
    EXPECT_EQ(ReadLines(document.Lines()), c.expected);
    EXPECT_EQ(document.Caret(), c.expectedCaret);
    // Covers refusals and also operations with nothing to do, such as Backspace at the document
    // start, which give no message. The empty history also shows that the setup calls above record
    // nothing.
    if (c.expectedKind == kNoRecord) {
        EXPECT_EQ(outcome.record, nullptr);
        EXPECT_EQ(document.History().UndoCount(), 0);
        EXPECT_FALSE(document.Modified());
    } else {
        // ASSERT leaves the test on a null record; with EXPECT the next line would read through
        // the null pointer.
        ASSERT_NE(outcome.record, nullptr);
        EXPECT_EQ(static_cast<int>(outcome.record->kind), c.expectedKind);
        EXPECT_TRUE(document.Modified());
    }
    // After a successful edit the selection may have moved or gone, and a row has no field for
    // that, so it is compared for refusals only.
    if (c.expectedMessage != 0) {
        EXPECT_EQ(document.SelectionStart(), c.selectionStart);
        EXPECT_EQ(document.SelectionEnd(), c.selectionEnd);
    }
}

// gtest accepts only letters, digits and underscores in these names and needs them unique within
// the suite, so each row's name has to follow that.
INSTANTIATE_TEST_SUITE_P(Edits, EditCaseTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(DocumentEngine, TabStopsFollowTheWidth) {
    struct Stop { int32_t width, column, blanks; };
    // The rows fit width - column % width: 8 - 13 % 8 = 3, and 3 - 4 % 3 = 2. On a stop the result
    // is a full width, not 0, so column 16 with width 8 gives 8 and Tab always advances.
    const Stop stops[] = {{8, 13, 3}, {8, 16, 8}, {8, 0, 8}, {1, 5, 1}, {16, 15, 1}, {3, 4, 2}};
    for (const Stop& stop : stops) {
        EXPECT_EQ(BlanksToTabStop(stop.width, stop.column), stop.blanks) << stop.width << " " << stop.column;
    }
}

TEST(DocumentEngine, ASelectionBelowTheLastLineCopiesWithAnEmptyLastElement) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"one", "two"}));
    // Row 2 is one past the last line. Ending there takes in the line break after "two", which the
    // copy shows as an empty third element.
    document.SetSelection({0, 0}, {0, 2});
    TextLines* copy = document.CopySelection();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadLines(*copy), (std::vector<std::string>{"one", "two", ""}));
    // The caller owns the list that CopySelection returns and has to free it.
    DeleteTextLines(copy);
}

TEST(DocumentEngine, AOneLineSelectionPastTheTextCopiesPadded) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abc"}));
    // Columns 1 to 6 are 5 wide but the text gives just "bc", so 3 blanks fill the copy. The
    // document itself is not padded.
    document.SetSelection({1, 0}, {6, 0});
    TextLines* copy = document.CopySelection();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadLines(*copy), (std::vector<std::string>{"bc   "}));
    DeleteTextLines(copy);
}

TEST(DocumentEngine, TogglingTheCharacterSetChangesNoByte) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    // Bytes above 127 would reveal a conversion: ansiToOem maps both \x84 and \xe4 to \x84, so a
    // trip to OEM and back could not restore them both. SetAnsi therefore changes how bytes are
    // read, not the bytes, and does not count as an edit.
    const std::vector<std::string> text = {"\x84\x8e\xe4\xc4 plain", "\xff\x80"};
    document.Adopt(MakeLines(text));
    document.SetAnsi(false);
    document.SetAnsi(true);
    EXPECT_EQ(ReadLines(document.Lines()), text);
    EXPECT_FALSE(document.Modified());
}

TEST(DocumentEngine, MarksNeverReorder) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abcdef"}));
    document.SetCaret({4, 0});
    document.MarkBlockStart();
    document.SetCaret({1, 0});
    document.MarkBlockEnd();
    // The marks stay as set, with the start behind the end. Such a pair counts as no selection, so
    // DeleteBlock does nothing; code that reads the two ends must not assume they are in order.
    EXPECT_EQ(document.SelectionStart(), (TextPosition{4, 0}));
    EXPECT_EQ(document.SelectionEnd(), (TextPosition{1, 0}));
    EXPECT_FALSE(document.SelectionExists());
    EXPECT_EQ(document.DeleteBlock().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"abcdef"}));
}

TEST(DocumentEngine, MemoryLowRefusesTypingAndEnterWithoutChange) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"ab"}));
    // Replaces the engine's memory check with one that reports low memory on every call, so each
    // operation below has to refuse before it touches the text.
    document.SetMemoryLowTest([] { return true; });
    EXPECT_EQ(document.InsertCharacter('x').messageId, kTextNotEnoughMemory);
    EXPECT_EQ(document.SplitLine().messageId, kTextNotEnoughMemory);
    EXPECT_EQ(document.InsertTab().messageId, kTextNotEnoughMemory);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"ab"}));
    EXPECT_FALSE(document.Modified());
}

TEST(DocumentEngine, EnterBehindASelectionEndMovesItToTheNewLine) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abcdef", "g"}));
    document.SetPersistentBlocks(true);
    // The caret at {2, 0} splits row 0 in front of the block. The start is on the split row and
    // loses the 2 columns left behind, going from {4, 0} to {2, 1}; the end is on a lower row and
    // just moves down, from {0, 1} to {0, 2}.
    document.SetSelection({4, 0}, {0, 1});
    document.SetCaret({2, 0});
    document.SplitLine();
    EXPECT_EQ(document.SelectionStart(), (TextPosition{2, 1}));
    EXPECT_EQ(document.SelectionEnd(), (TextPosition{0, 2}));
}

}  // namespace

namespace {

struct MoveCase {
    const char* name;
    TextPosition caret, selectionStart, selectionEnd;
    CaretMove move;
    bool extend;
    bool persistent;
    // When a plain move drops a transient selection, both ends are expected at the caret's old
    // position, not at {0, 0}.
    TextPosition expectedCaret, expectedStart, expectedEnd;
};

// Without extend, a transient selection steers the move: Left and Right jump to its start or end,
// Up leaves from its start and Down from its end, so {2, 1} to {3, 2} gives {2, 0} or {3, 3}. With
// extend, the end away from the caret is the anchor and the other end follows the caret, stored in
// document order. If the caret is at neither end, a new selection begins at the caret.
const MoveCase kMoveCases[] = {
    {"LeftStopsAtColumn0", {0, 1}, {0, 0}, {0, 0}, CaretMove::kLeft, false, false, {0, 1}, {0, 0}, {0, 0}},
    {"RightStopsAt1022", {1022, 0}, {0, 0}, {0, 0}, CaretMove::kRight, false, false, {1022, 0}, {0, 0}, {0, 0}},
    {"UpKeepsTheColumnInVirtualSpace", {30, 2}, {0, 0}, {0, 0}, CaretMove::kUp, false, false, {30, 1}, {0, 0},
     {0, 0}},
    {"LeftFromASelectionEndJumpsToItsStart", {3, 2}, {1, 1}, {3, 2}, CaretMove::kLeft, false, false, {1, 1}, {3, 2},
     {3, 2}},
    {"RightFromASelectionStartJumpsToItsEnd", {1, 1}, {1, 1}, {3, 2}, CaretMove::kRight, false, false, {3, 2},
     {1, 1}, {1, 1}},
    {"UpFromASelectionGoesAboveItsStart", {3, 2}, {2, 1}, {3, 2}, CaretMove::kUp, false, false, {2, 0}, {3, 2},
     {3, 2}},
    {"DownFromASelectionGoesBelowItsEnd", {2, 1}, {2, 1}, {3, 2}, CaretMove::kDown, false, false, {3, 3}, {2, 1},
     {2, 1}},
    {"EndFromASelectionGoesToItsEndRowsEnd", {2, 1}, {2, 1}, {3, 2}, CaretMove::kEnd, false, false, {5, 2}, {2, 1},
     {2, 1}},
    {"PersistentBlocksStayWhileTheCaretMoves", {3, 2}, {1, 1}, {3, 2}, CaretMove::kLeft, false, true, {2, 2}, {1, 1},
     {3, 2}},
    {"ShiftFromTheEndKeepsTheStartAsAnchor", {3, 2}, {1, 1}, {3, 2}, CaretMove::kDown, true, false, {3, 3}, {1, 1},
     {3, 3}},
    {"ShiftAcrossTheAnchorKeepsTheOrder", {1, 1}, {1, 1}, {2, 1}, CaretMove::kUp, true, false, {1, 0}, {1, 0},
     {2, 1}},
    {"ShiftAwayFromASelectionStartsAtTheCaret", {0, 3}, {1, 1}, {3, 2}, CaretMove::kEnd, true, false, {3, 3}, {0, 3},
     {3, 3}},
};

class MoveCaseTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCaseTest, MovesTheCaretAndSelection) {
    const MoveCase& c = GetParam();
    FixedCharTables tables;
    TextDocument document(tables.view);
    // The rows rely on these lengths: End on row 2 lands at column 5 behind "third", and on row 3
    // at column 3 behind "end".
    document.Adopt(MakeLines({"first", "second", "third", "end"}));
    document.SetPersistentBlocks(c.persistent);
    document.SetCaret(c.caret);
    document.SetSelection(c.selectionStart, c.selectionEnd);
    // Moving the caret is not an edit, so no row may produce an undo record.
    EXPECT_EQ(document.MoveCaret(c.move, c.extend).record, nullptr);
    EXPECT_EQ(document.Caret(), c.expectedCaret);
    EXPECT_EQ(document.SelectionStart(), c.expectedStart);
    EXPECT_EQ(document.SelectionEnd(), c.expectedEnd);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveCaseTest, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

}  // namespace
