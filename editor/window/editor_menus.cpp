/*
 * Describes the editor's menus as lists of pieces and turns chosen items back into actions.
 * EditorMenuStateWord packs the window's state into one word, from which the bar and the window
 * popup derive their check marks and grayed items; the selection popup depends on the clipboard
 * alone. A piece is a text id or a mark placed before the text it applies to. The item codes in
 * the tables belong to the menus those texts describe, so texts and tables have to change
 * together.
 */
#include "editor/window/editor_menus.h"

namespace {

enum MenuStateBit : uint32_t {
    kStateUndo = 1,
    kStateRedo = 2,
    kStateSearch = 4,
    kStateSelection = 8,
    kStateOem = 16,
    kStatePersistent = 32,
    kStateBackupOff = 64,
    kStateContainerBackupOff = 128,
    // The first of a row of bits, one per name form: form 0 is 256, form 1 is 512 and form 2 is
    // 1024. It has to stay the highest entry, as the forms take the bits above it.
    kStateNameFormBase = 256,
};

// Texts of the menu bar and the popups.
enum EditorMenuText : int32_t {
    kTextBarFileStart = 1781,
    kTextBarCharacterSet = 1782,
    kTextNoBackup = 1783,
    kTextNoContainerBackup = 1784,
    // The texts of the name forms follow one another from here, 1785 to 1787, and are reached by
    // adding the form.
    kTextNameFormFirst = 1785,
    kTextBarFileEnd = 1788,
    kTextBarUndo = 1789,
    kTextBarRedo = 1790,
    kTextBarBlockItems = 1791,
    kTextBarBlockItemsGrayed = 1792,
    kTextBarSearchStart = 1793,
    kTextBarFindAgain = 1794,
    kTextSelectionPopupStart = 1802,
    kTextSelectionPopupPaste = 1803,
    kTextPopupBackupMenu = 1804,
    kTextWindowPopupStart = 1805,
    kTextWindowPopupPaste = 1806,
    kTextWindowPopupCharacterSet = 1807,
    kTextWindowPopupEnd = 1808,
};

// Appends pieces to the caller's array, which it does not own. Each call returns the object, so a
// chain reads in menu order, with the mark ahead of its text.
class Pieces {
public:
    explicit Pieces(int32_t* pieces) : pieces_(pieces) {}
    Pieces& Text(int32_t id) { return Put(id); }
    Pieces& CheckedIf(bool on) { return on ? Put(kMenuPieceChecked) : *this; }
    Pieces& GrayedIf(bool on) { return on ? Put(kMenuPieceGrayed) : *this; }
    int32_t Count() const { return count_; }

private:
    Pieces& Put(int32_t piece) {
        // Further pieces are dropped once the array is full, and Count then stays at
        // kMaxMenuPieces.
        if (count_ < kMaxMenuPieces) pieces_[count_++] = piece;
        return *this;
    }
    int32_t* pieces_;
    int32_t count_ = 0;
};

int32_t NameForm(uint32_t word) {
    for (int32_t form = 0; form < kBackupNameForms; ++form) {
        // The lowest form bit wins; with none of them set the result is -1 and no form gets a
        // check mark.
        if (word & (kStateNameFormBase << form)) return form;
    }
    return -1;
}

// The backup items the bar and the window popup share.
void PutBackupItems(Pieces& pieces, uint32_t word) {
    const int32_t form = NameForm(word);
    pieces.CheckedIf(word & kStateBackupOff).Text(kTextNoBackup);
    pieces.CheckedIf(word & kStateContainerBackupOff).Text(kTextNoContainerBackup);
    // At most one form matches, so these items show a single check mark like a set of radio
    // buttons.
    for (int32_t f = 0; f < kBackupNameForms; ++f) pieces.CheckedIf(form == f).Text(kTextNameFormFirst + f);
}

constexpr int32_t Cmd(EditorCommand command) { return static_cast<int32_t>(command); }

struct ItemBinding {
    int32_t code;
    EditorAction action;
    int32_t value;
};

// Codes ending in 01 are the file and option items, in 02 the edit and block items, in 03 the
// search items. The five backup items are 801 plus 10000 to 50000.
constexpr ItemBinding kBarItems[] = {
    {101, EditorAction::kCommand, Cmd(EditorCommand::kNew)},
    {201, EditorAction::kCommand, Cmd(EditorCommand::kOpenFile)},
    {301, EditorAction::kCommand, Cmd(EditorCommand::kSave)},
    {401, EditorAction::kCommand, Cmd(EditorCommand::kSaveAs)},
    {501, EditorAction::kCommand, Cmd(EditorCommand::kPrint)},
    {601, EditorAction::kTabWidth, 0},
    {701, EditorAction::kCommand, Cmd(EditorCommand::kCharacterSet)},
    {10801, EditorAction::kToggleBackup, 0},
    {20801, EditorAction::kToggleContainerBackup, 0},
    {30801, EditorAction::kBackupNameForm, 0},
    {40801, EditorAction::kBackupNameForm, 1},
    {50801, EditorAction::kBackupNameForm, 2},
    {901, EditorAction::kTogglePersistentBlocks, 0},
    {1001, EditorAction::kStoreOptionsAsDefaults, 0},
    {1101, EditorAction::kCommand, Cmd(EditorCommand::kClose)},
    {102, EditorAction::kCommand, Cmd(EditorCommand::kUndo)},
    {202, EditorAction::kCommand, Cmd(EditorCommand::kRedo)},
    {302, EditorAction::kCommand, Cmd(EditorCommand::kCut)},
    {402, EditorAction::kCommand, Cmd(EditorCommand::kCopy)},
    {502, EditorAction::kCommand, Cmd(EditorCommand::kPaste)},
    {602, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock)},
    {702, EditorAction::kSelectAll, 0},
    {802, EditorAction::kCommand, Cmd(EditorCommand::kReadFile)},
    {902, EditorAction::kCommand, Cmd(EditorCommand::kWriteBlock)},
    {1002, EditorAction::kCommand, Cmd(EditorCommand::kPrintBlock)},
    {1102, EditorAction::kCommand, Cmd(EditorCommand::kEditBlock)},
    {103, EditorAction::kCommand, Cmd(EditorCommand::kFind)},
    {203, EditorAction::kCommand, Cmd(EditorCommand::kReplace)},
    {303, EditorAction::kCommand, Cmd(EditorCommand::kFindAgain)},
    {403, EditorAction::kGoToLine, 0},
};

// Here the five backup items are 9 plus 100 to 500, and the other codes run from 0 to 12 without
// 9.
constexpr ItemBinding kWindowPopupItems[] = {
    {0, EditorAction::kCommand, Cmd(EditorCommand::kNew)},
    {1, EditorAction::kCommand, Cmd(EditorCommand::kOpenFile)},
    {2, EditorAction::kCommand, Cmd(EditorCommand::kSave)},
    {3, EditorAction::kCommand, Cmd(EditorCommand::kSaveAs)},
    {4, EditorAction::kCommand, Cmd(EditorCommand::kPrint)},
    {5, EditorAction::kCommand, Cmd(EditorCommand::kPaste)},
    {6, EditorAction::kCommand, Cmd(EditorCommand::kReadFile)},
    {7, EditorAction::kTabWidth, 0},
    {8, EditorAction::kCommand, Cmd(EditorCommand::kCharacterSet)},
    {109, EditorAction::kToggleBackup, 0},
    {209, EditorAction::kToggleContainerBackup, 0},
    {309, EditorAction::kBackupNameForm, 0},
    {409, EditorAction::kBackupNameForm, 1},
    {509, EditorAction::kBackupNameForm, 2},
    {10, EditorAction::kTogglePersistentBlocks, 0},
    {11, EditorAction::kStoreOptionsAsDefaults, 0},
    {12, EditorAction::kCommand, Cmd(EditorCommand::kClose)},
};

constexpr ItemBinding kSelectionPopupItems[] = {
    {0, EditorAction::kCommand, Cmd(EditorCommand::kCut)},
    {1, EditorAction::kCommand, Cmd(EditorCommand::kCopy)},
    {2, EditorAction::kCommand, Cmd(EditorCommand::kPaste)},
    {3, EditorAction::kCommand, Cmd(EditorCommand::kDeleteBlock)},
    {4, EditorAction::kCommand, Cmd(EditorCommand::kWriteBlock)},
    {5, EditorAction::kCommand, Cmd(EditorCommand::kPrintBlock)},
    {6, EditorAction::kCommand, Cmd(EditorCommand::kEditBlock)},
};

template <int N>
EditorActionItem FindItem(const ItemBinding (&items)[N], int32_t code) {
    for (const ItemBinding& item : items) {
        if (item.code == code) return EditorActionItem{item.action, item.value, false};
    }
    // Codes that match no item end here, among them the -1 of a popup closed without a choice.
    return EditorActionItem{EditorAction::kNone, 0, false};
}

}  // namespace

uint32_t EditorMenuStateWord(const EditorMenuState& state) {
    uint32_t word = 0;
    if (state.canUndo) word |= kStateUndo;
    if (state.canRedo) word |= kStateRedo;
    if (state.searchActive) word |= kStateSearch;
    if (state.selection) word |= kStateSelection;
    if (state.oem) word |= kStateOem;
    if (state.options & kOptionPersistentBlocks) word |= kStatePersistent;
    // Turned round against the option: the menu item says "no backup", so its bit is set while
    // backups are off.
    if (!(state.options & kOptionBackup)) word |= kStateBackupOff;
    if (state.options & kOptionNoContainerBackup) word |= kStateContainerBackupOff;
    // The form number is shifted down out of the options and picks one bit: form 2 adds 256 << 2 =
    // 1024. The bits set above add up to 255 at most, so the sum cannot carry into them.
    word += kStateNameFormBase << ((state.options & kOptionNameFormMask) >> kOptionNameFormShift);
    return word;
}

// Writes the bar's pieces to out and returns their number, at most 21 when each possible mark is
// present. An array smaller than kMaxMenuPieces has to allow for that.
int32_t EditorMenuBarPieces(uint32_t word, int32_t* out) {
    Pieces pieces(out);
    pieces.Text(kTextBarFileStart).CheckedIf(word & kStateOem).Text(kTextBarCharacterSet);
    PutBackupItems(pieces, word);
    pieces.CheckedIf(word & kStatePersistent).Text(kTextBarFileEnd);
    pieces.GrayedIf(!(word & kStateUndo)).Text(kTextBarUndo);
    pieces.GrayedIf(!(word & kStateRedo)).Text(kTextBarRedo);
    // The block items sit together in one text, so a whole grayed text is swapped in instead of
    // placing a mark before it.
    pieces.Text(word & kStateSelection ? kTextBarBlockItems : kTextBarBlockItemsGrayed);
    pieces.Text(kTextBarSearchStart).GrayedIf(!(word & kStateSearch)).Text(kTextBarFindAgain);
    return pieces.Count();
}

// The clipboard's state is no part of the word, so it is passed separately.
int32_t EditorWindowPopupPieces(uint32_t word, bool clipboardHasText, int32_t* out) {
    Pieces pieces(out);
    pieces.Text(kTextWindowPopupStart).GrayedIf(!clipboardHasText).Text(kTextWindowPopupPaste);
    pieces.CheckedIf(word & kStateOem).Text(kTextWindowPopupCharacterSet).Text(kTextPopupBackupMenu);
    PutBackupItems(pieces, word);
    pieces.CheckedIf(word & kStatePersistent).Text(kTextWindowPopupEnd);
    return pieces.Count();
}

int32_t EditorSelectionPopupPieces(bool clipboardHasText, int32_t* out) {
    Pieces pieces(out);
    // With text on the clipboard the pieces are 1802, 1803 and the count is 2; without it the gray
    // mark stands between them and the count is 3.
    pieces.Text(kTextSelectionPopupStart).GrayedIf(!clipboardHasText).Text(kTextSelectionPopupPaste);
    return pieces.Count();
}

EditorActionItem EditorMenuBarAction(int32_t menuId) { return FindItem(kBarItems, menuId); }
// The popups reuse the same small codes: 5 is paste here but print block in the selection popup.
// The caller has to ask the function of the popup it showed.
EditorActionItem EditorWindowPopupAction(int32_t itemCode) { return FindItem(kWindowPopupItems, itemCode); }
EditorActionItem EditorSelectionPopupAction(int32_t itemCode) { return FindItem(kSelectionPopupItems, itemCode); }
