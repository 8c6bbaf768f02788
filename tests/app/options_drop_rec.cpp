// velwin_rec's drops onto the options dialog: a path read from the file the
// check wrote, handed to the drop delivery as a file or directory item.
#include "tests/app/options_drop_rec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"

namespace {

OptionsDropRecordLine g_Record;

// The first line of the file the environment names, without its line end;
// false when there is none.
bool ReadDropPath(char* path, size_t size) {
    const char* file = getenv(kOptionsDropPathVariable);
    FILE* in = file ? fopen(file, "rb") : nullptr;
    if (!in) return false;
    const bool read = fgets(path, int(size), in) != nullptr;
    fclose(in);
    if (!read) return false;
    path[strcspn(path, "\r\n")] = '\0';
    return path[0] != '\0';
}

LRESULT CALLBACK OptionsDropRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kOptionsDropRequestMessage) return DefWindowProcA(window, message, wParam, lParam);
    char path[MAX_PATH + 1];
    if (!ReadDropPath(path, sizeof(path))) {
        g_Record("options-drop-failure", getenv(kOptionsDropPathVariable) ? "no path" : "no variable");
        return 0;
    }
    const bool directory = wParam == kOptionsDropDirectory;
    g_Record("options-drop", (std::string(directory ? "directory " : "file ") + path).c_str());
    const int32_t x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
    auto* item = new DragItem{NewStringFromCStr(path), x, y, directory ? kDragDirectory : kDragFile, kNoDropIcon,
                              directory ? kPathIsDirectory : kPathIsFile};
    CreateTask(DeliverDropTask, item, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return 0;
}

}  // namespace

void InstallOptionsDropRequests(OptionsDropRecordLine record) {
    g_Record = record;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OptionsDropRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kOptionsDropRequestClass;
    if (!RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kOptionsDropRequestClass, kOptionsDropRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, windowClass.hInstance, nullptr))
        record("probe-failure", "no options drop request window");
}
