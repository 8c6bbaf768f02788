#include "app/dragdrop/formats/formats_install.h"

#include "app/dragdrop/formats/drag_formats.h"

void InstallDragFormats() { RegisterDragFormats(); }
