#include "ui/window/desktops/app_bar_probe.h"

#include <shellapi.h>

#include "ui/window/window_messages.h"

bool IsApplicationBar(HWND window) {
    // The record's size differs between 32- and 64-bit programs: the shell
    // refuses a registration that gives the other one.
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = AppBarNoticeMessage;
    if (!SHAppBarMessage(ABM_NEW, &bar)) return true;
    SHAppBarMessage(ABM_REMOVE, &bar);
    return false;
}
