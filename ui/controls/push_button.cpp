/*
 * Draws push buttons with a text, a bitmap or no look at all, and turns mouse and key actions into
 * events for the owner window. HitTest offers the accepted actions, TrackMouse follows the one
 * chosen, through TrackHold for a drag, and DeliverAction sends the closing event. The drawing
 * methods share fixed insets: a text button has a three-pixel frame around its face, so frame and
 * face can be redrawn separately. The focus and active marks choose the frame, and must be set
 * before DrawFrame runs.
 */
#include "ui/controls/push_button.h"

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

// Raster mode of a bitmap cell drawn through its mask.
constexpr intptr_t kMaskedCell = -1;
// The focus dots stand one pixel inside the face (the frames take three).
constexpr int32_t kFocusDotsInset = 4;
constexpr uint32_t kLeftStaysPressed = kAcceptLeftClickOnPress | kAcceptLeftClickFirst;
constexpr uint32_t kRightStaysPressed = kAcceptRightClickOnPress | kAcceptRightClickFirst;
constexpr uint32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kRightDrag = kActionDrag << kRightActionShift;

}  // namespace

// Edges are inclusive: x 10 and width 75 give a right edge of 84. The label starts as an empty
// string, so TakeLabel and the destructor have something to release.
PushButton::PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
                       uint32_t flags, int32_t helpContext, bool takesFocus, Look look)
    : Control(x, y, x + width - 1, y + height - 1, id, owner, takesFocus, true, helpContext),
      flags_(WithRightClickHelp(flags)),
      enabled_(true),
      accelPosition_(-1),
      cell_(nullptr),
      label_{nullptr, 0},
      look_(look) {
    label_.InitCStr("");
}

PushButton::PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
                       uint32_t flags, int32_t helpContext)
    : PushButton(x, y, width, height, owner, id, flags, helpContext, false, kLookInvisible) {}

PushButton::PushButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id,
                       const RcString& label, uint32_t flags, int32_t helpContext)
    : PushButton(x, y, width, height, owner, id, flags, helpContext, (flags & kButtonTakesFocus) != 0, kLookText) {
    DrawFace(3);
    TakeLabel(label);
    DrawLabel(0);
    Control* active = owner->FindActiveControl();
    // The new button becomes the default only if its id is above the active control's and that
    // control does not hold the focus. With 5 active, button 7 takes over, while button 3 just
    // draws its frame.
    if (active && (active->GetId() >= id || active == owner->GetFocusControl())) {
        DrawFrame();
        return;
    }
    owner->SetDefaultButton(id);
    Activate();
}

PushButton* PushButton::NewBitmapButton(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner,
                                        int32_t id, const BitmapCell* cell, uint32_t flags, int32_t helpContext) {
    auto* button = new PushButton(x, y, width, height, owner, id, flags, helpContext, false, kLookBitmap);
    button->cell_ = cell;
    // The cell must be set before this first drawing, which is why the constructor does not draw.
    button->DrawState(kControlDrawnUp, 0);
    return button;
}

PushButton* PushButton::NewInvisible(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner,
                                     int32_t id, uint32_t flags, char accelerator, int32_t helpContext) {
    auto* button = new PushButton(x, y, width, height, owner, id, flags, helpContext, false, kLookInvisible);
    button->SetAccelerator(accelerator);
    return button;
}

PushButton::~PushButton() { label_.Release(); }

RcString PushButton::GetLabel() const {
    RcString copy;
    copy.InitCopy(label_);
    return copy;
}

void PushButton::TakeLabel(const RcString& text) {
    RcString plain;
    uint8_t key = 0;
    SplitAccelerator(text, &plain, &accelPosition_, &key);
    // The old text is released before the new one takes its place; the destructor releases the
    // last one.
    label_.Release();
    label_ = plain;
    SetAccelerator(static_cast<char>(key));
}

void PushButton::DrawFace(int32_t inset) {
    WindowBase* owner = GetOwner();
    owner->SetColors(kNoColour, kColourButtonFace, kPaneWindow);
    owner->FillRect(GetLeft() + inset, GetTop() + inset, GetRight() - inset, GetBottom() - inset, kPaneWindow);
}

void PushButton::DrawRing(int32_t inset, int32_t colour) {
    WindowBase* owner = GetOwner();
    owner->SetColors(kNoColour, colour, kPaneWindow);
    owner->DrawFrameBands(GetLeft() + inset, GetTop() + inset, GetRight() - inset, GetBottom() - inset, 1, 1,
                          kPaneWindow);
}

void PushButton::DrawLabel(int32_t offset) {
    WindowBase* owner = GetOwner();
    owner->SetColors(kColourButtonFace, enabled_ ? kColourWindowText : kColourDisabledText, kPaneWindow);
    owner->SelectFont(kFontWindow, kPaneWindow);
    // An odd remainder goes to the right: between edges 10 and 84 a label 40 wide leaves 35
    // pixels, so it starts at 27 with 17 free before it and 18 after.
    const int32_t x = GetLeft() + (GetRight() - GetLeft() - LabelWidth(label_) + 1) / 2;
    const int32_t y = GetTop() + (GetBottom() - g_FontMetrics.lineHeight - GetTop() + 1) / 2;
    owner->DrawText(x + offset, y + offset, label_, accelPosition_, kPaneWindow);
    DrawFocusDots();
}

// The focused button shows a dotted ring inside its face, as the system's
// buttons do: every other pixel, starting at the corner.
void PushButton::DrawFocusDots() {
    if (!IsFocused() || look_ != kLookText) return;
    const int32_t left = GetLeft() + kFocusDotsInset, top = GetTop() + kFocusDotsInset;
    const int32_t right = GetRight() - kFocusDotsInset, bottom = GetBottom() - kFocusDotsInset;
    // A button too small for a ring shows no dots.
    if (right <= left || bottom <= top) return;
    WindowBase* owner = GetOwner();
    owner->SetColors(kNoColour, kColourBlack, kPaneWindow);
    for (int32_t x = left; x <= right; x += 2) {
        owner->FillRect(x, top, x, top, kPaneWindow);
        owner->FillRect(x, bottom, x, bottom, kPaneWindow);
    }
    // The corner rows already have their dots from the loop above, so the sides start two pixels
    // down and stop short of the bottom.
    for (int32_t y = top + 2; y < bottom; y += 2) {
        owner->FillRect(left, y, left, y, kPaneWindow);
        owner->FillRect(right, y, right, y, kPaneWindow);
    }
}

// The face again, with or without the dots.
void PushButton::RedrawFace() {
    if (look_ != kLookText) return;
    // The old records of the face go first, so that the new drawing replaces them instead of
    // adding to them.
    GetOwner()->RemoveRecordsInside(GetLeft() + 3, GetTop() + 3, GetRight() - 3, GetBottom() - 3, kPaneWindow);
    DrawFace(3);
    DrawLabel(0);
}

void PushButton::DrawCell(int32_t offset) {
    int32_t width = 0, height = 0;
    g_UiUpcalls.getBitmapCellSize(cell_, &width, &height);
    const int32_t x = GetLeft() + (GetRight() - width - GetLeft() + 1) / 2;
    const int32_t y = GetTop() + (GetBottom() - height - GetTop() + 1) / 2;
    GetOwner()->DrawBitmapCell(x + offset, y + offset, cell_, kPaneWindow, kMaskedCell);
}

void PushButton::DrawFrame() {
    if (look_ != kLookText) return;
    const int32_t left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    WindowBase* owner = GetOwner();
    // Clears only the three-pixel band between the two rectangles; face and label keep their
    // records.
    owner->RemoveRecordsOutside(left, top, right, bottom, left + 3, top + 3, right - 3, bottom - 3, kPaneWindow);
    // Both forms fill exactly three pixels. The heavy one is a black ring and two frames, the
    // plain one two frames and a ring in the face colour, so a change of focus never moves the
    // face.
    if (IsActive() || IsFocused()) {
        DrawRing(0, kColourBlack);
        owner->DrawTwoToneFrame(left + 1, top + 1, right - 1, bottom - 1, kColour3dLight, kColour3dDarkShadow,
                                kPaneWindow);
        owner->DrawTwoToneFrame(left + 2, top + 2, right - 2, bottom - 2, kColourButtonHighlight,
                                kColourButtonShadow, kPaneWindow);
        return;
    }
    owner->DrawTwoToneFrame(left, top, right, bottom, kColour3dLight, kColour3dDarkShadow, kPaneWindow);
    owner->DrawTwoToneFrame(left + 1, top + 1, right - 1, bottom - 1, kColourButtonHighlight, kColourButtonShadow,
                            kPaneWindow);
    DrawRing(2, kColourButtonFace);
}

void PushButton::DrawState(int32_t state, int32_t) {
    if (look_ == kLookInvisible) return;
    const int32_t left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
    WindowBase* owner = GetOwner();
    // Unlike DrawFrame this replaces the whole button, label or bitmap included.
    owner->RemoveRecordsInside(left, top, right, bottom, kPaneWindow);
    const bool text = look_ == kLookText;
    if (state == kControlDrawnPressed) {
        if (text) DrawRing(0, kColourBlack);
        const int32_t inset = text ? 1 : 0;
        DrawRing(inset, kColourButtonShadow);
        // Pressed, the face starts after the ring and one shadow line, and its content moves one
        // pixel right and down. A text button's face thus begins at inset 2, a bitmap button's at
        // 1.
        DrawFace(inset + 1);
        if (text) {
            DrawLabel(1);
        } else {
            DrawCell(1);
        }
        return;
    }
    if (text) DrawRing(0, kColourBlack);
    const int32_t inset = text ? 1 : 0;
    owner->DrawTwoToneFrame(left + inset, top + inset, right - inset, bottom - inset, kColour3dLight,
                            kColour3dDarkShadow, kPaneWindow);
    owner->DrawTwoToneFrame(left + inset + 1, top + inset + 1, right - inset - 1, bottom - inset - 1,
                            kColourButtonHighlight, kColourButtonShadow, kPaneWindow);
    // Raised, two frame lines lie before the face: it begins at inset 3 with text, which matches
    // DrawFrame, and at 2 with a bitmap.
    DrawFace(inset + 2);
    if (text) {
        DrawLabel(0);
    } else {
        DrawCell(0);
    }
}

void PushButton::SetLabel(const RcString& text, int32_t value) {
    // Set before any drawing, because DrawLabel picks the text colour from it.
    enabled_ = value != 0;
    // An invisible button still takes the text, since its accelerator comes from it.
    if (look_ == kLookInvisible) {
        TakeLabel(text);
        return;
    }
    GetOwner()->RemoveRecordsInside(GetLeft() + 3, GetTop() + 3, GetRight() - 3, GetBottom() - 3, kPaneWindow);
    DrawFace(3);
    TakeLabel(text);
    DrawLabel(0);
}

void PushButton::HitTest(ControlHit* hit) {
    hit->part = 0;
    // The mask drops the post-first bits, which matter only at delivery: flags 0x1041 offer
    // 0x1001.
    hit->actions = flags_ & kAcceptedActionsMask;
}

bool PushButton::StaysPressedAfter(uint32_t action) const {
    if (action == kActionClick) return (flags_ & kLeftStaysPressed) != 0;
    if (action == kRightClick) return (flags_ & kRightStaysPressed) != 0;
    return false;
}

// Runs a drag from press to release. The press event goes out at once, then repeats follow with
// the moving bit while the button is held. On true, event holds the final event, still to be
// delivered; on false a handler has ended the hold and nothing more may be sent.
bool PushButton::TrackHold(ControlHit* hit, ControlEvent* event) {
    const uint32_t action = static_cast<uint32_t>(event->code);
    if (!PostDuringHold(*event)) return false;
    event->code = static_cast<int32_t>(action | kActionMoving);
    // From here on the values are offsets from the press point instead of its position.
    event->value = event->value2 = 0;
    uint32_t due = GetCoarseTicks() + kFirstRepeatUnits;
    for (;;) {
        InputEvent input;
        if (PumpInputEvent(&input, kInputRelease | kInputHeldMove, 1)) {
            event->value = input.x - hit->x;
            event->value2 = input.y - hit->y;
            // Tested after the offsets are stored, so the final event carries the point of
            // release.
            if (input.kind & kInputRelease) break;
            continue;
        }
        // Counted up by one per repeat, so a slow handler is caught up.
        if (static_cast<int32_t>(GetCoarseTicks() - due) >= 0) {
            if (!PostDuringHold(*event)) return false;
            ++due;
        }
        YieldTask();
    }
    // A right drag ends with the position itself, a left drag with the offset: pressed at x 100
    // and released at 130, they report 130 and 30.
    if (action == kRightDrag) {
        event->value += hit->x;
        event->value2 += hit->y;
    }
    // Built from the saved action, so the moving bit does not reach the final event.
    event->code = static_cast<int32_t>(action | kActionFinal);
    return true;
}

void PushButton::TrackMouse(ControlHit* hit) {
    const uint32_t action = hit->actions;
    const bool redrawUp = DrawsPressed() && !StaysPressedAfter(action);
    // A disabled button still answers a right click that shows help. Any other action ends here,
    // but the loop must be released all the same.
    if (!enabled_ && !(action == kRightClick && RightClickMeansHelp())) {
        if (redrawUp) DrawState(kControlDrawnUp, 0);
        ReleaseInputLoop();
        SetTaskError(0);
        return;
    }
    ControlEvent event = {hit->x, hit->y, GetId(), static_cast<int32_t>(action)};
    const bool hold = action == kActionDrag || action == kRightDrag;
    // A click needs no tracking and counts as held, so it goes straight to delivery.
    const bool held = !hold || TrackHold(hit, &event);
    // Done even when a handler ended the hold, or the button would stay drawn as pressed; only the
    // final event is left out then.
    if (redrawUp) DrawState(kControlDrawnUp, 0);
    if (held) DeliverAction(event, flags_);
    SetTaskError(0);
}

void PushButton::OnKey(int32_t key) {
    switch (key) {
    case kKeyEnter:
    case kKeySpace:
        // Enter and Space act as a left click at 0, 0. A disabled button sends nothing but must
        // still give up the input loop.
        if (enabled_) {
            DeliverAction(ControlEvent{0, 0, GetId(), kActionClick}, flags_);
        } else {
            ReleaseInputLoop();
        }
        return;
    case kKeyShiftTab:
    case kKeyLeft:
    case kKeyUp:
        // The loop is released before the focus moves, as in PassFocusOnTab; the arrow keys act
        // like Tab and Shift+Tab here.
        ReleaseInputLoop();
        GetOwner()->FocusPreviousControl();
        return;
    case kKeyTab:
    case kKeyRight:
    case kKeyDown:
        ReleaseInputLoop();
        GetOwner()->FocusNextControl();
        return;
    default:
        GetOwner()->HandleAcceleratorKey(key);
        return;
    }
}

void PushButton::OnGotFocus() {
    if (!TakesFocus()) return;
    // Comes before the drawing, since DrawFrame and DrawFocusDots both read the focus mark.
    SetFocused(true);
    DrawFrame();
    RedrawFace();
    Activate();
}

void PushButton::OnLostFocus() {
    if (!TakesFocus()) return;
    SetFocused(false);
    // The heavy frame stays while the button is still the active one; only the dots go.
    DrawFrame();
    RedrawFace();
}

// Makes one button per line of text, with ids counting up from firstId. "OK\nCancel" has length 9:
// the first label ends at 2, the second runs from 3 to 9, and start becomes 10, which ends the
// loop. Because start may equal the length, a trailing newline adds a button with an empty label.
void WindowBase::CreateButtonRow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t firstId,
                                 int32_t direction, uint32_t flags, const RcString& lines, int32_t helpContext) {
    constexpr int32_t kGap = 2;
    if (lines.IsEmpty()) return;
    int32_t start = 0;
    for (int32_t index = 0; start <= lines.GetLength(); ++index) {
        int32_t end = start;
        while (end < lines.GetLength() && lines.CStr()[end] != '\n') ++end;
        AutoString label(lines.Mid(start, end - start));
        // With x 10 and width 75 the buttons of a row start at 10, 87 and 164; a column keeps x
        // and steps by height plus gap.
        const int32_t left = direction == kButtonRowAcross ? x + index * (width + kGap) : x;
        const int32_t top = direction == kButtonRowAcross ? y : y + index * (height + kGap);
        // The pointer is not kept, because the Control constructor enters the button in this
        // window's list.
        new PushButton(left, top, width, height, this, firstId + index, label, flags, helpContext);
        start = end + 1;
    }
}
