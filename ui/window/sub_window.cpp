/*
 * Runs the child windows that a WindowBase keeps in its numbered slots. CreateSubWindow fills a
 * slot, and SubWindowProc then serves the child's messages: it draws through the owner's PaintArea
 * while erasing the background and sends mouse, wheel and character input on to the owner's
 * window. The SubWindow pointer lives at offset 0 of the system window's extra bytes, and a
 * file-level pointer stands in for it during creation. DestroySubWindows clears the stored pointer
 * before it destroys the window, so the last messages get default handling.
 */
#include <algorithm>

#include "foundation/tasks/tasks.h"
#include "ui/input/input_event.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_base.h"
#include "ui/window/owner_draw_relay.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_messages.h"
#include "ui/window/wheel_message.h"

namespace {

// Set only around CreateWindowExA in CreateSubWindow and null at other times, so a stray unbound
// window is not tied to a pane.
SubWindow* g_SubWindowUnderConstruction;

SubWindow* BoundSubWindow(HWND handle) {
    auto* sub = reinterpret_cast<SubWindow*>(GetWindowLongPtrA(handle, 0));
    // Windows sends messages before CreateWindowExA returns. The first of them binds handle and
    // object here, and later ones find the pointer in the window itself.
    if (sub || !g_SubWindowUnderConstruction) return sub;
    sub = g_SubWindowUnderConstruction;
    sub->handle = handle;
    SetWindowLongPtrA(handle, 0, reinterpret_cast<LONG_PTR>(sub));
    return sub;
}

void EraseSubWindow(SubWindow* sub, HDC dc) {
    HWND owner = sub->owner->GetHandle();
    if (IsIconic(owner)) return;
    RECT client;
    GetClientRect(owner, &client);
    WindowBase* window = sub->owner;
    // A client size that differs from the one last laid out means the drawing records no longer
    // fit the window, so the pane gets a plain fill instead of outdated content.
    const bool stale = window->IsLayoutPending() || client.right != window->GetClientWidth() ||
                       client.bottom != window->GetClientHeight();
    if (stale) {
        FillWithBrush(dc, 0, 0, sub->width - 1, sub->height - 1, kColourButtonFace);
        return;
    }
    // Right and bottom are inclusive: a pane 100 wide is filled from 0 to 99.
    FillWithBrush(dc, 0, 0, sub->width - 1, sub->height - 1, sub->eraseColour);
    window->PaintArea(0, 0, sub->width - 1, sub->height - 1, sub->index, dc);
}

// Mouse input of a pane goes to its owner at the owner's coordinates.
void ForwardMouse(SubWindow* sub, UINT message, WPARAM wParam, LPARAM lParam) {
    // A click at 15 in a pane placed at x 200 reaches the owner as 215.
    const int32_t x = PointX(lParam) + sub->x;
    const int32_t y = PointY(lParam) + sub->y;
    // SendMessageA returns only after the owner has handled the message, so the count is above
    // zero for exactly that time; a counter also allows for nesting.
    ++g_ForwardingCount;
    SendMessageA(sub->owner->GetHandle(), message, wParam, MAKELPARAM(x, y));
    --g_ForwardingCount;
}

LRESULT HandleSubMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    SubWindow* sub = BoundSubWindow(handle);
    if (!sub) return DefWindowProcA(handle, message, wParam, lParam);
    switch (message) {
    // BeginPaint sends WM_ERASEBKGND, where the drawing happens. The empty pair is still needed to
    // validate the region, or WM_PAINT would keep coming.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        EraseSubWindow(sub, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_MOUSEWHEEL:
        return SendMessageA(sub->owner->GetHandle(), message, wParam, lParam);
    // Windows marks an accelerator by a high word of 1 and a zero lParam. Keys are dropped while a
    // mouse button is held or a title drag is under way.
    case WM_COMMAND:
        // Accelerator keys of a pane belong to its window.
        if (lParam == 0 && HIWORD(wParam) == 1 && g_HeldButton == kHeldNone && g_TitleDragState == 0) {
            RecordPendingInput(kInputKey, LOWORD(wParam), 0, sub->owner->GetId());
        }
        return 0;
    default:
        break;
    }
    if ((message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)) {
        // The tool tips get the message first, with the pane's own handle and coordinates, before
        // it is translated for the owner.
        if (sub->owner->HasToolTips()) RelayToolTipMessage(handle, message, wParam, lParam);
        ForwardMouse(sub, message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK SubWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnterNoSwitch();
    LRESULT result = 0;
    if (!RelayOwnerDrawMenuMessage(handle, message, wParam, lParam, &result))
        result = HandleSubMessage(handle, message, wParam, lParam);
    LeaveNoSwitchNoYield();
    return result;
}

SubWindow* WindowBase::CreateSubWindow(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t eraseColour) {
    // An occupied slot is refused rather than replaced, and the owner needs a system window to be
    // the parent.
    if (index < 0 || index >= kSubWindowSlots || subWindows_[index] || !handle_) return nullptr;
    auto* sub = new SubWindow{this, index, nullptr, nullptr, x, y, width, height,
                              kColourButtonFace, kColourWindowText, kFontWindow, eraseColour};
    subWindows_[index] = sub;
    g_SubWindowUnderConstruction = sub;
    HWND handle = CreateWindowExA(0, SubWindowClassName(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width,
                                  height, handle_, nullptr, GetModuleHandleA(nullptr), nullptr);
    g_SubWindowUnderConstruction = nullptr;
    // On failure the slot is emptied again, so a non-null slot always has a finished pane behind
    // it once this method returns.
    if (!handle) {
        subWindows_[index] = nullptr;
        delete sub;
        return nullptr;
    }
    sub->handle = handle;
    sub->dc = GetDC(handle);
    if (sub->dc) SelectObject(sub->dc, g_WindowFont);
    return sub;
}

SubWindow* WindowBase::GetSubWindow(int32_t index) const {
    return index >= 0 && index < kSubWindowSlots ? subWindows_[index] : nullptr;
}

void WindowBase::MoveSubWindow(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) {
    SubWindow* sub = GetSubWindow(index);
    if (!sub) return;
    // The records are removed by the old size, so this has to come before the fields change.
    RemoveRecordsInside(0, 0, sub->width - 1, sub->height - 1, index);
    sub->x = x;
    sub->y = y;
    sub->width = width;
    sub->height = height;
    // Moving repaints the pane, and EraseSubWindow reads the size from the fields, which therefore
    // are already the new ones.
    if (sub->handle) MoveWindow(sub->handle, x, y, width, height, TRUE);
}

void WindowBase::DestroySubWindows() {
    for (int32_t index = 0; index < kSubWindowSlots; ++index) {
        SubWindow* sub = subWindows_[index];
        if (!sub) continue;
        subWindows_[index] = nullptr;
        // The widest possible rectangle takes in the pane's records wherever they lie, even
        // outside its present size.
        RemoveRecordsInside(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, index);
        if (sub->handle) {
            if (sub->dc) ReleaseDC(sub->handle, sub->dc);
            SetWindowLongPtrA(sub->handle, 0, 0);
            DestroyWindow(sub->handle);
        }
        delete sub;
    }
}
