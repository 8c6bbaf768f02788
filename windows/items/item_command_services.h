#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// What the item commands reach beyond themselves, as replaceable entries:
// the defaults start real tasks and threads, ask the real windows and show
// the real menus; tests replace them to watch and to step time.

struct Command;

struct ItemCommandServices {
    // Starts a task entry on a Command, which the entry then owns.
    // Default: an ordinary task.
    void (*startCommandTask)(void (*entry)(void* command), Command* command);
    // The path of the window behind the starting one (GetOtherWindowPath).
    RcString (*otherWindowPath)(const RcString& defaultPath, int32_t startingSerial);
    // Opens or closes the CD door on a thread of its own.
    void (*startCdDoor)();
};
extern ItemCommandServices g_ItemCommandServices;
void ResetItemCommandServices();

// What the item context menu reaches: the menu and the window lock it
// hands over (the helper task's clock is the task system's).
struct ItemContextServices {
    int (*showMenu)(const RcString& path, int32_t type, int32_t mode, int show, int32_t caseMode);
    int32_t (*caseModeFor)(const RcString& path);
    // True when the window was locked (false: it is gone).
    bool (*lockWindow)(WindowSerialId window);
    void (*unlockWindow)(WindowSerialId window);
};
extern ItemContextServices g_ItemContextServices;
void ResetItemContextServices();

// The task entries that complete a copy or a pack with the other window's
// path before running it; each owns and runs the Command it is given.
void RunCopyWithOtherTarget(void* command);
void RunPackWithOtherTarget(void* command);
