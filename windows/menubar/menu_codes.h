#pragma once
#include <cstdint>
// Which command of the file windows' menu bar an item code names. A code
// is top menu k, its entry j and a sub-entry m as k + 100 j + 10000 m; the
// bars of search-result windows and of the embedded directory pane lack or
// nest some entries, so their codes are mapped onto the full bar's menus
// and entries. Free of windows (host-tested).

// The full bar's menus.
enum FileWindowMenu : int32_t {
    kPathMenu = 1,
    kListMenu = 2,
    kViewMenu = 3,
    kWindowMenu = 4,
    kUpMenu = 5,
};

// The list menu's entries; its named selections follow from
// kListFirstSelection on.
enum ListMenuEntry : int32_t {
    kListToClipboard = 1,
    kListToEditor = 2,
    kListToPrinter = 3,
    kListBrowse = 4,
    kListMarkAll = 5,
    kListUnmarkAll = 6,
    kListInvertMarks = 7,
    kListSelectByFileSet = 8,
    kListFirstSelection = 9,
};

// The view menu's entries; layout choices follow from kViewFirstLayoutMenuChoice.
enum ViewMenuEntry : int32_t {
    kViewSaveAsDefault = 1,
    kViewInformation = 2,
    kViewUpdate = 3,
    kViewFirstLayoutMenuChoice = 4,
};

// The window menu: four window types, then settings-set entries from
// kWindowFirstSettingsSet (the first saves under a new name).
constexpr int32_t kWindowTypeEntries = 4;
constexpr int32_t kWindowFirstSettingsSet = 5;

struct MenuCommand {
    int32_t menu;   // FileWindowMenu
    int32_t entry;  // from 1; 0 for a top item without entries
};

// How the window's bar differs from the full one.
enum class MenuBarKind {
    kFull,
    kSearchResult,  // no path menu, no browse entry, no Up entry
    kEmbeddedPane,  // the listing entries in a submenu of the list menu
};

MenuCommand DecodeMenuCommand(int32_t code, MenuBarKind kind);

// What a view-menu layout choice n (entry minus kViewFirstLayoutMenuChoice)
// does with layoutCount named layouts.
enum class LayoutMenuChoiceKind {
    kColumnDialog,     // the column layout dialog
    kNamedLayout,      // index: the layout
    kFileSetDialog,    // the file-set dialog on the display filter
    kNamedSelection,   // index: the selection
};
struct LayoutMenuChoice {
    LayoutMenuChoiceKind kind;
    int32_t index;  // from 0
};
LayoutMenuChoice ClassifyLayoutMenuChoice(int32_t choice, int32_t layoutCount);

// The window type each window-menu entry (1 to 4) opens, 0 for others.
int32_t WindowTypeOfMenuEntry(int32_t entry);
