// The editor's small dialogs under real input: a program that runs the
// find and replace dialog, the plain find dialog, the tab-width picker and
// the number entry over a window of its own, as the editor runs them, and
// logs what each gave its caller. The check
// (dialogs_check_find.py) types into them with xdotool.
// Usage: editor_dialogs_probe LOGFILE QUITFILE
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "editor/dialogs/editor_dialogs.h"
#include "editor/dialogs/find_history.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/input/input_loop.h"
#include "ui/startup/gui_startup.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

const UiOutsideNames kProbeNames = {"VEL_MAIN_edprobe", "Velmora editor dialogs probe",
                                    "Velmora editor dialogs probe Start Semaphore", "VEL_ENDSESSION_edprobe"};
// A bit of the caller's own, which only a plain find drops.
constexpr int32_t kCallerBit = 32;

FILE* g_Log;

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(g_Log, format, arguments);
    va_end(arguments);
    fputc('\n', g_Log);
    // Flushing after each line lets another process follow the log while the probe runs, and keeps
    // the lines if it ends early.
    fflush(g_Log);
}

bool FileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The window the dialogs open over, which keeps the program running.
class OwnerWindow : public WindowBase {
public:
    // When the body runs the object is already an OwnerWindow, so virtual calls made from
    // FinishConstruction reach this class.
    OwnerWindow() : WindowBase(40, 40, 300, 120, &Title(), 0, kIconDialog, kNoHelpContext, -1) { FinishConstruction(); }
    int OnEvent(const ControlEvent&) override { return 0; }

private:
    // The text is made on first use, which is after main has called InitMemory, and it is kept for
    // the rest of the run.
    static const RcString& Title() {
        static RcString title = {nullptr, 0};
        if (!title.text) title.InitCStr("Editor dialogs probe");
        return title;
    }
};

// The task gets at the window through this number and a lock, not through a pointer that could
// outlive it.
WindowSerialId g_Owner = kNoWindow;

// A null replacement is what asks for the plain find dialog. If the owner cannot be locked, the
// dialog is opened without one and there is nothing to unlock.
void AskOnce(int number, const char* caption, bool replace) {
    RcString search, replacement, captionText;
    search.InitCStr("");
    replacement.InitCStr("");
    captionText.InitCStr(caption);
    WindowBase* owner = LockWindowBySerial(g_Owner);
    const FindReplaceAnswer answer =
        AskFindReplace(owner, captionText, kCallerBit, &search, replace ? &replacement : nullptr);
    if (owner) UnlockWindowBySerial(g_Owner);
    // LastReplaceText is null after a confirmed plain find, hence the "(none)". LastFindText is
    // read without a check, so the history must exist before this task runs.
    LogLine("find %d result %d options %d search [%s] replacement [%s] history [%s] [%s] %d", number,
            answer.result, answer.options, search.CStr(), replacement.CStr(), LastFindText->CStr(),
            LastReplaceText ? LastReplaceText->CStr() : "(none)", LastFindOptions);
    search.Release();
    replacement.Release();
    captionText.Release();
}

void AskNumbers() {
    WindowBase* owner = LockWindowBySerial(g_Owner);
    const PickedNumber picked = AskTabWidth(owner, 8, false);
    LogLine("picker ok %d value %d", picked.ok ? 1 : 0, picked.value);
    RcString text, label, caption;
    text.InitCStr("5");
    label.InitCStr("Line");
    caption.InitCStr("Go to line probe");
    const EnteredNumber entered = AskNumberInRange(owner, 1, 100, &text, label, caption);
    LogLine("entry ok %d value %d text [%s]", entered.ok ? 1 : 0, entered.value, text.CStr());
    text.Release();
    label.Release();
    caption.Release();
    if (owner) UnlockWindowBySerial(g_Owner);
}

// The replace dialog runs first, so the find dialog opens with the history it left. All of it runs
// in a task, while main keeps turning the input loop.
void DialogTask(void*) {
    AskOnce(1, "Replace probe", true);
    AskOnce(2, "Find probe", false);
    AskNumbers();
    LogLine("done");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: editor_dialogs_probe LOGFILE QUITFILE\n");
        return 2;
    }
    g_Log = fopen(argv[1], "w");
    if (!g_Log) return 1;
    const char* quitFile = argv[2];
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    CreateConfigStore();
    g_StartWithoutConfig = 1;
    const int32_t started = GuiStartup(kProbeNames, GetCommandLineA());
    if (started != 0) {
        fprintf(stderr, "editor_dialogs_probe: start-up ended with task error %d\n", started);
        GuiShutdown();
        return 1;
    }
    g_ProgramShown = true;
    // The history and the owner's number must both be set before the task is created, because the
    // task uses them.
    InitFindReplaceHistory();
    g_Owner = (new OwnerWindow)->GetId();
    CreateTask(DialogTask, nullptr, kTaskOrdinary);
    LogLine("ready");
    while (g_WindowList.next != &g_WindowList && !FileExists(quitFile)) MainInputLoopTurn();
    // The window list is a ring whose head points to itself when empty. The loop above ends at
    // that point or when the quit file appears. Deleting a window has to unlink it, or the loop
    // below would not end.
    LogLine("quit");
    while (g_WindowList.next != &g_WindowList) delete g_WindowList.next->window;
    FreeFindReplaceHistory();
    GuiShutdown();
    FreeConfigStore();
    StopTaskSystem();
    fclose(g_Log);
    return 0;
}
