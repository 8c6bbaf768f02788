#pragma once
#include <windows.h>
// velwin_rec's stand-in for drags from other windows: a hidden window of
// class and title kMenuDropRequestClass; each kMenuDropRequestMessage posted
// to it drops an item at a screen point (lParam: x in the low word, y in
// the high word) through the framework's drop delivery. wParam chooses the
// item: kDropTestFile, a file whose name begins with a blank, or
// kDropTestCommand, a Copy command as one menu entry (as the palette drags
// its rows).

constexpr const char kMenuDropRequestClass[] = "VEL_MENUDROP_rec";
constexpr UINT kMenuDropRequestMessage = WM_APP + 1;
constexpr WPARAM kDropTestFile = 0;
constexpr WPARAM kDropTestCommand = 1;

void InstallMenuDropRequests();
