/*
 * Registers the drag formats, then gives the file set its reader of drop-file blocks.
 */
#include "app/dragdrop/formats/formats_install.h"

#include "app/dragdrop/formats/drag_formats.h"
#include "app/dragdrop/formats/foreign_blocks.h"
#include "menus/sets/file_set/file_set_neighbours.h"

void InstallDragFormats() {
    RegisterDragFormats();
    g_FileSetNeighbours.readDropFileBlock = ReadDropFileBytes;
}
