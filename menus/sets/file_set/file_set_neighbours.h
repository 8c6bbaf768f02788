#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/text/rc_string.h"
// What the file-set dialog reaches outside itself: the reader of the
// clipboard's drop-file block, the names of dropped listing lines and
// operands, the mask chooser, the popup and the checks of the file system.
// Each entry has a default; tests replace them.

class WindowBase;
struct CountedList;
struct DragItem;
struct SortedVector;

struct FileSetNeighbours {
    // The paths of a drop-file block another program put on the clipboard
    // (size bytes at block): a list of path strings the caller frees
    // (DeleteStringList), or null when the block fails the reader's checks.
    // Default: null for every block, so that no foreign list is taken as it
    // stands until the checked reader is there.
    CountedList* (*readDropFileBlock)(const void* block, size_t size);
    // Whether the clipboard holds a drop-file block. Default: the system's
    // answer.
    bool (*clipboardHasFileList)();
    // The file names of a text drag's lines (the listing's directory and
    // special lines left out): a list the caller frees, or null. Default:
    // null.
    CountedList* (*droppedLineNames)(void* listingText);
    // The name parts of the operands of a dropped file or directory, a list
    // the caller frees, or null. Default: the name part of the dropped path.
    CountedList* (*droppedOperandNames)(DragItem* item);
    // The mask chooser with several choices: a new vector of the chosen
    // masks (owning; ClearStringVector and delete), or null when cancelled.
    // Default: the file-mask list dialog.
    SortedVector* (*chooseMasks)(WindowBase* owner);
    // The text popup: the chosen entry from 0, or -1. Default: the text
    // popup menu.
    int32_t (*trackPopup)(const RcString& lines);
    // Whether a path names a directory; a path whose attributes cannot be
    // read counts as one. Default: the file system's attributes.
    bool (*isDirectoryPath)(const RcString& path);
};
extern FileSetNeighbours g_FileSetNeighbours;
void ResetFileSetNeighbours();
