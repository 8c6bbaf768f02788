#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// What the file windows' keys and mouse actions hand on to the item
// commands. The entries start as the item commands themselves; the
// program's recording build puts recorders in front of them.

struct ItemRef;

struct KeysServices {
    int (*dispatchItemCommand)(WindowSerialId window, int32_t keyCode, const ItemRef& item);
    void (*showItemContextMenu)(const RcString& path, int32_t mode, WindowSerialId window);
};
extern KeysServices g_KeysServices;
