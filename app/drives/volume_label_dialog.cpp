/*
 * Asks for a volume label in a window while the asking task sleeps on a lock. AskVolumeLabelLine
 * calls Ask, which creates the dialog and waits; OnEvent accepts or cancels, and the destructor
 * delivers the text and wakes the asker. The result string and the lock belong to the asker's
 * stack, so the dialog may not touch them once it has unlocked. Cancelling travels as text 1460,
 * which AskVolumeLabelLine turns into null.
 */
#include "app/drives/volume_label_dialog.h"

#include "app/drives/small_dialog_layout.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_types.h"

namespace {

constexpr int kTextOk = 1;
// The waiting task's activity, and the title of the dialog the file-system
// layer's label change opens, with the label entry's icon.
constexpr int kTextActivity = 1459;
constexpr int32_t kLabelIcon = 9008;
constexpr int32_t kFieldId = 1;
constexpr int32_t kOkId = 2;
constexpr int32_t kCancelId = 0;
constexpr uint32_t kDialogStyle = kStyleNoMinimizeBox;

}  // namespace

// Changes the label in place even when it refuses it. " disk1 " becomes "DISK1" and gives 0, "a.b"
// gives 904, and an empty label passes because the loop has nothing to test.
int CheckVolumeLabel(RcString* label) {
    TrimBlanks(*label);
    label->ToUpper();
    if (label->GetLength() > kMaxVolumeLabelLength) return kTextVolumeLabelTooLong;
    for (int32_t i = 0; i < label->GetLength(); ++i) {
        // Unsigned, so that characters above 127 do not turn into negative values.
        const auto c = static_cast<uint8_t>(label->CStr()[i]);
        if (c == '.' || !IsShortNameChar(c)) return kTextVolumeLabelBadCharacter;
    }
    return 0;
}

VolumeLabelDialog::VolumeLabelDialog(RcString* result, WindowBase* owner, const RcString& label,
                                     const RcString& title, int32_t iconId, TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, LayOutSmallDialog(nullptr).width,
                 LayOutSmallDialog(nullptr).height, &title, kDialogStyle, iconId, kNoHelpContext, -1),
      result_(result),
      creatorLock_(creatorLock) {
    // Starts as the cancelled text, so a dialog destroyed without an accepted label reports a
    // cancel.
    text_.InitCopy(GetText(kTextVolumeLabelCancelled));
    if (owner) SetModalOwner(owner);
    // Trimmed as a copy, since the caller's label is const.
    AutoString shown(label.Mid(0, label.GetLength()));
    TrimBlanks(shown.Get());
    const SmallDialogLayout layout = LayOutSmallDialog(nullptr);
    AddDialogField(this, layout, kFieldId, shown);
    AddDialogButtons(this, layout, kOkId, kCancelId);
}

void VolumeLabelDialog::Ask(RcString* result, WindowBase* owner, const RcString& label, const RcString& title,
                            int32_t iconId) {
    VEL_ASSERT(CurrentTask() != MainTask());
    TaskLock creatorLock;
    // Starts taken, so the Lock below waits until the destructor unlocks it.
    creatorLock.Init(1);
    DialogWaitActivity activity;
    auto* dialog = new VolumeLabelDialog(result, owner, label, title, iconId, &creatorLock);
    // Needs the dialog's id, so it cannot come before the construction.
    activity.Set(dialog->GetId(), kTextActivity);
    dialog->FinishConstruction();
    // When this returns the dialog is being destroyed, so its pointer must not be used any more.
    creatorLock.Lock();
}

bool VolumeLabelDialog::Accept() {
    AutoString typed(GetEditTextById(kFieldId));
    const int refusal = CheckVolumeLabel(&typed.Get());
    if (refusal == 0) {
        text_.Assign(typed);
        return true;
    }
    // The text is emptied with the field, so that a close now cancels.
    text_.Assign(GetText(kTextVolumeLabelCancelled));
    SetEditTextById(kFieldId, SharedEmptyText());
    ShowErrorBox1(refusal, kTextOk);
    // The next try is typed at once, wherever Enter had put the focus.
    FocusControlById(kFieldId);
    return false;
}

// Serves accepted labels as well as cancels, so the task error does not tell them apart; text_
// does.
void VolumeLabelDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

int VolumeLabelDialog::OnEvent(const ControlEvent& event) {
    // Enter in the field counts as OK.
    const bool enterInField = event.id == kFieldId && event.code == kEditEventCode && event.value == kEditEnterPressed;
    if (event.id == kOkId || enterInField) {
        if (Accept()) Close();
    } else if (event.id == kCancelId || event.id == kEventCloseRequest) {
        text_.Assign(GetText(kTextVolumeLabelCancelled));
        Close();
    }
    return 0;
}

VolumeLabelDialog::~VolumeLabelDialog() {
    ReleaseModalOwner();
    // No task switch may come between handing over the text and unlocking; the result has to be
    // written first, because the woken asker reads it and then gives up both objects.
    EnterNoSwitch();
    result_->Assign(text_);
    text_.Release();
    creatorLock_->UnlockForOwner();
    LeaveNoSwitch();
}

void AskVolumeLabelLine(RcString** result, const RcString& initial, void* owner) {
    // An empty copy, because Ask needs an initialised string to assign to.
    AutoString entered(initial.Mid(0, 0));
    VolumeLabelDialog::Ask(&entered.Get(), static_cast<WindowBase*>(owner), initial, GetText(kTextActivity),
                           kLabelIcon);
    *result = entered->Equals(GetText(kTextVolumeLabelCancelled)) ? nullptr : NewStringCopy(entered);
}
