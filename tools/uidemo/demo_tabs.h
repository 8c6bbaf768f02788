#pragma once
#include "tools/uidemo/demo_menus.h"
// uidemo's tab page: a window with a tab strip over a page whose contents
// name the selected tab; every layout logs the tabs' rectangles and letters
// and the selected index, so the checks can click tabs and press keys.

// Opens the window; returns its serial id, whose input the loop interprets.
WindowSerialId OpenTabDemo(DemoLogFunction log);
