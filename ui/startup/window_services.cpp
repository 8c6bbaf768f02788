/*
 * Walks the program's window list to redraw, disable or enable its windows, and gathers the
 * windows that a desktop switch must leave alone. The list is a ring whose head, g_WindowList,
 * carries no window, so each walk ends on coming back to it. DisableAllWindows and
 * EnableAllWindows form a pair around a system dialog and share SystemDialogActive.
 */
#include "ui/startup/window_services.h"

#include <shellapi.h>

#include "foundation/tasks/tasks.h"
#include "ui/input/input_loop.h"
#include "ui/startup/owner_windows.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

HWND g_DesktopExemptWindows[kDesktopExemptMax];
int32_t g_DesktopExemptCount;
bool SystemDialogActive;

namespace {

constexpr UINT kRedrawEverything = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;

void EnableEveryWindow(BOOL enable) {
    if (g_MainWindow) EnableWindow(g_MainWindow, enable);
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        EnableWindow(link->window->GetHandle(), enable);
}

void AddExempt(HWND window) {
    // Null handles and anything beyond 20 entries are dropped silently, so callers pass lookup
    // results unchecked.
    if (window && g_DesktopExemptCount < kDesktopExemptMax) g_DesktopExemptWindows[g_DesktopExemptCount++] = window;
}

HWND AutoHideBarAt(UINT edge) {
    APPBARDATA bar = {};
    bar.cbSize = sizeof(bar);
    bar.uEdge = edge;
    return reinterpret_cast<HWND>(SHAppBarMessage(ABM_GETAUTOHIDEBAR, &bar));
}

}  // namespace

void RedrawAllWindows() {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        RedrawWindow(link->window->GetHandle(), nullptr, nullptr, kRedrawEverything);
}

void DisableAllWindows() {
    // Set before the windows are disabled and cleared only after they are enabled again, so the
    // flag covers the whole time they are disabled.
    SystemDialogActive = true;
    ReleaseHeldButton();
    EnableEveryWindow(FALSE);
}

void EnableAllWindows() {
    EnableEveryWindow(TRUE);
    ResetTimeSlice();
    SystemDialogActive = false;
}

void CollectDesktopExemptWindows(bool includeOwn) {
    // The count and the array are rebuilt in place, so a task switch in between could expose a
    // partial list.
    EnterNoSwitch();
    g_DesktopExemptCount = 0;
    AddExempt(FindTaskbarWindow());
    AddExempt(FindWindowA("Progman", "Program Manager"));
    AddExempt(g_MainWindow);
    AddExempt(g_TopmostGuardWindow);
    static const UINT kEdges[] = {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM};
    // At most eight entries are used up to here, four windows and four bars, which leaves at least
    // 12 for the program's own windows.
    for (UINT edge : kEdges) AddExempt(AutoHideBarAt(edge));
    if (includeOwn) {
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
            if (link->window->GetStyle() & kStyleAllDesktops) AddExempt(link->window->GetHandle());
    }
    LeaveNoSwitchNoYield();
}
