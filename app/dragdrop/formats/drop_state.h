#pragma once
#include <cstdint>
// What the program's drop targets tell the drag that the program itself
// runs: whether it ended on one of the program's windows or taskbar icons,
// and on which icon; and the icon a drag hovers over on the taskbar.

struct DropState {
    bool droppedOnProgram;
    int32_t droppedIcon;    // -1: not on a taskbar icon
    int32_t lastHoverIcon;  // -1: none
    uint32_t hoverStart;    // in 64 ms ticks
};
extern DropState g_DropState;
