/*
 * Gives rows of cells their common frame, panes, scroll bars and held-drag loop. A derived control
 * computes a FramedLayout and passes it to MakeBars and PlaceFrameAndPane; later changes of extent
 * go through RemakeOrUpdateBars, which calls back into the derived CreateScrollBars and
 * RemoveScrollBars. The bars are controls of the owner window, reached by ids made from this
 * control's id. During a drag, TrackCellDrag pumps the input itself and asks the derived class
 * which cell lies under the cursor.
 */
#include "ui/lists/cell_control.h"

#include <windows.h>

#include "foundation/system/utilities.h"
#include "foundation/tasks/tasks.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr int32_t kVerticalBarSub = 1;
constexpr int32_t kHorizontalBarSub = 2;

}  // namespace

int32_t WheelStep(int32_t wheelKey, int32_t visibleRows) {
    bool pages = false;
    const int32_t rows = WheelRows(wheelKey, &pages);
    if (!pages) return rows;
    // With 10 whole rows a page moves 9; with one row or none it still moves 1, so a page turn is
    // not lost.
    const int32_t page = visibleRows > 1 ? visibleRows - 1 : 1;
    return rows < 0 ? -page : page;
}

CellControl::CellControl(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                         int32_t helpContext)
    : Control(left + kFrameInset, top + kFrameInset, right - kFrameInset, bottom - kFrameInset, id, owner, true,
              false, helpContext),
      subIdShift_(SubIdShiftOf(id)),
      pane_(-1),
      headerPane_(-1),
      bars_{false, false} {}

int32_t CellControl::PaneWidth() const {
    SubWindow* pane = GetOwner()->GetSubWindow(pane_);
    return pane ? pane->width : 0;
}

// The event first goes out with its press code, then with kActionMoving added. The final code is
// only set, not posted: delivering it is left to the caller, who must not do so after false.
bool CellControl::TrackCellDrag(const ControlHit& hit, ControlEvent* event) {
    const int32_t action = event->code;
    if (!PostDuringHold(*event, true)) return false;
    event->code = action | kActionMoving;
    // The cursor counts as the first move.
    POINT cursor = {hit.x, hit.y};
    GetCursorPos(&cursor);
    // A made-up move at the present cursor position starts the loop, so a mouse that moved since
    // the press counts without waiting for a new message.
    InputEvent input = {0, kInputHeldMove, cursor.x, cursor.y, GetOwner()->GetId()};
    bool pending = true;
    uint32_t posted = GetCoarseTicks();
    for (;;) {
        // The release is tested before DragPoint, so its position does not change the cell: the
        // event keeps the last cell posted, except that a right drag gets the screen point
        // instead.
        if (pending && (input.kind & kInputRelease)) {
            if (action == kRightDrag) event->value = input.x, event->value2 = input.y;
            break;
        }
        if (pending && DragPoint(input.x - hit.originX, input.y - hit.originY, event)) {
            if (!PostDuringHold(*event, true)) return false;
            posted = GetCoarseTicks();
        }
        // The tick of the last post limits the repeats: a move posted in this tick already counts,
        // and the next repeat waits until the tick changes.
        if (DragOutside(*event) && GetCoarseTicks() != posted) {
            if (!PostDuringHold(*event, true)) return false;
            posted = GetCoarseTicks();
        }
        pending = PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1) != 0;
        // Without an event the loop runs on for the sake of the repeats, so it must yield here to
        // let other tasks run.
        if (!pending) YieldTask();
    }
    event->code = action | kActionFinal;
    return true;
}

void CellControl::PlaceFrameAndPane(const FramedLayout& l) {
    WindowBase* owner = GetOwner();
    SetBounds(l.left, l.top, l.right, l.bottom);
    // The edges are inclusive. With the pane's left at 13 and an outer width of 100, the frame
    // runs from 10 to 13 + 100 - 4 = 109, which is 100 pixels.
    const int32_t frameLeft = l.left - kFrameInset, frameTop = l.top - l.header - kFrameInset;
    const int32_t frameRight = l.left + l.outerWidth - 4, frameBottom = l.top + l.outerHeight - 4;
    owner->DrawTwoToneFrame(frameLeft, frameTop, frameRight, frameBottom, kColourButtonShadow, kColourButtonHighlight,
                            kPaneWindow);
    owner->DrawTwoToneFrame(frameLeft + 1, frameTop + 1, frameRight - 1, frameBottom - 1, kColour3dDarkShadow,
                            kColour3dLight, kPaneWindow);
    owner->SetColors(kNoColour, kColourWindow, kPaneWindow);
    // The two edges above take the outer two pixels of kFrameInset; this ring takes the third,
    // next to the pane.
    owner->DrawFrameBands(l.left - 1, l.top - 1, l.right + 1, l.bottom + 1, 1, 1, kPaneWindow);
    PlacePane(&pane_, l.left, l.top, l.right, l.bottom, kColourWindow);
    // The band spans the ring's width and ends one pixel above it.
    if (l.header > 0)
        PlacePane(&headerPane_, l.left - 1, l.top - l.header - 1, l.right + 1, l.top - 2, kColourButtonFace);
}

void CellControl::PlacePane(int32_t* index, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t eraseColour) {
    WindowBase* owner = GetOwner();
    const int32_t width = right - left + 1, height = bottom - top + 1;
    // An index whose sub-window no longer exists is not reused: the search below starts anew, and
    // the index stays -1 when no slot can be filled.
    if (*index >= 0 && owner->GetSubWindow(*index)) {
        owner->MoveSubWindow(*index, left, top, width, height);
        return;
    }
    *index = -1;
    for (int32_t slot = 0; slot < kSubWindowSlots && *index < 0; ++slot) {
        if (!owner->GetSubWindow(slot) && owner->CreateSubWindow(slot, left, top, width, height, eraseColour))
            *index = slot;
    }
}

void CellControl::MakeBars(const FramedLayout& l, int32_t rows, int32_t visibleRows, int32_t width,
                           int32_t visibleWidth) {
    // Used as 0 or 1: when both bars exist, each is shortened by the other's thickness so that
    // they do not overlap in the corner.
    const int32_t both = l.vertical && l.horizontal;
    if (l.vertical) {
        // The bar starts past the ring and also runs beside the header band. With top 13, outer
        // height 100 and no header it covers 12 to 107, just inside the edges at 108 and 109. The
        // pointer is not kept, since later calls find the bar by its id.
        new ScrollBar(ScrollBarSetup{l.right + 2, l.top - l.header - 1, VerticalBarWidth(),
                                     l.outerHeight + l.header - 4 - both * HorizontalBarHeight(), GetOwner(),
                                     BarId(kVerticalBarSub), 1, 1, rows, visibleRows, kScrollBarArrows,
                                     GetHelpContext()});
    }
    if (l.horizontal) {
        new ScrollBar(ScrollBarSetup{l.left - 1, l.bottom + 2, l.outerWidth - 4 - both * VerticalBarWidth(),
                                     HorizontalBarHeight(), GetOwner(), BarId(kHorizontalBarSub), width,
                                     visibleWidth, 1, 1, kScrollBarArrows, GetHelpContext()});
    }
}

void CellControl::RemoveBars(const FramedLayout& l) {
    WindowBase* owner = GetOwner();
    owner->RemoveControlById(BarId(kVerticalBarSub));
    owner->RemoveControlById(BarId(kHorizontalBarSub));
    // Clears the same rectangle that PlaceFrameAndPane frames. The panes keep their indexes, so
    // the next layout moves them instead of creating new ones.
    owner->ClearArea(l.left - kFrameInset, l.top - l.header - kFrameInset, l.left + l.outerWidth - 4,
                     l.top + l.outerHeight - 4, kPaneWindow);
}

bool CellControl::RemakeOrUpdateBars(BarNeed need, int32_t rows, int32_t visibleRows, int32_t width,
                                     int32_t visibleWidth) {
    if (!(need == bars_)) {
        // Removal comes first because a derived class may still need the old bars_ to know the
        // layout it takes away; creating then works out the new visible counts itself.
        RemoveScrollBars();
        CreateScrollBars(need);
        return true;
    }
    WindowBase* owner = GetOwner();
    if (bars_.vertical) owner->SetScrollRangeById(BarId(kVerticalBarSub), 1, 1, rows, visibleRows);
    if (bars_.horizontal) owner->SetScrollRangeById(BarId(kHorizontalBarSub), width, visibleWidth, 1, 1);
    return false;
}
