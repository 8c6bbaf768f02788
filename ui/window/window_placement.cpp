/*
 * Computes where windows go and moves them there. MoveOutOf, Zoom and BringForward start from
 * GetFrameRect, work out a new rectangle within the work area and finish with MoveTo, which
 * handles minimized windows differently. Rectangles are in screen coordinates here, while window
 * placements are relative to the work area, so the origin is added on reading and subtracted on
 * writing. ActivateWindowBySerial follows the chain of modal children under their locks and ends
 * in BringForward.
 */
#include <algorithm>

#include "foundation/tasks/tasks.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "ui/window/desktops/desktops.h"
#include "ui/ui_upcalls.h"

// Placing windows inside the work area: moving one off another, the frame
// measures, and zooming to the preferred size and back.

namespace {

// A shift that would leave the work area.
constexpr int32_t kUnusableShift = 1000000000;

int32_t ClampIntoArea(int32_t value, int32_t start, int32_t length, int32_t size) {
    // With start 0, length 1000 and size 300, a value of 900 becomes 700. The lower bound is
    // applied last, so a window larger than the area starts at its edge and overhangs the far end.
    value = std::min(value, start + length - size);
    return std::max(value, start);
}

}  // namespace

int MoveRectOutOf(RECT* rect, const RECT& other) {
    RECT& r = *rect;
    const RECT& o = other;
    // Rectangles that only touch do not overlap. The result is 0 both here and when no side has
    // room, and the rectangle is then unchanged.
    if (r.left >= o.right || o.left >= r.right || r.top >= o.bottom || o.top >= r.bottom) return 0;
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    const WorkArea& area = g_WorkArea;
    // In order of preference when shifts are equal.
    const int32_t shifts[4] = {
        area.left + area.width >= o.right + width ? o.right - r.left : kUnusableShift,
        area.top + area.height >= o.bottom + height ? o.bottom - r.top : kUnusableShift,
        o.left >= area.left + width ? r.right - o.left : kUnusableShift,
        o.top >= area.top + height ? r.bottom - o.top : kUnusableShift,
    };
    // In a work area of 1000 by 800 at 0,0, take r from 100,100 to 300,200 and other from 200,50
    // to 400,250. The shifts are 300 right, 150 down and 100 left, with no room above. Left wins,
    // and r ends at 200, exactly where other begins. The strict comparison keeps the earlier
    // direction on a tie.
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (shifts[i] < shifts[best]) best = i;
    }
    if (shifts[best] == kUnusableShift) return 0;
    const int32_t dx[4] = {shifts[0], 0, -shifts[2], 0};
    const int32_t dy[4] = {0, shifts[1], 0, -shifts[3]};
    OffsetRect(&r, dx[best], dy[best]);
    return 1;
}

void GetNormalWindowRect(HWND handle, RECT* rect) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (!handle || !GetWindowPlacement(handle, &placement)) {
        *rect = {0, 0, 0, 0};
        return;
    }
    *rect = placement.rcNormalPosition;
    // The system keeps the normal rectangle relative to the work area.
    OffsetRect(rect, g_WorkArea.originLeft, g_WorkArea.originTop);
}

int32_t WindowBase::GetTopFrameHeight() const {
    RECT frame = {0, 0, 0, 0};
    const DWORD windowStyle = handle_ ? static_cast<DWORD>(GetWindowLongA(handle_, GWL_STYLE)) : WS_OVERLAPPEDWINDOW;
    const DWORD extended = handle_ ? static_cast<DWORD>(GetWindowLongA(handle_, GWL_EXSTYLE)) : 0;
    // Growing an empty client rectangle yields the frame alone: a top of -28 and a bottom of 4
    // give 32. The result therefore includes the bottom border as well as the caption and a menu
    // bar.
    AdjustWindowRectEx(&frame, windowStyle, (style_ & kStyleMenuBar) != 0, extended);
    return frame.bottom - frame.top;
}

int WindowBase::MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!handle_) return 0;
    // A minimized window must not be moved itself; what changes is the normal position it returns
    // to.
    if (!IsIconic(handle_)) return MoveWindow(handle_, x, y, width, height, TRUE) ? 1 : 0;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(handle_, &placement)) return 0;
    placement.flags = 0;
    // Keeps the window minimized or hidden and does not activate it.
    placement.showCmd = IsWindowVisible(handle_) ? SW_SHOWMINNOACTIVE : SW_HIDE;
    // A y of 100 with originTop 40 is stored as 60.
    placement.rcNormalPosition = {x - g_WorkArea.originLeft, y - g_WorkArea.originTop,
                                  x + width - g_WorkArea.originLeft, y + height - g_WorkArea.originTop};
    return SetWindowPlacement(handle_, &placement) ? 1 : 0;
}

void WindowBase::GetFrameRect(RECT* frame) const {
    // Other windows count at their normal position, so a minimized one still occupies the place it
    // will return to.
    if (!IsMainMenuWindow()) {
        GetNormalWindowRect(handle_, frame);
        return;
    }
    if (!handle_ || !GetWindowRect(handle_, frame)) {
        *frame = {0, 0, 0, 0};
        return;
    }
    if (!g_UiUpcalls.mainMenuIsAppBar() || !g_UiUpcalls.mainMenuSlidAway()) return;
    // Slid away by auto-hide: the rectangle the bar takes when it comes in,
    // so other windows keep clear of it.
    const int32_t height = frame->bottom - frame->top;
    // With a border of 3, a height of 30 and a screen height of 1080, a bar at the lower edge
    // spans 1054 to 1084 and one at the upper edge -3 to 27.
    const int32_t border = GetSystemMetrics(SM_CYDLGFRAME);
    if (g_UiUpcalls.mainMenuEdgeBottom()) {
        frame->bottom = GetSystemMetrics(SM_CYSCREEN) + border + 1;
        frame->top = frame->bottom - height;
    } else {
        frame->top = -border;
        frame->bottom = frame->top + height;
    }
}

int WindowBase::MoveOutOf(const WindowBase& other) {
    if (other.IsMainMenuWindow() && !g_UiUpcalls.mainMenuIsDocked()) return 0;
    RECT frame, otherFrame;
    GetFrameRect(&frame);
    other.GetFrameRect(&otherFrame);
    if (!MoveRectOutOf(&frame, otherFrame)) return 0;
    normalRect_.left = frame.left;
    normalRect_.top = frame.top;
    // MoveWindow sends its size and move messages before it returns, so the flag covers just the
    // messages of this move.
    internalResize_ = true;
    const int moved = MoveTo(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    internalResize_ = false;
    return moved;
}

void WindowBase::Zoom() {
    if (showState_ != kShowNormal) {
        internalResize_ = true;
        Restore();
        internalResize_ = false;
        layoutPending_ = false;
    }
    // The zoom's own size reports.
    expectedSizes_ = 2;
    const int32_t frameX = GetSystemMetrics(SM_CXFRAME);
    const int32_t topFrame = GetTopFrameHeight();
    // The largest client size that fits goes in, and GetPreferredSize replaces it through the
    // pointers. If both come back as -1, nothing is moved.
    int32_t width = g_WorkArea.width - 2 * frameX;
    int32_t height = g_WorkArea.height - topFrame;
    GetPreferredSize(&width, &height);
    if (width == -1 && height == -1) return;
    if (style_ & kStyleMenuBar) width = std::max(width, menuBarWidth_);
    // With caption buttons 18 pixels wide the client area is at least 112 wide.
    width = std::max(width, 6 * GetSystemMetrics(SM_CXSIZE) + 4);
    const int32_t frameWidth = width + 2 * frameX;
    const int32_t frameHeight = height + topFrame;

    RECT normal;
    GetFrameRect(&normal);
    RECT target;
    // Only a zoomed window still at the zoomed size goes back. If its size was changed since, it
    // is zoomed again and zoomRect_ keeps the rectangle from before the first zoom.
    if (IsZoomed() && normal.right - normal.left == frameWidth && normal.bottom - normal.top == frameHeight) {
        target = {zoomRect_.left, zoomRect_.top, zoomRect_.left + zoomRect_.right, zoomRect_.top + zoomRect_.bottom};
        OnUnzoom();
        zoomRect_.right = 0;
    } else {
        if (!IsZoomed()) {
            // The right and bottom fields hold width and height here: a frame from 100,50 to
            // 500,350 is stored as 100, 50, 400, 300. The way back adds them to left and top
            // before right is cleared.
            zoomRect_ = {normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top};
            OnZoom();
        }
        const int32_t left = ClampIntoArea(normal.left, g_WorkArea.left, g_WorkArea.width, frameWidth);
        const int32_t top = ClampIntoArea(normal.top, g_WorkArea.top, g_WorkArea.height, frameHeight);
        target = {left, top, left + frameWidth, top + frameHeight};
        OnZoomRect(left, top, frameWidth - 2 * frameX, frameHeight - topFrame);
    }
    normalRect_.left = normal.left;
    normalRect_.top = normal.top;
    MoveTo(target.left, target.top, target.right - target.left, target.bottom - target.top);
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

void WindowBase::BringForward(bool centreOnCursor) {
    if (showState_ != kShowNormal || !handle_ || IsMainMenuWindow()) return;
    EnterNoSwitch();
    if (centreOnCursor) {
        POINT cursor;
        GetCursorPos(&cursor);
        RECT frame;
        GetFrameRect(&frame);
        const int32_t width = frame.right - frame.left;
        const int32_t height = frame.bottom - frame.top;
        // A cursor at 950 and a width of 300 ask for a left of 800; in an area from 0 to 1000 that
        // becomes 700.
        const int32_t left = ClampIntoArea(cursor.x - width / 2, g_WorkArea.left, g_WorkArea.width, width);
        const int32_t top = ClampIntoArea(cursor.y - height / 2, g_WorkArea.top, g_WorkArea.height, height);
        normalRect_.left = left;
        normalRect_.top = top;
        MoveTo(left, top, width, height);
    }
    // The window is about to be shown, so its hidden-window entries must go. The current desktop
    // follows the window unless desktop_ lies outside the valid range.
    RemoveHiddenWindow(this);
    if (desktop_ >= 0 && desktop_ < kDesktopCount) g_CurrentDesktop = desktop_;
    ShowWindow(handle_, SW_RESTORE);
    if (GetActiveWindow() != handle_) SetActiveWindow(handle_);
    LeaveNoSwitchNoYield();
}

void ActivateWindowBySerial(WindowSerialId id, bool centreOnCursor) {
    // A chain ends: every dialog blocks the one before it and no window twice.
    for (int guard = 0; guard < 64; ++guard) {
        WindowBase* window = LockWindowBySerial(id);
        if (!window) return;
        // Only the window asked for decides the desktop; its modal children do not switch it
        // again.
        if (guard == 0 && !(window->GetStyle() & kStyleAllDesktops)) SwitchDesktop(window->GetDesktop());
        WindowBase* child = window->GetModalChild();
        if (child) {
            // The child's id is read under the parent's lock, which is released before the child
            // is locked, so the loop holds one window lock at a time. If the child is gone by
            // then, the lookup returns null and the walk ends.
            id = child->GetId();
            UnlockWindowBySerial(window->GetId());
            continue;
        }
        // Restoring comes first because BringForward ignores a window that is not in the normal
        // state.
        if (window->GetShowState() != kShowNormal) window->Restore();
        window->BringForward(centreOnCursor);
        UnlockWindowBySerial(window->GetId());
        return;
    }
}
