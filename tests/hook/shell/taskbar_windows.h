#pragma once
#include <windows.h>

#include <string>
// What a check asks about the windows of the shell desktop, from inside
// Wine (the desktop's windows are no X windows of their own).

// The visible top-level windows whose title starts with the prefix, one
// "TITLE|LEFT TOP RIGHT BOTTOM" text each, joined by tabs.
std::string DescribeWindowsTitled(const char* prefix);

// The push buttons of the first visible top-level window whose title starts
// with the prefix: "TEXT X Y" (the button's middle on the screen) each,
// joined by tabs; empty when there is no such window.
std::string DescribeButtonsOf(const char* prefix);

// The visible top-level windows in z-order from the top: "CLASS|TITLE"
// each, with "|topmost" for those that stay on top, joined by tabs.
std::string DescribeVisibleWindowsInOrder();

// How many popup menus show.
int CountVisiblePopupMenus();

// The class of the window that holds the mouse capture in the thread of
// the window, or "none".
std::string CaptureHolderOfThreadOf(HWND window);

// Whether the window's thread answers a sent message within the time.
bool WindowAnswers(HWND window, UINT milliseconds);
