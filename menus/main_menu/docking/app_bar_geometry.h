#pragma once
#include <cstdint>

#include "menus/main_menu/docking/auto_hide_step.h"
// Where the docked main menu window wants to stand: a band of one or two
// rows across the whole screen at its top or bottom edge, and how the
// shell's answer to that wish is taken.

// The client rectangle of the band: the screen width plus one pixel; at the
// top from 0 down to the band height, at the bottom reaching one pixel below
// the screen.
BarRect WantedBandRect(int32_t screenWidth, int32_t screenHeight, int32_t bandHeight, bool bottomEdge);

// The shell may move or shrink the asked rectangle (another bar at that
// edge): its answer is taken with the asked height, the bar standing on the
// answered top edge (top) or bottom edge (bottom).
BarRect KeepHeightOfAnswer(const BarRect& asked, const BarRect& answered, bool bottomEdge);
