/*
 * Builds a window with a menu bar from a definition text and reports, through a printf-like
 * callback, where the bar items and open popups lie on the screen. The window logs its bar once
 * the menu is set and again at later layouts, and it logs the events it receives. Popups are found
 * by a second thread that polls for them, so the callback is called from two threads. Opening
 * stores the callback first, then creates the window, then the thread; closing stops the thread
 * and waits for it.
 */
#include "tools/uidemo/demo_menus.h"

#include <windows.h>

#include "foundation/text/rc_string.h"
#include "ui/menus/menu_build.h"
#include "ui/window/window_base.h"

namespace {

DemoLogFunction g_DemoLog;
volatile LONG g_WatcherStop;
HANDLE g_Watcher;

// File: Open, Save, a separator and Exit; Edit: Copy, a grayed Paste and
// More with Deep; Help without sub-items.
const char kDemoMenuText[] =
    "root\n"
    "\bFile\n" "\bOpen\n\n" "\bSave\n\n" "\x0b" "E\bxit\n\n" "\n"
    "\bEdit\n" "\bCopy\n\n" "\x07\bPaste\n\n" "\bMore\n" "\bDeep\n\n" "\n" "\n"
    "\bHelp\n\n"
    "\n";
// Must equal the number of top-level entries in kDemoMenuText: File, Edit and Help.
constexpr int32_t kTopItems = 3;

class MenuDemoWindow : public WindowBase {
public:
    explicit MenuDemoWindow(const RcString& title)
        : WindowBase(120, 120, 360, 160, &title, kStyleMenuBar, kIconMainWindow, kNoHelpContext, -1) {
        FinishConstruction();
        AutoString text(RcString{});
        text->InitCStr(kDemoMenuText);
        const int32_t status = SetMenuBar(text);
        const COLORREF colour = GetSysColor(COLOR_MENU);
        g_DemoLog("menuwindow %d status %d width %d colour %02x%02x%02x", GetId(), status, GetMenuBarWidth(),
                  GetRValue(colour), GetGValue(colour), GetBValue(colour));
        LogBarItems();
    }
    void Layout(int32_t, int32_t) override {
        // A layout can arrive before the menu is attached; there is no bar to measure then, and
        // the constructor logs it after SetMenuBar.
        if (GetHandle() && GetMenu(GetHandle())) LogBarItems();
    }
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventMenuCommand) g_DemoLog("menu %d %d", GetId(), event.value);
        g_DemoLog("event %d %d", GetId(), event.id);
        // Has to stay the last use of the object: the log calls above still need GetId().
        if (event.id == kEventCloseRequest) delete this;
        return 0;
    }

private:
    void LogBarItems() {
        RECT client;
        GetClientRect(GetHandle(), &client);
        POINT origin = {0, 0};
        ClientToScreen(GetHandle(), &origin);
        // The client rectangle starts at 0,0, so adding the origin to its right and bottom gives
        // exclusive screen corners: origin 124,160 and a client of 350 by 120 log 124 160 474 280.
        g_DemoLog("menuclient %d %ld %ld %ld %ld", GetId(), origin.x, origin.y, origin.x + client.right,
                  origin.y + client.bottom);
        for (int32_t i = 0; i < kTopItems; ++i) {
            RECT item;
            if (GetMenuItemRect(GetHandle(), GetMenu(GetHandle()), UINT(i), &item))
                g_DemoLog("baritem %d %d %ld %ld %ld %ld", GetId(), i, item.left, item.top, item.right, item.bottom);
        }
    }
};

// Logs every popup menu the system opens, with its items' screen
// rectangles and ids, so a check can click them where they are.
DWORD WINAPI WatchPopups(void*) {
    // The popup logged last. It keeps a popup that stays open over many rounds from being logged
    // again; a different popup handle is logged at once, without a popupclosed line between.
    HWND logged = nullptr;
    while (!g_WatcherStop) {
        // The class name the system gives its menu windows.
        HWND popup = FindWindowA("#32768", nullptr);
        if (popup && IsWindowVisible(popup) && popup != logged) {
            HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
            RECT frame;
            GetWindowRect(popup, &frame);
            const int count = menu ? GetMenuItemCount(menu) : 0;
            for (int i = 0; i < count; ++i) {
                RECT item = {};
                GetMenuItemRect(popup, menu, UINT(i), &item);
                // An item that opens a submenu has no id of its own and is logged with -1.
                g_DemoLog("popupitem %d %ld %ld %ld %ld %d", i, item.left, item.top, item.right, item.bottom,
                          int(GetMenuItemID(menu, i)));
            }
            // Written after the item lines, so whoever reads this line already has the whole
            // popup.
            g_DemoLog("popup %d %ld %ld %ld %ld", count, frame.left, frame.top, frame.right, frame.bottom);
            logged = popup;
        } else if (!popup || !IsWindowVisible(popup)) {
            if (logged) g_DemoLog("popupclosed");
            logged = nullptr;
        }
        Sleep(30);
    }
    return 0;
}

}  // namespace

WindowSerialId OpenMenuDemo(DemoLogFunction log) {
    g_DemoLog = log;
    AutoString title(RcString{});
    title->InitCStr("Velwin demo menus");
    auto* window = new MenuDemoWindow(title);
    // Cleared before the thread starts; a flag left at 1 by an earlier CloseMenuDemo would end the
    // new watcher at once.
    g_WatcherStop = 0;
    g_Watcher = CreateThread(nullptr, 0, WatchPopups, nullptr, 0, nullptr);
    return window->GetId();
}

void CloseMenuDemo() {
    // Lets the caller close without knowing whether this page was opened, and makes a second call
    // do nothing.
    if (!g_Watcher) return;
    InterlockedExchange(&g_WatcherStop, 1);
    // The watcher notices the flag only between rounds, after its sleep of 30 ms. Waiting here
    // means it no longer logs once this returns, so the caller can close the log file.
    WaitForSingleObject(g_Watcher, INFINITE);
    CloseHandle(g_Watcher);
    g_Watcher = nullptr;
}
