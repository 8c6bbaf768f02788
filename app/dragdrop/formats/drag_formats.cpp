#include "app/dragdrop/formats/drag_formats.h"

DragFormats g_DragFormats;

void RegisterDragFormats() {}
