#include "tests/windows/rec/menubar_rec.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr DWORD kPopupPollMilliseconds = 40;
const char kPopupMenuClass[] = "#32768";

void (*g_Record)(const char* what, const char* text);

// Records the items of a popup menu of this process once it shows: a line
// "menu-popup COUNT" and one "menu-popup-item INDEX LEFT TOP RIGHT BOTTOM ID
// STATE" per item, so a check can click an item where it is. Menus run
// their own modal loop, in which the program answers no probe.
void RecordPopup(HWND popup, HMENU menu) {
    const int count = GetMenuItemCount(menu);
    char line[160];
    snprintf(line, sizeof line, "%d", count);
    g_Record("menu-popup", line);
    for (int i = 0; i < count; ++i) {
        RECT item = {};
        GetMenuItemRect(popup, menu, UINT(i), &item);
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        snprintf(line, sizeof line, "%d %ld %ld %ld %ld %d %s", i, item.left, item.top, item.right, item.bottom,
                 int(GetMenuItemID(menu, i)),
                 state == UINT(-1) ? "-" : (state & MF_GRAYED) ? "greyed" : (state & MF_SEPARATOR) ? "separator" : "-");
        g_Record("menu-popup-item", line);
    }
}

DWORD WINAPI WatchPopupMenus(void*) {
    HWND recorded = nullptr;
    HMENU recordedMenu = nullptr;
    const DWORD self = GetCurrentProcessId();
    for (;;) {
        HWND popup = FindWindowA(kPopupMenuClass, nullptr);
        DWORD owner = 0;
        if (popup) GetWindowThreadProcessId(popup, &owner);
        if (popup && owner == self && IsWindowVisible(popup)) {
            auto menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
            if (menu && (popup != recorded || menu != recordedMenu)) {
                RecordPopup(popup, menu);
                recorded = popup;
                recordedMenu = menu;
            }
        } else {
            recorded = nullptr;
            recordedMenu = nullptr;
        }
        Sleep(kPopupPollMilliseconds);
    }
}

}  // namespace

void InstallWindowMenusRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    if (HANDLE watcher = CreateThread(nullptr, 0, WatchPopupMenus, nullptr, 0, nullptr)) CloseHandle(watcher);
}
