#pragma once
#include <windows.h>
// velwin_rec's hand into the main menu window, for the host checks: a
// hidden window of class and title kMainMenuRequestClass that takes
//  - kMainMenuDropMessage: drops an item at a screen point (lParam: x in
//    the low word, y in the high word) through the framework's drop
//    delivery; wParam chooses the item: kMainMenuDropThreeFiles, three
//    files of kMainMenuDroppedDirectory as one file list (as the shell
//    hands a multiple selection);
//  - kMainMenuMapMessage: records what the window's caption names along
//    the middle of each row of its current form, as spans of screen x
//    ("main-menu-span Y X0 X1 CAPTION", then "main-menu-map FOLDER FIRST
//    CELLS OPTIONS FORM" with the current folder, first visible cell, cell
//    count, options word and form, and the form's window and client
//    rectangles on the screen, LEFT TOP RIGHT BOTTOM each), so that a
//    check knows where to click; "main-menu-map hidden" when no form
//    shows, "none" without a window;
//  - kMainMenuDragEndMessage: the next drag of entries out of the window
//    ends at a screen point (lParam as above).
// A drive button's drag is recorded ("main-menu-drive-drag X:"), a drag of
// entries too ("main-menu-entry-drag KIND MODE"); the latter is dropped
// where the last drag-end request put it (and not dropped without one).
// Dropped files get View File commands (recorded: "main-menu-file MODE
// PATH"). The recording callback writes one transcript line (what, text).

using MainMenuRecord = void (*)(const char* what, const char* text);

constexpr const char kMainMenuRequestClass[] = "VEL_MAINMENU_rec";
constexpr UINT kMainMenuDropMessage = WM_APP + 1;
constexpr UINT kMainMenuMapMessage = WM_APP + 2;
constexpr UINT kMainMenuDragEndMessage = WM_APP + 3;
constexpr WPARAM kMainMenuDropThreeFiles = 0;
constexpr const char kMainMenuDroppedDirectory[] = "C:\\Dropped Notes";

// The request window and the recording stand-ins of the main menu's
// neighbour entries.
void InstallMainMenuRequests(MainMenuRecord record);
