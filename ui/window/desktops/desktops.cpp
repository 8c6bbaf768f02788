#include "ui/window/desktops/desktops.h"

#include <cstring>

#include "foundation/containers/counted_list.h"
#include "foundation/system/later_calls.h"
#include "foundation/tasks/tasks.h"
#include "ui/controls/tool_tips.h"
#include "ui/startup/window_services.h"
#include "ui/ui_upcalls.h"
#include "ui/window/desktops/app_bar_probe.h"
#include "ui/window/desktops/parked_windows_record.h"
#include "ui/window/window_at_point.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

int32_t g_DesktopCount = kDesktopCount;

namespace {

// Room for the class name of the program's windows and one character more,
// so a longer name does not compare equal.
constexpr int kClassNameRoom = 16;
// The walk's parameter: 0 parks for the current desktop; otherwise the
// desktop + 1 in the low word and the list position above it, for the
// windows of one other program.
constexpr LPARAM kParkForCurrentDesktop = 0;
constexpr int kParkPositionShift = 16;
constexpr LPARAM kParkDesktopMask = 0xFFFF;

// What one walk over the top-level windows parks.
struct ParkingWalk {
    DWORD ownProcess;
    DWORD targetProcess;
    bool ownOnly;
};
ParkingWalk g_Walk;

LPARAM ParkOnDesktopAt(int32_t desktop, int32_t position) {
    return (LPARAM(position) << kParkPositionShift) | LPARAM(desktop + 1);
}

bool IsMainMenuWindow(const WindowBase* window) {
    return window && window == g_UiUpcalls.mainMenuWindow();
}

bool DesktopIndexValid(int32_t desktop) { return desktop >= 0 && desktop < kDesktopCount; }

DWORD ProcessOf(HWND handle) {
    DWORD process = 0;
    GetWindowThreadProcessId(handle, &process);
    return process;
}

bool IsExempt(HWND handle) {
    return handle == g_MainWindow || handle == g_ToolTipControl || g_UiUpcalls.isDesktopExempt(handle);
}

bool IsOwnWindowClass(HWND handle) {
    char name[kClassNameRoom];
    return GetClassNameA(handle, name, sizeof(name)) && strcmp(name, ChildWindowClassName()) == 0;
}

void InsertHiddenWindow(int32_t desktop, int32_t position, HWND handle, WindowBase* window) {
    CountedList* list = g_HiddenWindows[desktop];
    if (!list) return;
    if (position > list->Count()) position = list->Count();
    list->InsertAt(new HiddenWindowEntry{handle, window}, position);
}

// Another program's window is listed on one desktop at most.
void RemoveForeignEntries(HWND handle) {
    for (CountedList* list : g_HiddenWindows) {
        for (int32_t i = list ? list->Count() - 1 : -1; i >= 0; --i) {
            auto* entry = static_cast<HiddenWindowEntry*>(list->GetAt(i));
            if (entry->handle == handle && !entry->window) delete static_cast<HiddenWindowEntry*>(list->RemoveAt(i));
        }
    }
}

// Another program's thread hides its window: a hung program cannot block
// the switch.
void ParkForeignWindow(HWND handle, int32_t desktop, int32_t position) {
    RemoveForeignEntries(handle);
    InsertHiddenWindow(desktop, position, handle, nullptr);
    ShowWindowWithoutWaiting(handle, SW_HIDE);
    RecordParkedWindow(handle);
}

void ParkOwnWindow(HWND handle, WindowBase* window, int32_t desktop, int32_t position) {
    RemoveHiddenWindow(window);
    window->SetDesktop(desktop);
    InsertHiddenWindow(desktop, position, handle, window);
    ShowWindow(handle, SW_HIDE);
}

// EnumWindows callback. Parking for the current desktop inserts at the
// front, so the list ends in reverse z-order and the top window is shown
// last, on top again.
BOOL CALLBACK ParkWindow(HWND handle, LPARAM how) {
    if (!IsWindowVisible(handle) || IsExempt(handle)) return TRUE;
    const bool forCurrent = how == kParkForCurrentDesktop;
    const int32_t desktop = forCurrent ? g_CurrentDesktop : int32_t(how & kParkDesktopMask) - 1;
    const int32_t position = forCurrent ? 0 : int32_t(how >> kParkPositionShift);
    const DWORD process = ProcessOf(handle);
    const bool foreign = forCurrent ? process != g_Walk.ownProcess : process == g_Walk.targetProcess;
    if (foreign) {
        if (!g_Walk.ownOnly && !IsApplicationBar(handle)) ParkForeignWindow(handle, desktop, position);
        return TRUE;
    }
    if (!forCurrent || !IsOwnWindowClass(handle)) return TRUE;
    WindowBase* window = FindWindowObject(handle);
    if (window && !(window->GetStyle() & kStyleAllDesktops)) ParkOwnWindow(handle, window, desktop, 0);
    return TRUE;
}

void ShowOwnWindowByState(HWND handle, const WindowBase& window) {
    switch (window.GetShowState()) {
    case kShowNormal:
        ShowWindow(handle, SW_RESTORE);
        SetForegroundWindow(handle);
        break;
    case kShowMinimized:
        ShowWindow(handle, SW_MINIMIZE);
        break;
    default:
        break;
    }
}

// The program's windows on all desktops, when the program shows itself.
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
    ForgetParkedWindow(handle);
    if (!IsWindow(handle)) return;
    ShowWindowWithoutWaiting(handle, SW_SHOW);
    SetForegroundWindow(handle);
}

// Whether an entry of desktop index still stands for a window shown there.
bool BelongsToDesktop(const WindowBase& window, int32_t desktop, bool includeMainMenu) {
    if (IsMainMenuWindow(&window) && !includeMainMenu) return false;
    return window.GetDesktop() == desktop || (window.GetStyle() & kStyleAllDesktops);
}

}  // namespace

bool DesktopManagesWindow(HWND handle) {
    if (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD) return false;
    // Whatever list of exempt windows is in force, these two belong to
    // every desktop.
    if (handle == g_MainWindow || handle == g_ToolTipControl) return false;
    if (g_UiUpcalls.isDesktopExempt(handle)) return false;
    const WindowBase* window = FindWindowObject(handle);
    return !window || !(window->GetStyle() & kStyleAllDesktops);
}

bool DesktopInUse(LPARAM desktop) { return desktop >= 0 && desktop < g_DesktopCount && desktop < kDesktopCount; }

void HideDesktopWindows(bool ownOnly) {
    EnterNoSwitch();
    CollectDesktopExemptWindows(false);
    g_Walk = ParkingWalk{GetCurrentProcessId(), 0, ownOnly};
    EnumWindows(ParkWindow, kParkForCurrentDesktop);
    LeaveNoSwitch();
}

void ShowDesktopWindows(int32_t desktop, bool includeMainMenu) {
    if (!DesktopIndexValid(desktop) || !g_HiddenWindows[desktop]) return;
    EnterNoSwitch();
    CountedList* list = g_HiddenWindows[desktop];
    const bool programShown = g_UiUpcalls.mainMenuWindowShown();
    for (int32_t i = 0; i < list->Count();) {
        auto* entry = static_cast<HiddenWindowEntry*>(list->GetAt(i));
        WindowBase* window = entry->window;
        if (!window) {
            ShowForeignWindow(entry->handle);
        } else if (BelongsToDesktop(*window, desktop, includeMainMenu)) {
            window->SetDesktop(g_CurrentDesktop);
            if (programShown) {
                ShowOwnWindowByState(entry->handle, *window);
            } else if (desktop == g_CurrentDesktop) {
                // Minimised to the taskbar: the program shows it again when
                // it is restored.
                ++i;
                continue;
            } else {
                list->RemoveAt(i);
                AppendHiddenWindow(g_CurrentDesktop, entry->handle, window);
                delete entry;
                continue;
            }
        }
        delete static_cast<HiddenWindowEntry*>(list->RemoveAt(i));
    }
    LeaveNoSwitch();
}

void SwitchDesktop(int32_t desktop) {
    if (desktop >= g_DesktopCount) desktop = g_DesktopCount - 1;
    if (!DesktopIndexValid(desktop) || desktop == g_CurrentDesktop) return;
    EnterNoSwitch();
    // No window of a program keeps the activation while it is hidden.
    if (HWND taskbar = FindTaskbarWindow()) SetForegroundWindow(taskbar);
    HideDesktopWindows(false);
    g_CurrentDesktop = desktop;
    ShowDesktopWindows(desktop, false);
    LeaveNoSwitch();
}

void ShowAllDesktopWindows(bool includeMainMenu) {
    EnterNoSwitch();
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

void ShowEveryDesktopsWindows() {
    g_CurrentDesktop = 0;
    for (int32_t desktop = 0; desktop < kDesktopCount; ++desktop) ShowDesktopWindows(desktop, false);
}

void MoveWindowToDesktop(HWND handle, int32_t desktop) {
    if (desktop >= g_DesktopCount) desktop = g_DesktopCount - 1;
    if (!DesktopIndexValid(desktop) || desktop == g_CurrentDesktop) return;
    handle = TopLevelOf(handle);
    if (!handle) return;
    EnterNoSwitch();
    CollectDesktopExemptWindows(false);
    const DWORD process = ProcessOf(handle);
    // The block of another program's windows starts where the list ends,
    // in reverse z-order within it like a switch leaves them.
    const int32_t end = HiddenWindowCount(desktop);
    if (IsExempt(handle)) {
        // stays
    } else if (process == GetCurrentProcessId()) {
        WindowBase* window = FindWindowObject(handle);
        if (window && !(window->GetStyle() & kStyleAllDesktops)) ParkOwnWindow(handle, window, desktop, end);
    } else if (IsApplicationBar(handle)) {
        // An application bar stays where the shell docked it.
    } else if (process != ProcessOf(FindTaskbarWindow())) {
        g_Walk = ParkingWalk{GetCurrentProcessId(), process, false};
        EnumWindows(ParkWindow, ParkOnDesktopAt(desktop, end));
    } else {
        // The shell's folder windows live in the taskbar's process: only
        // this one goes.
        ParkForeignWindow(handle, desktop, end);
    }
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
        if (!FindWindowObject(handle)) break;
        if (IsIconic(handle))
            ShowWindow(handle, SW_SHOW);
        else
            SetActiveWindow(handle);
        break;
    }
    LeaveNoSwitch();
}
