// velwin_rec's set dialog requests: the file-set and column-layout dialogs
// opened from a task per request over a filter of its own, what the filter
// holds afterwards recorded.
#include "tests/app/sets_rec.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "foundation/paths/file_filter.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "menus/sets/column_layout/column_layout_dialog.h"
#include "menus/sets/file_set/file_set_dialog.h"

namespace {

// Set before the request window exists, so the window procedure and the tasks can call it without
// a null check.
SetsRecordLine g_Record;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

// Separators go before each pattern but the first, so an empty list gives an empty string and no
// trailing ';' appears.
std::string Joined(const SortedVector& patterns) {
    std::string joined;
    for (int32_t i = 0; i < patterns.Count(); ++i)
        joined += (i ? ";" : "") + std::string(static_cast<const RcString*>(patterns.GetAt(i))->CStr());
    return joined;
}

// The request's kind and the filter's directory mode travel in the task's
// argument: kind in the low byte, mode above it.
constexpr uintptr_t kModeShift = 8;
constexpr uintptr_t kKindMask = 0xFF;

// The dialog works on the filter in place and the line is built after it returns, so the fields
// show what the dialog left there, whatever its result was.
void FileSetTask(FileFilter& filter) {
    const int32_t result = RunFileSetDialog(&filter, nullptr, kFileSetOpenNormal, nullptr);
    const std::string line = std::to_string(result) + "|" + filter.selectionText.CStr() + "|" +
                             Joined(filter.nameLists.include) + "|" + Joined(filter.nameLists.exclude) + "|" +
                             Hex(filter.attributeCondition) + "|" + Hex(filter.sizeMinimum) + "|" +
                             Hex(filter.sizeMaximum);
    g_Record("file-set-result", line.c_str());
}

void ColumnLayoutTask(FileFilter& filter) {
    const int32_t result = RunColumnLayoutDialog(&filter, nullptr, false);
    std::string line = std::to_string(result) + "|" + filter.layoutText.CStr() + "|";
    for (int i = 0; i < 4; ++i) line += (i ? " " : "") + Hex(filter.columnWords[i]);
    line += "|" + Hex(filter.sortWords[0]) + " " + Hex(filter.sortWords[1]) + "|";
    for (int i = 0; i < 3; ++i) line += (i ? " " : "") + std::to_string(filter.switches[i]);
    g_Record("column-layout-result", line.c_str());
}

// The filter lives on this task's stack from Init to Destroy, so the dialog has to be finished
// before the function ends. A file-set mode of 0 keeps the directory mode Init chose. The
// column-layout kinds ignore the packed mode and derive the directory mode from the kind alone.
void SetsRequestTask(void* argument) {
    const uintptr_t packed = reinterpret_cast<uintptr_t>(argument);
    const uintptr_t kind = packed & kKindMask;
    const int32_t mode = int32_t(packed >> kModeShift);
    FileFilter filter;
    filter.Init();
    if (kind == kSetsFileSet) {
        if (mode != 0) filter.directoryMode = mode;
        FileSetTask(filter);
    } else {
        filter.directoryMode = kind == kSetsColumnLayout2 ? kFilterDirsPass : kFilterDirsBySortWord;
        ColumnLayoutTask(filter);
    }
    filter.Destroy();
}

LRESULT CALLBACK SetsRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kSetsRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    // WPARAM is unsigned, so this one comparison rejects every value outside the three kinds, and
    // the task can treat whatever is not the file set as a column layout.
    if (wParam > kSetsColumnLayout2) {
        g_Record("probe-failure", "unknown set dialog request");
        return 0;
    }
    // File set (0) with mode 3 packs to 0x300, which the task splits back into kind 0 and mode 3.
    // Packing into the pointer value itself means there is no allocation for the task to free.
    const uintptr_t packed = (uintptr_t(lParam) << kModeShift) | (uintptr_t(wParam) & kKindMask);
    CreateTask(SetsRequestTask, reinterpret_cast<void*>(packed), kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

}  // namespace

void InstallSetsRecording(SetsRecordLine record) {
    g_Record = record;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = SetsRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kSetsRequestClass;
    // Registration fails if the class already exists, so a second call in one process records the
    // failure and creates no second window. Without WS_VISIBLE the popup stays hidden, yet it can
    // still be found by class or title.
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kSetsRequestClass, kSetsRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        record("probe-failure", "no set dialog request window");
}
