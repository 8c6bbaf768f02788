#pragma once
// An item dropped on a taskbar icon: a copy to a drive, a command run on a
// drive root, an entry's Command pointed at the dropped data.

struct DragItem;

void DropOnTaskbarIcon(DragItem* item);
