// Probe of copy_dialog_check.py: runs a copy Command through the command
// runner, which opens the copy dialog, shows the fields it filled,
// presses its copy or move button and reports whether the run closed it.
//
//   copy_dialog_probe [--move] [--answer ID=BUTTON]... SOURCE TARGET
//
// Prints "field N TEXT" for the source, target and pattern fields,
// "question ID BUTTON" for every question (by its text id; unexpected ones
// take the last button and say so), then "closed" or "open", and "done"
// after the file-system layer wrote changed archives back.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "app/commands/command.h"
#include "archive/archive_engine.h"
#include "foundation/config/config_store.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"
#include "operations/copy/copy_dialog.h"
#include "operations/frame/operation_questions.h"
#include "ui/input/drag_item.h"
#include "ui/startup/outside_names.h"
#include "ui/window/window_classes.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kMoveExtra = 1;

std::map<int, int> g_Answers;

int32_t AnswerByTextId(const OperationQuestion& question) {
    const auto found = g_Answers.find(question.textId);
    const int32_t answer = found != g_Answers.end() ? found->second : OperationQuestionButtonCount(question);
    printf("question %d %d%s\n", int(question.textId), int(answer), found != g_Answers.end() ? "" : " unexpected");
    fflush(stdout);
    return answer;
}

int RefuseSystemQuestion(const UserQuestion& question, void*) {
    printf("question %d 0 unexpected system question: %s\n", question.textId, question.text);
    fflush(stdout);
    return QuestionButtonCount(question) > 0 ? QuestionButtonCount(question) : IDCANCEL;
}

struct ProbeRun {
    const char* source;
    const char* target;
    bool move;
    bool done;
};

WindowBase* FindCopyDialog() {
    for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next)
        if (link->window->FindControlById(kArchiveTypeButton)) return link->window;
    return nullptr;
}

void PrintField(WindowBase* dialog, int32_t id) {
    AutoString text(dialog->GetEditTextById(id));
    printf("field %d %s\n", int(id), text.CStr());
}

void ProbeTask(void* argument) {
    auto* run = static_cast<ProbeRun*>(argument);
    AutoString source, target;
    source->AssignCStr(run->source);
    target->AssignCStr(run->target);
    // A copy Command as a menu entry or an item command makes it; the
    // runner frees it.
    auto* command = new Command(kCommandCopy, CommandPath{source}, CommandMode{kNoMode}, CommandArguments{target});
    command->extra = run->move ? kMoveExtra : 0;
    RunCommand(command);
    SetTaskError(kErrNone);
    WindowBase* dialog = FindCopyDialog();
    if (!dialog) {
        printf("no dialog\n");
    } else {
        for (int32_t id : {kCopySourceField, kCopyTargetField, kCopyPatternField}) PrintField(dialog, id);
        fflush(stdout);
        const WindowSerialId id = dialog->GetId();
        if (LockWindowBySerial(id) == dialog) {
            dialog->OnEvent(ControlEvent{0, 0, run->move ? kMoveButton : kCopyButton, 0});
            if (FindWindowBySerial(id) == dialog) UnlockWindowBySerial(id);
        }
        printf("%s\n", FindWindowBySerial(id) ? "open" : "closed");
        if (WindowBase* still = FindWindowBySerial(id)) still->Delete(1);
    }
    SetTaskError(kErrNone);
    fflush(stdout);
    run->done = true;
}

}  // namespace

int main(int argc, char** argv) {
    ProbeRun run = {nullptr, nullptr, false, false};
    int index = 1;
    for (; index < argc && strncmp(argv[index], "--", 2) == 0; ++index) {
        int id = 0, button = 0;
        if (strcmp(argv[index], "--move") == 0) {
            run.move = true;
        } else if (strcmp(argv[index], "--answer") == 0 && index + 1 < argc &&
                   sscanf(argv[++index], "%d=%d", &id, &button) == 2) {
            g_Answers[id] = button;
        } else {
            printf("bad option %s\n", argv[index]);
            return 2;
        }
    }
    if (argc - index != 2) {
        printf("usage: copy_dialog_probe [--move] [--answer ID=BUTTON]... SOURCE TARGET\n");
        return 2;
    }
    run.source = argv[index];
    run.target = argv[index + 1];
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    CreateConfigStore();
    SetUserQuestionHandler(RefuseSystemQuestion, nullptr);
    g_AskOperationQuestion = AnswerByTextId;
    // The probe makes every change itself: no watcher reads behind it.
    g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    InitArchiveEngine();
    const UiOutsideNames names = {"VEL_MAIN_copy_probe", "Velmora copy probe", "Velmora copy probe Start Semaphore",
                                   "VEL_ENDSESSION_copy_probe"};
    if (!StartWindowing(names)) {
        printf("no display\n");
        return 1;
    }
    g_ProgramShown = true;
    InstallCopyDialog();
    CreateTask(ProbeTask, &run, kTaskOrdinary);
    const DWORD start = GetTickCount();
    while (!run.done && GetTickCount() - start < 240000) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        YieldTask();
        if (!run.done) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    if (!run.done) printf("hang\n");
    StopWindowing();
    ShutdownFileSystemLayer();
    FreeConfigStore();
    StopTaskSystem();
    printf("done\n");
    fflush(stdout);
    return 0;
}
