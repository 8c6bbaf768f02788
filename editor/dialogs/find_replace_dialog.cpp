/*
 * Builds and runs one window that serves as find or find-and-replace dialog, depending on whether
 * a replacement string is passed. Run creates it with a lock and waits; OnEvent leads to Accept or
 * straight to CloseWith. Accept writes texts and options to the caller and the history, while the
 * result is written by the destructor. The caller's pointers must therefore stay valid until the
 * wait ends.
 */
#include "editor/dialogs/find_replace_dialog.h"

#include <algorithm>
#include <iterator>

#include "editor/dialogs/dialog_parts.h"
#include "editor/dialogs/find_history.h"
#include "editor/text/find_matcher.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/error_box.h"
#include "ui/controls/check_box.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/input/input_loop.h"

namespace {

constexpr int32_t kFindIcon = 9012;
constexpr int32_t kFindHelpContext = static_cast<int32_t>(0xF5BE10DBu);
constexpr int kTextOk = 1;
constexpr int kTextOptionsHeading = 191;
constexpr int32_t kFieldChars = 30;

// The option boxes top to bottom with their bits; the first two only in
// replace mode.
struct OptionBox {
    int32_t id;
    int textId;
    int32_t bit;
};
// Table order is display order; each entry ties a control id to its label and to the option bit
// that presets it.
constexpr OptionBox kReplaceBoxes[] = {
    {kReplaceAllBox, kTextReplaceAll, kFindReplaceAll},
    {kConfirmEachBox, kTextConfirmEach, kFindConfirmEach},
};
constexpr OptionBox kFindBoxes[] = {
    {kCaseSensitiveBox, kTextCaseSensitive, kFindCaseSensitive},
    {kWholeWordsBox, kTextWholeWords, kFindWholeWords},
    {kBackwardsBox, kTextBackwards, kFindBackwards},
};

// Measures both labels in either mode, so the search field stands at the same x with and without a
// replacement row.
int32_t LabelColumn() {
    return std::max(TextWidth(GetText(kTextFindLabel)), TextWidth(GetText(kTextReplaceLabel))) + 2 * kDialogMargin;
}
int32_t DialogWidth() {
    return std::max(g_ConfirmBoxMinWidth, LabelColumn() + kFieldChars * g_FontMetrics.widestLowerChar + kDialogMargin);
}
int32_t FieldPitch() { return DialogRowHeight() + kDialogMargin / 2; }
int32_t BoxPitch() { return CheckBoxRowHeight(); }
int32_t BoxCount(bool replace) {
    return int32_t(std::size(kFindBoxes)) + (replace ? int32_t(std::size(kReplaceBoxes)) : 0);
}
// The tops build on each other from here down to DialogHeight, so a change moves everything below
// it. With a row height of 20 the field pitch is 24, which puts the heading at 8 + 24 + 4 = 36 for
// find and at 60 for replace.
int32_t HeadingTop(bool replace) { return kDialogMargin + (replace ? 2 : 1) * FieldPitch() + kDialogMargin / 2; }
int32_t BoxesTop(bool replace) { return HeadingTop(replace) + g_FontMetrics.lineHeightPlus4; }
int32_t ButtonTop(bool replace) { return BoxesTop(replace) + BoxCount(replace) * BoxPitch() + kDialogMargin; }
int32_t DialogHeight(bool replace) { return ButtonTop(replace) + DialogButtonHeight() + kDialogMargin; }

// The text of a history string, empty when there is none.
const RcString& HistoryText(const RcString* text) { return text ? *text : SharedEmptyText(); }

}  // namespace

// The base arguments use the replaceText parameter because replaceOut_ is not set until the base
// has been constructed.
FindReplaceDialog::FindReplaceDialog(WindowBase* owner, int32_t* result, int32_t* options, const RcString& caption,
                                     RcString* searchText, RcString* replaceText, TaskLock* creatorLock)
    : ModalDialog(CentredLeftOver(owner, DialogWidth()), CentredTopOver(owner, DialogHeight(replaceText != nullptr)),
                  DialogWidth(), DialogHeight(replaceText != nullptr), caption, kFindIcon, kFindHelpContext, owner,
                  creatorLock),
      resultOut_(result),
      optionsOut_(options),
      searchOut_(searchText),
      replaceOut_(replaceText) {
    const bool replace = replaceText != nullptr;
    const int32_t width = DialogWidth();
    const int32_t fieldX = LabelColumn();
    const int32_t fieldWidth = width - fieldX - kDialogMargin;
    int32_t y = kDialogMargin;
    DrawRowLabel(this, kDialogMargin, y, GetText(kTextFindLabel));
    // Preset from the history; the caller's searchText is only written, never read. kEnterToWindow
    // makes Enter arrive in OnEvent.
    new EditField(fieldX, y, fieldWidth, DialogRowHeight(), this, kFindTextField, HistoryText(LastFindText),
                  kFindHelpContext, kEnterToWindow, nullptr, nullptr, false);
    if (replace) {
        y += FieldPitch();
        DrawRowLabel(this, kDialogMargin, y, GetText(kTextReplaceLabel));
        new EditField(fieldX, y, fieldWidth, DialogRowHeight(), this, kReplaceTextField,
                      HistoryText(LastReplaceText), kFindHelpContext, kEnterToWindow, nullptr, nullptr, false);
    }
    DrawRowLabel(this, kDialogMargin, HeadingTop(replace), GetText(kTextOptionsHeading));
    y = BoxesTop(replace);
    // Captures y by reference, so each box moves the next one down and the two tables join into
    // one column.
    auto addBox = [&](const OptionBox& box) {
        // The boxes start from LastFindOptions, not from the options the caller passed in.
        const CheckBoxSetup setup = {kDialogMargin * 2, y, this, box.id, (LastFindOptions & box.bit) != 0,
                                     &GetText(box.textId), kFindHelpContext};
        new CheckBox(setup);
        y += BoxPitch();
    };
    if (replace) std::for_each(std::begin(kReplaceBoxes), std::end(kReplaceBoxes), addBox);
    std::for_each(std::begin(kFindBoxes), std::end(kFindBoxes), addBox);
    AddOkCancelRow(this, ButtonTop(replace), width, kFindOkButton, kFindCancelButton);
    SetDefaultButton(kFindOkButton);
    FocusControlById(kFindTextField);
}

void FindReplaceDialog::Run(WindowBase* owner, int32_t* result, int32_t* options, const RcString& caption,
                            RcString* searchText, RcString* replaceText) {
    // Returns before anything is written, so *result keeps the value the caller gave it.
    if (IsMemoryLow()) {
        ShowErrorBox1(kTextFindMemoryLow, kTextOk);
        return;
    }
    DialogWait wait;
    // The dialog releases this lock in its base destructor, so the pointer must not be used once
    // Wait has returned.
    auto* dialog = new FindReplaceDialog(owner, result, options, caption, searchText, replaceText, wait.GetLock());
    wait.Wait(dialog, NewStringCopy(GetText(kTextFindActivity)), owner);
}

// Runs before the ModalDialog destructor, which wakes the waiting task, so the result is in place
// by then. A result_ still at 0 means the window went away without an answer, and *resultOut_
// stays as it was.
FindReplaceDialog::~FindReplaceDialog() {
    if (result_ != 0) *resultOut_ = result_;
}

// The result must be stored before Close, because the destructor reads it.
void FindReplaceDialog::CloseWith(int32_t result) {
    result_ = result;
    Close();
}

void FindReplaceDialog::Accept() {
    AutoString search(GetEditTextById(kFindTextField));
    searchOut_->Assign(search);
    // Checked gives 0 or 1, so each product is either the bit or nothing.
    int32_t options = Checked(kCaseSensitiveBox) * kFindCaseSensitive + Checked(kWholeWordsBox) * kFindWholeWords +
                      Checked(kBackwardsBox) * kFindBackwards;
    if (replaceOut_) {
        AutoString replacement(GetEditTextById(kReplaceTextField));
        replaceOut_->Assign(replacement);
        options += Checked(kConfirmEachBox) * kFindConfirmEach + Checked(kReplaceAllBox) * kFindReplaceAll;
        RememberFindReplace(search, &replacement.Get(), options);
    } else {
        // A plain find keeps the caller's confirm and replace-all bits and
        // drops the rest of its own state.
        options += *optionsOut_ & kFindKeptInFindMode;
        // The kept bits enter the history as well, so a later replace run presets its boxes from
        // them. Caller options of 19 contribute 19 & (2 | 16) = 18.
        RememberFindReplace(search, nullptr, options);
    }
    *optionsOut_ = options;
    // Comes last, since closing leads to the destructor and the caller's texts and options must be
    // written by then.
    CloseWith(kFindDialogOk);
}

int FindReplaceDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kFindCancelButton || event.id == kEventCloseRequest) {
        CloseWith(kFindDialogCancel);
        return 0;
    }
    // Either field accepts on Enter. Other events from the fields fall through and are ignored.
    const bool enter = (event.id == kFindTextField || event.id == kReplaceTextField) &&
                       event.code == kEditEventCode && event.value == kEditEnterPressed;
    if (enter) {
        // The field posts Enter before it lets the input loop go.
        ReleaseInputLoop();
        Accept();
        // Set after Accept because Close leaves kErrCancelled as the task error, and this replaces
        // it.
        SetTaskError(kErrHandled);
        return 0;
    }
    // An edit event carrying this id does not count as a press.
    if (event.id == kFindOkButton && event.code != kEditEventCode) Accept();
    return 0;
}
