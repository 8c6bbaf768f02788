#pragma once
#include <oleidl.h>
#include <windows.h>
// The drop target of a program window, or of the taskbar (no window).

class WindowBase;

// A new target with no reference yet (AddRef it).
IDropTarget* NewDropTarget(WindowBase* window);
