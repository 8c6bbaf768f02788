/*
 * Keeps a list of hidden windows per desktop and moves top-level windows between the screen and
 * those lists. A switch appends the visible managed windows to the current desktop's list and
 * hides them, then makes the new desktop current and shows what its list holds. An entry taken out
 * of a list here is also deleted. Changes to the lists run between EnterNoSwitch and
 * LeaveNoSwitch, and these pairs nest.
 */
#include "ui/window/desktops.h"

#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "ui/controls/tool_tips.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

int32_t g_DesktopCount = kDesktopCount;

namespace {

bool IsMainMenuWindow(const WindowBase* window) {
    return window && window == g_UiUpcalls.mainMenuWindow();
}

// Guards the index into g_HiddenWindows. The bound is kDesktopCount, not g_DesktopCount, so the
// list of a desktop outside the count in use stays reachable.
bool DesktopIndexValid(int32_t desktop) { return desktop >= 0 && desktop < kDesktopCount; }

// Hides a window of the current desktop into its list.
BOOL CALLBACK HideManagedWindow(HWND handle, LPARAM desktop) {
    // TRUE goes on to the next window; FALSE would end the enumeration and leave the remaining
    // windows on screen.
    if (!IsWindowVisible(handle) || !DesktopManagesWindow(handle)) return TRUE;
    AppendHiddenWindow(static_cast<int32_t>(desktop), handle, FindWindowObject(handle));
    ShowWindow(handle, SW_HIDE);
    return TRUE;
}

void ShowOwnWindow(HWND handle, const WindowBase& window) {
    switch (window.GetShowState()) {
    case kShowNormal:
        ShowWindow(handle, SW_RESTORE);
        break;
    case kShowMinimized:
        ShowWindow(handle, SW_SHOWMINNOACTIVE);
        break;
    default:
        ShowWindow(handle, SW_HIDE);
        break;
    }
}

void ShowForeignWindow(HWND handle) {
    ShowWindow(handle, SW_SHOW);
    SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void RemoveHiddenHandle(HWND handle) {
    for (CountedList* list : g_HiddenWindows) {
        // Runs backwards so that a removal does not shift the entries still to be checked. A null
        // list starts at -1 and is skipped.
        for (int32_t i = list ? list->Count() - 1 : -1; i >= 0; --i) {
            if (static_cast<HiddenWindowEntry*>(list->GetAt(i))->handle == handle)
                delete static_cast<HiddenWindowEntry*>(list->RemoveAt(i));
        }
    }
}

}  // namespace

bool DesktopManagesWindow(HWND handle) {
    if (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD) return false;
    // Whatever list of exempt windows is in force, these two belong to
    // every desktop.
    if (handle == g_MainWindow || handle == g_ToolTipControl) return false;
    if (g_UiUpcalls.isDesktopExempt(handle)) return false;
    const WindowBase* window = FindWindowObject(handle);
    // A handle without a window object counts as another program's window and is managed.
    return !window || !(window->GetStyle() & kStyleAllDesktops);
}

void ShowDesktopWindows(int32_t desktop, bool includeMainMenu) {
    if (!DesktopIndexValid(desktop) || !g_HiddenWindows[desktop]) return;
    EnterNoSwitch();
    CountedList* list = g_HiddenWindows[desktop];
    // The list holds the windows from the top of the z-order down: the
    // bottom one is shown first, so the top one ends on top again.
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
        auto* entry = static_cast<HiddenWindowEntry*>(list->GetAt(i));
        // A main menu window that was not asked for keeps its entry, so a later call can still
        // show it.
        if (entry->window && IsMainMenuWindow(entry->window) && !includeMainMenu) continue;
        list->RemoveAt(i);
        if (IsWindow(entry->handle)) {
            if (entry->window)
                ShowOwnWindow(entry->handle, *entry->window);
            else
                ShowForeignWindow(entry->handle);
        }
        delete entry;
    }
    LeaveNoSwitch();
}

void SwitchDesktop(int32_t desktop) {
    // With three desktops in use, a request for 7 becomes 2. A negative index is not clamped but
    // refused by the next check.
    if (desktop >= g_DesktopCount) desktop = g_DesktopCount - 1;
    if (!DesktopIndexValid(desktop)) return;
    EnterNoSwitch();
    if (desktop != g_CurrentDesktop) {
        // Must run before g_CurrentDesktop changes: the old index names the list that receives the
        // hidden windows.
        EnumWindows(HideManagedWindow, g_CurrentDesktop);
        g_CurrentDesktop = desktop;
        ShowDesktopWindows(desktop, true);
    }
    LeaveNoSwitch();
}

void ShowAllDesktopWindows(bool includeMainMenu) {
    EnterNoSwitch();
    // g_ProgramShown settles the order: the current desktop's windows come before those on all
    // desktops while it is false, after them while it is true.
    if (!g_ProgramShown) ShowDesktopWindows(g_CurrentDesktop, includeMainMenu);
    for (WindowLink* link = g_WindowList.prev; link != &g_WindowList; link = link->prev) {
        WindowBase* window = WindowFromLink(link);
        if (!(window->GetStyle() & kStyleAllDesktops) || !window->GetHandle()) continue;
        if (IsMainMenuWindow(window) && !includeMainMenu) continue;
        ShowOwnWindow(window->GetHandle(), *window);
    }
    if (g_ProgramShown) ShowDesktopWindows(g_CurrentDesktop, includeMainMenu);
    LeaveNoSwitch();
}

void MoveWindowToDesktop(HWND handle, int32_t desktop) {
    if (!DesktopIndexValid(desktop) || desktop == g_CurrentDesktop) return;
    if (!handle || !DesktopManagesWindow(handle)) return;
    EnterNoSwitch();
    WindowBase* window = FindWindowObject(handle);
    // Older entries go first, so the window ends up on one list only and a second desktop does not
    // show it too.
    RemoveHiddenHandle(handle);
    if (window) window->SetDesktop(desktop);
    AppendHiddenWindow(desktop, handle, window);
    ShowWindow(handle, SW_HIDE);
    LeaveNoSwitch();
}

void ActivateNextWindow() {
    WindowBase* menu = g_UiUpcalls.mainMenuWindow();
    if (!menu || !menu->GetHandle() || !g_UiUpcalls.mainMenuIsAppBar()) return;
    const HWND active = GetActiveWindow();
    if (active != menu->GetHandle() && active != g_MainWindow) return;
    EnterNoSwitch();
    for (HWND handle = GetWindow(menu->GetHandle(), GW_HWNDNEXT); handle; handle = GetWindow(handle, GW_HWNDNEXT)) {
        if (!IsWindowVisible(handle) || handle == g_MainWindow) continue;
        // The first visible window below the menu, other than the main window, decides: if it has
        // no window object, nothing is activated.
        if (!FindWindowObject(handle)) break;
        if (IsIconic(handle))
            ShowWindow(handle, SW_SHOW);
        else
            SetActiveWindow(handle);
        break;
    }
    LeaveNoSwitch();
}
