/*
 * Lets a task create a modal dialog and sleep until that dialog is destroyed, and supplies small
 * helpers for messages and their texts. The creator hands the lock from GetLock to the dialog and
 * calls Wait; the dialog's destructor wakes it through ReleaseDialogWait.
 */
#include "menus/settings_sets/dialog_wait.h"

#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kYesButton = 1;

}  // namespace

DialogWait::DialogWait() : kind_(0), owner_(0), name_(nullptr) {
    // The lock starts out held, so the Lock call in Wait blocks until ReleaseDialogWait runs.
    lock_.Init(1);
    GetTaskActivity(&kind_, &owner_, &name_);
}

DialogWait::~DialogWait() { SetTaskActivity(TaskKind(kind_), owner_, name_); }

void DialogWait::Wait(WindowBase* dialog, RcString* activity, WindowBase* owner) {
    // The owner is remembered by its serial id, because the window may be gone when the wait ends
    // and its pointer must not be used then.
    const WindowSerialId ownerId = owner ? owner->GetId() : kNoWindow;
    SetTaskActivity(kTaskOperation, dialog->GetId(), activity);
    dialog->FinishConstruction();
    lock_.Lock();
    // The dialog's end ran in its own event task, which took the owner's
    // lock back for this task.
    EnterNoSwitch();
    // The owner is looked up again, and only a lock that is still held is assigned to this task.
    if (WindowBase* found = ownerId != kNoWindow ? FindWindowBySerial(ownerId) : nullptr) {
        if (found->Lock().count > 0) found->Lock().owner = CurrentTask();
    }
    LeaveNoSwitch();
}

void ReleaseDialogWait(TaskLock* lock) {
    if (!lock) return;
    EnterNoSwitch();
    lock->UnlockForOwner();
    LeaveNoSwitch();
}

void ShowSetMessage(int leadingTextId, const RcString& text) {
    const int buttons[] = {kTextOk};
    ShowComposedErrorBox(leadingTextId, text.CStr(), buttons, 1);
}

bool AskSetQuestion(int leadingTextId, const RcString& text) {
    const int buttons[] = {kTextYes, kTextNo};
    return ShowComposedErrorBox(leadingTextId, text.CStr(), buttons, 2) == kYesButton;
}

RcString ComposeNamedText(int leadingTextId, const RcString& name, int closingTextId) {
    RcString text = ConcatStr(GetText(leadingTextId), name);
    AppendStr(text, GetText(closingTextId));
    return text;
}
