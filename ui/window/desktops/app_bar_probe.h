#pragma once
#include <windows.h>
// Whether another program's window is docked as an application bar (a
// toolbar at a screen edge). Desktop switching leaves such bars alone: the
// shell keeps their space, and hiding one would leave a hole at the edge.

// Tries to register the window as a new application bar: the shell refuses
// a window that already is one. A window it accepts is unregistered at
// once, so the probe leaves every window as it found it.
bool IsApplicationBar(HWND window);
