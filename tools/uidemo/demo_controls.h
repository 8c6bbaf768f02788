#pragma once
#include "ui/window/window_types.h"
// uidemo's page of tool tips and drop areas: a window with tipped cells,
// overlapping drop areas and a drag source whose drops go through the
// program's drop delivery. It logs the rectangles it made, every tip the
// shared control shows (with the text the control holds) and every drop
// the window receives.

// Opens the page; answers the window whose input the main loop interprets.
WindowSerialId OpenTipsAndDropsDemo(void (*log)(const char* format, ...));
