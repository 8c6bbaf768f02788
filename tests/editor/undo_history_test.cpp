// Undo and redo: every record kind brought back and forth, the "performed"
// rule, the saved-state marks, the emergency trim (also while a record is
// being applied) and rows far past where packed positions wrapped.
#include <gtest/gtest.h>

#include <functional>

#include "tests/editor/document_test_support.h"

namespace {

// Everything an undo has to bring back, held by value so that later edits of the document cannot
// change a snapshot already taken.
struct State {
    std::vector<std::string> lines;
    TextPosition caret, selectionStart, selectionEnd;
    bool modified;
};

bool operator==(const State& a, const State& b) {
    return a.lines == b.lines && a.caret == b.caret && a.selectionStart == b.selectionStart &&
           a.selectionEnd == b.selectionEnd && a.modified == b.modified;
}

// GoogleTest finds this operator through the type's namespace and prints both states with it when
// a comparison fails; without it a failure would show only raw bytes.
std::ostream& operator<<(std::ostream& out, const State& s) {
    out << "caret " << s.caret.column << "," << s.caret.row << " selection " << s.selectionStart.column << ","
        << s.selectionStart.row << "-" << s.selectionEnd.column << "," << s.selectionEnd.row
        << (s.modified ? " modified" : "") << " lines";
    for (const std::string& line : s.lines) out << " [" << line << "]";
    return out;
}

State StateOf(TextDocument& document) {
    return State{ReadLines(document.Lines()), document.Caret(), document.SelectionStart(), document.SelectionEnd(),
                 document.Modified()};
}

// Undoes (or redoes) one record, taking the extra call that only shows
// where it happened when the caret stands elsewhere.
void UndoOne(TextDocument& document) {
    // A null record means the call only moved the caret to the place of the edit, so the second
    // call does the real undo. When the first call already returned a record, a second one would
    // undo one step too many.
    if (!document.Undo().record) document.Undo();
}
void RedoOne(TextDocument& document) {
    if (!document.Redo().record) document.Redo();
}

// One edit and the setup it needs. Positions are {column, row}, both from 0; kind is the record
// the edit must leave in the history, and edit runs only after the text, block mode, caret and
// selection are set.
struct KindCase {
    const char* name;
    EditRecordKind kind;
    std::vector<std::string> lines;
    TextPosition caret, selectionStart, selectionEnd;
    bool persistent;
    std::function<EditOutcome(TextDocument&)> edit;
};

const std::vector<KindCase>& KindCases() {
    // Several cases start in special places: TypeCharacter types at column 5 of a two-character
    // line, and DeleteJoin deletes at column 5, past the end of "ab". Deleting the only line is
    // recorded as a replaced document, not as a deleted line. InsertLines leaves one of two kinds:
    // kInsertMarkedBlock with persistent blocks and no selection, kReplaceSelection with a
    // selection and persistent blocks off.
    static const std::vector<KindCase> cases = {
        {"TypeCharacter", EditRecordKind::kTypeCharacter, {"ab"}, {5, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.InsertCharacter('x'); }},
        {"InsertTab", EditRecordKind::kInsertTab, {"abcdef"}, {3, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.InsertTab(); }},
        {"BackspaceCharacter", EditRecordKind::kBackspace, {"a b"}, {3, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.Backspace(); }},
        {"BackspaceJoin", EditRecordKind::kBackspace, {"ab", "  cd"}, {0, 1}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.Backspace(); }},
        {"DeleteCharacter", EditRecordKind::kDeleteForward, {"a b"}, {2, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.DeleteForward(); }},
        {"DeleteJoin", EditRecordKind::kDeleteForward, {"ab", " cd", "e"}, {5, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.DeleteForward(); }},
        {"SplitLine", EditRecordKind::kSplitLine, {"ab  cd"}, {3, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.SplitLine(); }},
        {"UpperCase", EditRecordKind::kUpperCase, {"ab"}, {1, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.ChangeCase(CaseChange::kUpper); }},
        {"LowerCase", EditRecordKind::kLowerCase, {"AB"}, {0, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.ChangeCase(CaseChange::kLower); }},
        {"DeleteBlock", EditRecordKind::kDeleteBlock, {"abc", "def", "ghi"}, {1, 2}, {1, 0}, {1, 2}, true,
         [](TextDocument& d) { return d.DeleteBlock(); }},
        {"CopyBlock", EditRecordKind::kCopyBlock, {"abc", "def"}, {3, 1}, {1, 0}, {2, 1}, false,
         [](TextDocument& d) { return d.CopyBlock(); }},
        {"MoveBlock", EditRecordKind::kMoveBlock, {"abc", "def", "ghi"}, {0, 2}, {1, 0}, {1, 1}, false,
         [](TextDocument& d) { return d.MoveBlock(); }},
        {"IndentBlock", EditRecordKind::kIndentBlock, {"a", "", "b"}, {1, 2}, {0, 0}, {1, 2}, true,
         [](TextDocument& d) { return d.IndentBlock(); }},
        {"UnindentBlock", EditRecordKind::kUnindentBlock, {" a", "", "  b"}, {1, 2}, {0, 0}, {1, 2}, true,
         [](TextDocument& d) { return d.UnindentBlock(); }},
        {"ReplaceLine", EditRecordKind::kReplaceLine, {"one cat two"}, {4, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.ReplaceInCaretLine(4, 3, "dog", 3); }},
        {"DeleteLine", EditRecordKind::kDeleteLine, {"a", "b", "c"}, {1, 1}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.DeleteLine(); }},
        {"DeleteOnlyLine", EditRecordKind::kReplaceDocument, {"only"}, {2, 0}, {0, 0}, {0, 0}, false,
         [](TextDocument& d) { return d.DeleteLine(); }},
        {"InsertMarkedBlock", EditRecordKind::kInsertMarkedBlock, {"abcd"}, {2, 0}, {0, 0}, {0, 0}, true,
         [](TextDocument& d) { return d.InsertLines(MakeLines({"X", "", "Y"}), kTextLineTooLong); }},
        {"ReplaceSelection", EditRecordKind::kReplaceSelection, {"abcd", "efgh"}, {1, 1}, {1, 0}, {3, 1}, false,
         [](TextDocument& d) { return d.InsertLines(MakeLines({"P", "Q"}), kTextLineTooLong); }},
    };
    // The list is built once, on first use, so the index range, the test names and the test bodies
    // all refer to the same entries in the same order.
    return cases;
}

// The parameter is an index into KindCases(), which also gives the test its name.
class KindTest : public ::testing::TestWithParam<size_t> {};

TEST_P(KindTest, UndoThenRedoRestoresEachState) {
    const KindCase& c = KindCases()[GetParam()];
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines(c.lines));
    // The block mode has to be set before the edit because it decides what the edit does with the
    // selection. It is not part of State, so it is not compared afterwards.
    document.SetPersistentBlocks(c.persistent);
    document.SetCaret(c.caret);
    document.SetSelection(c.selectionStart, c.selectionEnd);
    // Taken after the caret and selection are set, so undo must restore these as well as the text.
    State before = StateOf(document);
    EditOutcome outcome = c.edit(document);
    ASSERT_EQ(outcome.messageId, 0);
    ASSERT_NE(outcome.record, nullptr);
    EXPECT_EQ(outcome.record->kind, c.kind);
    State after = StateOf(document);
    // Unless the edit is InsertTab, it must have changed the text; otherwise the undo checks below
    // could pass without anything being undone.
    ASSERT_FALSE(after.lines == before.lines && c.kind != EditRecordKind::kInsertTab);

    // The second round shows that a record is still complete after one trip in each direction. The
    // counts show the single record moving between the undo and the redo part, neither lost nor
    // doubled.
    for (int round = 0; round < 2; ++round) {
        UndoOne(document);
        EXPECT_EQ(StateOf(document), before) << "undo, round " << round;
        EXPECT_EQ(document.History().RedoCount(), 1);
        RedoOne(document);
        EXPECT_EQ(StateOf(document), after) << "redo, round " << round;
        EXPECT_EQ(document.History().UndoCount(), 1);
    }
}

// Range leaves out its end value, so the indexes run from 0 to size - 1.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::Range<size_t>(0, KindCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, which is why the case names have
                             // no spaces.
                             return std::string(KindCases()[info.param].name);
                         });

TEST(UndoHistory, TypedCharactersUndoOneByOneAndANewEditDropsTheRedoPart) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    // Each typed character becomes a record of its own; typing does not merge into one step.
    for (char c : std::string("xyz")) document.InsertCharacter(static_cast<uint8_t>(c));
    const char* undone[] = {"xy", "x", ""};
    for (const char* text : undone) {
        // Undo is called directly instead of through UndoOne: the caret already stands where the
        // edit ended, so the first call has to apply a record.
        ASSERT_NE(document.Undo().record, nullptr);
        EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{text});
    }
    const char* redone[] = {"x", "xy", "xyz"};
    for (const char* text : redone) {
        ASSERT_NE(document.Redo().record, nullptr);
        EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{text});
    }
    // Undoing the z leaves two undo records and one redo record. Typing w drops the redo record
    // and adds an undo record, which gives the counts 0 and 3 below.
    document.Undo();
    document.InsertCharacter('w');
    EXPECT_EQ(document.History().RedoCount(), 0);
    EXPECT_EQ(document.History().UndoCount(), 3);
    EXPECT_EQ(document.Redo().record, nullptr);
}

TEST(UndoHistory, TheFirstUndoAfterMovingAwayOnlyShowsThePlace) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abc", "def"}));
    document.SetCaret({3, 0});
    document.InsertCharacter('x');
    // Moves the caret off the edit. The first Undo then only brings it back to {4, 0}, just behind
    // the x typed at column 3, and leaves the text alone; the second one removes the x.
    document.SetCaret({1, 1});
    EditOutcome shown = document.Undo();
    EXPECT_EQ(shown.record, nullptr);
    EXPECT_EQ(document.Caret(), (TextPosition{4, 0}));
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"abcx", "def"}));
    EXPECT_NE(document.Undo().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"abc", "def"}));
}

TEST(UndoHistory, ATransientPasteIsUndoneAtOnce) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abcd"}));
    document.SetCaret({2, 0});
    // Persistent blocks are not switched on here, so the paste leaves no selection. A single Undo
    // must still take it back, without a call that only shows the place.
    document.InsertLines(MakeLines({"PASTED"}), kTextLineTooLong);
    EXPECT_FALSE(document.SelectionExists());
    EXPECT_NE(document.Undo().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"abcd"}));
}

TEST(UndoHistory, SavedStateMarksDecideTheModifiedFlag) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.InsertCharacter('a');
    document.InsertCharacter('b');
    // The mark belongs to a place in the history, not to a moment in time: undoing away from it
    // sets the modified flag, and returning to it by redo clears the flag again.
    document.MarkSaved();
    EXPECT_FALSE(document.Modified());
    document.Undo();
    EXPECT_TRUE(document.Modified());
    document.Redo();
    EXPECT_FALSE(document.Modified());
    document.InsertCharacter('c');
    EXPECT_TRUE(document.Modified());
    // Undoing the c returns to the marked state from the other side, from a later edit instead of
    // an earlier one.
    document.Undo();
    EXPECT_FALSE(document.Modified());
}

TEST(UndoHistory, UndoAndRedoNameTheRowsTheyChanged) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"a", "b", "cd", "e"}));
    document.SetCaret({1, 2});
    document.InsertCharacter('x');
    EditOutcome undone = document.Undo();
    // A change inside one line needs only that row redrawn.
    EXPECT_EQ(undone.redraw, RedrawScope::kRow);
    EXPECT_EQ(undone.row, 2);
    document.Redo();
    document.SetCaret({0, 2});
    // Backspace at column 0 joins row 2 onto row 1. Its undo splits them again, so everything from
    // row 1 down has moved and the scope is kFromRow, not kRow.
    document.Backspace();
    undone = document.Undo();
    EXPECT_EQ(undone.redraw, RedrawScope::kFromRow);
    EXPECT_EQ(undone.row, 1);
    // The undo put the caret back at {0, 2}, so the split happens on row 2 and its redo reports
    // the rows from there on.
    document.SplitLine();
    document.Undo();
    EditOutcome redone = document.Redo();
    EXPECT_EQ(redone.redraw, RedrawScope::kFromRow);
    EXPECT_EQ(redone.row, 2);
}

TEST(UndoHistory, ABlockDraggedBelowTheLastLineComesBackWithoutAnExtraLine) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    const std::vector<std::string> text = {"one", "two"};
    document.Adopt(MakeLines(text));
    // The selection ends on row 2 while the last line is row 1. Undo must give back exactly two
    // lines and not add a third for the row that never existed.
    document.SetSelection({1, 0}, {0, 2});
    document.SetCaret({0, 2});
    ASSERT_NE(document.DeleteBlock().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{"o"});
    UndoOne(document);
    EXPECT_EQ(ReadLines(document.Lines()), text);
    RedoOne(document);
    EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{"o"});
}

TEST(UndoHistory, DeletingTheOnlyLineUndoesToTheWholeDocument) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"the only line"}));
    document.SetCaret({4, 0});
    document.DeleteLine();
    // A document keeps at least one line, so deleting the only one leaves an empty line behind.
    EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{""});
    document.Undo();
    EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{"the only line"});
}

TEST(UndoHistory, OpeningAFileClearsTheHistory) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.InsertCharacter('a');
    // Open, unlike an edit, starts over: both parts of the history are emptied and the modified
    // flag is cleared, since the old records describe text that is gone.
    document.Open(MakeLines({"loaded"}));
    EXPECT_EQ(document.History().UndoCount(), 0);
    EXPECT_EQ(document.History().RedoCount(), 0);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(ReadLines(document.Lines()), std::vector<std::string>{"loaded"});
}

TEST(UndoHistory, TabRedoAfterAWidthChangeInsertsTheUndoneCount) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abc"}));
    document.InsertTab();
    document.InsertCharacter('x');
    // The tab went in at column 0 with a width of 8, which gives eight blanks before the x.
    const std::vector<std::string> edited = {Repeat(' ', 8) + "xabc"};
    EXPECT_EQ(ReadLines(document.Lines()), edited);
    UndoOne(document);
    UndoOne(document);
    // With the width now 3, a redo that worked the tab out again would insert three blanks. The
    // record has to supply the eight it took out, which also puts the caret at 8 + 1 = 9.
    document.SetTabWidth(3);
    RedoOne(document);
    RedoOne(document);
    EXPECT_EQ(ReadLines(document.Lines()), edited);
    EXPECT_EQ(document.Caret(), (TextPosition{9, 0}));
}

TEST(UndoHistory, RowsPastThreeMillionUndoOnTheirOwnLine) {
    constexpr int32_t kRow = 3000000;
    FixedCharTables tables;
    TextDocument document(tables.view);
    TextLines* lines = NewTextLines();
    ASSERT_TRUE(lines->Reserve(kRow + 2));
    // Rows 0 to kRow + 1 make kRow + 2 lines. A null entry stands for an empty line, so no text is
    // allocated for three million rows.
    for (int32_t row = 0; row <= kRow + 1; ++row) lines->InsertOwned(row, nullptr);
    document.Adopt(lines);
    document.SetCaret({5, kRow});
    // The row is empty and the caret is at column 5, so the line is filled with five blanks before
    // the q.
    document.InsertCharacter('q');
    document.SplitLine();
    // Moving to the top makes the first undo go back to a row above three million before it
    // applies anything.
    document.SetCaret({0, 0});
    EXPECT_EQ(std::string(document.Lines().Bytes(kRow)), "     q");
    UndoOne(document);
    UndoOne(document);
    EXPECT_EQ(document.Lines().Count(), kRow + 2);
    EXPECT_EQ(document.Lines().Length(kRow), 0);
    // The row that a packed position would have wrapped onto stays empty.
    EXPECT_EQ(document.Lines().Length(kRow - 2097152), 0);
    EXPECT_EQ(document.Caret(), (TextPosition{5, kRow}));
    RedoOne(document);
    EXPECT_EQ(std::string(document.Lines().Bytes(kRow)), "     q");
}

// Sets up the ring that TrimEditHistories works on and frees it after the test body, when the
// documents local to that body are already gone.
class RingFixture : public ::testing::Test {
protected:
    void SetUp() override { InitEditHistoryRing(); }
    void TearDown() override {
        // The observer goes first, because an allocation made after the ring is freed would still
        // call the trim.
        SetTextAllocationObserver(nullptr);
        FreeEditHistoryRing();
    }
};

TEST_F(RingFixture, ATrimKeepsAllButTheOldestUndoAndTheNewestRedoStep) {
    FixedCharTables tables;
    TextDocument first(tables.view);
    TextDocument second(tables.view);
    for (char c : std::string("abcde")) first.InsertCharacter(static_cast<uint8_t>(c));
    // Leaves first with the undo records a, b and c and the redo records d and e; d is the one to
    // be redone next.
    first.Undo();
    first.Undo();
    second.InsertCharacter('z');
    // From first the trim takes the a record and the e record, leaving two and one; from second it
    // takes the only record there is. The result is 1 when something was freed and 0, as at the
    // end, when all histories are empty.
    EXPECT_EQ(TrimEditHistories(), 1);
    EXPECT_EQ(first.History().UndoCount(), 2);
    EXPECT_EQ(first.History().RedoCount(), 1);
    EXPECT_EQ(second.History().UndoCount(), 0);
    // The redo left is the older one: it still applies.
    EXPECT_NE(first.Redo().record, nullptr);
    // The a is still in the text although its record is gone: a trim gives up the way back, not
    // the edit.
    EXPECT_EQ(ReadLines(first.Lines()), std::vector<std::string>{"abcd"});
    first.History().Clear();
    second.History().Clear();
    EXPECT_EQ(TrimEditHistories(), 0);
}

// Every allocation runs the emergency trim, as the memory manager does when
// memory runs short; the record being applied must survive it (the
// sanitizer reports any use of a freed one).
TEST_F(RingFixture, TrimsAtEveryAllocationNeverFreeTheRecordBeingApplied) {
    FixedCharTables tables;
    TextDocument document(tables.view);
    document.Adopt(MakeLines({"abc", "def", "ghi"}));
    document.SetSelection({1, 0}, {2, 1});
    document.SetCaret({2, 1});
    document.DeleteBlock();
    // With a single record, the one about to be applied is also the oldest, which is exactly what
    // a trim would take first.
    ASSERT_EQ(document.History().UndoCount(), 1);
    SetTextAllocationObserver([] { TrimEditHistories(); });
    EXPECT_NE(document.Undo().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"abc", "def", "ghi"}));
    // The redo works only if the record also survived its move to the redo part during the undo.
    EXPECT_NE(document.Redo().record, nullptr);
    EXPECT_EQ(ReadLines(document.Lines()), (std::vector<std::string>{"af", "ghi"}));

    for (char c : std::string("more text")) document.InsertCharacter(static_cast<uint8_t>(c));
    document.SplitLine();
    document.SetSelection({0, 0}, {0, 1});
    document.CopyBlock();
    // Nine characters, the split, the copy and the redone deletion make at most twelve records,
    // and trims may have removed some. The loops therefore may run past either end, and the
    // resulting text is not fixed; only the line count is checked.
    for (int i = 0; i < 12; ++i) UndoOne(document);
    for (int i = 0; i < 12; ++i) RedoOne(document);
    SetTextAllocationObserver(nullptr);
    EXPECT_GE(document.Lines().Count(), 1);
}

}  // namespace
