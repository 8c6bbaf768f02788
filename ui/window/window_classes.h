#pragma once
#include <windows.h>
// The program's four window classes and the hidden main window that owns
// every program window.

#include "ui/startup/outside_names.h"

const char* ChildWindowClassName();
const char* SubWindowClassName();
const char* PopupWindowClassName();

// Fonts, brushes, the window list, the classes and the hidden main window;
// false when one of them cannot be had.
bool StartWindowing(const UiOutsideNames& names);
void StopWindowing();
