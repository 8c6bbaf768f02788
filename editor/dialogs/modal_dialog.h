#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "ui/window/window_base.h"
// The frame of the editor's small modal dialogs: made the modal child of
// its owner while the creating task waits on a lock, which the destructor
// releases after the modal relation ended (a derived destructor writes its
// results before that).

class ModalDialog : public WindowBase {
protected:
    ModalDialog(int32_t x, int32_t y, int32_t width, int32_t height, const RcString& title, int32_t iconId,
                int32_t helpContext, WindowBase* owner, TaskLock* creatorLock);
    ~ModalDialog() override;
    // Ends the dialog from its event handler.
    void Close();

private:
    TaskLock* creatorLock_;
};
