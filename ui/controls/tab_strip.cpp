#include "ui/controls/tab_strip.h"

#include <algorithm>

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_metrics.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"

namespace {

// The strip's own rectangle and the page top, relative to its corner.
constexpr int32_t kFirstTabInset = 2;
constexpr int32_t kTabTopInset = 2;
constexpr int32_t kControlTopInset = 4;
constexpr int32_t kPageTopBelowLine = 8;
constexpr int32_t kControlBottomBelowLine = 7;
constexpr int32_t kControlRightInset = 5;
constexpr int32_t kStripWidthExtra = 6;
// A tab's width beyond its label, and the selected tab's overhang.
constexpr int32_t kTabPadding = 4;
constexpr int32_t kOverhang = 2;
constexpr int32_t kLabelTopInset = 4;
// The focus frame stands this far beside the selected tab's label.
constexpr int32_t kFocusFrameGap = 2;

// Sub-control ids: the tab number sits above the strip's own id.
constexpr int32_t kFirstTabSubId = 16;
constexpr int32_t kWideIdBits = 0xF00;
constexpr int kNarrowShift = 8;
constexpr int kWideShift = 12;

// The invisible tab buttons lie nowhere: only their letters operate them.
constexpr int32_t kNowhere = 0;

int32_t LineCountOf(const RcString& names) { return names.IsEmpty() ? 0 : names.CountLines(); }

int32_t TabWidthOf(const RcString& name) {
    const int32_t narrowest = g_FontMetrics.widestChar + g_FontMetrics.blankWidth;
    // A blank and the edge on each side, and room for the selected tab's
    // overhang, so that no label touches an edge.
    return std::max(TextWidth(name), narrowest) + 2 * g_FontMetrics.blankWidth + kTabPadding + 2 * kOverhang;
}

// The strip's help context becomes the window's before the control is made.
int32_t AdoptedHelpContext(WindowBase* owner, int32_t helpContext) {
    if (helpContext != kNoHelpContext) owner->SetHelpContext(helpContext);
    return helpContext;
}

}  // namespace

int32_t TabPageTop(int32_t y) { return y + g_FontMetrics.lineHeight + kPageTopBelowLine; }

int32_t TabWidthTotal(const RcString& names) {
    int32_t total = kStripWidthExtra;
    const int32_t count = LineCountOf(names);
    for (int32_t i = 0; i < count; ++i) total += TabWidthOf(AutoString(names.GetLine(i)));
    return total;
}

int32_t TabIndexAt(const int32_t* widths, int32_t count, int32_t selected, int32_t offset) {
    int32_t end = 0;
    for (int32_t i = 0; i < count; ++i) {
        end += widths[i];
        // The boundary after tab i as drawn: the selected tab covers its
        // neighbours' outer 2 pixels.
        int32_t drawnEnd = end;
        if (i == selected) drawnEnd += kOverhang;
        if (i + 1 == selected) drawnEnd -= kOverhang;
        if (drawnEnd > offset) return i;
    }
    return count > 0 ? count - 1 : 0;
}

TabStrip::TabStrip(int32_t x, int32_t y, int32_t pageRight, int32_t pageBottom, WindowBase* owner, int32_t id,
                   const RcString& names, int32_t selected, int32_t helpContext, uint32_t tabButtonFlags)
    : Control(x + kFirstTabInset, y + kControlTopInset, x + TabWidthTotal(names) - kControlRightInset,
              y + g_FontMetrics.lineHeight + kControlBottomBelowLine, id, owner, true, false,
              AdoptedHelpContext(owner, helpContext)),
      names_{nullptr, 0},
      shift_((id & kWideIdBits) ? kWideShift : kNarrowShift),
      selected_(selected),
      tabButtonFlags_(tabButtonFlags),
      count_(LineCountOf(names)),
      widths_(nullptr),
      stripX_(x),
      pageTop_(TabPageTop(y)),
      focusFrame_{0, 0, -1, -1} {
    names_.InitCopy(names);
    owner->SetTabStrip(this);
    widths_ = new int32_t[count_ > 0 ? count_ : 1];
    for (int32_t i = 0; i < count_; ++i) widths_[i] = TabWidthOf(AutoString(names_.GetLine(i)));
    DrawPageFrame(pageRight, pageBottom);
    for (int32_t i = 0; i < count_; ++i) {
        const int32_t left = TabLeft(i);
        DrawTab(left, y + kTabTopInset, left + widths_[i] - 1, pageTop_ - 1, i);
        if (i == selected_) DrawPageTopEdge(pageRight);
    }
    // The first control of a window takes the focus as it is made.
    if (IsFocused()) ShowFocus(true);
}

TabStrip::~TabStrip() {
    names_.Release();
    delete[] widths_;
}

int32_t TabStrip::TabLeft(int32_t index) const {
    int32_t left = stripX_ + kFirstTabInset;
    for (int32_t i = 0; i < index && i < count_; ++i) left += widths_[i];
    return left;
}

int32_t TabStrip::TabButtonId(int32_t index) const { return GetId() + ((kFirstTabSubId + index) << shift_); }

int32_t TabStrip::TabAt(int32_t offset) const { return TabIndexAt(widths_, count_, selected_, offset); }

void TabStrip::Line(int32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right < left || bottom < top) return;
    WindowBase* owner = GetOwner();
    owner->SetColors(kNoColour, colour, kPaneWindow);
    owner->FillRect(left, top, right, bottom, kPaneWindow);
}

void TabStrip::DrawPageFrame(int32_t pageRight, int32_t pageBottom) {
    const int32_t x = stripX_, t = pageTop_, r = pageRight, b = pageBottom;
    Line(kColour3dLight, x, t + 1, x, b - 1);
    Line(kColourButtonHighlight, x + 1, t + 2, x + 1, b - 2);
    Line(kColour3dDarkShadow, x, b, r - 1, b);
    Line(kColour3dDarkShadow, r, t, r, b);
    Line(kColourButtonShadow, x + 1, b - 1, r - 2, b - 1);
    Line(kColourButtonShadow, r - 1, t + 1, r - 1, b - 1);
}

// Under the selected tab the page has no top edge: it is drawn only beside.
void TabStrip::DrawPageTopEdge(int32_t pageRight) {
    const int32_t x = stripX_, t = pageTop_;
    const int32_t tabLeft = TabLeft(selected_);
    const int32_t tabEnd = tabLeft + widths_[selected_];
    if (selected_ > 0) {
        Line(kColour3dLight, x, t, tabLeft - 3, t);
        Line(kColourButtonHighlight, x + 1, t + 1, tabLeft - 3, t + 1);
    } else {
        Line(kColourButtonHighlight, x + 1, t + 1, x + 1, t + 1);
    }
    Line(kColour3dLight, tabEnd + 2, t, pageRight - 1, t);
    Line(kColourButtonHighlight, tabEnd + 2, t + 1, pageRight - 2, t + 1);
}

void TabStrip::DrawTabEdges(int32_t l, int32_t t, int32_t r, int32_t b, bool leftEdge, bool rightEdge) {
    if (leftEdge) {
        Line(kColour3dLight, l, t + 2, l, b);
        Line(kColour3dLight, l + 1, t + 1, l + 1, t + 1);
        Line(kColourButtonHighlight, l + 1, t + 2, l + 1, b);
    }
    if (rightEdge) {
        Line(kColour3dDarkShadow, r, t + 2, r, b);
        Line(kColour3dDarkShadow, r - 1, t + 1, r - 1, t + 1);
        Line(kColourButtonShadow, r - 1, t + 2, r - 1, b);
    }
    Line(kColour3dLight, l + 2, t, r - 2, t);
    Line(kColourButtonHighlight, l + 2, t + 1, r - 2, t + 1);
}

void TabStrip::DrawTabLabel(int32_t l, int32_t t, int32_t r, int32_t index) {
    WindowBase* owner = GetOwner();
    RcString plain;
    int32_t position = -1;
    uint8_t letter = 0;
    SplitAccelerator(AutoString(names_.GetLine(index)), &plain, &position, &letter);
    AutoString text(plain);
    owner->SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    owner->SelectFont(kFontWindow, kPaneWindow);
    const int32_t labelLeft = (l + r - LabelWidth(text) + 1) / 2;
    owner->DrawText(labelLeft, t + kLabelTopInset, text, position, kPaneWindow);
    if (index == selected_) {
        focusFrame_ = {labelLeft - kFocusFrameGap, t + kLabelTopInset - 1,
                       labelLeft + LabelWidth(text) + kFocusFrameGap - 1, t + kLabelTopInset + g_FontMetrics.lineHeight};
    }
    PushButton::NewInvisible(kNowhere, kNowhere, 0, 0, owner, TabButtonId(index), tabButtonFlags_,
                             static_cast<char>(letter), kNoHelpContext);
}

void TabStrip::DrawTab(int32_t l, int32_t t, int32_t r, int32_t b, int32_t index) {
    // The selected tab's neighbours lose the edge the selected tab covers.
    const bool anySelected = selected_ >= 0 && selected_ < count_;
    const bool selected = anySelected && index == selected_;
    if (selected) l -= kOverhang, t -= kOverhang, r += kOverhang, b += 1;
    const bool leftEdge = !anySelected || index != selected_ + 1;
    const bool rightEdge = !anySelected || index + 1 != selected_;
    DrawTabEdges(l, t, r, b, leftEdge, rightEdge);
    DrawTabLabel(l, t, r, index);
}

void TabStrip::HitTest(ControlHit* hit) {
    hit->part = TabAt(hit->x - hit->controlLeft);
    // A drag is accepted on the press, so the tab changes at once.
    hit->actions = kActionDrag;
}

void TabStrip::TrackMouse(ControlHit* hit) {
    ReleaseInputLoop();
    Select(hit->part);
    SetTaskError(0);
}

void TabStrip::OnEvent(const ControlEvent& event) { Select((event.id >> shift_) - kFirstTabSubId); }

void TabStrip::OnKey(int32_t key) {
    WindowBase* owner = GetOwner();
    int32_t index = -1;
    switch (key) {
    case kKeyAltLeft:
    case kKeyShiftCtrlTab:
        // Turning the pages back wraps from the first to the last.
        index = count_ > 0 ? (selected_ + count_ - 1) % count_ : selected_;
        break;
    case kKeyAltRight:
    case kKeyCtrlTab:
        index = count_ > 0 ? (selected_ + 1) % count_ : selected_;
        break;
    case kKeyLeft:
        index = selected_ > 0 ? selected_ - 1 : selected_;
        break;
    case kKeyRight:
        index = selected_ + 1 < count_ ? selected_ + 1 : selected_;
        break;
    default:
        if (!PassFocusOnTab(key)) owner->HandleAcceleratorKey(key);
        return;
    }
    ReleaseInputLoop();
    if (index != selected_) Select(index);
    SetTaskError(0);
}

bool TabStrip::WantsKey(int32_t key) {
    return key == kKeyAltLeft || key == kKeyAltRight || key == kKeyCtrlTab || key == kKeyShiftCtrlTab;
}

void TabStrip::OnGotFocus() {
    Control::OnGotFocus();
    if (!IsFocused()) ShowFocus(true);
    SetFocused(true);
}

void TabStrip::OnLostFocus() {
    if (IsFocused()) ShowFocus(false);
    SetFocused(false);
}

void TabStrip::ShowFocus(bool show) {
    if (focusFrame_.right < focusFrame_.left) return;
    WindowBase* owner = GetOwner();
    if (show) {
        owner->ShowFocusFrame(focusFrame_.left, focusFrame_.top, focusFrame_.right, focusFrame_.bottom);
    } else {
        owner->HideFocusFrame(focusFrame_.left, focusFrame_.top, focusFrame_.right, focusFrame_.bottom);
    }
}

void TabStrip::Select(int32_t index) {
    if (index == selected_ || index < 0 || index >= count_) return;
    selected_ = index;
    // The layout deletes this strip; a strip that had the focus keeps it
    // in its successor, so the arrows go on turning the pages.
    WindowBase* owner = GetOwner();
    const int32_t id = GetId();
    const bool focused = IsFocused();
    owner->Relayout();
    if (focused) owner->FocusControlById(id);
}
