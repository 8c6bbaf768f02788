/*
 * Runs a system dialog on a second thread while the calling task waits. RunSystemDialogOnOwnThread
 * covers the owner with an empty window, registers a modal activity under that window's id and
 * hands a job on its own stack to SystemDialogThreadProc. The answer comes back in that job's
 * result.
 */
#include "ui/boxes/system_dialog_thread.h"

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kOffScreen = 16000;
constexpr int32_t kParentSize = 200;
constexpr DWORD kParentStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;

struct DialogThreadJob {
    const char* parentTitle;
    SystemDialogCall call;
    void* job;
    BOOL result;
};

void SystemDialogThreadProc(void* argument) {
    DialogThreadJob& work = *static_cast<DialogThreadJob*>(argument);
    HWND parent = CreateWindowExA(0, PopupWindowClassName(), work.parentTitle, kParentStyle, kOffScreen, kOffScreen,
                                  kParentSize, kParentSize, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (parent) SetForegroundWindow(parent);
    work.result = work.call(parent, work.job);
    // A window can be destroyed only by the thread that created it, so the hidden parent goes here
    // and not in the caller.
    if (parent) DestroyWindow(parent);
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
}

}  // namespace

BOOL RunSystemDialogOnOwnThread(WindowBase* owner, const char* parentTitle, int activityTextId,
                                SystemDialogCall call, void* job) {
    AutoString empty(RcString{});
    empty->InitCStr("");
    auto* blocker = new InfoWindow(empty, owner, false);
    // The id outlives the window: if the blocker is gone when the dialog ends, the lookup below
    // yields null and nothing is deleted.
    const WindowSerialId blockerId = blocker->GetId();
    DialogThreadJob work = {parentTitle, call, job, FALSE};
    AddModalActivity(blockerId, &GetText(activityTextId));
    RunOnOwnThread(SystemDialogThreadProc, &work);
    RemoveModalActivity(blockerId, &GetText(activityTextId));
    if (WindowBase* still = LockWindowBySerial(blockerId)) still->Delete(1);
    return work.result;
}
