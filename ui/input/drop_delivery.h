#pragma once
#include <cstdint>

#include "ui/input/drag_item.h"
// Delivering a drop: the program window under the drop point, its drop
// area there, and the window's OnDrop when the area takes the item's kind.

class WindowBase;
struct HitArea;

// 1 with the window (locked, unless it is source) and its area under the
// item's point; 1 with both null for an item aimed at a taskbar icon; 0
// when nothing takes it there. A window blocked by a modal dialog brings
// its dialog forward instead (0). The window comes forward; the item's
// point becomes client coordinates.
int FindDropTarget(DragItem* item, WindowBase* source, WindowBase** window, HitArea** area);

// Task body (argument: a DragItem it takes over): the window's OnDrop, or
// the taskbar's, when the area takes the item; the item is freed after.
void DeliverDropTask(void* item);
