/*
 * Lets another process start a drop. The window procedure unpacks a screen point, builds a
 * heap-allocated DragItem around a Copy command or a file path, and queues a task that runs
 * DeliverDropTask on it. The message is answered before the drop takes place, because the
 * procedure only creates the task and wakes the main loop. InstallMenuDropRequests has to run
 * first.
 */
#include "tests/app/menu_drop_rec.h"

#include "app/commands/command.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "menus/trees/menu_node.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr const char kDroppedFile[] = "C:\\docs\\ report.txt";

LRESULT CALLBACK MenuDropRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kMenuDropRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    // The int16_t casts keep the sign, so a point left of or above the primary monitor survives: a
    // low word of 0xFFF6 gives x = -10.
    const int32_t x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
    DragItem* item = nullptr;
    if (wParam == kDropTestCommand) {
        auto* command = new Command(kCommandCopy, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                    CommandArguments{SharedEmptyText()});
        item = new DragItem{NewSingleCommandList(command), x, y, kDragCommands, kNoDropIcon, -1};
    } else {
        item = new DragItem{NewStringFromCStr(kDroppedFile), x, y, kDragFile, kNoDropIcon, kPathIsFile};
    }
    CreateTask(DeliverDropTask, item, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

}  // namespace

void InstallMenuDropRequests() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MenuDropRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMenuDropRequestClass;
    if (RegisterClassA(&windowClass))
        CreateWindowExA(0, kMenuDropRequestClass, kMenuDropRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        windowClass.hInstance, nullptr);
}
