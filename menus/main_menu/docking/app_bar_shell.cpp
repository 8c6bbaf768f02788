/*
 * Routes application-bar calls to the shell through a replaceable pointer and builds the record
 * they take.
 */
#include "menus/main_menu/docking/app_bar_shell.h"

#include "ui/window/window_messages.h"

namespace {
UINT_PTR SystemAppBarMessage(DWORD message, APPBARDATA* data) { return SHAppBarMessage(message, data); }
}  // namespace

AppBarMessageFunction g_AppBarMessage = SystemAppBarMessage;

APPBARDATA MakeAppBarData(HWND window, UINT edge) {
    // Zeroed first: callers set only the rc or lParam their message needs.
    APPBARDATA data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uCallbackMessage = AppBarNoticeMessage;
    data.uEdge = edge;
    return data;
}

void ResetAppBarMessage() { g_AppBarMessage = SystemAppBarMessage; }
