/*
 * Works from a snapshot of serial ids instead of window pointers, so a window may close between
 * rounds without leaving a stale pointer behind. RelayoutWindow looks one id up, answers busy or
 * gone, or locks the window and lays it out. RelayoutUntilDone calls it in rounds and sleeps
 * between them until no busy window is left or the program ends.
 */
#include "windows/placement/relayout.h"

#include <vector>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/placement/relayout_loop.h"

namespace {

constexpr uint32_t kBusyRetryMs = 1000;

RelayoutOutcome RelayoutWindow(int32_t serial) {
    WindowBase* window = FindWindowBySerial(serial);
    if (!window) return kRelayoutGone;
    // A held lock is answered with busy instead of being waited for, so one busy window does not
    // hold up the rest. The window can still go before it is locked, hence the second null check.
    if (window->Lock().IsHeld()) return kRelayoutBusy;
    window = LockWindowBySerial(serial);
    if (!window) return kRelayoutGone;
    window->Relayout();
    SetTaskError(0);
    UnlockWindowBySerial(serial);
    return kRelayoutDone;
}

void PauseBeforeRetry() { SleepTask(kBusyRetryMs); }
bool ProgramEnding() { return g_UserInterfaceEnding; }

void RelayoutTask(void*) { RelayoutAllFileWindows(); }

}  // namespace

void RelayoutAllFileWindows() {
    SortedVector* collected = CollectFileWindowSerials();
    std::vector<int32_t> serials;
    for (int32_t i = 0; i < collected->Count(); ++i)
        serials.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(collected->GetAt(i))));
    // The ids are copied out by now, so the vector need not live through the retries.
    FreeSerialVector(collected);
    if (!serials.empty()) RelayoutWindows(serials.data(), static_cast<int32_t>(serials.size()));
}

void RelayoutWindows(int32_t* serials, int32_t count) {
    const RelayoutSteps steps = {RelayoutWindow, PauseBeforeRetry, ProgramEnding};
    RelayoutUntilDone(serials, count, steps);
}

void StartRelayoutAllFileWindows() { CreateTask(RelayoutTask, nullptr, kTaskOrdinary); }
