#pragma once
#include <cstdint>
// The whole-window commands of the text editor, shared by its menu bar, its
// keys and its popup menus.

enum class EditorCommand : int32_t {
    kOpenFile = 0,
    kSaveAs = 1,
    kClose = 2,
    kMarkBlockStart = 3,
    kMarkBlockEnd = 4,
    kReadFile = 5,
    kWriteBlock = 6,
    kDeleteBlock = 7,
    kMoveBlock = 8,
    kCopyBlock = 9,
    kIndent = 10,
    kUnindent = 11,
    kTab = 12,
    kDeleteLine = 13,
    kFindAgain = 14,
    kFind = 15,
    kReplace = 16,
    kPrint = 17,
    kPrintBlock = 18,
    kNew = 19,
    kUndo = 20,
    kRedo = 21,
    kCopy = 22,
    kPaste = 23,
    kCut = 24,
    kCharacterSet = 25,
    kSave = 26,
    kEditBlock = 27,
};

// Actions of the menus and keys that are no EditorCommand of their own.
enum class EditorAction : uint8_t {
    kNone,
    kCommand,          // value: the EditorCommand
    kInsertCharacter,  // value: the character
    kBackspace,
    kDeleteForward,
    kSplitLine,
    kMoveCaret,        // value: the CaretMove; extend: Shift held
    kWordLeft,
    kWordRight,
    kPageUp,
    kPageDown,
    kUpperCase,
    kLowerCase,
    kSaveAndClose,
    kGoToLine,
    kTabWidth,
    kPopupMenu,
    kSelectAll,
    kToggleBackup,
    kToggleContainerBackup,
    kBackupNameForm,   // value: the form, 0 to 2
    kTogglePersistentBlocks,
    kStoreOptionsAsDefaults,
    kKeyPrefix,        // Ctrl+K or Ctrl+Q: the next key is read with it
};

struct EditorActionItem {
    EditorAction action;
    int32_t value;
    bool extend;
};

inline EditorActionItem CommandItem(EditorCommand command) {
    return EditorActionItem{EditorAction::kCommand, static_cast<int32_t>(command), false};
}
