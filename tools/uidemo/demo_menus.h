#pragma once
#include "ui/window/window_types.h"
// uidemo's menu page: a window with a menu bar from menu-definition text,
// whose bar items, open popups and menu commands are logged for the checks.

typedef void (*DemoLogFunction)(const char* format, ...);

// Opens the window; returns its serial id, whose input the loop interprets.
WindowSerialId OpenMenuDemo(DemoLogFunction log);
// Ends the popup watcher.
void CloseMenuDemo();
