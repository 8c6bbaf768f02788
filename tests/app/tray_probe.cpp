// Starts the taskbar pieces alone in a Wine shell desktop for the host
// check: the icon store, the drop window, the icons of two desktops, the
// main icon and the drives. It writes to the transcript (argument 1) the
// icon under each cell of the real taskbar, found with the drop window's
// hit test, then "ready", then one line per action a click asks for, until
// the file named by argument 2 appears or 60 seconds pass.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/icons/icon_store.h"
#include "app/tray/taskbar_actions.h"
#include "foundation/memory/memory_manager.h"
#include "app/tray/taskbar_drop_window.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/numeric_settings.h"
#include "tests/app/action_lines.h"
#include "tests/app/taskbar_cells.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

FILE* g_Transcript = nullptr;
constexpr DWORD kTaskbarWaitMs = 20000;
constexpr DWORD kRunLimitMs = 60000;

void Line(const std::string& text) {
    fprintf(g_Transcript, "%s\n", text.c_str());
    fflush(g_Transcript);
}

void RecordAction(int32_t* code) {
    Line(ActionLine(*code));
    MemFree(code);
}
void RecordCommand(int32_t kind, const RcString& path, int32_t mode, const RcString& arguments) {
    Line(CommandLine(kind, path, mode, arguments));
}

// The drive table is filled by the program's start-up, which this probe
// leaves out: the drives of the prefix, with a plain kind character.
SortedVector* LogicalDriveTexts() {
    SortedVector* texts = new SortedVector;
    texts->Init(0);
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < kDriveLetterCount; ++letter) {
        if (!(drives & (1u << letter))) continue;
        const char text[] = {'H', char('A' + letter), ':', 0};
        texts->Append(NewStringFromCStr(text));
    }
    return texts;
}

LRESULT CALLBACK ProbeMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TrayIconMessage) {
        OnTaskbarIconMouse(int32_t(wParam), int32_t(lParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches what is queued, then waits up to `milliseconds` for more.
void Pump(DWORD milliseconds) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

// The taskbar places the icons as it takes them: their cells are reported
// once the main icon, both desktops and drive C answer at their places.
std::vector<std::string> g_Cells;
void CollectCell(const std::string& line) { g_Cells.push_back(line); }

bool AllCellsPlaced(HWND taskbar) {
    g_Cells.clear();
    ReportTaskbarCells(taskbar, CollectCell);
    const int32_t wanted[] = {kMainTaskbarIcon, kFirstDesktopTaskbarIcon, kFirstDesktopTaskbarIcon + 1,
                              DriveTaskbarIcon('C', false), DriveTaskbarIcon('C', true)};
    for (int32_t id : wanted) {
        const std::string head = "cell " + std::to_string(id) + " ";
        bool seen = false;
        for (const std::string& cell : g_Cells) seen = seen || cell.compare(0, head.size(), head) == 0;
        if (!seen) return false;
    }
    return true;
}

HWND WaitForTaskbar() {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kTaskbarWaitMs) {
        HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
        if (taskbar && IsWindowVisible(taskbar)) return taskbar;
        Sleep(100);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_Transcript = fopen(argv[1], "w");
    if (!g_Transcript) return 2;
    g_NumericSettings[0] |= kMainIconBit | (1 << kDesktopCountShift);
    g_NumericSettings[0] &= ~kLetterIconOnlyBit;
    g_NumericSettings[kTaskbarDriveSetWord] = kDriveSetWithSecondList;
    g_TaskbarActionServices.startActionTask = RecordAction;
    g_TaskbarActionServices.runNewCommand = RecordCommand;
    g_TaskbarIconServices.driveTexts = LogicalDriveTexts;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProbeMainProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VelTrayProbeMain";
    RegisterClassA(&windowClass);
    g_MainWindow = CreateWindowExA(0, windowClass.lpszClassName, "Velwin", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   windowClass.hInstance, nullptr);
    char cache[MAX_PATH];
    GetTempPathA(MAX_PATH, cache);
    lstrcatA(cache, "velwin-tray-probe.ICS");
    HWND taskbar = WaitForTaskbar();
    if (!g_MainWindow || !taskbar || !LoadIconStore(cache) || !AddStandardIcons() || !StartDropWindow()) {
        Line("failed to start");
        return 1;
    }
    StartTaskbarIcons();
    const DWORD placing = GetTickCount();
    while (!AllCellsPlaced(taskbar) && GetTickCount() - placing < kTaskbarWaitMs) Pump(100);
    for (const std::string& cell : g_Cells) Line(cell);
    Line("ready");
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kRunLimitMs) Pump(100);
    CloseTaskbarItems();
    StopDropWindow();
    SaveIconStore(cache);
    Line("done");
    fclose(g_Transcript);
    return 0;
}
