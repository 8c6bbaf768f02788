// A program with one window built on the window framework, for the checks
// that need real processes: it starts through the start turn (a second
// instance hands its command line over and ends), runs the main input loop
// with the end-session window, and at the end writes its configuration file.
// Everything it is asked or handed is logged.
//
//   session_probe LOG [--busy STOPFILE] [ARGUMENT...]
//       one instance; with --busy an operation runs until STOPFILE exists
//   session_probe --post-bad-blocks LOG OUT
//       posts damaged hand-over blocks to the running instance (whose log is
//       LOG), waits until it refused them, and writes to OUT whether each
//       handle it duplicated in is still open there
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/config/config_file.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "ui/input/input_loop.h"
#include "ui/startup/end_sequence.h"
#include "ui/startup/end_session.h"
#include "ui/startup/instance_handover.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

const UiOutsideNames kNames = {"VEL_MAIN_session_probe", "Velmora session probe", "Velmora session probe start",
                               "VEL_ENDSESSION_session_probe"};
constexpr int kRefusedBlockText = 1728;
constexpr int kBadBlockCount = 5;

FILE* g_Log;

void LogLine(const char* format, const char* text = "", int number = 0) {
    fprintf(g_Log, format, text, number);
    fputc('\n', g_Log);
    fflush(g_Log);
}

int LogQuestion(const UserQuestion& question, void*) {
    LogLine("asked %s%d", "", question.textId);
    return 1;
}

void LogHandedOver(const RcString& text) {
    LogLine("handed [%s]", text.CStr());
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
        HWND handle = WindowFromLink(link)->GetHandle();
        if (SetForegroundWindow(handle)) LogLine("forward");
    }
}

class SessionWindow : public WindowBase {
public:
    SessionWindow() : WindowBase(60, 60, 240, 120, Title(), 0, 0, kNoHelpContext, -1) { FinishConstruction(); }
    int SaveState(const RcString& section) override {
        LogLine("saved as %s", section.CStr());
        return 1;
    }
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) Delete(1);
        return 0;
    }

private:
    static const RcString* Title() {
        static RcString title = {nullptr, 0};
        if (!title.text) title.InitCStr("Velwin session probe");
        return &title;
    }
};

bool FileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

const char* g_StopFile;
// An operation that keeps running (and keeps the loop from blocking) until
// the check lets it end.
void BusyOperation(void*) {
    RcString* name = NewStringFromCStr("Copying the probe's files");
    SetTaskActivity(kTaskOperation, -1, name);
    while (!FileExists(g_StopFile)) {
        Sleep(20);
        YieldTask();
    }
    SetTaskActivity(kTaskOrdinary, -1, nullptr);
}

HWND MakeMainWindow(const UiOutsideNames& names) { return StartWindowing(names) ? g_MainWindow : nullptr; }

void WriteConfigFile() {
    FILE* file = fopen(g_ConfigPath.CStr(), "w");
    if (!file) return;
    fputs("[Probe]\nended=1\n", file);
    fclose(file);
    LogLine("config written");
}

int RunInstance(const char* logPath, int argc, char** argv) {
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0 && i + 1 < argc) {
            g_StopFile = argv[++i];
            continue;
        }
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[i];
    }
    StartTaskSystem();
    SetUserQuestionHandler(LogQuestion, nullptr);
    const StartTurnResult turn = TakeStartTurn(kNames, commandLine.c_str(), MakeMainWindow);
    if (turn != kStartTurnFirstInstance) {
        LogLine(turn == kStartTurnHandedOver ? "handed over" : "no start");
        StopTaskSystem();
        return turn == kStartTurnHandedOver ? 0 : 1;
    }
    g_ProgramShown = true;
    g_UiUpcalls.runHandedOverCommandLine = LogHandedOver;
    g_ConfigPath.AssignCStr((std::string(logPath) + ".ini").c_str());
    new SessionWindow();
    if (!StartEndSessionThread(kNames)) LogLine("no end-session window");
    InitInputLoop();
    if (g_StopFile) CreateTask(BusyOperation, nullptr, kTaskOrdinary);
    // The check matches it with the process the session's end may terminate.
    LogLine("process %s%d", "", static_cast<int>(GetCurrentProcessId()));
    LogLine("ready");
    MainInputLoop();
    LogLine("ended, save %s%d", "", SaveConfigChosen);
    if (SaveConfigChosen) WriteConfigFile();
    while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
    StopWindowing();
    StopTaskSystem();
    LogLine("exit");
    FinishEndSession();
    return 0;
}

// The running instance's process, opened to duplicate handles both ways.
HANDLE OpenRunning(DWORD* thread) {
    HWND running = FindWindowA(kNames.mainClass, kNames.mainTitle);
    if (!running) return nullptr;
    DWORD process = 0;
    *thread = GetWindowThreadProcessId(running, &process);
    return OpenProcess(PROCESS_DUP_HANDLE, FALSE, process);
}

HANDLE SectionOf(DWORD size, char fill, const char* text) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size));
    std::memset(view, fill, size);
    if (text) std::memcpy(view, text, std::strlen(text) + 1);
    UnmapViewOfFile(view);
    return mapping;
}

int CountRefusals(const char* logPath) {
    FILE* log = fopen(logPath, "r");
    if (!log) return 0;
    char line[512];
    int refusals = 0;
    while (fgets(line, sizeof(line), log)) {
        int id = 0;
        if (std::sscanf(line, "asked %d", &id) == 1 && id == kRefusedBlockText) ++refusals;
    }
    fclose(log);
    return refusals;
}

int PostBadBlocks(const char* logPath, const char* outPath) {
    FILE* out = fopen(outPath, "w");
    DWORD thread = 0;
    HANDLE process = OpenRunning(&thread);
    if (!out || !process) return 1;
    struct Block {
        const char* name;
        HANDLE local;
        LPARAM length;
        HANDLE remote;
    } blocks[] = {
        {"event", CreateEventA(nullptr, TRUE, FALSE, nullptr), 5, nullptr},
        {"short-section", SectionOf(4096, 0, "abc"), 5000, nullptr},
        {"huge-length", SectionOf(4096, 0, "abc"), 100000, nullptr},
        {"no-nul", SectionOf(4096, 'x', nullptr), 4095, nullptr},
    };
    const int before = CountRefusals(logPath);
    // A handle value never given to the running instance.
    PostThreadMessageA(thread, InstanceCommandLineMessage, 0x7ff4, 5);
    for (Block& block : blocks) {
        DuplicateHandle(GetCurrentProcess(), block.local, process, &block.remote, 0, FALSE, DUPLICATE_SAME_ACCESS);
        PostThreadMessageA(thread, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(block.remote), block.length);
    }
    for (int i = 0; i < 1000 && CountRefusals(logPath) - before < kBadBlockCount; ++i) Sleep(20);
    fprintf(out, "refused %d\n", CountRefusals(logPath) - before);
    for (Block& block : blocks) {
        HANDLE back = nullptr;
        const bool open =
            DuplicateHandle(process, block.remote, GetCurrentProcess(), &back, 0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
        fprintf(out, "%s %s\n", block.name, open ? "open" : "closed");
        if (back) CloseHandle(back);
        // The running instance keeps what it refused; it is given back here.
        if (open) DuplicateHandle(process, block.remote, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
        CloseHandle(block.local);
    }
    CloseHandle(process);
    fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--post-bad-blocks") == 0) return PostBadBlocks(argv[2], argv[3]);
    if (argc < 2) {
        fprintf(stderr, "usage: session_probe LOG [--busy STOPFILE] [ARGUMENT...]\n");
        return 2;
    }
    g_Log = fopen(argv[1], "a");
    if (!g_Log) return 1;
    InitMemory();
    BuildTextTable();
    const int code = RunInstance(argv[1], argc - 2, argv + 2);
    fclose(g_Log);
    return code;
}
