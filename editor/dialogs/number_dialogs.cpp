/*
 * Provides two small modal dialogs that yield a number: a slider picker and a typed entry. Both
 * are created with the lock of a DialogWait, and their Run returns after the destructor has
 * released it. Results go through the caller's pointers before Close, so those must outlive the
 * wait. The picker follows the bar in value_, while the entry parses its text only on acceptance
 * and stays open until it is in range.
 */
#include "editor/dialogs/number_dialogs.h"

#include <algorithm>
#include <iterator>

#include "editor/dialogs/dialog_parts.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/error_box.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/input/input_loop.h"
#include "ui/lists/scroll_bar.h"

namespace {

constexpr int32_t kNumberIcon = 9031;
constexpr int32_t kPickerHelpContext = static_cast<int32_t>(0xF0CB680Au);
constexpr int32_t kEntryHelpContext = static_cast<int32_t>(0xDFAA2D08u);
constexpr int kTextOk = 1;
constexpr int kTextAnd = 173;
constexpr int kTextSentenceEnd = 95;
constexpr int32_t kSliderSteps = 16;
constexpr int32_t kEntryFieldChars = 12;

// Both dialogs have one control row above the buttons: with a row height of 20 the buttons start
// at 8 + 20 + 8 = 36.
int32_t ButtonTop() { return kDialogMargin + DialogRowHeight() + kDialogMargin; }
int32_t DialogHeight() { return ButtonTop() + DialogButtonHeight() + kDialogMargin; }
int32_t PickerWidth() {
    // Room for two buttons with a margin left, between and right, even when only OK is shown.
    return std::max(g_ConfirmBoxMinWidth, 2 * DialogButtonWidth() + 3 * kDialogMargin);
}
int32_t EntryLabelColumn(const RcString& label) { return TextWidth(label) + 2 * kDialogMargin; }
int32_t EntryWidth(const RcString& label) {
    // The widest of three needs: the general minimum, the button row, and the label with a field
    // of 12 digits.
    return std::max({g_ConfirmBoxMinWidth, 2 * DialogButtonWidth() + 3 * kDialogMargin,
                     EntryLabelColumn(label) + kEntryFieldChars * g_FontMetrics.widestDigit + kDialogMargin});
}

// Computed afresh on each call, so the constructor and OnEvent get the same geometry without
// storing it.
TabWidthSlider PickerSlider() {
    return TabWidthSlider{kDialogMargin, kDialogMargin, PickerWidth() - 2 * kDialogMargin, kPickerBar};
}


}  // namespace

// --- the number picker

NumberPickerDialog::NumberPickerDialog(int32_t* value, WindowBase* owner, bool okOnly, bool* accepted,
                                       TaskLock* creatorLock)
    : ModalDialog(kCentredPosition, kCentredPosition, PickerWidth(), DialogHeight(), GetText(kTextPickerTitle),
                  kNumberIcon, kPickerHelpContext, owner, creatorLock),
      valueOut_(value),
      acceptedOut_(accepted),
      value_(std::clamp(*value, kMinTabWidth, kMaxTabWidth)) {
    // Bar positions 0 to 15 stand for widths 1 to 16; changing the limits without the step count
    // stops the build here.
    static_assert(kMaxTabWidth - kMinTabWidth + 1 == kSliderSteps, "the slider has one step per value");
    AddTabWidthSlider(this, PickerSlider(), value_, kPickerHelpContext);
    // A negative cancel id leaves Cancel out and puts OK in the middle.
    AddOkCancelRow(this, ButtonTop(), PickerWidth(), kPickerOkButton, okOnly ? -1 : kPickerCancelButton);
    SetDefaultButton(kPickerOkButton);
    FocusControlById(kPickerBar);
}

bool NumberPickerDialog::Run(int32_t* value, WindowBase* owner, bool okOnly) {
    // The early return leaves *value alone and looks like a Cancel to the caller.
    if (IsMemoryLow()) {
        ShowErrorBox1(kTextPickerMemoryLow, kTextOk);
        return false;
    }
    // Lives on this stack while the dialog writes to it, so it may be read only after Wait. It
    // stays false unless OK is pressed.
    bool accepted = false;
    DialogWait wait;
    auto* dialog = new NumberPickerDialog(value, owner, okOnly, &accepted, wait.GetLock());
    wait.Wait(dialog, NewStringCopy(GetText(kTextPickerActivity)), owner);
    return accepted;
}

int NumberPickerDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kPickerBar && (event.code == kScrollChanging || event.code == kScrollFinal)) {
        // Changes only the dialog's own copy: position 3 gives width 4, and the caller sees it
        // only after OK.
        value_ = TabWidthFromBar(this, PickerSlider(), event.value);
        return 0;
    }
    if (event.id == kPickerOkButton) {
        *valueOut_ = value_;
        *acceptedOut_ = true;
        // The value and the flag are written first, because the waiting task reads them as soon as
        // the dialog has ended.
        Close();
    } else if (event.id == kPickerCancelButton || event.id == kEventCloseRequest) {
        // Also the way out by a close request when there is no Cancel button; accepted stays
        // false.
        Close();
    }
    return 0;
}

// --- the number entry

RcString NumberRangeMessage(int32_t minimum, int32_t maximum) {
    // The temporary AutoStrings free the decimal texts after each append. The message itself
    // belongs to the caller, which has to release it.
    RcString message = ConcatStr(GetText(kTextNumberOutOfRange), AutoString(DecimalText(minimum)));
    AppendStr(message, GetText(kTextAnd));
    AppendStr(message, AutoString(DecimalText(maximum)));
    AppendStr(message, GetText(kTextSentenceEnd));
    return message;
}

NumberEntryDialog::NumberEntryDialog(int32_t minimum, int32_t maximum, RcString* text, int32_t* value, int32_t* ok,
                                     const RcString& label, const RcString& caption, WindowBase* owner,
                                     TaskLock* creatorLock)
    : ModalDialog(kCentredPosition, kCentredPosition, EntryWidth(label), DialogHeight(), caption, kNumberIcon,
                  kEntryHelpContext, owner, creatorLock),
      minimum_(minimum),
      maximum_(maximum),
      textOut_(text),
      valueOut_(value),
      okOut_(ok) {
    const int32_t width = EntryWidth(label);
    // The field starts after the label and takes the rest of the width, which EntryWidth made at
    // least 12 digits wide.
    const int32_t fieldX = EntryLabelColumn(label);
    DrawRowLabel(this, kDialogMargin, kDialogMargin, label);
    new EditField(fieldX, kDialogMargin, width - fieldX - kDialogMargin, DialogRowHeight(), this, kEntryField, *text,
                  kEntryHelpContext, kEnterToWindow, nullptr, nullptr, false);
    AddOkCancelRow(this, ButtonTop(), width, kEntryOkButton, kEntryCancelButton);
    SetDefaultButton(kEntryOkButton);
    FocusControlById(kEntryField);
}

void NumberEntryDialog::Run(int32_t minimum, int32_t maximum, RcString* text, int32_t* value, int32_t* ok,
                            const RcString& label, const RcString& caption, WindowBase* owner) {
    DialogWait wait;
    auto* dialog =
        new NumberEntryDialog(minimum, maximum, text, value, ok, label, caption, owner, wait.GetLock());
    RcString activity = ConcatStr(GetText(kTextNumberActivityStart), caption);
    AppendStr(activity, GetText(kTextNumberActivityEnd));
    // Wait gets a copy of its own, so activity remains this function's string and is released by
    // hand below.
    wait.Wait(dialog, NewStringCopy(activity), owner);
    activity.Release();
}

void NumberEntryDialog::Accept() {
    AutoString typed(GetEditTextById(kEntryField));
    TrimBlanks(typed.Get());
    // The conversion reports failure through the task error, so an old error left standing would
    // make good input look wrong.
    SetTaskError(kErrNone);
    const int32_t value = typed->ToIntInRange(minimum_, maximum_);
    // The error decides, not the returned number. With a range of 1 to 100, typing 250 shows the
    // message, puts the focus back in the field and leaves the dialog open with nothing written.
    if (TakeTaskError(1) != kErrNone) {
        AutoString message(NumberRangeMessage(minimum_, maximum_));
        const int buttons[] = {kTextOk};
        ShowComposedErrorBox(kTextNumberOutOfRange, message.CStr(), buttons, 1);
        FocusControlById(kEntryField);
        return;
    }
    // The caller gets the trimmed text, so " 42 " comes back as "42".
    textOut_->Assign(typed);
    *valueOut_ = value;
    *okOut_ = 1;
    Close();
}

int NumberEntryDialog::OnEvent(const ControlEvent& event) {
    // Cancel and a close request clear only the ok flag; the caller's text and value stay as they
    // were.
    if (event.id == kEntryCancelButton || event.id == kEventCloseRequest) {
        *okOut_ = 0;
        Close();
        return 0;
    }
    if (event.id == kEntryField && event.code == kEditEventCode && event.value == kEditEnterPressed) {
        // The field posts Enter before it lets the input loop go.
        ReleaseInputLoop();
        Accept();
        // Replaces whatever task error Accept left, whether the number was taken or refused.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kEntryOkButton && event.code != kEditEventCode) Accept();
    return 0;
}
