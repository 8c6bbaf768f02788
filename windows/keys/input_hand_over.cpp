/*
 * Releases the input loop on construction if its lock was held, and reports kErrHandled on
 * destruction only in that case.
 */
#include "windows/keys/input_hand_over.h"

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "ui/input/input_loop.h"

InputLoopHandOver::InputLoopHandOver() : taken_(g_InputLoopLock.count != 0) {
    if (taken_) ReleaseInputLoop();
}

InputLoopHandOver::~InputLoopHandOver() {
    if (taken_) SetTaskError(kErrHandled);
}
