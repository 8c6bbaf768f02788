#pragma once
#include "ui/window/window_types.h"
// uidemo's button page: push buttons (one that repeats while held), check
// boxes and a cell area, whose rectangles, colours and events are logged
// for the checks that drive them with real input.

typedef void (*DemoButtonLog)(const char* format, ...);

// Loads the bitmap strip (the check mark) and opens the window; returns its
// serial id, or kNoWindow when the strip is missing.
WindowSerialId OpenButtonDemo(DemoButtonLog log);
