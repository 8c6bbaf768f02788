/*
 * Ties a window to its owner and to the task waiting for it, from construction to destruction.
 */
#include "editor/dialogs/modal_dialog.h"

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "menus/settings_sets/dialog_wait.h"

namespace {

constexpr uint32_t kDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox;

}  // namespace

ModalDialog::ModalDialog(int32_t x, int32_t y, int32_t width, int32_t height, const RcString& title, int32_t iconId,
                         int32_t helpContext, WindowBase* owner, TaskLock* creatorLock)
    : WindowBase(x, y, width, height, &title, kDialogStyle, iconId, helpContext, -1), creatorLock_(creatorLock) {
    SetModalOwner(owner);
}

ModalDialog::~ModalDialog() {
    // The owner is freed before the waiting task wakes, so that task finds it usable again.
    ReleaseModalOwner();
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void ModalDialog::Close() {
    Delete(1);
    // Touches no member, as the window may no longer exist after Delete.
    SetTaskError(kErrCancelled);
}
