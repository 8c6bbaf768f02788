#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
// The wait of a modal dialog's creator: the dialog is made with the lock
// held, its window finished and shown, and the creating task then waits on
// the lock, showing the dialog's activity, until the dialog's destructor
// releases it (ReleaseDialogWait). The activity before is restored after.

class WindowBase;

class DialogWait {
public:
    DialogWait();
    ~DialogWait();
    DialogWait(const DialogWait&) = delete;
    DialogWait& operator=(const DialogWait&) = delete;

    TaskLock* GetLock() { return &lock_; }
    // Finishes the dialog's construction, sets the activity (taken over)
    // and waits until the dialog has closed. The owner's lock, which the
    // dialog's end took back, is the waiting task's again afterwards.
    void Wait(WindowBase* dialog, RcString* activity, WindowBase* owner);

private:
    TaskLock lock_;
    uint32_t kind_;
    int32_t owner_;
    RcString* name_;
};

// From the dialog's destructor: lets the creator go on.
void ReleaseDialogWait(TaskLock* lock);

// A one-button message (OK) and a Yes/No question through the question
// seam, named by their leading text; Yes gives true.
void ShowSetMessage(int leadingTextId, const RcString& text);
bool AskSetQuestion(int leadingTextId, const RcString& text);
// Leading text + name + closing text, new string.
[[nodiscard]] RcString ComposeNamedText(int leadingTextId, const RcString& name, int closingTextId);
