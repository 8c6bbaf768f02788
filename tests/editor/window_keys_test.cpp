// The editor's key table: single keys, the Ctrl+K and Ctrl+Q two-key
// commands (plain and Ctrl letters), and the prefix that any key clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/document_engine.h"
#include "editor/window/editor_keys.h"

namespace {

constexpr int32_t kCtrlA = 386;
// Codes for Ctrl with a letter follow the alphabet from 386, so 'K' gives 386 + 10 = 396 and 'Q'
// gives 386 + 16 = 402. Pass the capital: 'k' would land 32 too high, on 428.
constexpr int32_t CtrlKey(char letter) { return kCtrlA + letter - 'A'; }
// Function keys count on from F1, so F3 is kF1 + 2 = 466. kShiftF1 is twelve above kF1, which
// leaves F12 at 475 as the last code before the shifted group.
constexpr int32_t kF1 = 464, kShiftF1 = 476;

// A row has one integer for its expected value, whereas commands and caret moves are separate
// enumerations, so Cmd and Move cast them to it. Should a command and a move share a number, the
// action checked beside it tells them apart.
int32_t Cmd(EditorCommand command) { return static_cast<int32_t>(command); }
int32_t Move(CaretMove move) { return static_cast<int32_t>(move); }

struct KeyCase {
    const char* name;
    std::vector<int32_t> keys;  // the last key's action is checked
    EditorAction action;
    // What this holds depends on the action: the character's code for kInsertCharacter, a command
    // for kCommand, a CaretMove for kMoveCaret, the prefix for kKeyPrefix. Rows with other actions
    // have 0 here.
    int32_t value;
    // True in the rows where Shift goes with a caret or page key, such as Shift+Right. Shift with
    // Del, Ins, F7, F10 or Alt+Backspace selects a different action or command and leaves this
    // false.
    bool extend;
};

TEST(EditorKeys, EachKeyOfTheTableHasItsAction) {
    // Modified keys have codes next to the plain key, but not in one fixed order: Shift+PgUp is
    // 345 and Ctrl+PgUp 346, while Ctrl+Home is 337 and Shift+Home 338. Second keys after Ctrl+K
    // and Ctrl+Q appear as small letters, capitals and Ctrl letters, so the rows cover the three
    // forms.
    const KeyCase cases[] = {
        {"a character", {'x'}, EditorAction::kInsertCharacter, 'x', false},
        {"character 255", {255}, EditorAction::kInsertCharacter, 255, false},
        {"blank", {32}, EditorAction::kInsertCharacter, 32, false},
        {"Backspace", {8}, EditorAction::kBackspace, 0, false},
        {"Del", {312}, EditorAction::kDeleteForward, 0, false},
        {"Enter", {13}, EditorAction::kSplitLine, 0, false},
        {"Tab", {9}, EditorAction::kCommand, Cmd(EditorCommand::kTab), false},
        {"Esc", {27}, EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
        {"Alt+X", {435}, EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
        {"Ctrl+K Q", {CtrlKey('K'), 'Q'}, EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
        {"Ctrl+Z", {CtrlKey('Z')}, EditorAction::kCommand, Cmd(EditorCommand::kUndo), false},
        {"Alt+Backspace", {260}, EditorAction::kCommand, Cmd(EditorCommand::kUndo), false},
        {"Shift+Alt+Backspace", {261}, EditorAction::kCommand, Cmd(EditorCommand::kRedo), false},
        {"Shift+Del", {313}, EditorAction::kCommand, Cmd(EditorCommand::kCut), false},
        {"Ctrl+X", {CtrlKey('X')}, EditorAction::kCommand, Cmd(EditorCommand::kCut), false},
        {"Ctrl+Ins", {318}, EditorAction::kCommand, Cmd(EditorCommand::kCopy), false},
        {"Ctrl+C", {CtrlKey('C')}, EditorAction::kCommand, Cmd(EditorCommand::kCopy), false},
        {"Shift+Ins", {317}, EditorAction::kCommand, Cmd(EditorCommand::kPaste), false},
        {"Ctrl+V", {CtrlKey('V')}, EditorAction::kCommand, Cmd(EditorCommand::kPaste), false},
        {"Ctrl+Del", {314}, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock), false},
        {"Ctrl+K Y", {CtrlKey('K'), 'y'}, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock), false},
        {"Ctrl+Y", {CtrlKey('Y')}, EditorAction::kCommand, Cmd(EditorCommand::kDeleteLine), false},
        {"Left", {320}, EditorAction::kMoveCaret, Move(CaretMove::kLeft), false},
        {"Shift+Right", {325}, EditorAction::kMoveCaret, Move(CaretMove::kRight), true},
        {"Shift+Up", {329}, EditorAction::kMoveCaret, Move(CaretMove::kUp), true},
        {"Down", {332}, EditorAction::kMoveCaret, Move(CaretMove::kDown), false},
        {"Shift+Home", {338}, EditorAction::kMoveCaret, Move(CaretMove::kHome), true},
        {"End", {340}, EditorAction::kMoveCaret, Move(CaretMove::kEnd), false},
        {"Shift+PgUp", {345}, EditorAction::kPageUp, 0, true},
        {"PgDn", {348}, EditorAction::kPageDown, 0, false},
        {"Ctrl+Left", {322}, EditorAction::kWordLeft, 0, false},
        {"Ctrl+Right", {326}, EditorAction::kWordRight, 0, false},
        {"Ctrl+Home", {337}, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), false},
        {"Ctrl+PgUp", {346}, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), false},
        {"Ctrl+End", {341}, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), false},
        {"Shift+Ctrl+PgDn", {351}, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), true},
        {"Ctrl+F", {CtrlKey('F')}, EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
        {"Ctrl+Q F", {CtrlKey('Q'), 'f'}, EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
        {"F7", {kF1 + 6}, EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
        {"Alt+F3", {502}, EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
        {"Ctrl+R", {CtrlKey('R')}, EditorAction::kCommand, Cmd(EditorCommand::kReplace), false},
        {"Ctrl+Q A", {CtrlKey('Q'), 'A'}, EditorAction::kCommand, Cmd(EditorCommand::kReplace), false},
        {"Ctrl+L", {CtrlKey('L')}, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
        {"Ctrl+N", {CtrlKey('N')}, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
        {"Ctrl+W", {CtrlKey('W')}, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
        {"F3", {kF1 + 2}, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
        {"Shift+F7", {kShiftF1 + 6}, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
        {"Ctrl+S", {CtrlKey('S')}, EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
        {"F2", {kF1 + 1}, EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
        {"Ctrl+K S", {CtrlKey('K'), 's'}, EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
        {"Ctrl+K X", {CtrlKey('K'), 'x'}, EditorAction::kSaveAndClose, 0, false},
        {"Ctrl+P", {CtrlKey('P')}, EditorAction::kCommand, Cmd(EditorCommand::kPrint), false},
        {"Ctrl+K P", {CtrlKey('K'), 'P'}, EditorAction::kCommand, Cmd(EditorCommand::kPrintBlock), false},
        {"Ctrl+G", {CtrlKey('G')}, EditorAction::kGoToLine, 0, false},
        {"Ctrl+T", {CtrlKey('T')}, EditorAction::kTabWidth, 0, false},
        {"F4", {kF1 + 3}, EditorAction::kCommand, Cmd(EditorCommand::kEditBlock), false},
        {"Ctrl+K b", {CtrlKey('K'), 'b'}, EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockStart), false},
        {"Ctrl+K Ctrl+B", {CtrlKey('K'), CtrlKey('B')}, EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockStart),
         false},
        {"Ctrl+K K", {CtrlKey('K'), 'K'}, EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockEnd), false},
        {"Ctrl+K Ctrl+K", {CtrlKey('K'), CtrlKey('K')}, EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockEnd),
         false},
        {"Ctrl+K C", {CtrlKey('K'), 'c'}, EditorAction::kCommand, Cmd(EditorCommand::kCopyBlock), false},
        {"Ctrl+K V", {CtrlKey('K'), 'v'}, EditorAction::kCommand, Cmd(EditorCommand::kMoveBlock), false},
        {"Ctrl+K I", {CtrlKey('K'), 'i'}, EditorAction::kCommand, Cmd(EditorCommand::kIndent), false},
        {"Ctrl+K U", {CtrlKey('K'), 'u'}, EditorAction::kCommand, Cmd(EditorCommand::kUnindent), false},
        {"Ctrl+K R", {CtrlKey('K'), 'r'}, EditorAction::kCommand, Cmd(EditorCommand::kReadFile), false},
        {"Ctrl+K W", {CtrlKey('K'), 'w'}, EditorAction::kCommand, Cmd(EditorCommand::kWriteBlock), false},
        {"Ctrl+K L", {CtrlKey('K'), 'l'}, EditorAction::kCommand, Cmd(EditorCommand::kOpenFile), false},
        {"Ctrl+Q U", {CtrlKey('Q'), 'u'}, EditorAction::kUpperCase, 0, false},
        {"Ctrl+Q Ctrl+L", {CtrlKey('Q'), CtrlKey('L')}, EditorAction::kLowerCase, 0, false},
        {"Apps", {283}, EditorAction::kPopupMenu, 0, false},
        {"Shift+F10", {kShiftF1 + 9}, EditorAction::kPopupMenu, 0, false},
        {"Ctrl+K alone", {CtrlKey('K')}, EditorAction::kKeyPrefix, kPrefixCtrlK, false},
        {"Ctrl+Q alone", {CtrlKey('Q')}, EditorAction::kKeyPrefix, kPrefixCtrlQ, false},
        {"an unbound Ctrl+K letter", {CtrlKey('K'), 'z'}, EditorAction::kNone, 0, false},
        {"an unbound key", {kF1 + 11}, EditorAction::kNone, 0, false},
    };
    for (const KeyCase& c : cases) {
        // A reader remembers a prefix between keys, so each row gets its own. With a shared one,
        // the row that sends Ctrl+K alone would turn the following Ctrl+Q into a second key.
        EditorKeyReader reader;
        EditorActionItem item{};
        // Each key overwrites the item: for Ctrl+K Q the first pass leaves kKeyPrefix and the
        // second replaces it with kCommand and kClose. The answer to a first key is covered by the
        // rows that send it alone.
        for (int32_t key : c.keys) item = reader.Read(key);
        EXPECT_EQ(item.action, c.action) << c.name;
        EXPECT_EQ(item.value, c.value) << c.name;
        EXPECT_EQ(item.extend, c.extend) << c.name;
    }
}

TEST(EditorKeys, PrefixedLettersTakeTheirCodeAndAnyKeyClearsThePrefix) {
    // The code is 512, plus 32 for each place of the first letter after A, plus the place of the
    // second: Ctrl+K B is 512 + 320 + 1 = 833. Blocks of 32 hold the 26 letters without reaching
    // into the next block, and a small letter yields the same code as its capital.
    EXPECT_EQ(PrefixedKeyCode(kPrefixCtrlK, 'B'), 512 + 32 * 10 + 1);
    EXPECT_EQ(PrefixedKeyCode(kPrefixCtrlK, 'b'), 512 + 32 * 10 + 1);
    // The Ctrl form is reduced to its letter as well: 411 becomes Z, place 25, giving 512 + 512 +
    // 25 = 1049.
    EXPECT_EQ(PrefixedKeyCode(kPrefixCtrlQ, CtrlKey('Z')), 512 + 32 * 16 + 25);
    EXPECT_EQ(PrefixedKeyCode(kPrefixCtrlK, '1'), '1') << "a digit is no letter";
    EXPECT_EQ(PrefixedKeyCode(kNoKeyPrefix, 'b'), 'b');

    // From here one reader serves the whole sequence, because the checks are about what one key
    // leaves behind for the next; the order of the reads matters.
    EditorKeyReader reader;
    reader.Read(CtrlKey('K'));
    EXPECT_EQ(reader.Prefix(), kPrefixCtrlK);
    const EditorActionItem down = reader.Read(332);
    EXPECT_EQ(down.action, EditorAction::kMoveCaret) << "a cursor key after Ctrl+K moves the caret";
    EXPECT_EQ(reader.Prefix(), kNoKeyPrefix);
    // With Ctrl+K still pending this would be Ctrl+K B and come back as kCommand with
    // kMarkBlockStart, as in the table above.
    EXPECT_EQ(reader.Read('b').action, EditorAction::kInsertCharacter) << "the prefix is gone";

    reader.Read(CtrlKey('Q'));
    EXPECT_EQ(reader.Read('7').action, EditorAction::kInsertCharacter) << "a non-letter is itself";
    EXPECT_EQ(reader.Prefix(), kNoKeyPrefix);
    reader.Read(CtrlKey('Q'));
    // As a second key Ctrl+K counts as the letter K, code 512 + 512 + 10 = 1034, which has no
    // action. Read as a new first key it would give kKeyPrefix and leave the prefix set.
    EXPECT_EQ(reader.Read(CtrlKey('K')).action, EditorAction::kNone) << "Ctrl+Q Ctrl+K is a prefixed letter";
    EXPECT_EQ(reader.Prefix(), kNoKeyPrefix);
}

}  // namespace
