#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The drags the windows, menus and dialogs start, as their drag entries
// take them: each makes the DragItem of what was held and hands it to the
// framework's drag start (or, for the menu editor's and the main menu
// window's own entry drags, runs the drag and leaves the delivery to them).
// A drag ends with the button it started with: the one held now.

class WindowBase;
struct Command;
struct DragItem;

// A path of a drive tab, a dialog's row or the command-line window's
// directory, as an item of the kind (DragKind) and mode (DragPathMode).
void DragPathOfRow(const RcString& path, int32_t kind, int32_t mode);
// A row of the options dialog's remembered directories.
void DragRecentDirectory(const RcString& directory);
// A drive button of the main menu window: the drive root "X:".
void DragDriveRoot(const RcString& root, WindowBase* source);
// A palette row: one command (taken) from the window with that serial id.
void DragPaletteCommand(Command* command, int32_t sourceWindow);
// The menu editor's rows and the main menu window's cells: runs the drag
// of the entries the item names (the item stays the caller's); true when
// it landed on the program.
bool RunEntryDrag(DragItem* item, WindowBase* source);
