/*
 * Records which window a file set is built from, and runs two kinds of request posted to a hidden
 * window. The window procedure only queues a task and wakes the main loop; the task does the work
 * and records the result. The choice hook calls the saved one first, then records its answer, so
 * the file set gets the same window as without recording. Installation stores the recorder and the
 * saved hook before the request window exists.
 */
#include "tests/windows/rec/windowlist_rec.h"

#include <windows.h>

#include <string>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "ui/window/window_list.h"
#include "windows/info/window_information.h"

namespace {

void (*g_Record)(const char*, const char*) = nullptr;
int (*g_ChooseWindow)(WindowBase*, int32_t, const RcString&, int32_t*) = nullptr;

// The choice the file set was given, then handed on.
int RecordChoice(WindowBase* owner, int32_t wantedId, const RcString& path, int32_t* serial) {
    const int answer = g_ChooseWindow(owner, wantedId, path, serial);
    // The serial is read only when the answer is 1, and any other answer shows -1: answer 1 with
    // serial 12 gives "1 12", answer 0 gives "0 -1".
    const std::string line = std::to_string(answer) + " " + std::to_string(answer == 1 ? *serial : -1);
    g_Record("window-choice", line.c_str());
    return answer;
}

// The argument is the letter itself and not a pointer: 67 becomes 'C' and the path "C:".
void BuildFileSetTask(void* argument) {
    const char drive[3] = {static_cast<char>(reinterpret_cast<intptr_t>(argument)), ':', 0};
    RcString path;
    path.InitCStr(drive);
    auto* set = new FileSet;
    // Clears an earlier error, so that a code reported below belongs to this build.
    SetTaskError(0);
    const int built = set->InitFromSelection(path, kSetModeRead, kOpCopyMove, nullptr, nullptr, kNoWindow, 0);
    std::string line = built ? "ok" : "failed " + std::to_string(TakeTaskError(1));
    // Groups are visited only after a successful build, so a failure line ends with its code. A
    // group without entries adds no names.
    for (int32_t group = 0; built && group < set->GroupCount(); ++group) {
        const SortedVector* entries = set->GroupAt(group)->entries;
        for (int32_t i = 0; entries && i < entries->Count(); ++i)
            line += " " + std::string(static_cast<const DirEntry*>(entries->GetAt(i))->name.CStr());
    }
    delete set;
    path.Release();
    SetTaskError(0);
    g_Record("file-set", line.c_str());
}

void ShowInformationTask(void* argument) {
    const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(argument));
    // The lock holds the window while its information is shown. A serial that yields no window is
    // recorded as "gone" and returns without an unlock, as nothing was locked.
    FileWindow* window = LockFileWindowBySerial(id);
    g_Record("information", window ? std::to_string(id).c_str() : "gone");
    if (!window) return;
    ShowWindowInformation(*window);
    UnlockWindowBySerial(id);
}

LRESULT CALLBACK RequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kWindowListRecMessage) return DefWindowProcA(window, message, wParam, lParam);
    // lParam travels inside the pointer value, so there is nothing for the task to free.
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(lParam));
    if (wParam == kBuildFileSet) CreateTask(BuildFileSetTask, argument, kTaskOrdinary);
    if (wParam == kShowInformation) CreateTask(ShowInformationTask, argument, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

void CreateRequestWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowListRecClass;
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kWindowListRecClass, kWindowListRecClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        g_Record("window-list-failure", "no request window");
}

}  // namespace

void InstallWindowListRecording(void (*record)(const char* kind, const char* text)) {
    g_Record = record;
    // Keep this before the next line, since RecordChoice calls the saved hook.
    g_ChooseWindow = g_FileSetWindowHooks.findSelectionWindow;
    g_FileSetWindowHooks.findSelectionWindow = RecordChoice;
    CreateRequestWindow();
}
