/*
 * Draws a labelled tick box into its owner window and reports clicks and keys to that owner as
 * events. PlaceLabel draws the text and sets the right edge, from which the focus frame is
 * measured, so the frame has to be hidden before the label changes. Mouse and keyboard toggles
 * meet in ToggleAndPost, which redraws the box before it dispatches the new state.
 */
#include "ui/controls/check_box.h"

#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"

namespace {

constexpr int32_t kSmallestRowHeight = 13;
constexpr int32_t kRowPadding = 4;
// The label starts this far right of the box's gap; the edge lies as far
// right of the label.
constexpr int32_t kLabelInset = 2;
constexpr int32_t kCheckMarkInset = 3;
constexpr intptr_t kMaskedCell = -1;
constexpr int32_t kHelpRequestCode = kActionClick << kRightActionShift;

}  // namespace

// A line height of 16 gives a row of 20; a line height of 8 would give 12 and is raised to 13.
int32_t CheckBoxRowHeight() {
    const int32_t height = g_FontMetrics.lineHeight + kRowPadding;
    return height > kSmallestRowHeight - 1 ? height : kSmallestRowHeight;
}

// The right edge passed to Control is provisional, since PlaceLabel sets the final one. label_
// becomes a valid empty string first because PlaceLabel releases it, and the focus frame waits
// until the bounds are final.
CheckBox::CheckBox(const CheckBoxSetup& setup)
    : Control(setup.x, setup.y, setup.x + g_FontMetrics.blankWidth + kCheckBoxSize + 3,
              setup.y + CheckBoxRowHeight() - 1, setup.id, setup.owner, true, true, setup.helpContext),
      checked_(setup.checked ? 1 : 0),
      label_{nullptr, 0},
      frameShown_(false) {
    label_.InitCStr("");
    SetRightClickMeansHelp(true);
    DrawState(kControlDrawnUp, 0);
    PlaceLabel(setup.label ? *setup.label : label_);
    if (IsFocused()) ShowLabelFrame();
}

CheckBox::~CheckBox() { label_.Release(); }

int32_t CheckBox::LabelLeft() const { return GetLeft() + kCheckBoxSize + g_FontMetrics.blankWidth; }

void CheckBox::PlaceLabel(const RcString& text) {
    RcString plain;
    int32_t position = -1;
    uint8_t key = 0;
    // text may be label_ itself, as in the constructor without a label, so it is split before
    // label_ is released.
    SplitAccelerator(text, &plain, &position, &key);
    label_.Release();
    label_ = plain;
    SetAccelerator(static_cast<char>(key));
    WindowBase* owner = GetOwner();
    int32_t right = GetLeft() + kCheckBoxSize - 1;
    if (!label_.IsEmpty()) {
        owner->SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        owner->SelectFont(kFontWindow, kPaneWindow);
        const int32_t y = GetTop() + (CheckBoxRowHeight() - g_FontMetrics.lineHeight) / 2;
        owner->DrawText(LabelLeft() + kLabelInset, y, label_, position, kPaneWindow);
        // With a blank width of 4 and a label 50 wide this adds 4 + 4 + 50 = 58, which leaves two
        // pixels between the text's end and the edge. An empty label leaves the bounds at the box
        // alone.
        right += g_FontMetrics.blankWidth + 2 * kLabelInset + LabelWidth(label_);
    }
    SetBounds(GetLeft(), GetTop(), right, GetBottom());
}

// An empty label gets no frame. The flag keeps a second call from showing the frame twice, and
// lets HideLabelFrame undo only what was shown.
void CheckBox::ShowLabelFrame() {
    if (label_.IsEmpty() || frameShown_) return;
    GetOwner()->ShowFocusFrame(LabelLeft(), GetTop(), GetRight(), GetBottom());
    frameShown_ = true;
}

void CheckBox::HideLabelFrame() {
    if (!frameShown_) return;
    GetOwner()->HideFocusFrame(LabelLeft(), GetTop(), GetRight(), GetBottom());
    frameShown_ = false;
}

void CheckBox::DrawState(int32_t state, int32_t) {
    WindowBase* owner = GetOwner();
    const int32_t bx = GetLeft();
    const int32_t by = GetTop() + (CheckBoxRowHeight() - kCheckBoxSize) / 2;
    const int32_t last = kCheckBoxSize - 1;
    // The old drawing records of the square are removed first, so repeated state changes do not
    // pile up in the pane.
    owner->RemoveRecordsInside(bx, by, bx + last, by + last, kPaneWindow);
    owner->DrawTwoToneFrame(bx, by, bx + last, by + last, kColourButtonShadow, kColourButtonHighlight, kPaneWindow);
    owner->DrawTwoToneFrame(bx + 1, by + 1, bx + last - 1, by + last - 1, kColour3dDarkShadow, kColour3dLight,
                            kPaneWindow);
    owner->SetColors(kNoColour, state == kControlDrawnUp ? kColourWindow : kColour3dLight, kPaneWindow);
    owner->FillRect(bx + 2, by + 2, bx + last - 2, by + last - 2, kPaneWindow);
    // Without a check mark bitmap the box is drawn empty even when checked_ is 1.
    const BitmapCell* mark = g_StripCells[kCellCheckMark];
    if (checked_ && mark) owner->DrawBitmapCell(bx + kCheckMarkInset, by + kCheckMarkInset, mark, kPaneWindow, kMaskedCell);
}

void CheckBox::HitTest(ControlHit* hit) {
    hit->part = 0;
    hit->actions = kActionClick | (kActionClick << kRightActionShift);
}

void CheckBox::ToggleAndPost() {
    checked_ = !checked_;
    DrawState(kControlDrawnUp, 0);
    GetOwner()->DispatchEvent(ControlEvent{0, 0, GetId(), checked_});
}

void CheckBox::TrackMouse(ControlHit* hit) {
    // The input loop is released before the owner's handler runs, so input need not wait for the
    // handler to finish.
    ReleaseInputLoop();
    if (DrawsPressed()) DrawState(kControlDrawnUp, 0);
    if (hit->actions == kActionClick) {
        ToggleAndPost();
    } else if (hit->actions == static_cast<uint32_t>(kHelpRequestCode)) {
        // A help request leaves the tick alone and carries the right-click code where a toggle
        // carries the new state.
        GetOwner()->DispatchEvent(ControlEvent{0, 0, GetId(), kHelpRequestCode});
    }
    SetTaskError(0);
}

void CheckBox::OnKey(int32_t key) {
    WindowBase* owner = GetOwner();
    switch (key) {
    case kKeySpace:
        ReleaseInputLoop();
        ToggleAndPost();
        return;
    case kKeyEnter:
        ReleaseInputLoop();
        owner->FocusNextControl();
        // Enter moves the focus on first and toggles only if that left no task error, so a refused
        // focus change also leaves the tick as it was.
        if (TakeTaskError(0) == 0) ToggleAndPost();
        return;
    case kKeyShiftTab:
    case kKeyLeft:
    case kKeyUp:
        ReleaseInputLoop();
        owner->FocusPreviousControl();
        return;
    case kKeyTab:
    case kKeyRight:
    case kKeyDown:
        ReleaseInputLoop();
        owner->FocusNextControl();
        return;
    default:
        // The lookup releases the loop itself.
        owner->HandleAcceleratorKey(key);
        return;
    }
}

void CheckBox::OnGotFocus() {
    GetOwner()->ActivateDefaultButton();
    ShowLabelFrame();
    SetFocused(true);
}

void CheckBox::OnLostFocus() {
    HideLabelFrame();
    SetFocused(false);
}

// Any nonzero state counts as 1. Unlike a toggle by the user, this dispatches no event to the
// owner, and an unchanged state is not redrawn.
void CheckBox::SetChecked(int32_t state) {
    const int32_t checked = state ? 1 : 0;
    if (checked == checked_) return;
    checked_ = checked;
    DrawState(kControlDrawnUp, 0);
}

void CheckBox::SetLabel(const RcString& text, int32_t value) {
    if (value != kKeepCheckState) SetChecked(value);
    // Remembered here because HideLabelFrame clears the flag. It must run while the bounds still
    // belong to the old label, or it would address a different rectangle.
    const bool framed = frameShown_;
    HideLabelFrame();
    const int32_t d = (CheckBoxRowHeight() - g_FontMetrics.lineHeight) / 2;
    // The old text is cleared using the old right edge, so this has to come before PlaceLabel
    // moves it; otherwise a shorter label would leave the tail of the longer one visible.
    if (!label_.IsEmpty())
        GetOwner()->ClearArea(LabelLeft() + kLabelInset, GetTop() + d, GetRight() - kLabelInset, GetBottom() - d,
                              kPaneWindow);
    PlaceLabel(text);
    if (framed || IsFocused()) ShowLabelFrame();
}
