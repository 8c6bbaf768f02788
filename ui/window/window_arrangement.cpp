/*
 * Decides from three settings which program windows carry WS_EX_APPWINDOW, and gathers records of
 * the placed windows into a sorted list. Both walks follow the ring of links that starts and ends
 * at g_WindowList, hold off task switches meanwhile so that the ring does not change under them,
 * and pass over the main menu window.
 */
#include "ui/window/window_arrangement.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

bool OnShownDesktop(const WindowBase& window) {
    return window.GetDesktop() == g_CurrentDesktop || (window.GetStyle() & kStyleAllDesktops);
}

// Restoring a minimised window first would reach the size protocol, which
// restores it in the program's state too: hiding it is enough for the
// taskbar to read the new style when it shows again.
void ApplyTaskbarButton(WindowBase& window, bool wanted) {
    HWND handle = window.GetHandle();
    const LONG extended = GetWindowLongA(handle, GWL_EXSTYLE);
    const LONG changed = wanted ? extended | WS_EX_APPWINDOW : extended & ~LONG(WS_EX_APPWINDOW);
    // Leaving early spares windows whose style is already right the visible hiding and showing.
    if (changed == extended) return;
    const bool seen = window.GetShowState() != kShowHidden && OnShownDesktop(window);
    if (seen) ShowWindow(handle, SW_HIDE);
    SetWindowLongA(handle, GWL_EXSTYLE, changed);
    if (seen) ShowWindow(handle, window.GetShowState() == kShowMinimized ? SW_SHOWMINNOACTIVE : SW_SHOW);
}

}  // namespace

// The order of the tests ranks the settings: with both the minimised-only and the all-windows
// setting on, a window that is not minimised gets no button.
bool WantsTaskbarButton(uint32_t style, bool minimised) {
    if (TaskbarButtonsForMinimized) return minimised;
    if (TaskbarButtonsForAll) return true;
    if (TaskbarButtonsWithMinimizeBox) return !(style & kStyleNoMinimizeBox);
    return false;
}

void UpdateTaskbarButtons() {
    EnterNoSwitch();
    WindowBase* mainMenu = g_UiUpcalls.mainMenuWindow();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = link->window;
        // A window whose system window could not be created is still in the list, with a null
        // handle.
        if (window == mainMenu || !window->GetHandle()) continue;
        ApplyTaskbarButton(*window, WantsTaskbarButton(window->GetStyle(), window->GetShowState() == kShowMinimized));
    }
    LeaveNoSwitch();
}

void* NewPlacedWindowRect(WindowBase* window) {
    auto* record = static_cast<PlacedWindowRect*>(OperatorNew(sizeof(PlacedWindowRect)));
    // The record holds the serial id and not the pointer, so it stays harmless to keep after the
    // window is deleted.
    record->window = window->GetId();
    window->GetFrameRect(&record->frame);
    return record;
}

void CollectPlacedWindowRects(SortedVector* list, PlacedRecordMaker makeRecord) {
    EnterNoSwitch();
    WindowBase* mainMenu = g_UiUpcalls.mainMenuWindow();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = link->window;
        if (window == mainMenu || !OnShownDesktop(*window)) continue;
        const int32_t state = window->GetShowState();
        // Minimised windows are left out, as their frame is not a place on the desktop.
        if (state == kShowNormal || (state == kShowHidden && (window->GetStyle() & kStyleKeepsPlaceHidden)))
            list->Insert(makeRecord(window));
    }
    LeaveNoSwitch();
}
