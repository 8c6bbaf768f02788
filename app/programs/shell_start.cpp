/*
 * Runs a shell start on a separate thread and hands the outcome back in the caller's ShellStart.
 * StartWithShell clears the results, puts up the window and its modal activity, runs RunShellStart
 * and then takes both away. The thread body works directly on the caller's record, so the record
 * and the texts it points to must stay valid until the call returns.
 */
#include "app/programs/shell_start.h"

#include <shellapi.h>

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/worker_threads.h"
#include "foundation/text/text_table.h"
#include "fs/containers/archive_driver_bridge.h"
#include "ui/boxes/info_window.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextStartingActivity = 1028;
constexpr int32_t kParentPlace = 200;
constexpr int32_t kParentSize = 200;
constexpr DWORD kParentStyle = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX;

// The start's own thread reads this, so a replacement must be set before a start begins.
ShellExecuteCall g_ShellExecute = ShellExecuteExA;

const char* OrNull(const char* text) { return text && *text ? text : nullptr; }

// The thread body: nothing of the task system, strings or windows of the
// program is touched here.
void RunShellStart(void* argument) {
    ShellStart& start = *static_cast<ShellStart*>(argument);
    // The shell reports a failure in a box of its own: it needs an owner of
    // this thread, which is never shown.
    HWND parent = CreateWindowExA(0, PopupWindowClassName(), kExecuteParentTitle, kParentStyle, kParentPlace,
                                  kParentPlace, kParentSize, kParentSize, nullptr, nullptr, GetModuleHandleA(nullptr),
                                  nullptr);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // Without this flag the shell would not hand back a process handle in hProcess.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = parent;
    info.lpVerb = OrNull(start.verb);
    info.lpFile = start.file;
    info.lpParameters = OrNull(start.parameters);
    info.lpDirectory = OrNull(start.directory);
    info.nShow = start.showCommand;
    NotifyArchiveDriver();
    start.started = g_ShellExecute(&info) != FALSE;
    // The error is fetched before DestroyWindow, which could change the thread's last error.
    start.error = start.started ? 0 : GetLastError();
    start.process = start.started ? info.hProcess : nullptr;
    // Windows lets only the creating thread destroy a window, so this happens here and not in
    // StartWithShell.
    if (parent) DestroyWindow(parent);
}

}  // namespace

bool StartWithShell(ShellStart& start, WindowBase* owner) {
    start.process = nullptr;
    start.started = false;
    start.error = 0;
    auto* blocker = new InfoWindow(SharedEmptyText(), owner, false);
    // The window is found again by this id after the start, since it may be gone by then and the
    // pointer would no longer be valid.
    const WindowSerialId blockerId = blocker->GetId();
    const RcString& activity = GetText(kTextStartingActivity);
    AddModalActivity(blockerId, &activity);
    RunOnOwnThread(RunShellStart, &start);
    // The removal names the same window id and text as the addition.
    RemoveModalActivity(blockerId, &activity);
    if (WindowBase* still = LockWindowBySerial(blockerId)) still->Delete(1);
    return start.started;
}

void SetShellExecuteForTesting(ShellExecuteCall call) { g_ShellExecute = call ? call : ShellExecuteExA; }
