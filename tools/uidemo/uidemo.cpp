// uidemo: opens one window of each kind the framework offers, with probe
// cells of known colours, and logs every layout, cell, input event and
// window event to a file, so that checks can drive it with real input and
// compare what they see with what it drew.
//
// Usage: uidemo LOGFILE [QUITFILE [--menus | --tips-and-drops | --boxes]]   (ends when
// QUITFILE appears or every window is closed; --menus opens the menu page,
// --tips-and-drops the page of tool tips and drop areas, --boxes the box
// page instead)
//        uidemo LOGFILE --error-box   (one error box with three buttons; logs
// the buttons' screen rectangles once shown, then the answer, and ends)
//        uidemo LOGFILE QUITFILE --bitmap-strip   (adds the bitmap strip's page)
//        uidemo LOGFILE QUITFILE --buttons   (the button page instead)
//        uidemo LOGFILE QUITFILE --tabs   (the tab strip's page instead)
//        uidemo LOGFILE QUITFILE --fields   (the page of edit fields and native controls)
//        uidemo LOGFILE QUITFILE --lists   (a 10,000-row list, a grid and a slider instead)
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/dragdrop/target/target_install.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "fs/path_normalizer.h"
#include "foundation/text/text_table.h"
#include "ui/input/click_interpreter.h"
#include "ui/controls/control.h"
#include "ui/boxes/error_box.h"
#include "ui/input/input_event.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/window/window_base.h"
#include "ui/startup/gui_startup.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "tools/uidemo/demo_resources.h"
#include "tools/uidemo/demo_buttons.h"
#include "tools/uidemo/demo_lists.h"
#include "tools/uidemo/demo_colours.h"
#include "tools/uidemo/demo_menus.h"
#include "tools/uidemo/demo_controls.h"
#include "tools/uidemo/demo_boxes.h"
#include "tools/uidemo/demo_tabs.h"
#include "tools/uidemo/demo_fields.h"

namespace {

// Names of its own, so that the demo never hands its command line to the
// program or to a test.
const UiOutsideNames kDemoNames = {"VEL_MAIN_uidemo", "Velmora uidemo", "Velmora uidemo Start Semaphore",
                                   "VEL_ENDSESSION_uidemo"};

FILE* g_Log;

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(g_Log, format, arguments);
    va_end(arguments);
    fputc('\n', g_Log);
    fflush(g_Log);
}

struct ProbeCell {
    int32_t colour;
};
const ProbeCell kCells[] = {{kColourBlack}, {kColourWhite}, {kColourHighlight}, {kColourCurrentBackground}};
constexpr int32_t kCellSize = 40;
constexpr int32_t kCellGap = 10;
constexpr int32_t kMargin = 10;

class DemoWindow : public WindowBase {
public:
    DemoWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, const RcString& title, int panes)
        : WindowBase(x, y, width, height, &title, style, kIconMainWindow, kNoHelpContext, -1), panes_(panes) {
        LogLine("window %d style %#x title %s", GetId(), style, title.CStr());
        FinishConstruction();
        Layout(GetClientWidth(), GetClientHeight());
    }
    ~DemoWindow() override { LogLine("destroyed %d", GetId()); }

    void Layout(int32_t width, int32_t height) override {
        RECT frame = {0, 0, 0, 0};
        POINT origin = {0, 0};
        if (GetHandle()) {
            GetWindowRect(GetHandle(), &frame);
            ClientToScreen(GetHandle(), &origin);
        }
        LogLine("layout %d %d %d client %ld %ld frame %ld %ld %ld %ld", GetId(), width, height, origin.x, origin.y,
                frame.left, frame.top, frame.right, frame.bottom);
        int32_t x = kMargin;
        for (const ProbeCell& cell : kCells) {
            Cell(x, kMargin, x + kCellSize - 1, kMargin + kCellSize - 1, kPaneWindow, cell.colour, 0, 0);
            x += kCellSize + kCellGap;
        }
        // Follows the bottom-right corner, so a resize shows in the pixels.
        Cell(width - kMargin - kCellSize, height - kMargin - kCellSize, width - kMargin - 1, height - kMargin - 1,
             kPaneWindow, kColourBlack, 0, 0);
        SetColors(kNoColour, kColourWindowText, kPaneWindow);
        AutoString label(RcString{});
        label.Get().InitCStr("Probe label");
        DrawText(kMargin, kMargin + kCellSize + 4, label, 6, kPaneWindow);
        const int32_t paneTop = 2 * kMargin + kCellSize + 20;
        const int32_t paneHeight = height - paneTop - 2 * kMargin - kCellSize;
        for (int pane = 0; pane < panes_ && paneHeight > 20; ++pane) {
            const int32_t paneWidth = (width - 3 * kMargin) / 2;
            const int32_t paneX = kMargin + pane * (paneWidth + kMargin);
            SubWindow* sub = CreateSubWindow(pane, paneX, paneTop, paneWidth, paneHeight, kColourWindow);
            if (!sub) continue;
            LogLine("pane %d %d %d %d %d %d", GetId(), pane, paneX, paneTop, paneWidth, paneHeight);
            Cell(5, 5, 5 + kCellSize - 1, 5 + kCellSize - 1, pane, pane == 0 ? kColourHighlight : kColourBlack, paneX,
                 paneTop);
        }
    }

    int OnEvent(const ControlEvent& event) override {
        LogLine("event %d %d", GetId(), event.id);
        if (event.id == kEventCloseRequest) delete this;
        return 0;
    }

private:
    // Cells are logged in client coordinates of the window.
    void Cell(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pane, int32_t colour, int32_t dx,
              int32_t dy) {
        SetColors(kNoColour, colour, pane);
        FillRect(left, top, right, bottom, pane);
        LogLine("cell %d %d %d %d %d %d %06lx", GetId(), pane, left + dx, top + dy, right + dx, bottom + dy,
                RgbOf(colour));
    }

    int panes_;
};

// A control that logs what the input loop gives it. A drag holds the loop
// until the button is released, as a real drag does.
class DemoControl : public Control {
public:
    DemoControl(WindowBase* owner, int32_t id, int32_t left, int32_t top, uint32_t accepted, bool takesFocus,
                char accelerator)
        : Control(left, top, left + 79, top + 39, id, owner, takesFocus, false, kNoHelpContext), accepted_(accepted) {
        SetAccelerator(accelerator);
        LogLine("control %d %d %d %d %d %d %#x %c", owner->GetId(), id, left, top, left + 79, top + 39, accepted,
                accelerator ? accelerator : '-');
    }
    void HitTest(ControlHit* hit) override {
        hit->part = 0;
        hit->actions = accepted_;
    }
    void TrackMouse(ControlHit* hit) override {
        LogLine("track %d %d %#x", GetOwner()->GetId(), GetId(), hit->actions);
        if (hit->actions & (kActionDrag | (kActionDrag << kRightActionShift))) {
            InputEvent release;
            WaitInputEvent(&release, kInputRelease);
            LogLine("dropped %d %d %d %d", GetOwner()->GetId(), GetId(), release.x, release.y);
        }
        ReleaseInputLoop();
    }
    void OnKey(int32_t key) override {
        LogLine("key %d %d %d", GetOwner()->GetId(), GetId(), key);
        ReleaseInputLoop();
    }

private:
    uint32_t accepted_;
};

void OpenDemoWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style, const char* title,
                    int panes) {
    AutoString text(RcString{});
    text.Get().InitCStr(title);
    new DemoWindow(x, y, width, height, style, text, panes);
}

// The window whose input the main input loop interprets; the input of the
// page's other windows is only logged. Windows that open later (the boxes
// a control asks with) take their input like any program window.
WindowSerialId g_ControlsWindow = kNoWindow;
// The box page's boxes come and go: every window's input is interpreted.
bool g_EveryWindowTakesInput = false;
// The page's windows other than the controls window, once it stands.
std::vector<WindowSerialId> g_LoggedOnlyWindows;

void NoteLoggedOnlyWindows() {
    if (g_EveryWindowTakesInput) return;
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        const WindowSerialId id = link->window->GetId();
        if (id != g_ControlsWindow) g_LoggedOnlyWindows.push_back(id);
    }
}

void OpenControlsWindow() {
    AutoString text(RcString{});
    text.Get().InitCStr("Velwin demo controls");
    auto* window = new DemoWindow(360, 340, 300, 170, 0, text, 0);
    g_ControlsWindow = window->GetId();
    const uint32_t clickOrDrag = kActionClick | kActionDrag;
    const uint32_t clickOrDouble = kActionClick | kActionDoubleClick;
    new DemoControl(window, 1, 10, 70, clickOrDrag, false, 0);
    new DemoControl(window, 2, 100, 70, clickOrDouble, false, 'D');
    new DemoControl(window, 3, 190, 70, kActionClick, false, 'K');
    new DemoControl(window, 4, 10, 120, kActionClick, true, 0);
}

// Tab, Enter, Esc and Alt+letters as key codes.
// Every input event a window procedure records, also those the input loop
// takes while it pumps messages itself; a plain demo window's is dropped
// once logged.
void LogInputEvent(const InputEvent& event) {
    LogLine("input %#x %d %d %d", event.kind, event.x, event.y, event.window);
    for (WindowSerialId window : g_LoggedOnlyWindows)
        if (event.window == window) g_PendingInput = InputEvent{};
}

bool FileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A system colour as the screenshots give it: red, green, blue.
unsigned long RgbOfSystem(int index) {
    const COLORREF colour = GetSysColor(index);
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Logs the error box's buttons once it shows, so that the check can click
// them where the X server has them.
DWORD WINAPI LogErrorBoxButtons(void*) {
    for (int round = 0; round < 800; ++round) {
        HWND box = FindWindowA(kErrorBoxClassName, "Velmora");
        if (box && IsWindowVisible(box)) {
            RECT frame;
            GetWindowRect(box, &frame);
            LogLine("errorbox %ld %ld %ld %ld", frame.left, frame.top, frame.right, frame.bottom);
            LogLine("screen %d %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
            LogLine("captions active %06lx %06lx inactive %06lx %06lx", RgbOfSystem(COLOR_ACTIVECAPTION),
                    RgbOfSystem(COLOR_GRADIENTACTIVECAPTION), RgbOfSystem(COLOR_INACTIVECAPTION),
                    RgbOfSystem(COLOR_GRADIENTINACTIVECAPTION));
            for (int i = 0; i < 3; ++i) {
                RECT rect = {};
                GetWindowRect(GetDlgItem(box, kFirstErrorBoxButtonId + i), &rect);
                LogLine("button %d %ld %ld %ld %ld", i + 1, rect.left, rect.top, rect.right, rect.bottom);
            }
            LogLine("shown");
            return 0;
        }
        Sleep(25);
    }
    return 0;
}

int RunErrorBox() {
    HANDLE logger = CreateThread(nullptr, 0, LogErrorBoxButtons, nullptr, 0, nullptr);
    const int answer = ShowErrorBox("The demo asks.\nWhich button?", 3, "\bFirst\n\bSecond\n\bThird");
    if (logger) {
        WaitForSingleObject(logger, INFINITE);
        CloseHandle(logger);
    }
    LogLine("answer %d", answer);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: uidemo LOGFILE [QUITFILE]\n");
        return 2;
    }
    g_Log = fopen(argv[1], "w");
    if (!g_Log) {
        fprintf(stderr, "uidemo: cannot write %s\n", argv[1]);
        return 1;
    }
    const char* quitFile = argc > 2 ? argv[2] : nullptr;
    InitMemory();
    BuildTextTable();
    if (quitFile && strcmp(quitFile, "--error-box") == 0) {
        const int code = RunErrorBox();
        fclose(g_Log);
        return code;
    }
    StartTaskSystem();
    // The demo keeps no settings: every start sees the defaults, silently.
    CreateConfigStore();
    g_StartWithoutConfig = 1;
    // Its windows take drops from other programs through the program's
    // drop target, which reads dropped paths in the program's canonical form.
    InstallPathNormalizer();
    InstallDropTargets();
    const int32_t started = GuiStartup(kDemoNames, GetCommandLineA());
    if (started != 0) {
        fprintf(stderr, "uidemo: start-up ended with task error %d\n", started);
        GuiShutdown();
        return started == kErrHandedToRunningInstance ? 0 : 1;
    }
    g_ProgramShown = true;
    g_InputRecordedHook = LogInputEvent;
    if (argc > 3 && strcmp(argv[3], "--menus") == 0) {
        g_ControlsWindow = OpenMenuDemo(LogLine);
    } else if (argc > 3 && strcmp(argv[3], "--tips-and-drops") == 0) {
        g_ControlsWindow = OpenTipsAndDropsDemo(LogLine);
    } else if (argc > 3 && strcmp(argv[3], "--buttons") == 0) {
        g_ControlsWindow = OpenButtonDemo(LogLine);
        if (g_ControlsWindow == kNoWindow) return 1;
    } else if (argc > 3 && strcmp(argv[3], "--lists") == 0) {
        g_ControlsWindow = OpenListDemo(LogLine);
        if (g_ControlsWindow == kNoWindow) return 1;
    } else if (argc > 3 && strcmp(argv[3], "--boxes") == 0) {
        // A window of its own keeps the demo running between the boxes.
        OpenDemoWindow(40, 40, 260, 120, 0, "Velwin demo fixed", 0);
        g_EveryWindowTakesInput = true;
        OpenBoxDemo(LogLine);
    } else if (argc > 3 && strcmp(argv[3], "--tabs") == 0) {
        g_ControlsWindow = OpenTabDemo(LogLine);
    } else if (argc > 3 && strcmp(argv[3], "--fields") == 0) {
        g_ControlsWindow = OpenFieldDemo(LogLine);
    } else {
        OpenDemoWindow(40, 40, 260, 120, 0, "Velwin demo fixed", 0);
        OpenDemoWindow(360, 40, 300, 260, kStyleResizable, "Velwin demo resizable", 2);
        OpenDemoWindow(40, 330, 260, 120, kStylePathTitle | kStyleWidthResizable, "[1] C:\\DATA\\SUB <3 files>", 0);
        OpenControlsWindow();
        if (argc > 3 && strcmp(argv[3], "--bitmap-strip") == 0 && !OpenBitmapStripWindow(LogLine)) return 1;
    }
    NoteLoggedOnlyWindows();
    LogLine("clicktime %u", g_ClickTime);
    LogLine("ready");

    // The program's own loop turn: its pump waits for messages while every
    // task waits (a box's asker too), so the demo idles as the program does.
    while (g_WindowList.next != &g_WindowList && !FileExists(quitFile)) {
        MainInputLoopTurn();
    }
    LogLine("quit");
    CloseMenuDemo();
    CloseFieldDemo();
    while (g_WindowList.next != &g_WindowList) delete g_WindowList.next->window;
    CloseBitmapStrip();
    GuiShutdown();
    FreeConfigStore();
    StopTaskSystem();
    fclose(g_Log);
    return 0;
}
