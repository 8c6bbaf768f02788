#include "ui/lists/list_box.h"

#include "foundation/system/utilities.h"
#include "foundation/tasks/ticks.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

// The frame: two sunken edges and a ring of window colour on each side.
constexpr int32_t kFrameInset = 3;
constexpr int32_t kFrameSize = 2 * kFrameInset;
// Pixels of the frame's right and bottom edge beyond the inner area.
constexpr int32_t kOuterEdge = 7;

}  // namespace

ListBox::ListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                 int32_t helpContext)
    : Control(left + kFrameInset, top + kFrameInset, right - kFrameInset, bottom - kFrameInset, id, owner, true,
              false, helpContext),
      explorerMarking_(0),
      dragMarkState_(0),
      remembered_(-1),
      typeAheadMode_(kTypeAheadOn),
      typeAheadTime_(CurrentTicks()),
      typeAhead_{nullptr, 0},
      typeAheadDirection_(1),
      subIdShift_(SubIdShiftOf(id)),
      mouseFlags_(0),
      outerWidth_(right - left + 1),
      outerHeight_(bottom - top + 1),
      innerLeft_(left + kFrameInset),
      innerTop_(top + kFrameInset),
      rowGap_(0),
      rowHeight_(1),
      headerHeight_(0),
      highlightCurrent_(false),
      alwaysHighlight_(false),
      bars_{false, false},
      pane_(-1),
      top_(0),
      current_(0),
      offset_(0),
      visibleRows_(0),
      widest_(0),
      layoutWidest_(0),
      widestCount_(0),
      count_(0) {
    typeAhead_.InitCStr("");
}

ListBox::~ListBox() {
    typeAhead_.Release();
    // While the window deletes all its controls, the bars go by themselves.
    if (!GetOwner()) return;
    GetOwner()->RemoveControlById(BarId(kListVerticalBar));
    GetOwner()->RemoveControlById(BarId(kListHorizontalBar));
}

int32_t ListBox::PaneWidth() const {
    SubWindow* pane = GetOwner()->GetSubWindow(pane_);
    return pane ? pane->width : 0;
}

int32_t ListBox::MaxTop() const { return MaxInt(count_ - visibleRows_, 0); }

int32_t ListBox::MaxOffset() const { return MaxInt(widest_ - InnerWidth(), 0); }

void ListBox::Configure(const ListSetup& s) {
    highlightCurrent_ = LastInputWasKeyboard;
    mouseFlags_ = s.mouseFlags;
    alwaysHighlight_ = s.alwaysHighlight;
    count_ = s.count;
    current_ = s.current;
    ClampInt(&current_, 0, count_ - 1);
    offset_ = s.offset;
    top_ = s.top;
    rowHeight_ = s.rowHeight;
    rowGap_ = s.rowGap;
    RemeasureWidest();
    CreateScrollBars(NeedScrollBars());
    RedrawAll();
}

BarNeed ListBox::NeedScrollBars() {
    return NeedBars(BarQuestion{outerWidth_, outerHeight_, widest_, count_, GetPitch(), rowGap_});
}

void ListBox::CreateScrollBars(BarNeed need) {
    WindowBase* owner = GetOwner();
    const int32_t left = innerLeft_, top = innerTop_;
    int32_t right = left + outerWidth_ - kOuterEdge, bottom = top + outerHeight_ - kOuterEdge;
    if (need.vertical) right -= VerticalBarWidth();
    if (need.horizontal) bottom -= HorizontalBarHeight();
    bars_ = need;
    SetBounds(left, top, right, bottom);
    visibleRows_ = (bottom - top + 1 + rowGap_) / GetPitch();
    const int32_t both = need.vertical && need.horizontal;
    if (need.vertical) {
        new ScrollBar(ScrollBarSetup{right + 2, top - headerHeight_ - 1, VerticalBarWidth(),
                                     outerHeight_ + headerHeight_ - 4 - both * HorizontalBarHeight(), owner,
                                     BarId(kListVerticalBar), 1, 1, count_, visibleRows_, kScrollBarArrows,
                                     GetHelpContext()});
    }
    if (need.horizontal) {
        new ScrollBar(ScrollBarSetup{left - 1, bottom + 2, outerWidth_ - 4 - both * VerticalBarWidth(),
                                     HorizontalBarHeight(), owner, BarId(kListHorizontalBar), widest_,
                                     right - left + 1, 1, 1, kScrollBarArrows, GetHelpContext()});
    }
    const int32_t frameLeft = left - kFrameInset, frameTop = top - headerHeight_ - kFrameInset;
    const int32_t frameRight = left + outerWidth_ - 4, frameBottom = top + outerHeight_ - 4;
    owner->DrawTwoToneFrame(frameLeft, frameTop, frameRight, frameBottom, kColourButtonShadow, kColourButtonHighlight,
                            kPaneWindow);
    owner->DrawTwoToneFrame(frameLeft + 1, frameTop + 1, frameRight - 1, frameBottom - 1, kColour3dDarkShadow,
                            kColour3dLight, kPaneWindow);
    owner->SetColors(kNoColour, kColourWindow, kPaneWindow);
    owner->DrawFrameBands(left - 1, top - 1, right + 1, bottom + 1, 1, 1, kPaneWindow);
    if (pane_ >= 0 && owner->GetSubWindow(pane_)) {
        owner->MoveSubWindow(pane_, left, top, right - left + 1, bottom - top + 1);
    } else {
        pane_ = -1;
        for (int32_t index = 0; index < kSubWindowSlots && pane_ < 0; ++index) {
            if (!owner->GetSubWindow(index) &&
                owner->CreateSubWindow(index, left, top, right - left + 1, bottom - top + 1, kColourWindow))
                pane_ = index;
        }
    }
    if (top_ == kCentreCurrent) top_ = current_ - visibleRows_ / 2;
    ClampInt(&top_, 0, MaxTop());
    ClampInt(&offset_, 0, MaxOffset());
    SetBarPositions();
    layoutWidest_ = widest_;
    OnLayoutChanged();
}

void ListBox::RemoveScrollBars() {
    WindowBase* owner = GetOwner();
    owner->RemoveControlById(BarId(kListVerticalBar));
    owner->RemoveControlById(BarId(kListHorizontalBar));
    bars_ = BarNeed{false, false};
    owner->ClearArea(innerLeft_ - kFrameInset, innerTop_ - headerHeight_ - kFrameInset, innerLeft_ + outerWidth_ - 4,
                     innerTop_ + outerHeight_ - 4, kPaneWindow);
}

void ListBox::SetBarPositions() {
    WindowBase* owner = GetOwner();
    if (bars_.vertical) owner->SetScrollPositionById(BarId(kListVerticalBar), 0, top_);
    if (bars_.horizontal) owner->SetScrollPositionById(BarId(kListHorizontalBar), offset_, 0);
}

int ListBox::SetCountAndWidth(int32_t width, int32_t count) {
    count_ = count;
    if (width < 0) {
        RemeasureWidest();
    } else if (width != widest_) {
        widest_ = width;
        widestCount_ = 0;
    }
    const BarNeed need = NeedScrollBars();
    if (!(need == bars_)) {
        RemoveScrollBars();
        CreateScrollBars(need);
        return 1;
    }
    WindowBase* owner = GetOwner();
    if (bars_.vertical) owner->SetScrollRangeById(BarId(kListVerticalBar), 1, 1, count_, visibleRows_);
    if (bars_.horizontal) owner->SetScrollRangeById(BarId(kListHorizontalBar), widest_, InnerWidth(), 1, 1);
    const int32_t topBefore = top_, offsetBefore = offset_;
    ClampInt(&top_, 0, MaxTop());
    ClampInt(&offset_, 0, MaxOffset());
    SetBarPositions();
    if (widest_ != layoutWidest_) {
        layoutWidest_ = widest_;
        OnLayoutChanged();
    }
    return top_ != topBefore || offset_ != offsetBefore;
}

void ListBox::SetItemCount(int32_t count) {
    ClampInt(&current_, 0, count - 1);
    SetCountAndWidth(-1, count);
    RedrawAll();
    OnRowsRedrawn();
}

void ListBox::SetCurrent(int32_t item, bool redrawAll) {
    const int32_t old = current_;
    current_ = item;
    bool scrolled = true;
    if (item < top_) {
        top_ = item;
    } else if (item >= top_ + visibleRows_) {
        top_ = MaxInt(item - visibleRows_ + 1, 0);
    } else {
        scrolled = false;
    }
    if (scrolled) {
        SetBarPositions();
        RedrawAll();
        OnRowsRedrawn();
    } else if (redrawAll) {
        RedrawAll();
    } else if (old == item) {
        return;
    } else {
        RedrawItem(old);
        RedrawItem(item);
    }
    if (old != item) OnCurrentChanged();
}

void ListBox::SetCurrentNoScroll(int32_t item) {
    const int32_t old = current_;
    current_ = item;
    if (old == item) return;
    RedrawItem(old);
    RedrawItem(item);
    OnCurrentChanged();
}

void ListBox::MoveCurrentBy(int32_t delta) {
    if (count_ == 0) return;
    const int32_t target = current_ + delta;
    if (target < 0 || target >= count_) {
        SetCurrent(current_, false);
        return;
    }
    const int32_t old = current_;
    const bool currentInView = old >= top_ && old < top_ + visibleRows_;
    const bool targetInView = target >= top_ && target < top_ + visibleRows_;
    current_ = target;
    if (!currentInView) {
        if (target < top_) {
            top_ = target;
        } else if (target >= top_ + visibleRows_) {
            top_ = MaxInt(target - visibleRows_ + 1, 0);
        }
        RedrawAll();
        OnRowsRedrawn();
    } else if (!targetInView) {
        ScrollTo(top_ + delta, 2);
    } else {
        RedrawItem(old);
        RedrawItem(target);
    }
    SetBarPositions();
    if (delta != 0) OnCurrentChanged();
}

void ListBox::ScrollTo(int32_t top, int32_t edgeRows) {
    ClampInt(&top, 0, MaxTop());
    const int32_t old = top_;
    if (top == old) return;
    top_ = top;
    const int32_t p = GetPitch(), rows = visibleRows_;
    WindowBase* owner = GetOwner();
    if (top == old + 1) {
        owner->ScrollArea(0, 0, PaneWidth(), (rows - edgeRows + 1) * p - 1, -p, pane_);
        DrawRows(rows - edgeRows, rows);
    } else if (top == old - 1) {
        owner->ScrollArea(0, (edgeRows - 1) * p, PaneWidth(), rows * p - 1, p, pane_);
        DrawRows(0, edgeRows - 1);
        DrawRows(rows, rows);
    } else {
        RedrawAll();
    }
    SetBarPositions();
    OnRowsRedrawn();
}

void ListBox::SetCurrentHighlight(bool on) {
    if (alwaysHighlight_ || highlightCurrent_ == on) return;
    highlightCurrent_ = on;
    RedrawItem(current_);
}

void ListBox::RefreshOnFocus() { RedrawItem(current_); }

void ListBox::SetOffset(int32_t offset) {
    ClampInt(&offset, 0, MaxOffset());
    if (offset == offset_) return;
    offset_ = offset;
    SetBarPositions();
    SetCurrent(current_, true);
    OnLayoutChanged();
}

void ListBox::OnGotFocus() {
    GetOwner()->ActivateDefaultButton();
    SetFocused(true);
    RedrawItem(current_);
}

void ListBox::OnLostFocus() {
    SetFocused(false);
    RedrawItem(current_);
}

void ListBox::AdjustWindowSize(int32_t* width, int32_t* height, int32_t restWidth, int32_t restHeight,
                               int32_t minimumWidth, int32_t minimumHeight) {
    const FitQuestion q = {restWidth, restHeight, minimumWidth, minimumHeight, headerHeight_,
                           widest_ + kFrameSize, count_ * GetPitch() - rowGap_ + kFrameSize, MinListWidth(),
                           ListMinHeight(RowHeight(rowHeight_), RowGap(rowGap_))};
    FitWindowSize(q, width, height);
}
