#pragma once
#include <windows.h>
// The program's four window classes and the hidden main window that owns
// every program window.

// Names other processes see; fixed for the product, unique per test program
// so that programs running side by side never meet.
struct UiOutsideNames {
    const char* mainClass;  // the hidden main window's class
    const char* mainTitle;
};

const char* ChildWindowClassName();
const char* SubWindowClassName();
const char* PopupWindowClassName();

// Fonts, brushes, the window list, the classes and the hidden main window;
// false when one of them cannot be had.
bool StartWindowing(const UiOutsideNames& names);
void StopWindowing();
