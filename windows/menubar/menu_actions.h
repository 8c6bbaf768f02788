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
