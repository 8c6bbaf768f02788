#pragma once
#include "ui/window/window_types.h"
// uidemo's list page: a multi-selection list of 10,000 rows (every seventh
// marked at first), a grid of text with a caret that the arrow keys move,
// and an idle slider. Its
// geometry, the current and top item, the thumb and the caret are logged
// for the check that drives the page with real input.

typedef void (*DemoListLog)(const char* format, ...);

// Loads the bitmap strip (the arrows) and opens the window; returns its
// serial id, or kNoWindow when the strip is missing.
WindowSerialId OpenListDemo(DemoListLog log);
