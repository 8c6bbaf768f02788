/*
 * Turns key codes into editor actions through one binding table. EditorKeyReader::Read folds a
 * pending Ctrl+K or Ctrl+Q into the code with PrefixedKeyCode, then EditorKeyAction looks the code
 * up and falls back to inserting a typed character. The only state between keys is the reader's
 * prefix_, so keys must pass through the same reader in the order they were typed.
 */
#include "editor/window/editor_keys.h"

#include "editor/text/document_engine.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/key_routing.h"

namespace {

// Accelerator ids the editor reads beyond those of the edit fields.
enum EditorKeyCode : int32_t {
    kKeyShiftAltBackspace = 261,
    kKeyShiftCtrlHome = 339,
    kKeyCtrlHome = 337,
    kKeyCtrlEnd = 341,
    kKeyShiftCtrlEnd = 343,
    kKeyShiftPageUp = 345,
    kKeyCtrlPageUp = 346,
    kKeyShiftCtrlPageUp = 347,
    kKeyShiftPageDown = 349,
    kKeyCtrlPageDown = 350,
    kKeyShiftCtrlPageDown = 351,
    // With 26 letters in a row, Ctrl+A to Ctrl+Z take the ids 386 to 411; Ctrl+C is 388.
    kKeyCtrlLetterFirst = 386,
    kKeyShiftF1 = 476,
    kKeyAltF3 = 502,
};

constexpr int32_t kLetterCount = 26;

constexpr int32_t CtrlKey(char letter) { return kKeyCtrlLetterFirst + (letter - 'A'); }
constexpr int32_t AltKey(char letter) { return kKeyAltLetterFirst + (letter - 'A'); }
// n counts from 1, hence the minus one: FKey(1) is kKeyF1 itself and FKey(7) lies six above it.
constexpr int32_t FKey(int32_t n) { return kKeyF1 + n - 1; }
constexpr int32_t ShiftFKey(int32_t n) { return kKeyShiftF1 + n - 1; }
// Must stay the same formula as in PrefixedKeyCode, or the two-key bindings are no longer found.
// Ctrl+K Q gives 512 + 320 + 16 = 848. A step of 32 leaves room for 26 letters, so the codes of
// two prefixes cannot meet: Ctrl+K takes 832 to 857 and Ctrl+Q 1024 to 1049.
constexpr int32_t Prefixed(int32_t prefix, char letter) { return kPrefixedKeyBase + 32 * prefix + (letter - 'A'); }

// One key and what it does. The action decides how value is read: an EditorCommand for kCommand, a
// CaretMove for kMoveCaret, the new prefix for kKeyPrefix, and 0 where the action needs none.
struct KeyBinding {
    int32_t code;
    EditorAction action;
    int32_t value;
    // Set on the Shift forms of the caret, word and page keys, which otherwise share action and
    // value with the plain form.
    bool extend;
};

constexpr int32_t Cmd(EditorCommand command) { return static_cast<int32_t>(command); }
constexpr int32_t Move(CaretMove move) { return static_cast<int32_t>(move); }

// Searched from the top, and the first entry with the code wins, so a second entry for the same
// code would have no effect. Several keys may lead to one command, as Ctrl+S, F2 and Ctrl+K S all
// save. The last two entries start a two-key command; they match only when no prefix is pending,
// because a pending one has already changed the letter's code.
constexpr KeyBinding kBindings[] = {
    {kKeyBackspace, EditorAction::kBackspace, 0, false},
    {kKeyDelete, EditorAction::kDeleteForward, 0, false},
    {kKeyEnter, EditorAction::kSplitLine, 0, false},
    {kKeyTab, EditorAction::kCommand, Cmd(EditorCommand::kTab), false},
    {kKeyEscape, EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
    {AltKey('X'), EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
    {Prefixed(kPrefixCtrlK, 'Q'), EditorAction::kCommand, Cmd(EditorCommand::kClose), false},
    {CtrlKey('Z'), EditorAction::kCommand, Cmd(EditorCommand::kUndo), false},
    {kKeyAltBackspace, EditorAction::kCommand, Cmd(EditorCommand::kUndo), false},
    {kKeyShiftAltBackspace, EditorAction::kCommand, Cmd(EditorCommand::kRedo), false},
    {kKeyShiftDelete, EditorAction::kCommand, Cmd(EditorCommand::kCut), false},
    {CtrlKey('X'), EditorAction::kCommand, Cmd(EditorCommand::kCut), false},
    {kKeyCtrlInsert, EditorAction::kCommand, Cmd(EditorCommand::kCopy), false},
    {CtrlKey('C'), EditorAction::kCommand, Cmd(EditorCommand::kCopy), false},
    {kKeyShiftInsert, EditorAction::kCommand, Cmd(EditorCommand::kPaste), false},
    {CtrlKey('V'), EditorAction::kCommand, Cmd(EditorCommand::kPaste), false},
    {kKeyCtrlDelete, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock), false},
    {Prefixed(kPrefixCtrlK, 'Y'), EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock), false},
    {CtrlKey('Y'), EditorAction::kCommand, Cmd(EditorCommand::kDeleteLine), false},
    {kKeyLeft, EditorAction::kMoveCaret, Move(CaretMove::kLeft), false},
    {kKeyShiftLeft, EditorAction::kMoveCaret, Move(CaretMove::kLeft), true},
    {kKeyRight, EditorAction::kMoveCaret, Move(CaretMove::kRight), false},
    {kKeyShiftRight, EditorAction::kMoveCaret, Move(CaretMove::kRight), true},
    {kKeyUp, EditorAction::kMoveCaret, Move(CaretMove::kUp), false},
    {kKeyShiftUp, EditorAction::kMoveCaret, Move(CaretMove::kUp), true},
    {kKeyDown, EditorAction::kMoveCaret, Move(CaretMove::kDown), false},
    {kKeyShiftDown, EditorAction::kMoveCaret, Move(CaretMove::kDown), true},
    {kKeyHome, EditorAction::kMoveCaret, Move(CaretMove::kHome), false},
    {kKeyShiftHome, EditorAction::kMoveCaret, Move(CaretMove::kHome), true},
    {kKeyEnd, EditorAction::kMoveCaret, Move(CaretMove::kEnd), false},
    {kKeyShiftEnd, EditorAction::kMoveCaret, Move(CaretMove::kEnd), true},
    {kKeyPageUp, EditorAction::kPageUp, 0, false},
    {kKeyShiftPageUp, EditorAction::kPageUp, 0, true},
    {kKeyPageDown, EditorAction::kPageDown, 0, false},
    {kKeyShiftPageDown, EditorAction::kPageDown, 0, true},
    {kKeyCtrlLeft, EditorAction::kWordLeft, 0, false},
    {kKeyShiftCtrlLeft, EditorAction::kWordLeft, 0, true},
    {kKeyCtrlRight, EditorAction::kWordRight, 0, false},
    {kKeyShiftCtrlRight, EditorAction::kWordRight, 0, true},
    {kKeyCtrlHome, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), false},
    {kKeyShiftCtrlHome, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), true},
    {kKeyCtrlPageUp, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), false},
    {kKeyShiftCtrlPageUp, EditorAction::kMoveCaret, Move(CaretMove::kDocumentStart), true},
    {kKeyCtrlEnd, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), false},
    {kKeyShiftCtrlEnd, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), true},
    {kKeyCtrlPageDown, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), false},
    {kKeyShiftCtrlPageDown, EditorAction::kMoveCaret, Move(CaretMove::kDocumentEnd), true},
    {CtrlKey('F'), EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
    {Prefixed(kPrefixCtrlQ, 'F'), EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
    {FKey(7), EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
    {kKeyAltF3, EditorAction::kCommand, Cmd(EditorCommand::kFind), false},
    {CtrlKey('R'), EditorAction::kCommand, Cmd(EditorCommand::kReplace), false},
    {Prefixed(kPrefixCtrlQ, 'A'), EditorAction::kCommand, Cmd(EditorCommand::kReplace), false},
    {CtrlKey('L'), EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
    {CtrlKey('N'), EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
    {CtrlKey('W'), EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
    {FKey(3), EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
    {ShiftFKey(7), EditorAction::kCommand, Cmd(EditorCommand::kFindAgain), false},
    {CtrlKey('S'), EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
    {FKey(2), EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
    {Prefixed(kPrefixCtrlK, 'S'), EditorAction::kCommand, Cmd(EditorCommand::kSave), false},
    {Prefixed(kPrefixCtrlK, 'X'), EditorAction::kSaveAndClose, 0, false},
    {CtrlKey('P'), EditorAction::kCommand, Cmd(EditorCommand::kPrint), false},
    {Prefixed(kPrefixCtrlK, 'P'), EditorAction::kCommand, Cmd(EditorCommand::kPrintBlock), false},
    {CtrlKey('G'), EditorAction::kGoToLine, 0, false},
    {CtrlKey('T'), EditorAction::kTabWidth, 0, false},
    {FKey(4), EditorAction::kCommand, Cmd(EditorCommand::kEditBlock), false},
    {Prefixed(kPrefixCtrlK, 'B'), EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockStart), false},
    {Prefixed(kPrefixCtrlK, 'K'), EditorAction::kCommand, Cmd(EditorCommand::kMarkBlockEnd), false},
    {Prefixed(kPrefixCtrlK, 'C'), EditorAction::kCommand, Cmd(EditorCommand::kCopyBlock), false},
    {Prefixed(kPrefixCtrlK, 'V'), EditorAction::kCommand, Cmd(EditorCommand::kMoveBlock), false},
    {Prefixed(kPrefixCtrlK, 'I'), EditorAction::kCommand, Cmd(EditorCommand::kIndent), false},
    {Prefixed(kPrefixCtrlK, 'U'), EditorAction::kCommand, Cmd(EditorCommand::kUnindent), false},
    {Prefixed(kPrefixCtrlK, 'R'), EditorAction::kCommand, Cmd(EditorCommand::kReadFile), false},
    {Prefixed(kPrefixCtrlK, 'W'), EditorAction::kCommand, Cmd(EditorCommand::kWriteBlock), false},
    {Prefixed(kPrefixCtrlK, 'L'), EditorAction::kCommand, Cmd(EditorCommand::kOpenFile), false},
    {Prefixed(kPrefixCtrlQ, 'U'), EditorAction::kUpperCase, 0, false},
    {Prefixed(kPrefixCtrlQ, 'L'), EditorAction::kLowerCase, 0, false},
    {kKeyApps, EditorAction::kPopupMenu, 0, false},
    {ShiftFKey(10), EditorAction::kPopupMenu, 0, false},
    {CtrlKey('K'), EditorAction::kKeyPrefix, kPrefixCtrlK, false},
    {CtrlKey('Q'), EditorAction::kKeyPrefix, kPrefixCtrlQ, false},
};

// The letter index of a plain letter or a Ctrl+letter, else -1.
int32_t LetterIndex(int32_t key) {
    // All three forms of a letter give the same index: 'K' (75), 'k' (107) and Ctrl+K (396) each
    // give 10. This lets the second key of a pair be typed with or without Shift or Ctrl. The
    // prefix constants are such indexes too, 10 for K and 16 for Q.
    if (key >= 'A' && key <= 'Z') return key - 'A';
    if (key >= 'a' && key <= 'z') return key - 'a';
    if (key >= kKeyCtrlLetterFirst && key < kKeyCtrlLetterFirst + kLetterCount) return key - kKeyCtrlLetterFirst;
    return -1;
}

}  // namespace

int32_t PrefixedKeyCode(int32_t prefix, int32_t key) {
    const int32_t letter = LetterIndex(key);
    // Without a prefix even a letter keeps its own code, so that it can be typed. With a prefix, a
    // key that is no letter also passes unchanged and does its usual work.
    if (prefix == kNoKeyPrefix || letter < 0) return key;
    // After Ctrl+K, an 's' has index 18 and becomes 512 + 320 + 18 = 850, the code the table holds
    // for Ctrl+K S.
    return kPrefixedKeyBase + 32 * prefix + letter;
}

EditorActionItem EditorKeyAction(int32_t code) {
    // The table is asked before the range of typed characters, so a binding takes precedence over
    // inserting the character.
    for (const KeyBinding& binding : kBindings) {
        if (binding.code == code) return EditorActionItem{binding.action, binding.value, binding.extend};
    }
    // The character itself travels in value: 'a' gives kInsertCharacter with 97. Prefixed codes
    // start at 512, above the characters, so an unbound pair such as Ctrl+K Z (857) ends as kNone
    // and types nothing.
    if (code >= kFirstTypedCharacter && code <= kLastTypedCharacter) return EditorActionItem{EditorAction::kInsertCharacter, code, false};
    return EditorActionItem{EditorAction::kNone, 0, false};
}

EditorActionItem EditorKeyReader::Read(int32_t key) {
    const int32_t code = PrefixedKeyCode(prefix_, key);
    // Cleared after its use and before the lookup, so a prefix lasts for one key whether or not
    // the pair is bound.
    prefix_ = kNoKeyPrefix;
    EditorActionItem item = EditorKeyAction(code);
    // Only an unprefixed Ctrl+K or Ctrl+Q gets here with kKeyPrefix. Ctrl+K twice reads as 842,
    // the end of the block, and Ctrl+Q Ctrl+K as 1034, which has no binding; both leave no prefix
    // pending. The item is still returned, so the caller sees that a prefix has begun.
    if (item.action == EditorAction::kKeyPrefix) prefix_ = item.value;
    return item;
}
