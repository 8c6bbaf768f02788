#pragma once
#include <cstdint>

#include "ui/window/window_types.h"
// What the file-selection dialog asks of the program's other parts when
// its lists act on an item: replaceable entries whose defaults are the
// item context menu, the item commands and the directory browser. Drags,
// dropped commands and copies go through the drive bar's services
// (windows/holder/drive_bar_services.h), as the drive bar's own do.

class RcString;
class WindowBase;
struct DragItem;
struct ItemRef;

struct FileSelectionServices {
    // The context menu of one item (a path and its drag mode).
    void (*showItemContextMenu)(const RcString& path, int32_t mode, WindowSerialId window);
    // A key on an item; 1 when it was an item command.
    int (*dispatchItemCommand)(WindowSerialId window, int32_t keyCode, const ItemRef& item);
    // The directory browser from path (the start, and the result); true
    // when a directory was chosen.
    bool (*browseDirectory)(WindowBase* owner, RcString* path, int32_t* kind, const RcString& mask,
                            const RcString& title);
    // The first dropped command run on a path (item kind and drag mode).
    void (*runDroppedCommandOnPath)(DragItem* item, const RcString& path, int32_t kind, int32_t mode);
};
extern FileSelectionServices g_FileSelectionServices;
void ResetFileSelectionServices();
