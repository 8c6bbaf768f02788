#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "foundation/containers/container_cleanup.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"
#include "fs/drives/drive_texts.h"
#include "foundation/text/text_table.h"
#include "ui/controls/drive_tool_tip.h"
#include "ui/input/input_event.h"
#include "ui/input/key_routing.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/menus/settings_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/owner_draw_relay.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"
#include "ui/window/wheel_message.h"

InputEvent g_PendingInput;
int32_t g_HeldButton;
int32_t g_TitleDragState;
uint32_t g_TitleDragTime;
RcString g_TitleDragPath;
bool g_TitleDragIsDirectory;
WindowSerialId g_LastActivatedWindow = kNoWindow;
bool g_ActivationTaskPending;
bool g_ContextHelpMode;
int32_t g_ForwardingCount;

namespace {

// Wheel turns that have not yet made a row.
int32_t g_WheelPending;

// The Help item that windows with a help context add to the system menu.
constexpr WPARAM kSystemMenuHelp = 128;
constexpr int kCaptionButtonsAtLeast = 6;
constexpr int kMinimumTrackExtra = 4;
constexpr WPARAM kSystemCommandMask = 0xFFF0;
constexpr WORD kAcceleratorCommand = 1;
// The key was already down before this message (a repeat).
constexpr LPARAM kKeyWasDownBit = LPARAM(1) << 30;

// An Alt combination that the key table took never reaches the system's
// own key handling, which then takes the Alt key's release for a lone Alt
// and enters menu mode, where typed letters vanish. Such a release is
// dropped; a new press of Alt starts afresh.
bool g_AltTakenByKeyTable;

// The notices of the system's child controls that the window acts on: a
// combo box or a text box that took the focus (a click into it) and a
// combo box's new selection.
bool IsReportedNativeNotice(WORD notice) {
    return notice == CBN_SETFOCUS || notice == EN_SETFOCUS || notice == CBN_SELCHANGE;
}

uint32_t MessageTime() { return static_cast<uint32_t>(GetMessageTime()) / kInputTimeUnitMs; }

bool ButtonBlocked() { return g_HeldButton != kHeldNone || g_TitleDragState != 0; }

void RecordEvent(uint32_t kind, int32_t x, int32_t y, WindowSerialId window) {
    RecordPendingInput(kind, x, y, window);
}

WindowBase* BoundWindow(HWND handle) {
    auto* window = reinterpret_cast<WindowBase*>(GetWindowLongPtrA(handle, 0));
    if (window || !g_WindowUnderConstruction) return window;
    window = g_WindowUnderConstruction;
    SetWindowLongPtrA(handle, 0, reinterpret_cast<LONG_PTR>(window));
    return window;
}

bool IsWidthResizable(const WindowBase* window) { return window->GetStyle() & kStyleWidthResizable; }
bool IsHeightResizable(const WindowBase* window) { return window->GetStyle() & kStyleHeightResizable; }

void OnSize(HWND handle, WindowBase* window, WPARAM kind, LPARAM size) {
    if (!FindWindowBySerial(window->GetId())) return;
    if (kind == SIZE_MINIMIZED) {
        if (window->GetShowState() != kShowMinimized) StartWindowTask(kTaskCommand, kCommandMinimize, 1, window);
        return;
    }
    switch (window->GetShowState()) {
    case kShowMinimized:
        if (kind == SIZE_RESTORED)
            StartWindowTask(kTaskCommand, kCommandRestore, 1, window);
        else
            ShowWindow(handle, SW_SHOWMINNOACTIVE);
        return;
    case kShowHidden:
        ShowWindow(handle, SW_HIDE);
        return;
    default:
        break;
    }
    window->layoutPending_ = true;
    if (window->internalResize_) {
        if (window->expectedSizes_ > 0)
            --window->expectedSizes_;
        else
            window->dockedRect_.right = 0;
        return;
    }
    window->pendingSize_ = static_cast<uint32_t>(size);
    if (!window->sizeTaskPending_) {
        window->sizeTaskPending_ = true;
        StartWindowTask(kTaskSize, 0, 0, window);
    }
}

// Whether the window that lost the activation belongs to another program
// (or to none: the activation came from outside this thread).
bool ActivatedFromOutside(LPARAM deactivated) {
    const HWND from = reinterpret_cast<HWND>(deactivated);
    if (!from) return true;
    DWORD process = 0;
    GetWindowThreadProcessId(from, &process);
    return process != GetCurrentProcessId();
}

// The keyboard focus is given once more, after the program that had the
// activation has let it go: under an X server that program may take the
// display's input focus back after this window took it, and keys would
// then go to it although this window is active.
void GiveFocusAgain(HWND handle) {
    const HWND focus = GetFocus();
    if (GetActiveWindow() != handle || !focus || (focus != handle && !IsChild(handle, focus))) return;
    SetFocus(nullptr);
    SetFocus(focus);
}

void OnActivate(HWND handle, WindowBase* window, WPARAM state, LPARAM deactivated) {
    window->clickedInto_ = false;
    if (LOWORD(state) == WA_INACTIVE) {
        window->DestroyCaretIfShown();
        return;
    }
    if (window->GetShowState() != kShowNormal || window->GetModalChild()) return;
    if (LOWORD(state) == WA_CLICKACTIVE) window->clickedInto_ = true;
    g_LastActivatedWindow = window->GetId();
    if (!g_ActivationTaskPending) {
        g_ActivationTaskPending = true;
        StartWindowTask(kTaskActivate, 0, 0, window);
    }
    if (g_MainWindow) {
        const UINT keep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
        SetWindowPos(g_MainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(g_MainWindow, HWND_TOPMOST, 0, 0, 0, 0, keep);
    }
    SetActiveWindow(handle);
    SetFocus(handle);
    if (LOWORD(state) == WA_ACTIVE && ActivatedFromOutside(deactivated)) PostMessageA(handle, FocusAgainMessage, 0, 0);
    g_UiUpcalls.keepMainMenuOnTop();
}

void OnMinMaxInfo(WindowBase* window, MINMAXINFO* info) {
    if (!window) {
        info->ptMaxSize.x = info->ptMaxSize.y = 0x7FFF;
        return;
    }
    const bool resizable = window->GetStyle() & kStyleResizable;
    if (resizable) UpdateWorkArea();
    int32_t minWidth = 0, minHeight = 0;
    if (resizable) window->GetMinimumSize(&minWidth, &minHeight);
    minWidth = std::max<int32_t>(minWidth, kCaptionButtonsAtLeast * GetSystemMetrics(SM_CXSIZE) + kMinimumTrackExtra);
    const RECT normal = window->GetNormalRect();
    RECT frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, GetWindowLongA(window->GetHandle(), GWL_STYLE), FALSE,
                       GetWindowLongA(window->GetHandle(), GWL_EXSTYLE));
    const int32_t trackWidth = minWidth + 2 * GetSystemMetrics(SM_CXFRAME);
    const int32_t trackHeight = minHeight + (frame.bottom - frame.top);
    if (!IsWidthResizable(window)) {
        info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = normal.right;
    } else {
        info->ptMinTrackSize.x = trackWidth;
    }
    if (!IsHeightResizable(window)) {
        info->ptMaxSize.y = info->ptMinTrackSize.y = info->ptMaxTrackSize.y = normal.bottom;
    } else {
        info->ptMinTrackSize.y = trackHeight;
    }
}

void OnSizing(WindowBase* window, WPARAM edge, RECT* rect) {
    const RECT normal = window->GetNormalRect();
    if (!IsWidthResizable(window)) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            rect->left = rect->right - normal.right;
        else
            rect->right = rect->left + normal.right;
    }
    if (!IsHeightResizable(window)) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            rect->top = rect->bottom - normal.bottom;
        else
            rect->bottom = rect->top + normal.bottom;
    }
    DestroyCaret();
}

// A hit code that would resize the window in a direction it cannot grow.
bool RefusesHit(const WindowBase* window, WPARAM hit) {
    const bool fixedWidth = !IsWidthResizable(window);
    const bool fixedHeight = !IsHeightResizable(window);
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return fixedWidth;
    case HTTOP:
    case HTBOTTOM:
        return fixedHeight;
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        return fixedWidth || fixedHeight;
    default:
        return false;
    }
}

bool IsNonClientPress(UINT message) {
    return message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK || message == WM_NCRBUTTONDOWN ||
           message == WM_NCRBUTTONDBLCLK || message == WM_NCMBUTTONDOWN || message == WM_NCMBUTTONDBLCLK;
}

bool IsPathTitle(const WindowBase* window) {
    return (window->GetStyle() & kStylePathTitle) && !window->GetTitle().Equals(GetText(kTextNoPathTitle));
}

// A right press on a path window's caption drags the path once the click
// time has passed; released before, it opens the path's context menu.
void StartTitleDrag(HWND handle, WindowBase* window) {
    g_TitleDragState = kTitleDragWaiting;
    LastInputWasKeyboard = false;
    g_TitleDragTime = MessageTime();
    if (!g_TitleDragPath.text) g_TitleDragPath.InitCopy(SharedEmptyText());
    g_TitleDragPath.Assign(AutoString(TitlePathOf(*window, &g_TitleDragIsDirectory)));
    SetCapture(handle);
}

// The main menu window follows the cursor over every program window (its
// caption names what lies under the cursor, a shown auto-hide bar slides
// away); its own mouse moves also step its auto-hide.
void ShowCursorToMainMenu(const WindowBase* window, int32_t screenX, int32_t screenY) {
    g_UiUpcalls.mainMenuCursorMove(screenX, screenY);
    if (window->IsMainMenuWindow()) g_UiUpcalls.mainMenuStepAutoHide();
}

// Of a slid-away bar only a thin line stays on the screen: the whole
// window is painted with the bar's strip brush instead of its frame.
bool PaintSlidAwayBar(HWND handle, const WindowBase* window) {
    if (!window->IsMainMenuWindow() || !g_UiUpcalls.mainMenuSlidAway()) return false;
    HBRUSH brush = g_UiUpcalls.mainMenuStripBrush();
    RECT frame;
    if (!brush || !GetWindowRect(handle, &frame)) return false;
    HDC dc = GetWindowDC(handle);
    if (!dc) return false;
    HGDIOBJ previous = SelectObject(dc, brush);
    PatBlt(dc, 0, 0, frame.right - frame.left, frame.bottom - frame.top, PATCOPY);
    SelectObject(dc, previous);
    ReleaseDC(handle, dc);
    return true;
}

LRESULT OnNonClientMouse(HWND handle, WindowBase* window, UINT message, WPARAM hit, LPARAM lParam) {
    if (message == WM_NCMOUSEMOVE) ShowCursorToMainMenu(window, PointX(lParam), PointY(lParam));
    if (IsIconic(handle)) return DefWindowProcA(handle, message, hit, lParam);
    if (window->GetModalChild()) {
        const bool captionDrag = message == WM_NCLBUTTONDOWN && hit == HTCAPTION;
        const bool minimizeBox = hit == HTREDUCE;
        if (captionDrag || minimizeBox || message == WM_NCMOUSEMOVE) return DefWindowProcA(handle, message, hit, lParam);
        SetCursor(LoadCursorA(nullptr, IDC_NO));
        if (IsNonClientPress(message)) StartActivateWindowChain(window->GetId());
        return 0;
    }
    if (IsNonClientPress(message) && window->dockedRect_.right != 0 && hit == HTCAPTION) {
        SetActiveWindow(handle);
        return 0;
    }
    if (message != WM_NCMOUSEMOVE && RefusesHit(window, hit)) {
        SetCursor(LoadCursorA(nullptr, IDC_NO));
        return 0;
    }
    if (message == WM_NCRBUTTONDOWN && hit == HTCAPTION && window->IsMainMenuWindow()) {
        StartWindowTask(kTaskCaptionRightPress, 0, 0, window);
        return 0;
    }
    if (message == WM_NCRBUTTONDOWN && hit == HTCAPTION && IsPathTitle(window)) {
        StartTitleDrag(handle, window);
        return 0;
    }
    if (message == WM_NCLBUTTONDBLCLK && hit == HTCAPTION) {
        if (window->GetStyle() & kStyleResizable) {
            StartWindowTask(kTaskCommand, kCommandZoom, 1, window);
            return 0;
        }
        return DefWindowProcA(handle, WM_NCLBUTTONDOWN, hit, lParam);
    }
    return DefWindowProcA(handle, message, hit, lParam);
}

LRESULT OnSystemCommand(HWND handle, WindowBase* window, WPARAM command, LPARAM lParam) {
    switch (command & kSystemCommandMask) {
    case SC_CLOSE:
        StartWindowTask(kTaskCommand, kCommandClose, 1, window);
        return 0;
    case SC_MINIMIZE:
        if (!(window->GetStyle() & kStyleNoMinimizeBox)) StartWindowTask(kTaskCommand, kCommandMinimize, 1, window);
        return 0;
    case SC_MAXIMIZE:
        if (window->GetStyle() & kStyleResizable) StartWindowTask(kTaskCommand, kCommandZoom, 1, window);
        return 0;
    case SC_RESTORE:
        StartWindowTask(kTaskCommand, window->GetShowState() == kShowMinimized ? kCommandRestore : kCommandZoom, 1,
                        window);
        return 0;
    case kSystemMenuHelp:
        StartWindowTask(kTaskCommand, kCommandHelp, 1, window);
        return 0;
    case SC_CONTEXTHELP:
        if (!IsIconic(handle) && window->OffersContextHelp()) {
            // The system's modal help mode, which answers with WM_HELP.
            g_ContextHelpMode = true;
            DefWindowProcA(handle, WM_SYSCOMMAND, command, lParam);
            g_ContextHelpMode = false;
        } else {
            StartWindowTask(kTaskHelpAtPoint, 0, 0, window);
        }
        return 0;
    case SC_MOVE:
        window->StoreNormalRect();
        break;
    case SC_KEYMENU:
        if (window->GetStyle() & kStyleNoSystemMenu) return 0;
        if (lParam == 0 && g_AltTakenByKeyTable) {
            g_AltTakenByKeyTable = false;
            return 0;
        }
        break;
    case kSysCommandHelp:
        g_UiUpcalls.showHelpContext(kSystemMenuHelpContext);
        return 0;
    default: {
        // The Configuration items of main-program windows act as on the
        // hidden main window.
        const UINT id = static_cast<UINT>(command & kSystemCommandMask);
        if (id >= kSysCommandSettings && id <= kSysCommandLastProgramItem && g_UiUpcalls.systemMenuCommand(id))
            return 0;
        break;
    }
    }
    return DefWindowProcA(handle, WM_SYSCOMMAND, command, lParam);
}

// Presses and releases of the client area become the pending event; the
// system's double-click messages count as presses, the loop tells double
// clicks itself.
void OnClientMouse(HWND handle, WindowBase* window, UINT message, LPARAM lParam) {
    POINT point = {PointX(lParam), PointY(lParam)};
    ClientToScreen(handle, &point);
    if (message == WM_MOUSEMOVE) ShowCursorToMainMenu(window, point.x, point.y);
    if (g_TitleDragState != 0) {
        if (message == WM_RBUTTONUP) {
            StartWindowTask(kTaskCommand, kCommandTitleContextMenu, 1, window);
            ReleaseCapture();
            g_TitleDragState = 0;
        }
        return;
    }
    const WindowSerialId id = window->GetId();
    const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                       message == WM_RBUTTONDBLCLK;
    if (window->GetModalChild()) {
        if (press) StartActivateWindowChain(id);
        return;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        if (g_HeldButton == kHeldNone) break;
        RecordEvent(g_HeldButton | kInputHeldMove, point.x, point.y, id);
        // The program's own tracking of a held button shows what the point
        // under the cursor would take.
        if (!g_ContextHelpMode) g_UiUpcalls.updateDragCursor(point.x, point.y);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (g_HeldButton == kHeldNone) {
            g_HeldButton = kHeldLeft;
            RecordEvent(kInputLeft | kInputPress, point.x, point.y, id);
            SetCapture(handle);
        }
        break;
    case WM_LBUTTONUP:
        if (g_HeldButton == kHeldLeft) {
            RecordEvent(kInputLeft | kInputRelease, point.x, point.y, id);
            g_HeldButton = kHeldNone;
            ReleaseCapture();
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        if (g_HeldButton == kHeldNone) {
            g_HeldButton = kHeldRight;
            RecordEvent(kInputRight | kInputPress, point.x, point.y, id);
            SetCapture(handle);
        }
        break;
    case WM_RBUTTONUP:
        if (g_HeldButton == kHeldRight) {
            RecordEvent(kInputRight | kInputRelease, point.x, point.y, id);
            g_HeldButton = kHeldNone;
            ReleaseCapture();
        }
        break;
    default:
        break;
    }
}

// A middle click is a left double click: the window posts itself the
// messages of one.
void PostDoubleClick(HWND handle, WPARAM keys, LPARAM point) {
    const WPARAM left = (keys & ~static_cast<WPARAM>(MK_MBUTTON)) | MK_LBUTTON;
    const WPARAM released = keys & ~static_cast<WPARAM>(MK_MBUTTON | MK_LBUTTON);
    PostMessageA(handle, WM_LBUTTONDOWN, left, point);
    PostMessageA(handle, WM_LBUTTONUP, released, point);
    PostMessageA(handle, WM_LBUTTONDBLCLK, left, point);
    PostMessageA(handle, WM_LBUTTONUP, released, point);
}

// Settings word 0: drive tool tips without the hint text.
constexpr int32_t kPlainDriveToolTips = 0x200000;

LRESULT OnNotify(HWND handle, WPARAM wParam, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TTN_SHOW) {
        SetWindowPos(header->hwndFrom, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        return 0;
    }
    if (header->code == TTN_NEEDTEXTA && header->idFrom > kDriveToolTipBase) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        SortedVector* names = GetDriveDisplayNames();
        FillDriveToolTip(info->szText, sizeof(info->szText), static_cast<char>(header->idFrom - kDriveToolTipBase),
                         names, (g_NumericSettings[0] & kPlainDriveToolTips) != 0);
        info->lpszText = info->szText;
        ClearStringVector(names);
        delete names;
        return 0;
    }
    return DefWindowProcA(handle, WM_NOTIFY, wParam, lParam);
}

// A pane relays its own messages before it forwards them here.
void RelayToWindowToolTips(HWND handle, const WindowBase* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window->HasToolTips() && g_ForwardingCount == 0) RelayToolTipMessage(handle, message, wParam, lParam);
}

void EnableSystemItem(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// The system menu offers only what the window can do in its state.
void OnInitSystemMenu(WindowBase* window, HMENU menu) {
    const bool normal = window->GetShowState() == kShowNormal;
    const bool resizable = window->GetStyle() & kStyleResizable;
    const bool canMinimize = !(window->GetStyle() & kStyleNoMinimizeBox);
    if (window->dockedRect_.right == 0) {
        EnableSystemItem(menu, SC_RESTORE, !normal);
        EnableSystemItem(menu, SC_SIZE, resizable && normal);
        EnableSystemItem(menu, SC_MINIMIZE, canMinimize && normal);
        EnableSystemItem(menu, SC_MOVE, true);
        EnableSystemItem(menu, SC_MAXIMIZE, resizable);
        return;
    }
    EnableSystemItem(menu, SC_RESTORE, true);
    EnableSystemItem(menu, SC_MOVE, !normal);
    EnableSystemItem(menu, SC_MAXIMIZE, !normal);
    EnableSystemItem(menu, SC_MINIMIZE, normal && canMinimize);
    EnableSystemItem(menu, SC_SIZE, false);
}

// The wheel scrolls the focus control by the rows the system's setting
// gives (3 where the system has no setting), as a key of its own.
void OnMouseWheel(WindowBase* window, WPARAM wParam) {
    if (g_HeldButton != kHeldNone) return;
    UINT lines = 3;
    if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 3;
    const int32_t delta = static_cast<int16_t>(HIWORD(wParam));
    const int32_t key = WheelKeyFor(&g_WheelPending, delta, lines);
    if (key != 0) RecordEvent(kInputKey, key, 0, window->GetId());
}

void OnEraseBackground(HWND handle, WindowBase* window, HDC dc) {
    RECT client;
    GetClientRect(handle, &client);
    FillWithBrush(dc, 0, 0, client.right - 1, client.bottom - 1, kColourButtonFace);
    if (!window->IsLayoutPending() && client.right == window->GetClientWidth() &&
        client.bottom == window->GetClientHeight())
        window->PaintArea(0, 0, client.right - 1, client.bottom - 1, kPaneWindow, dc);
}

// The main menu window's menu bar: its own items and entries, chosen
// with the mouse or a menu accelerator.
bool TakenByMainMenu(const WindowBase* window, WPARAM wParam, LPARAM lParam) {
    if (lParam != 0 || HIWORD(wParam) == kAcceleratorCommand || !window->IsMainMenuWindow()) return false;
    return g_UiUpcalls.mainMenuCommand(LOWORD(wParam));
}

LRESULT HandleChildMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowBase* window = BoundWindow(handle);
    if (!window) return DefWindowProcA(handle, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        RECT client;
        GetClientRect(handle, &client);
        window->clientWidth_ = client.right;
        window->clientHeight_ = client.bottom;
        return 0;
    }
    case WM_SIZE:
        OnSize(handle, window, wParam, lParam);
        if (wParam == SIZE_MINIMIZED) return DefWindowProcA(handle, message, wParam, lParam);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(handle, &paint);
        if (IsIconic(handle)) PaintDesktop(dc);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        OnEraseBackground(handle, window, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_ACTIVATE:
        OnActivate(handle, window, wParam, lParam);
        return 0;
    case FocusAgainMessage:
        GiveFocusAgain(handle);
        return 0;
    case WM_CLOSE:
        StartWindowTask(kTaskCommand, kCommandClose, 1, window);
        return 0;
    case WM_GETMINMAXINFO:
        OnMinMaxInfo(window, reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_SIZING:
        OnSizing(window, wParam, reinterpret_cast<RECT*>(lParam));
        return 1;
    case WM_CHAR:
        if (g_HeldButton == kHeldNone && wParam >= 32 && wParam <= 255)
            RecordEvent(kInputKey, static_cast<int32_t>(wParam), 0, window->GetId());
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(window, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU && !(lParam & kKeyWasDownBit)) g_AltTakenByKeyTable = false;
        break;
    case WM_COMMAND:
        if (TakenByMainMenu(window, wParam, lParam)) return 0;
        if (lParam == 0 && HIWORD(wParam) == kAcceleratorCommand && GetKeyState(VK_MENU) < 0)
            g_AltTakenByKeyTable = true;
        if (lParam == 0 && !ButtonBlocked()) {
            if (HIWORD(wParam) == kAcceleratorCommand)
                RecordEvent(kInputKey, LOWORD(wParam), 0, window->GetId());
            else
                RecordEvent(kInputMenu, LOWORD(wParam) - 512, 0, window->GetId());
        } else if (lParam != 0 && IsReportedNativeNotice(HIWORD(wParam))) {
            StartWindowTask(kTaskCommand, kCommandNativeControl, static_cast<intptr_t>(wParam), window);
        }
        return 0;
    case WM_SYSCOMMAND:
        return OnSystemCommand(handle, window, wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(handle, wParam, lParam);
    case WM_HELP:
        if (g_ContextHelpMode) {
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            POINT point = info->MousePos;
            ScreenToClient(handle, &point);
            StartWindowTask(kTaskHelpAtPoint, static_cast<uintptr_t>(point.x), point.y, window);
        }
        return 1;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam)) {
            OnInitSystemMenu(window, reinterpret_cast<HMENU>(wParam));
            return 0;
        }
        break;
    case WM_MBUTTONDOWN:
        RelayToWindowToolTips(handle, window, message, wParam, lParam);
        PostDoubleClick(handle, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        RelayToWindowToolTips(handle, window, message, wParam, lParam);
        return 0;
    case WM_MBUTTONDBLCLK:
        return 0;
    case WM_TIMER:
        // The main menu window's one timer steps its auto-hide.
        if (window->IsMainMenuWindow()) {
            g_UiUpcalls.mainMenuStepAutoHide();
            return 0;
        }
        break;
    case WM_NCPAINT:
        if (PaintSlidAwayBar(handle, window)) return 0;
        break;
    case AppBarNoticeMessage:
        StartWindowTask(kTaskAppBarNotice, wParam, lParam, window);
        return 0;
    default:
        break;
    }
    if (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK)
        return OnNonClientMouse(handle, window, message, wParam, lParam);
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) {
        RelayToWindowToolTips(handle, window, message, wParam, lParam);
        OnClientMouse(handle, window, message, lParam);
        return 0;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ChildWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnterNoSwitch();
    // Menu messages come before the window is bound, for its menu bar.
    LRESULT result = 0;
    if (!RelayOwnerDrawMenuMessage(handle, message, wParam, lParam, &result))
        result = HandleChildMessage(handle, message, wParam, lParam);
    LeaveNoSwitchNoYield();
    return result;
}

void StartWindowTask(uint32_t message, uintptr_t wParam, intptr_t lParam, WindowBase* window) {
    auto* record = new WindowTaskMessage{message, wParam, lParam, window->GetId(), window};
    CreateTask(WindowMessageTask, record, kTaskOrdinary);
}
