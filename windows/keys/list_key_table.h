#pragma once
#include <cstdint>
// The keys of a file window's entry list that act on the window itself
// (masks, sorting, listing text, dialogs) rather than on an item: one row
// per key code of the program's key table. Keys without a row go to the
// drive keys and then to the item commands. Free of windows.

// What a key does.
enum class ListKeyAction : int32_t {
    kChooseMask,          // the icon column's mask choice
    kViewChoice,          // the current entry opened in a window type of the user's choice
    kSecondWindow,        // a second window on the shown path
    kContextMenu,         // the context menu of the current entry or the selection
    kCopyListing,         // listing text of the marked entries onto the clipboard
    kMarkByMasks,         // masks chosen from the mask list mark (argument 1) or unmark (0)
    kSelectWithFileSet,   // marks by a file set
    kEditDisplayFilter,   // the file-set dialog on the display filter
    kBrowse,              // the directory browser
    kSort,                // sorts by the criterion in the argument
};

// Which windows a key works in.
enum class ListKeyWindows : int32_t {
    kAll,
    kNotSearchResults,
    kDirectoryTypes,  // directory and multi-directory windows
};

struct ListKeyRow {
    int32_t keyCode;
    ListKeyAction action;
    int32_t argument;
    ListKeyWindows windows;
    // The action opens a dialog, a popup or a window: the input loop is let
    // go first.
    bool opensDialog;
};

// The row of a key in a window of a type (WindowType); null when the key
// has none there.
const ListKeyRow* FindListKey(int32_t keyCode, int32_t windowType);
