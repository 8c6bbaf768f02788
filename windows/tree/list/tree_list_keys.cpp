// The tree list's own keys: runs of arrow keys that report the new current
// row once, Tab between the file and tree windows, and the drive keys the
// window takes.
#include "foundation/tasks/tasks.h"
#include "ui/input/input_event.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"

namespace {

constexpr uint32_t kEveryInput = ~uint32_t(0);

bool IsArrowKey(int32_t key) { return key == kKeyUp || key == kKeyDown; }
int32_t ArrowStep(int32_t key) { return key == kKeyUp ? -1 : 1; }

}  // namespace

void TreeListControl::MoveThroughArrowRun(int32_t key) {
    ClearTypeAhead();
    const int32_t before = GetCurrent();
    ++suppressCurrentReport;
    MoveCurrentBy(ArrowStep(key));
    if (GetCurrent() == before) {
        --suppressCurrentReport;
        ReleaseInputLoop();
        return;
    }
    // Further arrows move on without a report, so that holding a key does
    // not open every directory it passes in the pane. A press or another
    // key ends the run and stays pending; releases, held moves and menu
    // items meanwhile are dropped.
    uint32_t last = InputClockNow();
    for (;;) {
        InputEvent input;
        if (PumpInputEvent(&input, kEveryInput, 0)) {
            const bool key = (input.kind & kInputKey) != 0;
            if ((key && !IsArrowKey(input.x)) || (input.kind & kInputPress)) break;
            PumpInputEvent(&input, kEveryInput, 1);
            if (key) {
                MoveCurrentBy(ArrowStep(input.x));
                last = InputClockNow();
            }
            continue;
        }
        if (InputClockNow() - last >= kArrowRunUnits) break;
        YieldTask();
    }
    --suppressCurrentReport;
    ReleaseInputLoop();
    OnCurrentRowChanged();
}

bool TreeListControl::CycleWindowsByTab(int32_t key) {
    if (key != kKeyTab && key != kKeyShiftTab) return false;
    // A tree with directory and a folder tree move the focus between their
    // controls instead.
    TreeHost* host = tree->host;
    if (host->HostHolder().listing || host->HostWindowType() != kTreeOnlyType || tree->folderTreeMode) return false;
    ReleaseInputLoop();
    ActivateNextInCycle(GetOwner()->GetId(), key == kKeyShiftTab);
    return true;
}

void TreeListControl::OnKey(int32_t key) {
    if (IsArrowKey(key)) {
        MoveThroughArrowRun(key);
        return;
    }
    if (CycleWindowsByTab(key)) return;
    TreeListBox::OnKey(key);
}

bool TreeListControl::WantsKey(int32_t key) {
    // The window takes the drive keys of the drives present.
    if (tree->host->HostHolder().IsPresentDriveKey(key)) return true;
    // Esc closes the window: it reaches the window through the list, not
    // a dialog's cancel button.
    if (key == kKeyEscape) return true;
    return TreeListBox::WantsKey(key);
}
