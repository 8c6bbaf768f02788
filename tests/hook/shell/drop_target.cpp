// Two windows that another program's drag can reach, for the host checks:
// "Hook drop target" (red) takes CF_HDROP drops and logs them, "Hook second
// window" (green) overlaps it, so that a left click in the shared part can
// bring either forward. Given paths, a left-button drag from the second
// window drags them (to reach a drop target another program registered on
// the taskbar). Log lines (flushed at once):
//   ! ready NAME LEFT TOP RIGHT BOTTOM    each window, once shown
//   ! enter 1 | ! over X Y | ! leave      the drag comes over the target or goes
//   ! drop PATH|PATH...                   the paths of a drop
//   ! active NAME                         a window became the active one
//   ! drag-start | ! drag-end drop|cancel EFFECT   the program's own drag
//
//   drop_target LOG [PATH|PATH...]
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/hook/shell/check_windows.h"
#include "tests/hook/shell/driver_log.h"
#include "tests/hook/shell/path_drop_target.h"
#include "tests/hook/shell/recording_data_object.h"
#include "tests/hook/shell/split_text.h"

namespace {

const char kTargetClass[] = "VelHookDropTarget";
const char kSecondClass[] = "VelHookSecondWindow";
const char kTargetName[] = "target";
const char kSecondName[] = "second";

// The two overlap in a square of 160 pixels around (440, 330).
constexpr WindowPlace kTargetPlace = {200, 150, 320, 240};
constexpr WindowPlace kSecondPlace = {360, 250, 320, 240};

LeftButtonDropSource g_dropSource;
std::vector<std::string> g_dragPaths;

// Starts a left-button drag of the program's paths from its second window,
// so that a drop target registered on the taskbar by another process can
// be reached by a third one.
void DragPathsFromSecondWindow() {
    IDataObject* data = NewRecordingDataObject(g_dragPaths);
    DWORD effect = DROPEFFECT_NONE;
    LogLine("! drag-start");
    const HRESULT result = DoDragDrop(data, &g_dropSource, DROPEFFECT_COPY, &effect);
    LogLine("! drag-end %s %lu", result == DRAGDROP_S_DROP ? "drop" : "cancel", effect);
    data->Release();
}

PathDropTarget g_dropTarget;

LRESULT CALLBACK ColouredWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        char name[32];
        GetClassNameA(window, name, sizeof(name));
        LogLine("! active %s", lstrcmpA(name, kTargetClass) == 0 ? kTargetName : kSecondName);
    }
    if (message == WM_LBUTTONDOWN && !g_dragPaths.empty()) {
        char name[32];
        GetClassNameA(window, name, sizeof(name));
        if (lstrcmpA(name, kSecondClass) == 0) DragPathsFromSecondWindow();
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 2 && argc != 3) || !OpenDriverLog(argv[1])) return 2;
    if (argc == 3) g_dragPaths = SplitText(argv[2], '|');
    if (FAILED(OleInitialize(nullptr))) return 3;
    HWND second =
        MakeColouredWindow(kSecondClass, "Hook second window", RGB(0, 160, 0), kSecondPlace, ColouredWindowProc);
    HWND target =
        MakeColouredWindow(kTargetClass, "Hook drop target", RGB(220, 0, 0), kTargetPlace, ColouredWindowProc);
    if (!second || !target || FAILED(RegisterDragDrop(target, &g_dropTarget))) return 4;
    SetForegroundWindow(target);
    UpdateWindow(second);
    UpdateWindow(target);
    LogWindowPlace(kSecondName, second);
    LogWindowPlace(kTargetName, target);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    RevokeDragDrop(target);
    OleUninitialize();
    return 0;
}
