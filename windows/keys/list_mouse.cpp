#include "windows/keys/list_mouse.h"

#include "foundation/tasks/task_error.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/list_box.h"
#include "windows/filewindow/file_window.h"
#include "windows/keys/input_hand_over.h"
#include "windows/keys/window_item.h"

namespace {

constexpr int32_t kRightClick = kActionClick << kRightActionShift;
// A hold is reported when it starts, with the button still down.
constexpr int32_t kLeftHold = kActionDrag;
constexpr int32_t kRightHold = kActionDrag << kRightActionShift;

// The row under the mouse (the event's row on the screen), -1 below the
// last entry.
int32_t RowUnderMouse(const FileWindow& window, int32_t screenRow) {
    ListBox* list = window.GetEntryList();
    if (!list) return -1;
    const int32_t row = list->GetTopItem() + screenRow;
    return row >= 0 && row < window.GetEntryCount() ? row : -1;
}

}  // namespace

void HandleListMouse(FileWindow& window, const ControlEvent& event) {
    if (event.code == kLeftHold || event.code == kRightHold) {
        StartRowDrag(window, RowUnderMouse(window, event.value2), event.code == kRightHold);
        SetTaskError(kErrCancelled);
        return;
    }
    if (event.code != kRightClick) return;
    const int32_t row = RowUnderMouse(window, event.value2);
    const InputLoopHandOver handOver;
    if (row < 0) {
        ShowDirectoryContextMenu(window);
        return;
    }
    window.GetEntryList()->SetCurrentNoScroll(row);
    ShowRowContextMenu(window, row);
}
