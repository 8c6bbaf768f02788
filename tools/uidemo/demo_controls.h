#pragma once
#include <cstdio>

#include "ui/window/window_types.h"
// uidemo's page of tool tips and drop areas (switch --tips-and-drops): a
// window with tipped cells, overlapping drop areas and a drag source whose
// drops go through the program's drop delivery. It logs the rectangles it
// made, every tip the shared control shows (with the text the control
// holds) and every drop a window receives.

// Opens the page when the switch is among the arguments; false otherwise.
bool OpenTipsAndDropsDemo(int argc, char** argv, FILE* log);
// Whether the main input loop interprets this window's input.
bool TipsAndDropsTakesInput(WindowSerialId window);
