/*
 * Finds the action for a key pressed in a file window's list. Each row of a constant table gives a
 * key code, an action with its argument and the window types it works in. The lookup returns a
 * pointer into that table, valid for the whole run, or null when the key is unknown or does not
 * work in the given window type.
 */
#include "windows/keys/list_key_table.h"

#include "windows/columns/sort_keys.h"
#include "windows/description/description_sizes.h"

namespace {

// Key codes of the program's key table.
enum ListKeyCode : int32_t {
    kKeySlash = '/',
    kKeyCtrlEnter = 274,
    kKeyCtrlMinus = 281,
    kKeyApps = 283,
    kKeyCtrlInsert = 318,
    kKeyAltNumPlus = 368,
    kKeyAltNumMinus = 369,
    kKeyAltNumStar = 370,
    kKeyAltNumSlash = 371,
    // The same code as CtrlLetterKey('G') gives: 386 + 6 = 392.
    kKeyCtrlG = 392,
    kKeyShiftF10 = 485,
    kKeyCtrlF3 = 490,
    kKeyCtrlF4 = 491,
    kKeyCtrlF5 = 492,
    kKeyCtrlF6 = 493,
    kKeyCtrlF7 = 494,
    kKeyCtrlF8 = 495,
    kKeyAltF10 = 509,
};

// Arguments of kMarkByMasks, which let Alt with the numeric plus and minus share one action.
constexpr int32_t kMark = 1;
constexpr int32_t kUnmark = 0;
constexpr int32_t kNoArgument = 0;

using A = ListKeyAction;
using W = ListKeyWindows;

// The third value depends on the action: a mark state for kMarkByMasks, a sort column for kSort.
// Keys with the same effect, such as Ctrl+G and Alt+F10, have a row each.
constexpr ListKeyRow kListKeys[] = {
    {kKeySlash, A::kChooseMask, kNoArgument, W::kAll, true},
    {kKeyCtrlEnter, A::kViewChoice, kNoArgument, W::kAll, true},
    {kKeyCtrlMinus, A::kSecondWindow, kNoArgument, W::kDirectoryTypes, false},
    {kKeyApps, A::kContextMenu, kNoArgument, W::kAll, true},
    {kKeyShiftF10, A::kContextMenu, kNoArgument, W::kAll, true},
    {kKeyCtrlInsert, A::kCopyListing, kNoArgument, W::kAll, false},
    {kKeyAltNumPlus, A::kMarkByMasks, kMark, W::kAll, true},
    {kKeyAltNumMinus, A::kMarkByMasks, kUnmark, W::kAll, true},
    {kKeyAltNumStar, A::kSelectWithFileSet, kNoArgument, W::kAll, true},
    {kKeyAltNumSlash, A::kEditDisplayFilter, kNoArgument, W::kAll, true},
    {kKeyCtrlG, A::kBrowse, kNoArgument, W::kNotSearchResults, true},
    {kKeyAltF10, A::kBrowse, kNoArgument, W::kNotSearchResults, true},
    {kKeyCtrlF3, A::kSort, kSortColumnByName, W::kAll, false},
    {kKeyCtrlF4, A::kSort, kSortColumnByExtension, W::kAll, false},
    {kKeyCtrlF5, A::kSort, kSortColumnByModification, W::kAll, false},
    {kKeyCtrlF6, A::kSort, kSortColumnBySize, W::kAll, false},
    {kKeyCtrlF7, A::kSort, kSortColumnByAttributes, W::kAll, false},
    {kKeyCtrlF8, A::kSort, kSortColumnByPath, W::kAll, false},
};

bool WorksIn(ListKeyWindows windows, int32_t windowType) {
    switch (windows) {
    case W::kAll: return true;
    case W::kNotSearchResults: return windowType != kSearchResultWindow;
    case W::kDirectoryTypes: return windowType == kDirectoryWindow || windowType == kMultiDirectoryWindow;
    }
    // A value outside the enumeration works in no window.
    return false;
}

}  // namespace

const ListKeyRow* FindListKey(int32_t keyCode, int32_t windowType) {
    for (const ListKeyRow& row : kListKeys) {
        // The first row with the key decides, even when its window type does not fit. A second row
        // for the same key, meant for other window types, would never be reached.
        if (row.keyCode == keyCode) return WorksIn(row.windows, windowType) ? &row : nullptr;
    }
    return nullptr;
}
