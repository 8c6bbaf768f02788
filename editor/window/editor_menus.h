#pragma once
#include <cstdint>

#include "editor/window/editor_commands.h"
// The text editor's menu bar and popup menus as sequences of text ids and
// flags, and what their item codes do. The bar depends only on a state word,
// so the window rebuilds it only when the word changes.

// The option word (configuration key "Flags"): the find options in the low
// five bits, then backup, persistent blocks, no backup inside containers and
// the backup name form.
constexpr uint32_t kOptionFindMask = 0x1F;
constexpr uint32_t kOptionBackup = 0x20;
constexpr uint32_t kOptionPersistentBlocks = 0x40;
constexpr uint32_t kOptionNoContainerBackup = 0x80;
constexpr int32_t kOptionNameFormShift = 8;
constexpr uint32_t kOptionNameFormMask = 0x300;
constexpr int32_t kOptionWordLowest = 0;
constexpr int32_t kOptionWordHighest = 767;
constexpr uint32_t kDefaultOptionWord = 290;
constexpr int32_t kBackupNameForms = 3;

struct EditorMenuState {
    bool canUndo, canRedo;
    bool searchActive;  // a search mode other than 0
    bool selection;
    bool oem;
    uint32_t options;   // the option word
};

uint32_t EditorMenuStateWord(const EditorMenuState& state);

// One piece of a menu-definition text: a text id, or a flag put in front of
// the following item.
constexpr int32_t kMenuPieceChecked = -1;
constexpr int32_t kMenuPieceGrayed = -2;
constexpr int32_t kMaxMenuPieces = 32;

// The pieces of the bar for the state word; their count.
int32_t EditorMenuBarPieces(uint32_t word, int32_t* pieces);
// The window popup and the selection popup.
int32_t EditorWindowPopupPieces(uint32_t word, bool clipboardHasText, int32_t* pieces);
int32_t EditorSelectionPopupPieces(bool clipboardHasText, int32_t* pieces);

// What a menu item does: the bar's item ids, and the popups' item codes.
EditorActionItem EditorMenuBarAction(int32_t menuId);
EditorActionItem EditorWindowPopupAction(int32_t itemCode);
EditorActionItem EditorSelectionPopupAction(int32_t itemCode);
