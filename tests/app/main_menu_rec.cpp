#include "tests/app/main_menu_rec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/rc_string.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/main_menu_options.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr const char* kDroppedFileNames[] = {"alpha.txt", "beta.txt", "gamma.txt"};
constexpr int kCaptionLength = 300;
// The menu strip's second row starts one row height and 8 pixels down.
constexpr int32_t kStripTop = 4;
constexpr int32_t kSecondRowGap = 8;

MainMenuRecord g_Record;
// Where the next drag of entries out of the window ends, when it is set.
POINT g_DragEnd;
bool g_DragEndSet;

// The three paths as one list of path strings, as a multiple selection
// arrives.
CountedList* NewThreeFileList() {
    CountedList* paths = NewCountedList();
    for (const char* name : kDroppedFileNames) {
        char path[MAX_PATH];
        snprintf(path, sizeof(path), "%s\\%s", kMainMenuDroppedDirectory, name);
        paths->InsertAt(NewStringFromCStr(path), paths->Count());
    }
    return paths;
}

// The spans of equal captions along one screen row of the form.
void MapRow(MainMenuWindow& window, HWND form, const RECT& client, int32_t y) {
    char last[kCaptionLength] = "";
    int32_t start = client.left;
    for (int32_t x = client.left; x <= client.right; ++x) {
        char caption[kCaptionLength] = "";
        if (x < client.right) {
            window.ShowCaptionFor(x, y);
            GetWindowTextA(form, caption, sizeof(caption));
        }
        if (x > client.left && (x == client.right || strcmp(caption, last) != 0)) {
            char line[kCaptionLength + 40];
            snprintf(line, sizeof(line), "%d %d %d %s", y, start, x - 1, last);
            g_Record("main-menu-span", line);
            start = x;
        }
        memcpy(last, caption, sizeof(last));
    }
}

void MapCaptionsTask(void*) {
    MainMenuWindow* window = g_MainMenuWindow;
    HWND form = window ? window->forms_[window->currentForm_] : nullptr;
    if (!form || !IsWindowVisible(form)) {
        g_Record("main-menu-map", window ? "hidden" : "none");
        return;
    }
    char before[kCaptionLength] = "";
    GetWindowTextA(form, before, sizeof(before));
    RECT client;
    GetClientRect(form, &client);
    MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int32_t row = window->RowHeight();
    MapRow(*window, form, client, client.top + kStripTop + row / 2);
    if (window->options_ & kMainMenuTwoRows) MapRow(*window, form, client, client.top + row + kSecondRowGap + row / 2);
    SetWindowTextA(form, before);
    RECT frame;
    GetWindowRect(form, &frame);
    char line[200];
    snprintf(line, sizeof(line), "%d %d %d %u %d %ld %ld %ld %ld %ld %ld %ld %ld", window->currentFolder_,
             window->firstCell_, window->cellCount_, window->options_, window->currentForm_, frame.left, frame.top,
             frame.right, frame.bottom, client.left, client.top, client.right, client.bottom);
    g_Record("main-menu-map", line);
}

// A dropped file's entry: a View File command on it, recorded with the
// path kind it came with.
Command* RecordFileCommand(const RcString& path, int32_t mode) {
    char line[MAX_PATH + 20];
    snprintf(line, sizeof(line), "%d %s", mode, path.CStr());
    g_Record("main-menu-file", line);
    return new Command(kCommandViewFile, CommandPath{path}, CommandMode{kNoMode}, CommandArguments{SharedEmptyText()});
}

void RecordDriveDrag(const RcString& root, WindowBase*) { g_Record("main-menu-drive-drag", root.CStr()); }

// A drag of entries, recorded with its item's kind and mode, ends where the
// check asked, or is not dropped when it asked nothing.
bool EndEntryDrag(DragItem* item, WindowBase*) {
    char line[40];
    snprintf(line, sizeof(line), "%d %d", item->kind, item->mode);
    g_Record("main-menu-entry-drag", line);
    if (!g_DragEndSet) return false;
    g_DragEndSet = false;
    item->x = g_DragEnd.x;
    item->y = g_DragEnd.y;
    item->target = kNoDropIcon;
    return true;
}

void Run(void (*task)(void*), void* argument) {
    CreateTask(task, argument, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
}

LRESULT CALLBACK MainMenuRequestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMainMenuDragEndMessage) {
        g_DragEnd = POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
        g_DragEndSet = true;
        return 0;
    }
    if (message == kMainMenuMapMessage) {
        Run(MapCaptionsTask, nullptr);
        return 0;
    }
    if (message != kMainMenuDropMessage || wParam != kMainMenuDropThreeFiles)
        return DefWindowProcA(window, message, wParam, lParam);
    const int32_t x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
    Run(DeliverDropTask, new DragItem{NewThreeFileList(), x, y, kDragFileList, kNoDropIcon, kPathIsFileList});
    return 0;
}

}  // namespace

void InstallMainMenuRequests(MainMenuRecord record) {
    g_Record = record;
    g_MainMenuTreeNeighbours.makeCommandForFile = RecordFileCommand;
    // With real drags asked for, drive buttons and entries keep the drags
    // drag and drop installed, so another program can take what they carry.
    if (!getenv("VELWIN_REC_REAL_DRAGS")) {
        g_MainMenuCommandNeighbours.startDriveDrag = RecordDriveDrag;
        g_MainMenuCommandNeighbours.dragEntry = EndEntryDrag;
    }
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainMenuRequestProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kMainMenuRequestClass;
    if (RegisterClassA(&windowClass))
        CreateWindowExA(0, kMainMenuRequestClass, kMainMenuRequestClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        windowClass.hInstance, nullptr);
}
