/*
 * Shows a grid of equal cells in a framed pane, with a caret, scroll bars and mouse drags.
 * Configure sets the extents and builds the layout; from then on the first column and row say
 * which part of the content is in view, and DrawRow fills in one content row at a time. Bars,
 * wheel and caret moves all end in ScrollTo, which shifts the pixels when it can and redraws the
 * rest through DrawRows. Mouse events carry cells counted from the view's corner, while the caret
 * is kept in cells of the content. The caret is taken down before pixels change and put back
 * afterwards.
 */
#include "ui/lists/grid_view.h"

#include <windows.h>

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/scroll_bar.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kFrameSize = 2 * kFrameInset;
// Two insets of 3 and one more because right and bottom are inclusive.
constexpr int32_t kOuterEdge = 7;
constexpr int32_t kCaretWidth = 2;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
// Records of a row are removed whatever their horizontal shift.
constexpr int32_t kFarOutside = 10000;

// -1 before the pane, at most count (past the whole cells).
int32_t CellIndex(int32_t offset, int32_t size, int32_t count) {
    // Tested apart because division rounds toward zero: with cells of 8, an offset of -5 would
    // give 0. With 10 whole cells, 23 gives 2 and 95 gives 10, the value for past the end.
    if (offset < 0) return -1;
    const int32_t index = offset / size;
    return index < count ? index : count;
}

}  // namespace

GridView::GridView(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                   int32_t helpContext)
    : CellControl(left, top, right, bottom, owner, id, helpContext),
      mouseFlags_(0),
      outerWidth_(right - left + 1),
      outerHeight_(bottom - top + 1),
      innerLeft_(left + kFrameInset),
      innerTop_(top + kFrameInset),
      cellWidth_(1),
      cellHeight_(1),
      caretColumn_(0),
      caretRow_(0),
      dragColumn_(0),
      dragRow_(0),
      columns_(0),
      rows_(0),
      caretAllowed_(true),
      caretShown_(false),
      firstColumn_(0),
      firstRow_(0),
      visibleColumns_(0),
      visibleRows_(0) {}

// The bars belong to the owner window's controls, so they are removed by id here; without an owner
// there is nothing to undo.
GridView::~GridView() {
    if (!GetOwner()) return;
    if (caretShown_) GetOwner()->DestroyCaretIfShown();
    GetOwner()->RemoveControlById(BarId(kGridVerticalBar));
    GetOwner()->RemoveControlById(BarId(kGridHorizontalBar));
}

// The extents must be set before the caret is clamped and the bars are chosen. The first cell is
// not clamped here: that needs the visible counts, which CreateScrollBars works out.
void GridView::Configure(const GridSetup& s) {
    cellWidth_ = s.cellWidth, cellHeight_ = s.cellHeight;
    columns_ = s.columns, rows_ = s.rows;
    caretColumn_ = s.caretColumn, caretRow_ = s.caretRow;
    firstColumn_ = s.firstColumn, firstRow_ = s.firstRow;
    mouseFlags_ = s.mouseFlags;
    ClampInt(&caretColumn_, 0, columns_ - 1);
    ClampInt(&caretRow_, 0, rows_ - 1);
    CreateScrollBars(NeedScrollBars());
    DrawRows(0, visibleRows_);
}

BarNeed GridView::NeedScrollBars() const {
    return NeedBars(BarQuestion{outerWidth_, outerHeight_, columns_ * cellWidth_, rows_, cellHeight_, 0});
}

FramedLayout GridView::Layout(BarNeed bars) const {
    // An outer left of 10 and a width of 100 give a pane from 13 to 13 + 100 - 7 = 106, which is
    // 94 pixels; a bar then takes its thickness off the right or bottom.
    FramedLayout l = {innerLeft_, innerTop_, innerLeft_ + outerWidth_ - kOuterEdge, innerTop_ + outerHeight_ - kOuterEdge,
                      outerWidth_, outerHeight_, 0, bars.vertical, bars.horizontal};
    if (bars.vertical) l.right -= VerticalBarWidth();
    if (bars.horizontal) l.bottom -= HorizontalBarHeight();
    return l;
}

// With 100 rows and 20 visible the first row is at most 80. When all rows fit, the inner MaxInt
// keeps the limit at 0.
void GridView::ClampFirstCell() {
    ClampInt(&firstColumn_, 0, MaxInt(columns_ - visibleColumns_, 0));
    ClampInt(&firstRow_, 0, MaxInt(rows_ - visibleRows_, 0));
}

void GridView::SetBarPositions() {
    WindowBase* owner = GetOwner();
    if (bars_.vertical) owner->SetScrollPositionById(BarId(kGridVerticalBar), 0, firstRow_);
    if (bars_.horizontal) owner->SetScrollPositionById(BarId(kGridHorizontalBar), firstColumn_, 0);
}

void GridView::CreateScrollBars(BarNeed need) {
    const FramedLayout l = Layout(need);
    // Set before SetBarPositions, which reads it to see which bars exist. The visible counts below
    // must likewise be ready before the bars get their ranges and the first cell is clamped.
    bars_ = need;
    // Whole rows only: 94 pixels with cells of 16 give 5, and the 14 left over show part of a
    // sixth. That is why full redraws run up to and including index visibleRows_.
    visibleRows_ = (l.bottom - l.top + 1) / cellHeight_;
    visibleColumns_ = (l.right - l.left + 1) / cellWidth_;
    MakeBars(l, rows_, visibleRows_, columns_, visibleColumns_);
    PlaceFrameAndPane(l);
    ClampFirstCell();
    SetBarPositions();
    OnLayout();
}

void GridView::RemoveScrollBars() {
    // Uses the old bars_, so it must come before the reset.
    RemoveBars(Layout(bars_));
    bars_ = BarNeed{false, false};
}

// Draws view rows first to last, both included, and answers 0 as soon as a DrawRow fails; the
// caret then stays hidden. Without a pane there is nothing to draw, which counts as success.
int GridView::DrawRows(int32_t first, int32_t last) {
    if (pane_ < 0) return 1;
    // Kept in a local so that EnterNoSwitch and LeaveNoSwitch stay paired even if the focus
    // changes in between.
    const bool focused = IsFocused();
    if (focused) EnterNoSwitch();
    WindowBase* owner = GetOwner();
    UpdateCaret(false);
    owner->RemoveRecordsInside(-kFarOutside, first * cellHeight_, PaneWidth() + kFarOutside,
                               (last + 1) * cellHeight_ - 1, pane_);
    owner->SelectFont(kFontFixed, pane_);
    owner->SetColors(kColourWindow, kColourWindowText, pane_);
    int result = 1;
    for (int32_t row = first; row <= last && result; ++row) {
        const int32_t y = row * cellHeight_;
        // A row's text covers only its own cells: what stood right of it
        // (a longer row before a scroll, the column a horizontal scroll
        // gave up) goes first.
        owner->EraseArea(0, y, PaneWidth(), y + cellHeight_ - 1, pane_, kNoColour);
        // View rows past the end of the content are erased but not drawn.
        if (firstRow_ + row < rows_ && !DrawRow(firstRow_ + row, y)) result = 0;
    }
    if (result) UpdateCaret(true);
    if (focused) LeaveNoSwitch();
    return result;
}

void GridView::UpdateCaret(bool show) {
    EnterNoSwitch();
    // The caret position is brought up to date before it is compared with the view.
    SyncCaret();
    WindowBase* owner = GetOwner();
    SubWindow* pane = owner->GetSubWindow(pane_);
    // The upper limits are inclusive, so a caret in the partly visible last column or row still
    // shows, whereas IsCellVisible counts whole cells.
    const bool inView = caretColumn_ >= firstColumn_ && caretColumn_ <= firstColumn_ + visibleColumns_ &&
                        caretRow_ >= firstRow_ && caretRow_ <= firstRow_ + visibleRows_;
    if (show && caretAllowed_ && inView && IsFocused() && pane && pane->handle) {
        owner->SetCaretShown(true);
        caretShown_ = true;
        // CreateCaret replaces any caret the thread had and leaves the new one hidden, so the
        // position is set before ShowCaret makes it visible.
        CreateCaret(pane->handle, nullptr, kCaretWidth, cellHeight_);
        SetCaretPos((caretColumn_ - firstColumn_) * cellWidth_, (caretRow_ - firstRow_) * cellHeight_);
        ShowCaret(pane->handle);
        SetFocus(pane->handle);
    } else if (caretShown_) {
        caretShown_ = false;
        owner->DestroyCaretIfShown();
    }
    LeaveNoSwitch();
}

// Moves the view to the clamped cell and answers 0 when drawing failed. edgeRows says how many
// rows at the uncovered edge are drawn afresh after a shift by one row; larger jumps and sideways
// moves redraw everything.
int GridView::ScrollTo(int32_t column, int32_t row, int32_t edgeRows) {
    ClampInt(&column, 0, MaxInt(columns_ - visibleColumns_, 0));
    ClampInt(&row, 0, MaxInt(rows_ - visibleRows_, 0));
    const int32_t oldColumn = firstColumn_, oldRow = firstRow_;
    firstColumn_ = column, firstRow_ = row;
    SetBarPositions();
    if (column != oldColumn || edgeRows == kRedrawAllRows) return DrawRows(0, visibleRows_);
    const int32_t h = cellHeight_, rows = visibleRows_;
    WindowBase* owner = GetOwner();
    if (row == oldRow) {
        UpdateCaret(true);
        return 1;
    }
    if (row != oldRow + 1 && row != oldRow - 1) return DrawRows(0, rows);
    // The caret must be gone before the pixels move, or its image would move with them. The flag
    // also stops the DrawRows calls below from putting it back between the two parts.
    caretAllowed_ = false;
    UpdateCaret(false);
    int result;
    if (row == oldRow + 1) {
        // With 10 rows of 16 pixels and edgeRows 1, pixels 0 to 159 move up by 16, then rows 9 and
        // 10 are drawn: the last whole row and the partly visible one.
        owner->ScrollArea(0, 0, PaneWidth(), (rows - edgeRows + 1) * h - 1, -h, pane_);
        result = DrawRows(rows - edgeRows, rows);
    } else {
        owner->ScrollArea(0, (edgeRows - 1) * h, PaneWidth(), rows * h - 1, h, pane_);
        // Both the top rows and the partly visible bottom row are drawn; a failure in the first
        // part skips the second.
        result = DrawRows(0, edgeRows - 1) && DrawRows(rows, rows);
    }
    caretAllowed_ = true;
    if (result) UpdateCaret(true);
    return result;
}

int GridView::MoveCaretBy(int32_t dc, int32_t dr, int32_t edgeRows) {
    SyncCaret();
    int32_t column = caretColumn_ + dc, row = caretRow_ + dr;
    ClampInt(&column, 0, columns_ - 1);
    ClampInt(&row, 0, rows_ - 1);
    int32_t first = firstColumn_, top = firstRow_;
    // The smallest shift that brings the target into view: with 10 visible rows, top 5 and target
    // 15, the range is 6 to 15 and top becomes 6. The moved caret position is not stored here.
    ClampInt(&first, column - visibleColumns_ + 1, column);
    ClampInt(&top, row - visibleRows_ + 1, row);
    return ScrollTo(first, top, edgeRows);
}

bool GridView::IsCellVisible(int32_t column, int32_t row) const {
    return row >= firstRow_ && row < firstRow_ + visibleRows_ && column >= firstColumn_ &&
           column < firstColumn_ + visibleColumns_;
}

// Answers 1 when the bars were made anew or the first cell had to move, and 0 when the view stayed
// where it was. The cells are not redrawn here.
int GridView::SetExtent(int32_t columns, int32_t rows) {
    columns_ = columns, rows_ = rows;
    if (RemakeOrUpdateBars(NeedScrollBars(), rows_, visibleRows_, columns_, visibleColumns_)) return 1;
    const int32_t oldColumn = firstColumn_, oldRow = firstRow_;
    ClampFirstCell();
    SetBarPositions();
    return firstColumn_ != oldColumn || firstRow_ != oldRow;
}

void GridView::SetExtentAndRedraw(int32_t columns, int32_t rows) {
    // The caret is fitted to the new extent before the redraw puts it back on screen.
    ClampInt(&caretColumn_, 0, columns - 1);
    ClampInt(&caretRow_, 0, rows - 1);
    SetExtent(columns, rows);
    DrawRows(0, visibleRows_);
}

void GridView::AdjustWindowSize(int32_t* width, int32_t* height, int32_t restWidth, int32_t restHeight,
                                int32_t minimumWidth, int32_t minimumHeight) {
    const FitQuestion q = {restWidth, restHeight, minimumWidth, minimumHeight, 0,
                           columns_ * cellWidth_ + kFrameSize, rows_ * cellHeight_ + kFrameSize,
                           GridMinWidth(ColumnCount(1), CellWidth(cellWidth_)),
                           GridMinHeight(RowCount(1), CellHeight(cellHeight_))};
    FitWindowSize(q, width, height);
}

void GridView::HitTest(ControlHit* hit) {
    const int32_t row = (hit->y - hit->controlTop) / cellHeight_;
    const int32_t column = (hit->x - hit->controlLeft) / cellWidth_;
    // Packs both numbers into one. The row length is visibleColumns_ + 1 because the partly
    // visible column can be hit too: with 10 whole columns, row 2 and column 3 give 2 * 11 + 3 =
    // 25, which TrackMouse splits into 25 / 11 = 2 and 25 % 11 = 3.
    hit->part = row * (visibleColumns_ + 1) + column;
    hit->actions = mouseFlags_ & kAcceptedActionsMask;
}

bool GridView::DragPoint(int32_t x, int32_t y, ControlEvent* event) {
    const int32_t column = CellIndex(x - GetLeft(), cellWidth_, visibleColumns_);
    const int32_t row = CellIndex(y - GetTop(), cellHeight_, visibleRows_);
    if (column == event->value && row == event->value2) return false;
    event->value = column, event->value2 = row;
    return true;
}

// The limits are the end values of CellIndex, so the partly visible cells count as outside and
// holding the button there scrolls on.
bool GridView::DragOutside(const ControlEvent& event) const {
    return event.value == -1 || event.value == visibleColumns_ || event.value2 == -1 ||
           event.value2 == visibleRows_;
}

void GridView::TrackMouse(ControlHit* hit) {
    const int32_t action = static_cast<int32_t>(hit->actions);
    const int32_t columns = visibleColumns_ + 1;
    ControlEvent event = {hit->part % columns, hit->part / columns, GetId(), action};
    const bool drag = action == kActionDrag || action == kRightDrag;
    // A click goes straight to delivery, a drag only after it ran to its release. The error is
    // cleared afterwards so that a failed handler's code does not outlast this action.
    if (!drag || TrackCellDrag(*hit, &event)) DeliverAction(event, mouseFlags_, true);
    SetTaskError(0);
}

void GridView::OnEvent(const ControlEvent& event) {
    WindowBase* owner = GetOwner();
    if (event.id == BarId(kGridVerticalBar) || event.id == BarId(kGridHorizontalBar)) {
        auto* bar = static_cast<ScrollBar*>(owner->FindControlById(event.id));
        if (!bar) return;
        if (event.id == BarId(kGridVerticalBar)) {
            // The position is read from the bar, not from the event, and the other axis keeps its
            // first cell.
            ScrollTo(firstColumn_, bar->GetVerticalPosition(), 1);
        } else {
            ScrollTo(bar->GetHorizontalPosition(), firstRow_, 1);
        }
        return;
    }
    if (event.id != GetId()) return;
    // Matches the press alone, since moves carry kActionMoving as well. The cell is saved in
    // content terms because the final event holds a screen point instead of a cell.
    if (event.code == kRightDrag) dragColumn_ = firstColumn_ + event.value, dragRow_ = firstRow_ + event.value2;
    owner->DispatchEvent(event);
}

void GridView::OnKey(int32_t key) {
    // Tab leaves the view as it leaves every control; the wheel scrolls the
    // view and leaves the caret to the content.
    if (PassFocusOnTab(key)) return;
    if (IsWheelKey(key)) {
        // Scrolling needs no further input, so the loop is released before the redraw; the return
        // keeps this branch apart from the delivery below.
        ReleaseInputLoop();
        ScrollTo(firstColumn_, firstRow_ + WheelStep(key, visibleRows_), 1);
        return;
    }
    SyncCaret();
    Deliver(ControlEvent{caretColumn_, caretRow_, GetId(), key + kKeyEventCode}, true);
}

// Claims the wheel alone; Enter, Escape and the Alt keys are declined when the control is asked
// about them.
bool GridView::WantsKey(int32_t key) { return IsWheelKey(key); }

void GridView::OnGotFocus() {
    // Must come before UpdateCaret, which shows no caret on an unfocused control.
    SetFocused(true);
    GetOwner()->ActivateDefaultButton();
    UpdateCaret(true);
}

void GridView::OnLostFocus() {
    SetFocused(false);
    UpdateCaret(false);
}
