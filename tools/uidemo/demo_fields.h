#pragma once
#include "ui/window/window_types.h"
// uidemo's field page: a plain edit field, a path field with its icon and
// browse button, a native combo box and a native text box. Field texts are
// logged with every event, and the combo box's selection and drop-down
// state whenever they change, for the check that drives the page with real
// input.

typedef void (*DemoFieldLog)(const char* format, ...);

// Opens the window; returns its serial id.
WindowSerialId OpenFieldDemo(DemoFieldLog log);
// Stops the watcher of the combo box.
void CloseFieldDemo();
