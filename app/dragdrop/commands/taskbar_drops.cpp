#include "app/dragdrop/commands/taskbar_drops.h"

void DropOnTaskbarIcon(DragItem*) {}
