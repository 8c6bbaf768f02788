/*
 * Holds the window procedures of the program's hidden windows. Both first offer a message to
 * KeepOffScreen and then to the owner-draw menu relay, and only what neither takes reaches their
 * own switch. The main window's procedure turns system events into program actions: keys become
 * recorded input, while tray, hotkey, device, metrics and desktop-drop messages go to handlers
 * that are skipped once g_UserInterfaceEnding is set. Both bracket their work with EnterNoSwitch
 * and LeaveNoSwitchNoYield, the popup one only on the main window's thread.
 */
#include "ui/window/window_messages.h"

#include <dbt.h>

#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_rescan.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/menus/settings_menu.h"
#include "ui/startup/end_sequence.h"
#include "ui/startup/frame_metrics.h"
#include "ui/startup/screen_metrics.h"
#include "ui/ui_upcalls.h"
#include "ui/input/input_event.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/owner_draw_relay.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/window_lookup.h"

namespace {

// Hidden program windows never come on screen.
constexpr int kOffScreenAtLeast = 4096;
constexpr int kLargestSize = 0x7FFF;

// True means the message is finished and result holds the answer, so the caller must not handle it
// again.
bool KeepOffScreen(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // These limits let the window take a size from 0 to 0x7FFF and place it off screen even
        // when maximised.
        info->ptMaxSize.x = info->ptMaxSize.y = kLargestSize;
        info->ptMaxPosition.x = info->ptMaxPosition.y = kOffScreenAtLeast;
        info->ptMinTrackSize.x = info->ptMinTrackSize.y = 0;
        info->ptMaxTrackSize.x = info->ptMaxTrackSize.y = kLargestSize;
        *result = 0;
        return true;
    }
    if (message == WM_WINDOWPOSCHANGING) {
        *result = DefWindowProcA(handle, message, wParam, lParam);
        // The default handling runs first because it may adjust the position itself; the limit
        // then has the last word. An x of 100 becomes 4096, while 5000 stays.
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position->x < kOffScreenAtLeast) position->x = kOffScreenAtLeast;
        if (position->y < kOffScreenAtLeast) position->y = kOffScreenAtLeast;
        return true;
    }
    return false;
}

constexpr LPARAM kAltHeldBit = 1 << 29;
constexpr LPARAM kRepeatBit = 1 << 30;
constexpr WORD kAcceleratorCommand = 1;
// The low four bits of a system command are the system's own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

void RecordKey(int32_t code, WindowSerialId window) { RecordPendingInput(kInputKey, code, 0, window); }

// Gives kNoWindow when the thread has no active window or the active one has no window object.
WindowSerialId ActiveProgramWindow() {
    HWND active = GetActiveWindow();
    WindowBase* window = active ? FindWindowObject(active) : nullptr;
    return window ? window->GetId() : kNoWindow;
}

constexpr int32_t kCommandKindSettings = 17;
constexpr int32_t kCommandKindCommandLine = 27;
constexpr int32_t kSettingsDesktopPage = 2;
constexpr int32_t kNoCommandMode = -1;
// The taskbar icon of desktop n is icon number n + this.
constexpr int32_t kFirstDesktopIconNumber = 52;
constexpr WPARAM kDisplayChangedNotice = 1;

// The program's windows answer the system's minimise and restore of the
// taskbar button through the main menu window.
void StartMainMenuCommand(uint32_t code) {
    if (WindowBase* menu = g_UiUpcalls.mainMenuWindow()) StartWindowTask(kTaskCommand, code, 1, menu);
}

LRESULT OnSystemCommand(HWND handle, WPARAM wParam, LPARAM lParam) {
    // 0xF023, for example, becomes 0xF020, which is SC_MINIMIZE. The default procedure below still
    // gets the unmasked value.
    const UINT command = static_cast<UINT>(wParam & kSystemCommandMask);
    switch (command) {
    case SC_CLOSE:
        // Closed from its system menu: never destroyed by the system.
        g_UiUpcalls.runExitCommand();
        return 0;
    case SC_MINIMIZE:
    case SC_RESTORE:
        // Without a main menu window nobody could carry out the command, so the system's own
        // handling applies.
        if (!g_UiUpcalls.mainMenuWindow()) break;
        StartMainMenuCommand(command == SC_MINIMIZE ? kCommandMinimize : kCommandRestore);
        return 0;
    case kSysCommandHelp:
        g_UiUpcalls.showHelpContext(kSystemMenuHelpContext);
        return 0;
    default:
        if (g_UiUpcalls.systemMenuCommand(command)) return 0;
        break;
    }
    return DefWindowProcA(handle, WM_SYSCOMMAND, wParam, lParam);
}

// A volume arrived or left: media, network drives, SUBST drives.
LRESULT OnDeviceChange(HWND handle, WPARAM event, LPARAM data) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    // The data may be null for other events, and only a volume's record has the unit mask read
    // below, so the type is checked before the cast.
    if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || !header ||
        header->dbch_devicetype != DBT_DEVTYP_VOLUME)
        return DefWindowProcA(handle, WM_DEVICECHANGE, event, data);
    // One bit per drive letter, from bit 0 for A: up, so a mask of 8 means D:.
    const uint32_t units = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data)->dbcv_unitmask;
    if (event == DBT_DEVICEARRIVAL)
        OnDeviceArrival(units);
    else
        OnDeviceRemoval(units);
    return TRUE;
}

// The system's sizes or the screen changed: the metrics, fonts and menus
// that layouts build on are taken again.
void OnMetricsChanged(UINT message) {
    // The metrics and the menu font are renewed before the loop, so that the menus are measured
    // again with the new values.
    ReadScreenMetrics();
    g_UiUpcalls.renewMenuFont();
    MeasureFrameMetrics();
    UpdateWorkArea();
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        WindowBase* window = link->window;
        if (!window->GetHandle()) continue;
        // FALSE fetches the window's current system menu; TRUE would reset it to the system's
        // default and lose changes made to it.
        if (HMENU system = GetSystemMenu(window->GetHandle(), FALSE)) g_UiUpcalls.remeasureMenuItems(system);
        if (HMENU bar = GetMenu(window->GetHandle())) g_UiUpcalls.remeasureMenuItems(bar);
        window->RemeasureMenuBar();
    }
    if (HMENU system = GetSystemMenu(g_MainWindow, FALSE)) g_UiUpcalls.remeasureMenuItems(system);
    // Only a change of the display is passed on to the main menu window, as a task of its own; a
    // settings change ends above.
    if (message == WM_DISPLAYCHANGE) {
        if (WindowBase* menu = g_UiUpcalls.mainMenuWindow())
            StartWindowTask(kTaskAppBarNotice, kDisplayChangedNotice, 0, menu);
    }
}

// The shell-hook library's capture ended on a point: on the same desktop's
// icon it opens the desktop settings, elsewhere it sends the window there
// to that desktop. Any program can post the message: a desktop not in use
// is ignored.
void OnDesktopDrop(WPARAM packedPoint, LPARAM desktop) {
    if (!DesktopInUse(desktop)) return;
    // The signed casts keep coordinates left of or above the primary screen: a low word of 0xFFF6
    // is x = -10, not 65526.
    const POINT point = {static_cast<int16_t>(LOWORD(packedPoint)), static_cast<int16_t>(HIWORD(packedPoint))};
    // Desktop 2 is matched by icon number 54. The range check above also keeps this sum and the
    // narrowing of the index in bounds.
    if (g_UiUpcalls.taskbarIconAtPoint(point) == int32_t(desktop) + kFirstDesktopIconNumber) {
        SetForegroundWindow(g_MainWindow);
        g_UiUpcalls.runNewCommand(kCommandKindSettings, kSettingsDesktopPage);
        return;
    }
    // The point may hit a child control; MoveWindowToDesktop goes up to its top-level window
    // itself.
    MoveWindowToDesktop(WindowFromPoint(point), int32_t(desktop));
}

// Alt+F4 on the hidden main window opens the system's shut-down dialog, as
// it would on the desktop, instead of ending the program.
LRESULT OnSystemKey(HWND handle, UINT message, WPARAM key, LPARAM flags) {
    if (key != VK_F4 || !(flags & kAltHeldBit)) return DefWindowProcA(handle, message, key, flags);
    // Only the first press posts the close. The repeats of a held key and its release are
    // swallowed, so one keystroke asks for one dialog.
    if (message == WM_SYSKEYDOWN && !(flags & kRepeatBit)) {
        if (HWND taskbar = FindTaskbarWindow()) PostMessageA(taskbar, WM_CLOSE, 0, 0);
    }
    // Passed to the default procedure, the key would become a close command for this window.
    return 0;
}

}  // namespace

// Each case leaves its answer in result and breaks; there is no return before the end, so the
// EnterNoSwitch at the top is always matched.
LRESULT CALLBACK MainWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnterNoSwitch();
    LRESULT result = 0;
    if (!KeepOffScreen(handle, message, wParam, lParam, &result) &&
        !RelayOwnerDrawMenuMessage(handle, message, wParam, lParam, &result)) {
        switch (message) {
        case WakeMessage:
            result = 0;
            break;
        case ExitRequestMessage:
            result = OnExitRequest(lParam);
            break;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            result = OnSystemKey(handle, message, wParam, lParam);
            break;
        case WM_CHAR:
            // Characters below 32 are control codes and are not recorded, nor is anything typed
            // while a mouse button is held.
            if (g_HeldButton == kHeldNone && wParam >= 32 && wParam <= 255)
                RecordKey(static_cast<int32_t>(wParam), kNoWindow);
            break;
        case WM_COMMAND:
            // A zero lParam rules out a control's notice, and a high word of 1 marks an
            // accelerator. It is recorded for the active program window, unless a button is held
            // or a title drag is under way.
            if (lParam == 0 && HIWORD(wParam) == kAcceleratorCommand && g_HeldButton == kHeldNone &&
                g_TitleDragState == 0)
                RecordKey(LOWORD(wParam), ActiveProgramWindow());
            else
                result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        case TrayIconMessage:
            if (!g_UserInterfaceEnding) g_UiUpcalls.taskbarIconMouse(int32_t(wParam), int32_t(lParam));
            break;
        case WM_HOTKEY:
            if (!g_UserInterfaceEnding) {
                // Set before the call, so that whatever the hotkey starts already sees the
                // keyboard as the last input.
                LastInputWasKeyboard = true;
                g_UiUpcalls.programHotkey(int32_t(wParam));
            }
            break;
        // Not passed on: the default procedure would destroy the window.
        case WM_CLOSE:
            g_UiUpcalls.runExitCommand();
            break;
        case WM_SYSCOMMAND:
            result = OnSystemCommand(handle, wParam, lParam);
            break;
        case WM_ACTIVATE:
            if (IsIconic(handle) || g_UserInterfaceEnding)
                result = DefWindowProcA(handle, message, wParam, lParam);
            else if (LOWORD(wParam) != WA_INACTIVE)
                StartActivateTopWindow();
            break;
        case WM_DEVICECHANGE:
            if (!g_UserInterfaceEnding)
                result = OnDeviceChange(handle, wParam, lParam);
            else
                result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        case WM_SYSCOLORCHANGE:
            if (!g_UserInterfaceEnding) CreateSharedBrushes();
            break;
        case WM_WININICHANGE:
        case WM_DISPLAYCHANGE:
            // The system sends these to top-level windows in general, so the check keeps the work
            // to one run per change, should other windows share this procedure.
            if (handle == g_MainWindow && !g_UserInterfaceEnding) OnMetricsChanged(message);
            result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        case DesktopDropMessage:
            if (!g_UserInterfaceEnding) OnDesktopDrop(wParam, lParam);
            break;
        case ProgramEndedMessage:
            if (!g_UserInterfaceEnding) {
                SetForegroundWindow(g_MainWindow);
                g_UiUpcalls.runNewCommand(kCommandKindCommandLine, kNoCommandMode);
            }
            break;
        case WM_QUERYENDSESSION:
            // The end-session window answers the real query.
            result = 1;
            break;
        default:
            result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        }
    }
    LeaveNoSwitchNoYield();
    return result;
}

// Unlike the main window's procedure, this one may run on several threads, so it takes part in the
// task lock only where tasks run.
LRESULT CALLBACK PopupWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // Owners of system dialogs are made on the dialogs' own threads, where
    // no task runs that could switch.
    const bool guiThread = GetCurrentThreadId() == GetWindowThreadProcessId(g_MainWindow, nullptr);
    // The thread is compared once and the answer kept, so that entering and leaving agree.
    if (guiThread) EnterNoSwitch();
    LRESULT result = 0;
    if (!KeepOffScreen(handle, message, wParam, lParam, &result) &&
        !RelayOwnerDrawMenuMessage(handle, message, wParam, lParam, &result)) {
        switch (message) {
        // A nonzero answer tells the system that the background is done, so nothing is drawn for a
        // window that stays off screen.
        case WM_ERASEBKGND:
            result = 1;
            break;
        case WM_PAINT:
            result = 0;
            break;
        default:
            result = DefWindowProcA(handle, message, wParam, lParam);
            break;
        }
    }
    if (guiThread) LeaveNoSwitchNoYield();
    return result;
}
