/*
 * Draws a thumb on a track and turns mouse, keys and arrow buttons into positions on two axes. The
 * axes hold the positions; the thumb fields are pixels derived from them, and saved_ keeps the old
 * thumb rectangle, so a change must save first, then move, then erase. SetPosition and SetRange
 * redraw without telling the window. StepTo dispatches the changing and final events itself, while
 * the mouse loops post changing events during the hold and TrackMouse delivers the final one. The
 * arrows are separate controls of the same window, tied to the bar by their ids.
 */
#include "ui/lists/scroll_bar.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_keys.h"
#include "ui/startup/screen_metrics.h"
#include "ui/window/window_base.h"

namespace {

// Arrows of bars thinner than this get the small bitmap cells.
constexpr int32_t kLargeArrowsFrom = 20;
// An idle bar's greyed arrow glyphs: rows from the point, inside the face.
constexpr int32_t kSmallGlyphRows = 4;
constexpr int32_t kLargeGlyphRows = 6;
constexpr int32_t kArrowFaceInset = 2;
// Word 8 of the numeric settings: arrows act on the press and double-click
// to the end, instead of repeating from a drag only.
constexpr int32_t kQuickArrowsBit = 0x200;
constexpr uint32_t kQuickArrowFlags = kActionClick | kActionDoubleClick | kActionDrag |
                                      (kActionClick | kActionDoubleClick | kActionDrag) << kPostFirstShift |
                                      kAcceptLeftClickOnPress;
constexpr uint32_t kHeldArrowFlags = kActionDrag | kActionDrag << kPostFirstShift;
// The event code of letting go of a held arrow. OnEvent drops it, or the release would step once
// more.
constexpr int32_t kArrowDragReleased = kActionDrag | kActionFinal;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kBarActions = kActionDrag | kAcceptsRightClick;
// Cuts the sub-id out of a shifted id; the arrow numbers 1 to 4 fit into these four bits.
constexpr int32_t kSubIdMask = 0xF;
constexpr int32_t kOnThumb = 4;
constexpr int32_t kZoneColumns = 3;

int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }

// Where a coordinate lies against [start, start + length): 0 before, 1 on, 2 after.
int32_t Band(int32_t at, int32_t start, int32_t length) {
    if (at < start) return 0;
    return at < start + length ? 1 : 2;
}

}  // namespace

int32_t VerticalBarWidth() { return g_ScreenMetrics.verticalScrollWidth; }
int32_t HorizontalBarHeight() { return g_ScreenMetrics.verticalScrollArrowHeight; }

// Id 0x05 has bits 8 to 11 free, so its up arrow is 0x305. Id 0x105 uses them already, so its up
// arrow is 0x3105.
int32_t SubIdShiftOf(int32_t id) { return (id & 0xF00) ? 12 : 8; }

namespace {

// The orientation is told from the size alone. A bar whose height and width both match the system
// sizes counts as vertical and gets up and down arrows.
bool IsHorizontalBar(int32_t width, int32_t height) {
    return height == HorizontalBarHeight() && width != VerticalBarWidth();
}

// The track: the bar without its arrow buttons.
ControlHit TrackOf(const ScrollBarSetup& s) {
    // The hit structure serves as a plain rectangle here: controlLeft and controlTop are the first
    // corner, x and y the last one, inclusive. A vertical bar at y 10, 100 high with arrows of 16,
    // has its track from 26 to 93, which is 68 rows.
    ControlHit track = {};
    track.controlLeft = s.x, track.controlTop = s.y;
    track.x = s.x + s.width - 1, track.y = s.y + s.height - 1;
    if (!(s.flags & kScrollBarArrows)) return track;
    if (IsHorizontalBar(s.width, s.height)) {
        track.controlLeft += ArrowWidth(), track.x -= ArrowWidth();
    } else {
        track.controlTop += ArrowHeight(), track.y -= ArrowHeight();
    }
    return track;
}

}  // namespace

// The base class gets the track as the control's rectangle, so GetLeft and its companions leave
// the arrows out. The axes are normalised before ComputeThumb, which divides by their ranges.
// arrowShift_ stays 0 on a bar without arrows, and DrawArrows, OnEvent and the destructor take
// that 0 to mean there are none.
ScrollBar::ScrollBar(const ScrollBarSetup& s)
    : Control(TrackOf(s).controlLeft, TrackOf(s).controlTop, TrackOf(s).x, TrackOf(s).y, s.id, s.owner,
              (s.flags & kScrollBarTakesFocus) != 0, false, s.helpContext),
      thumbX_(0),
      thumbY_(0),
      thumbWidth_(0),
      thumbHeight_(0),
      horizontal_{0, s.horizontalRange, s.horizontalPage},
      vertical_{0, s.verticalRange, s.verticalPage},
      saved_{0, 0, 0, 0},
      arrowShift_(0) {
    SetRightClickMeansHelp(true);
    horizontal_.Normalise();
    vertical_.Normalise();
    FillTrack();
    ComputeThumb();
    DrawThumb();
    if (s.flags & kScrollBarArrows) {
        MakeArrows(s, IsHorizontalBar(s.width, s.height));
        if (IsIdle()) DrawArrows();
    }
}

void ScrollBar::DrawArrows() {
    // Tries all four sub-ids although a bar has two arrows; those not found are skipped. Drawing
    // the button in its up state first gives DrawIdleArrow a fresh face to put the greyed glyph
    // on.
    for (int32_t sub = kArrowLeft; arrowShift_ && sub <= kArrowDown; ++sub) {
        Control* arrow = GetOwner()->FindControlById(GetId() + (sub << arrowShift_));
        if (!arrow) continue;
        arrow->DrawState(kControlDrawnUp, 0);
        if (IsIdle()) DrawIdleArrow(*arrow, sub);
    }
}

// As the system draws a disabled bar's arrows: the glyph in the shadow
// colour over a copy in the highlight colour one pixel down and right.
void ScrollBar::DrawIdleArrow(const Control& arrow, int32_t sub) {
    WindowBase* owner = GetOwner();
    const int32_t l = arrow.GetLeft(), t = arrow.GetTop(), r = arrow.GetRight(), b = arrow.GetBottom();
    // The inset keeps the button's raised edge. The records of the earlier glyph go first, so that
    // repeated redraws do not pile up in the window's display list.
    owner->RemoveRecordsInside(l + kArrowFaceInset, t + kArrowFaceInset, r - kArrowFaceInset, b - kArrowFaceInset,
                               kPaneWindow);
    owner->SetColors(kNoColour, kColourButtonFace, kPaneWindow);
    owner->FillRect(l + kArrowFaceInset, t + kArrowFaceInset, r - kArrowFaceInset, b - kArrowFaceInset, kPaneWindow);
    const int32_t rows = Smaller(r - l, b - t) >= kLargeArrowsFrom ? kLargeGlyphRows : kSmallGlyphRows;
    const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
    // Counts down so that the highlight copy is painted first and the shadow glyph covers it where
    // the two overlap.
    for (int32_t shift = 1; shift >= 0; --shift) {
        owner->SetColors(kNoColour, shift ? kColourButtonHighlight : kColourButtonShadow, kPaneWindow);
        for (int32_t i = 0; i < rows; ++i) {
            // Row i of the glyph, counted from its point, is 2i + 1 wide.
            const int32_t along = i - rows / 2;
            const int32_t x = cx + shift, y = cy + shift;
            if (sub == kArrowUp || sub == kArrowDown) {
                // The point lies above the centre for an up arrow, and the minus sign mirrors the
                // glyph for a down arrow. With 4 rows and the centre at 10, an up arrow fills rows
                // 8 to 11 with widths 1, 3, 5 and 7.
                const int32_t rowY = sub == kArrowUp ? y + along : y - along;
                owner->FillRect(x - i, rowY, x + i, rowY, kPaneWindow);
            } else {
                const int32_t columnX = sub == kArrowLeft ? x + along : x - along;
                owner->FillRect(columnX, y - i, columnX, y + i, kPaneWindow);
            }
        }
    }
}

void ScrollBar::MakeArrows(const ScrollBarSetup& s, bool horizontal) {
    // One cell size serves both directions: a bar width of 17 with an arrow height of 20 still
    // picks the small cells, for vertical and horizontal bars alike.
    const bool small = VerticalBarWidth() < kLargeArrowsFrom || ArrowHeight() < kLargeArrowsFrom;
    // Has to be set before the arrows are made, because their ids are built from it. DrawArrows
    // and the destructor find the buttons again by the same sum.
    arrowShift_ = SubIdShiftOf(s.id);
    const uint32_t flags = (g_NumericSettings[8] & kQuickArrowsBit) ? kQuickArrowFlags : kHeldArrowFlags;
    auto arrow = [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t sub, int32_t smallCell, int32_t largeCell) {
        PushButton::NewBitmapButton(x, y, w, h, s.owner, s.id + (sub << arrowShift_),
                                    g_StripCells[small ? smallCell : largeCell], flags, s.helpContext);
    };
    if (horizontal) {
        arrow(s.x, s.y, ArrowWidth(), s.height, kArrowLeft, kCellSmallArrowLeft, kCellLargeArrowLeft);
        arrow(s.x + s.width - ArrowWidth(), s.y, ArrowWidth(), s.height, kArrowRight, kCellSmallArrowRight,
              kCellLargeArrowRight);
    } else {
        arrow(s.x, s.y, s.width, ArrowHeight(), kArrowUp, kCellSmallArrowUp, kCellLargeArrowUp);
        arrow(s.x, s.y + s.height - ArrowHeight(), s.width, ArrowHeight(), kArrowDown, kCellSmallArrowDown,
              kCellLargeArrowDown);
    }
}

ScrollBar::~ScrollBar() {
    // While the window deletes all its controls, the arrows go by themselves.
    if (!arrowShift_ || !GetOwner()) return;
    // Goes through all four sub-ids because the bar does not store which way it runs.
    for (int32_t sub = kArrowLeft; sub <= kArrowDown; ++sub) GetOwner()->RemoveControlById(GetId() + (sub << arrowShift_));
}

void ScrollBar::FillTrack() {
    WindowBase* owner = GetOwner();
    owner->SetColors(kNoColour, kColourScrollTrack, kPaneWindow);
    owner->FillRect(GetLeft(), GetTop(), GetRight(), GetBottom(), kPaneWindow);
}

// An axis that cannot scroll gets a thumb as long as its track. The other axis then takes the
// bar's breadth as the least length, so the thumb does not get shorter than a square: on a track
// 16 wide and 200 high, range 1000 and page 20 give 200 * 20 / 1000 = 4, which is raised to 16.
// The lengths must be known before PlaceThumb, which works from the travel they leave.
void ScrollBar::ComputeThumb() {
    const int32_t w = TrackWidth(), h = TrackHeight();
    horizontal_.position = horizontal_.Clamped(horizontal_.position);
    vertical_.position = vertical_.Clamped(vertical_.position);
    thumbWidth_ = horizontal_.ThumbLength(w, vertical_.IsIdle() ? h : kMinimumThumbLength);
    thumbHeight_ = vertical_.ThumbLength(h, horizontal_.IsIdle() ? w : kMinimumThumbLength);
    PlaceThumb();
}

// Enough after a pure change of position, since the thumb's lengths depend on range, page and
// track only.
void ScrollBar::PlaceThumb() {
    thumbX_ = horizontal_.ThumbOffset(TrackWidth(), thumbWidth_, horizontal_.position);
    thumbY_ = vertical_.ThumbOffset(TrackHeight(), thumbHeight_, vertical_.position);
}

void ScrollBar::DrawThumb() {
    WindowBase* owner = GetOwner();
    // An idle bar's thumb fields still span the whole track, but nothing of the thumb may show, so
    // the records are dropped and only the track is painted again.
    if (IsIdle()) {
        owner->RemoveRecordsInside(GetLeft(), GetTop(), GetRight(), GetBottom(), kPaneWindow);
        FillTrack();
        return;
    }
    const int32_t left = GetLeft() + thumbX_, top = GetTop() + thumbY_;
    const int32_t right = left + thumbWidth_ - 1, bottom = top + thumbHeight_ - 1;
    owner->DrawTwoToneFrame(left, top, right, bottom, kColour3dLight, kColour3dDarkShadow, kPaneWindow);
    // The second frame lies one pixel inside the first, so the face below starts two pixels in.
    owner->DrawTwoToneFrame(left + 1, top + 1, right - 1, bottom - 1, kColourButtonHighlight, kColourButtonShadow,
                            kPaneWindow);
    owner->SetColors(kNoColour, kColourButtonFace, kPaneWindow);
    owner->FillRect(left + 2, top + 2, right - 2, bottom - 2, kPaneWindow);
}

// Must run before the thumb fields change: RedrawMovedThumb compares the new thumb with this
// rectangle and EraseOldThumb clears it. Right and bottom are inclusive.
void ScrollBar::SaveThumbRect() {
    saved_ = {thumbX_, thumbY_, thumbX_ + thumbWidth_ - 1, thumbY_ + thumbHeight_ - 1};
}

void ScrollBar::EraseOldThumb() {
    WindowBase* owner = GetOwner();
    const int32_t x = GetLeft(), y = GetTop();
    owner->RemoveRecordsInside(x + saved_.left, y + saved_.top, x + saved_.right, y + saved_.bottom, kPaneWindow);
    // True above all when the bar was idle until now, because an idle thumb spans the track. The
    // track's own fill lay inside the rectangle just removed, so it is painted anew as a whole.
    if (saved_.left == 0 && saved_.top == 0 && saved_.right == TrackWidth() - 1 &&
        saved_.bottom == TrackHeight() - 1) {
        FillTrack();
    } else {
        const int32_t newRight = thumbX_ + thumbWidth_ - 1, newBottom = thumbY_ + thumbHeight_ - 1;
        auto erase = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
            if (l <= r && t <= b) owner->EraseArea(x + l, y + t, x + r, y + b, kPaneWindow, kColourScrollTrack);
        };
        // Paints only those parts of the old thumb that the new one leaves bare: left, above,
        // right and below. When a thumb on rows 10 to 29 moves to 15 to 34, the second call clears
        // rows 10 to 14 and the last one is skipped, as 35 lies past 29. If the two do not
        // overlap, a single strip covers the whole old thumb.
        erase(saved_.left, saved_.top, Smaller(saved_.right, thumbX_ - 1), saved_.bottom);
        erase(saved_.left, saved_.top, saved_.right, Smaller(saved_.bottom, thumbY_ - 1));
        erase(MaxInt(saved_.left, newRight + 1), saved_.top, saved_.right, saved_.bottom);
        erase(saved_.left, MaxInt(saved_.top, newBottom + 1), saved_.right, saved_.bottom);
    }
    DrawThumb();
}

// Clamps before it compares, so a step beyond an end counts as no change and returns 0. StepTo and
// PageTowardMouse rely on that to send no event at the ends.
int ScrollBar::SetPosition(int32_t h, int32_t v) {
    h = horizontal_.Clamped(h), v = vertical_.Clamped(v);
    if (h == horizontal_.position && v == vertical_.position) return 0;
    SaveThumbRect();
    horizontal_.position = h, vertical_.position = v;
    PlaceThumb();
    // A new position cannot make a bar idle or wake it, so the present state also serves as the
    // former one.
    RedrawMovedThumb(IsIdle());
    return 1;
}

bool ScrollBar::IsIdle() const { return horizontal_.IsIdle() && vertical_.IsIdle(); }

void ScrollBar::RedrawMovedThumb(bool wasIdle) {
    // In a long list most steps leave the thumb's pixels where they were.
    const bool same = saved_.left == thumbX_ && saved_.top == thumbY_ &&
                      saved_.right == thumbX_ + thumbWidth_ - 1 && saved_.bottom == thumbY_ + thumbHeight_ - 1;
    // The rectangle alone does not tell the two looks apart: on a track no longer than the least
    // thumb length, a scrolling thumb fills the track just as an idle one does.
    if (same && wasIdle == IsIdle()) return;
    EraseOldThumb();
}

// The idle state and the thumb rectangle are taken before the axes change, since both are needed
// for comparison afterwards. A position that no longer fits is pulled back without an event: at
// position 90, a new range of 50 with page 10 leaves 40.
void ScrollBar::SetRange(int32_t hr, int32_t hp, int32_t vr, int32_t vp) {
    const bool wasIdle = IsIdle();
    SaveThumbRect();
    horizontal_.range = hr, horizontal_.page = hp;
    vertical_.range = vr, vertical_.page = vp;
    horizontal_.Normalise();
    vertical_.Normalise();
    ComputeThumb();
    RedrawMovedThumb(wasIdle);
    // The arrows look different only when the bar starts or stops being able to scroll, so other
    // changes leave them alone.
    if (wasIdle != IsIdle()) DrawArrows();
}

ControlEvent ScrollBar::PositionEvent(int32_t code) const {
    return ControlEvent{horizontal_.position, vertical_.position, GetId(), code};
}

// The thumb follows the mouse by pixels and is not snapped to the offset of its position, so it
// can rest between two such offsets until PlaceThumb runs again. An event is posted only when the
// pixels amount to another position.
bool ScrollBar::MoveThumbTo(int32_t tx, int32_t ty) {
    ClampInt(&tx, 0, MaxInt(TrackWidth() - thumbWidth_, 0));
    ClampInt(&ty, 0, MaxInt(TrackHeight() - thumbHeight_, 0));
    if (tx == thumbX_ && ty == thumbY_) return true;
    SaveThumbRect();
    thumbX_ = tx, thumbY_ = ty;
    EraseOldThumb();
    const int32_t h = horizontal_.PositionOfThumb(TrackWidth(), thumbWidth_, tx);
    const int32_t v = vertical_.PositionOfThumb(TrackHeight(), thumbHeight_, ty);
    if (h == horizontal_.position && v == vertical_.position) return true;
    horizontal_.position = h, vertical_.position = v;
    return PostDuringHold(PositionEvent(kScrollChanging));
}

// Left of the thumb but level with it is 0 + 3 * 1 = 3, straight below it is 1 + 3 * 2 = 7. On an
// axis that cannot scroll, the thumb fills the track, so a point on the track falls into the
// middle band.
int32_t ScrollBar::ZoneAt(int32_t x, int32_t y) const {
    return Band(x - GetLeft(), thumbX_, thumbWidth_) + kZoneColumns * Band(y - GetTop(), thumbY_, thumbHeight_);
}

void ScrollBar::HitTest(ControlHit* hit) {
    // Takes the origin off to get window coordinates. TrackMouse later reads the zone from part to
    // choose between dragging and paging.
    hit->part = ZoneAt(hit->x - hit->originX, hit->y - hit->originY);
    hit->actions = kBarActions;
}

// Works from the thumb's place at the press plus the whole mouse movement since then, not from
// step to step. When the mouse overshoots an end and comes back, the thumb therefore meets it
// again at the pixel where it was grabbed.
bool ScrollBar::DragThumb(const ControlHit& hit) {
    const int32_t startX = thumbX_, startY = thumbY_;
    for (;;) {
        InputEvent input;
        if (!PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1)) {
            YieldTask();
            continue;
        }
        // Moves before the release is looked at, so the place where the button was let go still
        // counts.
        if (!MoveThumbTo(startX + input.x - hit.x, startY + input.y - hit.y)) return false;
        if (input.kind & kInputRelease) return true;
    }
}

// Pages once at the press, again when the first repeat delay is over, and then at most once per
// tick while the button is held. Entering another zone pages at once without waiting. When the
// thumb has arrived under the mouse, the zone is 4 and both steps become 0, so the paging stops by
// itself.
bool ScrollBar::PageTowardMouse(const ControlHit& hit, bool* moved) {
    int32_t mouseX = hit.x - hit.originX, mouseY = hit.y - hit.originY;
    // Matches no zone, which makes the first round page immediately.
    int32_t lastZone = -1;
    uint32_t due = GetCoarseTicks() + kFirstRepeatUnits;
    bool first = true;
    for (;;) {
        const int32_t zone = ZoneAt(mouseX, mouseY);
        const uint32_t now = GetCoarseTicks();
        // The signed difference stays right when the tick counter wraps: now 2 and due 0xFFFFFFFF
        // give 3, so the time has come.
        if (zone != lastZone || static_cast<int32_t>(now - due) >= 0) {
            if (!first && zone == lastZone) due = now + 1;
            first = false;
            lastZone = zone;
            const int32_t column = zone % kZoneColumns, row = zone / kZoneColumns;
            // Column and row 0, 1, 2 become steps of -1, 0, 1 pages. Zone 7 has column 1 and row
            // 2: the horizontal position stays and the vertical one goes a page on.
            if (SetPosition(horizontal_.position + (column - 1) * horizontal_.PageStep(),
                            vertical_.position + (row - 1) * vertical_.PageStep())) {
                *moved = true;
                // False ends the paging at once, and TrackMouse then delivers no final event.
                if (!PostDuringHold(PositionEvent(kScrollChanging))) return false;
            }
        }
        InputEvent input;
        if (PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1)) {
            if (input.kind & kInputRelease) return true;
            mouseX = input.x - hit.originX, mouseY = input.y - hit.originY;
            continue;
        }
        YieldTask();
    }
}

void ScrollBar::TrackMouse(ControlHit* hit) {
    if (hit->actions == static_cast<uint32_t>(kRightClick)) {
        Deliver(ControlEvent{0, 0, GetId(), kRightClick}, false);
    } else if (hit->part == kOnThumb) {
        if (DragThumb(*hit)) Deliver(PositionEvent(kScrollFinal), false);
    } else {
        bool moved = false;
        if (PageTowardMouse(*hit, &moved)) {
            if (moved) {
                Deliver(PositionEvent(kScrollFinal), false);
            } else {
                // Without a move there is no final event to deliver, so the input loop is released
                // directly.
                ReleaseInputLoop();
            }
        }
    }
    // An error set by a handler has done its work by ending the loop and must not reach whatever
    // runs next.
    SetTaskError(0);
}

void ScrollBar::StepTo(int32_t h, int32_t v) {
    if (!SetPosition(h, v)) return;
    WindowBase* owner = GetOwner();
    owner->DispatchEvent(PositionEvent(kScrollChanging));
    // An error from the handler of the changing event holds the final event back. The final event
    // is built afresh, so it reports where the bar stands after that handler ran.
    if (TakeTaskError(0) == 0) owner->DispatchEvent(PositionEvent(kScrollFinal));
}

void ScrollBar::OnEvent(const ControlEvent& event) {
    if (!arrowShift_) return;
    // An idle bar's arrow drew itself pressed and up again: it goes back to
    // its greyed look and steps nowhere.
    if (IsIdle()) {
        DrawArrows();
        return;
    }
    if (event.code == kArrowDragReleased) return;
    const bool toEnd = event.code == kActionDoubleClick;
    const int32_t h = horizontal_.position, v = vertical_.position;
    // With a shift of 8, event id 0x305 gives 3, the up arrow. The steps below may leave the
    // range; SetPosition clamps them, and at an end nothing is sent.
    switch ((event.id >> arrowShift_) & kSubIdMask) {
    case kArrowLeft:
        StepTo(toEnd ? 0 : h - 1, v);
        break;
    case kArrowRight:
        StepTo(toEnd ? horizontal_.MaxPosition() : h + 1, v);
        break;
    case kArrowUp:
        StepTo(h, toEnd ? 0 : v - 1);
        break;
    case kArrowDown:
        StepTo(h, toEnd ? vertical_.MaxPosition() : v + 1);
        break;
    default:
        break;
    }
}

void ScrollBar::OnKey(int32_t key) {
    WindowBase* owner = GetOwner();
    const int32_t h = horizontal_.position, v = vertical_.position;
    const int32_t hEnd = horizontal_.MaxPosition(), vEnd = vertical_.MaxPosition();
    switch (key) {
    case kKeyTab:
    case kKeyEnter:
        ReleaseInputLoop();
        owner->FocusNextControl();
        return;
    case kKeyShiftTab:
        ReleaseInputLoop();
        owner->FocusPreviousControl();
        return;
    default:
        break;
    }
    // A slider of one position hands the arrow keys on to its neighbours.
    struct Move {
        // One row per key with its target position. The pass flags are set only at an end of an
        // axis whose range is 1, the least that Normalise allows; there the key moves the focus
        // instead. Home and End act on the horizontal axis, their Ctrl forms on the vertical one.
        int32_t key, h, v;
        bool passesBack, passesOn;
    } const moves[] = {
        {kKeyLeft, h - 1, v, h == 0 && horizontal_.range < 2, false},
        {kKeyRight, h + 1, v, false, h == hEnd && horizontal_.range <= 1},
        {kKeyUp, h, v - 1, v == 0 && vertical_.range < 2, false},
        {kKeyDown, h, v + 1, false, v == vEnd && vertical_.range <= 1},
        {kKeyHome, 0, v, false, false},
        {kKeyEnd, hEnd, v, false, false},
        {kKeyCtrlHome, h, 0, false, false},
        {kKeyCtrlPageUp, h, 0, false, false},
        {kKeyCtrlEnd, h, vEnd, false, false},
        {kKeyCtrlPageDown, h, vEnd, false, false},
        {kKeyPageUp, h, v - vertical_.PageStep(), false, false},
        {kKeyPageDown, h, v + vertical_.PageStep(), false, false},
    };
    for (const Move& move : moves) {
        if (move.key != key) continue;
        // The input loop is released before the focus moves or events go out. A key outside the
        // table reaches the accelerators below without this release.
        ReleaseInputLoop();
        if (move.passesBack) {
            owner->FocusPreviousControl();
        } else if (move.passesOn) {
            owner->FocusNextControl();
        } else {
            StepTo(move.h, move.v);
        }
        return;
    }
    owner->HandleAcceleratorKey(key);
}

void ScrollBar::OnGotFocus() {
    if (!TakesFocus()) return;
    GetOwner()->ActivateDefaultButton();
    SetFocused(true);
    DrawThumb();
}

void ScrollBar::OnLostFocus() {
    if (!TakesFocus()) return;
    SetFocused(false);
    DrawThumb();
}
