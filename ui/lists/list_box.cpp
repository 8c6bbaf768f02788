/*
 * Turns an item count, the widest item width and the row measures into a scrollable view: which
 * bars are needed, how many rows fit, and at which item and pixel offset the pane starts.
 * Configure sets this state up, lays out and draws; later changes of count, current item, top or
 * offset adjust it, move the bars and redraw as few rows as they can. Painting goes through
 * DrawRows, which works from top_, current_ and offset_, so these are stored before a redraw is
 * asked for.
 */
#include "ui/lists/list_box.h"

#include "foundation/system/utilities.h"
#include "foundation/tasks/ticks.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kFrameSize = 2 * kFrameInset;
// Pixels of the frame's right and bottom edge beyond the inner area.
constexpr int32_t kOuterEdge = 7;

}  // namespace

// The row height of 1 keeps GetPitch above zero until Configure brings the real measures, because
// the layout divides by it.
ListBox::ListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                 int32_t helpContext)
    : CellControl(left, top, right, bottom, owner, id, helpContext),
      explorerMarking_(0),
      dragMarkState_(0),
      remembered_(-1),
      typeAheadMode_(kTypeAheadOn),
      typeAheadTime_(CurrentTicks()),
      typeAhead_{nullptr, 0},
      typeAheadDirection_(1),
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

// The highest top item that still fills the view: 12 items with 5 visible rows give 7, and a list
// that fits gives 0.
int32_t ListBox::MaxTop() const { return MaxInt(count_ - visibleRows_, 0); }

int32_t ListBox::MaxOffset() const { return MaxInt(widest_ - InnerWidth(), 0); }

// The order matters: measuring loops over count_, the bar decision needs the widest width and the
// pitch, and CreateScrollBars brings the raw top_ and offset_ into range before the first drawing.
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

FramedLayout ListBox::Layout(BarNeed bars) const {
    FramedLayout l = {innerLeft_, innerTop_, innerLeft_ + outerWidth_ - kOuterEdge, innerTop_ + outerHeight_ - kOuterEdge,
                      outerWidth_, outerHeight_, headerHeight_, bars.vertical, bars.horizontal};
    if (bars.vertical) l.right -= VerticalBarWidth();
    if (bars.horizontal) l.bottom -= HorizontalBarHeight();
    return l;
}

void ListBox::CreateScrollBars(BarNeed need) {
    const FramedLayout l = Layout(need);
    bars_ = need;
    // The last row needs no gap below it, so one gap is added before dividing: 98 pixels with
    // 18-pixel rows and gaps of 2 hold (98 + 2) / 20 = 5 rows, where 98 / 20 would give 4.
    visibleRows_ = (l.bottom - l.top + 1 + rowGap_) / GetPitch();
    MakeBars(l, count_, visibleRows_, widest_, l.right - l.left + 1);
    PlaceFrameAndPane(l);
    // Centring has to wait for visibleRows_: current item 10 with 5 rows gives top 8. The clamp
    // below then corrects it near either end of the list.
    if (top_ == kCentreCurrent) top_ = current_ - visibleRows_ / 2;
    ClampInt(&top_, 0, MaxTop());
    ClampInt(&offset_, 0, MaxOffset());
    SetBarPositions();
    // SetCountAndWidth compares against this to tell whether OnLayoutChanged is still due.
    layoutWidest_ = widest_;
    OnLayoutChanged();
}

void ListBox::RemoveScrollBars() {
    // Layout needs the flags of the bars that still stand, so they are cleared afterwards.
    RemoveBars(Layout(bars_));
    bars_ = BarNeed{false, false};
}

void ListBox::StoreTop(int32_t top) {
    top_ = top;
    ClampInt(&top_, 0, MaxTop());
    SetBarPositions();
}

void ListBox::SetBarPositions() {
    WindowBase* owner = GetOwner();
    if (bars_.vertical) owner->SetScrollPositionById(BarId(kListVerticalBar), 0, top_);
    if (bars_.horizontal) owner->SetScrollPositionById(BarId(kListHorizontalBar), offset_, 0);
}

// Leaves current_ alone, so a caller that shrinks the list brings it into range itself, as
// SetItemCount does before the call.
int ListBox::SetCountAndWidth(int32_t width, int32_t count) {
    count_ = count;
    if (width < 0) {
        RemeasureWidest();
    } else if (width != widest_) {
        widest_ = width;
        // A width handed in does not say how many items have it, so the count goes back to not
        // known.
        widestCount_ = 0;
    }
    if (RemakeOrUpdateBars(NeedScrollBars(), count_, visibleRows_, widest_, InnerWidth())) return 1;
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

// Scrolls by the least that brings the item fully into view: an item above becomes the top row,
// one below the last whole row, so item 12 with 5 visible rows gives top 8. The item is not
// range-checked.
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
        // current_ already holds the new item, so this paints the old row without its highlight.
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
        // A step past either end does not move the current item, but it still scrolls it back into
        // view if it was scrolled away.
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
        // The view moves by the same delta, which keeps the current item on its row unless
        // ScrollTo clamps the top. The 2 makes a one-row scroll also repaint the row the highlight
        // has just left.
        ScrollTo(top_ + delta, 2);
    } else {
        RedrawItem(old);
        RedrawItem(target);
    }
    // Needed for the branch that sets top_ directly; ScrollTo has already moved the bar.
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
        // With 5 rows of pitch 20 and edgeRows 2, pixels 0 to 79 move up by 20 and rows 3 to 5 are
        // drawn. Row 5 is the partly visible one, and row 3 now holds the item that was on row 4.
        owner->ScrollArea(0, 0, PaneWidth(), (rows - edgeRows + 1) * p - 1, -p, pane_);
        DrawRows(rows - edgeRows, rows);
    } else if (top == old - 1) {
        // The mirror case: with the same numbers pixels 20 to 99 move down and rows 0 and 1 are
        // drawn. The partly visible row lies outside the moved area, so it is drawn separately.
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
    // Redraws every row, and also scrolls vertically when the current item is out of view.
    SetCurrent(current_, true);
    OnLayoutChanged();
}

void ListBox::OnGotFocus() {
    GetOwner()->ActivateDefaultButton();
    // The focus state is set before the redraw because RowColour reads it to choose the highlight.
    SetFocused(true);
    RedrawItem(current_);
}

void ListBox::OnLostFocus() {
    SetFocused(false);
    RedrawItem(current_);
}

void ListBox::AdjustWindowSize(int32_t* width, int32_t* height, int32_t restWidth, int32_t restHeight,
                               int32_t minimumWidth, int32_t minimumHeight) {
    // The ideal height drops the gap after the last row, matching the row count in
    // CreateScrollBars.
    const FitQuestion q = {restWidth, restHeight, minimumWidth, minimumHeight, headerHeight_,
                           widest_ + kFrameSize, count_ * GetPitch() - rowGap_ + kFrameSize, MinListWidth(),
                           ListMinHeight(RowHeight(rowHeight_), RowGap(rowGap_))};
    FitWindowSize(q, width, height);
}
