#include "app/dragdrop/start/drag_start.h"

#include "ui/input/drag_item.h"

void StartDrag(DragItem* item, CountedList*, bool, int32_t*, bool) { FreeDragItem(item); }

bool DoDragOperation(DragItem*, CountedList*, bool, int32_t*, bool, bool) { return false; }
