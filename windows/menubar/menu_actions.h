#pragma once
#include <cstdint>
// Menu actions of the file windows that keys, status lines and drops share.

class FileWindow;
struct DragItem;

// Marks entries by a file set edited in the file-set dialog: started from
// the selection filter, or from a dropped item (which stays the caller's).
void SelectWithFileSet(FileWindow& window, DragItem* item);
// The file-set dialog on the window's display filter; a change is taken
// (menus, columns and rows follow).
void EditDisplayFilterWithFileSet(FileWindow& window);
// Marks the entries that the named selection index (from 0, in name order
// now) selects; a selection deleted meanwhile does nothing, one that cannot
// be read is reported.
void MarkByNamedSelection(FileWindow& window, int32_t index);
// A choice of the view menu's layout part: the column layout dialog (0), a
// named layout, the file-set dialog on the display filter, a named
// selection as display filter. A change is taken by the window.
void ApplyLayoutChoice(FileWindow& window, int32_t choice);
