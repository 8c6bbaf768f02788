/*
 * Keeps the program's windows in a circular doubly linked list threaded through each window's own
 * link_, and the hidden windows of each desktop in separate counted lists. Linking, unlinking and
 * searching run in no-switch regions, so that no other task changes the links midway. LinkWindow
 * makes a window findable by serial or handle, and UnlinkWindow takes it out of both kinds of
 * list. InitWindowList has to run before hidden windows can be recorded.
 */
#include "ui/window/window_list.h"

#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/window_base.h"

// The head is a sentinel without a window. Pointing at itself means empty, so linking needs no
// null checks and a search ends when it comes back here.
WindowLink g_WindowList = {&g_WindowList, &g_WindowList, nullptr};
WindowSerialId g_NextWindowSerial;
WindowBase* g_WindowUnderConstruction;
CountedList* g_HiddenWindows[kDesktopCount];
int32_t g_CurrentDesktop;
bool g_ProgramShown;
bool LastInputWasKeyboard;
bool g_UserInterfaceEnding;
HWND g_MainWindow;
WorkArea g_WorkArea;

void InitWindowList() {
    // This drops whatever was linked, so no window may be listed yet; hidden-window lists that
    // already exist are kept.
    g_WindowList.next = g_WindowList.prev = &g_WindowList;
    for (CountedList*& list : g_HiddenWindows)
        if (!list) list = NewCountedList();
    UpdateWorkArea();
}

void FreeWindowList() {
    for (CountedList*& list : g_HiddenWindows) {
        if (!list) continue;
        // The lists own their entry records but not the windows these point to.
        for (int32_t i = list->Count() - 1; i >= 0; --i) delete static_cast<HiddenWindowEntry*>(list->RemoveAt(i));
        DeletePlainList(list);
        list = nullptr;
    }
}

void UpdateWorkArea() {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area.left = area.top = 0;
        area.right = GetSystemMetrics(SM_CXSCREEN);
        area.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    g_WorkArea.left = area.left;
    g_WorkArea.top = area.top;
    // With a work area from 0,40 to 1920,1080 the height is 1040 and originTop is 40.
    g_WorkArea.width = area.right - area.left;
    g_WorkArea.height = area.bottom - area.top;
    g_WorkArea.originLeft = area.left;
    g_WorkArea.originTop = area.top;
}

WindowBase* WindowFromLink(WindowLink* link) { return link->window; }

void LinkWindow(WindowBase* window) {
    EnterNoSwitch();
    window->link_.window = window;
    window->link_.next = g_WindowList.next;
    window->link_.prev = &g_WindowList;
    // The old first window is reached through g_WindowList.next, so its back pointer must be set
    // before the next line overwrites that.
    g_WindowList.next->prev = &window->link_;
    g_WindowList.next = &window->link_;
    LeaveNoSwitch();
}

void UnlinkWindow(WindowBase* window) {
    EnterNoSwitch();
    // A null next marks a window that is not linked, so a second unlink leaves the neighbours
    // alone.
    if (window->link_.next) {
        window->link_.prev->next = window->link_.next;
        window->link_.next->prev = window->link_.prev;
        window->link_.next = window->link_.prev = nullptr;
    }
    RemoveHiddenWindow(window);
    LeaveNoSwitch();
}

void RemoveHiddenWindow(WindowBase* window) {
    for (CountedList* list : g_HiddenWindows) {
        if (!list) continue;
        // Counting down keeps the indexes still to be visited valid after a removal.
        for (int32_t i = list->Count() - 1; i >= 0; --i) {
            auto* entry = static_cast<HiddenWindowEntry*>(list->GetAt(i));
            if (entry->window == window) delete static_cast<HiddenWindowEntry*>(list->RemoveAt(i));
        }
    }
}

void AppendHiddenWindow(int32_t desktop, HWND handle, WindowBase* window) {
    CountedList* list = g_HiddenWindows[desktop];
    if (!list) return;
    list->InsertAt(new HiddenWindowEntry{handle, window}, list->Count());
}

int32_t HiddenWindowCount(int32_t desktop) {
    return g_HiddenWindows[desktop] ? g_HiddenWindows[desktop]->Count() : 0;
}

WindowBase* FindWindowBySerial(WindowSerialId id) {
    WindowBase* found = nullptr;
    EnterNoSwitch();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        if (window->GetId() == id) {
            found = window;
            break;
        }
    }
    LeaveNoSwitchNoYield();
    return found;
}

WindowBase* LockWindowBySerial(WindowSerialId id) {
    for (;;) {
        WindowBase* window = FindWindowBySerial(id);
        if (!window) return nullptr;
        // The lock is taken only when it was seen free, so that no wait comes between finding the
        // window and holding it.
        if (!window->Lock().IsHeld()) {
            window->Lock().Lock();
            return window;
        }
        // The holder may destroy the window: wait, then look it up again.
        YieldWaiting();
    }
}

void UnlockWindowBySerial(WindowSerialId id) {
    WindowBase* window = FindWindowBySerial(id);
    // A handler may have destroyed the window meanwhile; then there is nothing left to unlock.
    if (window) window->Lock().Unlock();
}

WindowBase* FindWindowObject(HWND handle) {
    WindowBase* found = nullptr;
    EnterNoSwitch();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = WindowFromLink(link);
        if (window->GetHandle() == handle) {
            found = window;
            break;
        }
    }
    LeaveNoSwitchNoYield();
    return found;
}
