// velwin_rec's mask dialog requests: the chooser the edit fields' mask
// buttons call, opened from a task per request, its answer recorded.
#include "tests/app/mask_rec.h"

#include <windows.h>

#include <string>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "ui/ui_upcalls.h"

namespace {

MaskRecordLine g_Record;

void ChooseMasksTask(void* argument) {
    const bool multiple = argument != nullptr;
    CountedList* lines = nullptr;
    if (!g_UiUpcalls.chooseFileMasks(nullptr, SharedEmptyText(), multiple, &lines) || !lines) {
        g_Record("masks-cancelled", multiple ? "multiple" : "single");
        DeleteLineListIfAny(lines);
        return;
    }
    std::string joined;
    for (int32_t i = 0; i < lines->Count(); ++i)
        joined += (i ? "|" : "") + std::string(static_cast<const RcString*>(lines->GetAt(i))->CStr());
    DeleteStringList(lines);
    g_Record("masks-chosen", joined.c_str());
}

LRESULT CALLBACK MaskRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kMaskRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    CreateTask(ChooseMasksTask, wParam ? reinterpret_cast<void*>(1) : nullptr, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

}  // namespace

void InstallMaskRecording(MaskRecordLine record) {
    g_Record = record;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MaskRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMaskRequestClass;
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kMaskRequestClass, kMaskRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        record("probe-failure", "no mask request window");
}
