// Runs the copy engine headless on real drives, disk images and archives
// for the host checks, which judge the result with the FAT and ZIP tools:
//
//   copy_probe [--move] [--replace] [--keep-newer] [--skip-all]
//              [--attributes WORD] [--answer ID=BUTTON]... SOURCE TARGET
//
// SOURCE is a directory whose contents are copied; TARGET a directory or a
// container root ("...\F.VEL:"). Every file shown is printed ("file SOURCE
// -> TARGET"), every question ("question ID BUTTON"; a question without an
// answer takes its last button and prints "unexpected"), and the set's
// result ("result N"); "done" once the layer wrote everything back.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "archive/archive_engine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_layer.h"
#include "operations/frame/operation_questions.h"
#include "tests/operations/copy_support.h"

namespace {

std::map<int, int> g_Answers;

int32_t AnswerFromCommandLine(const OperationQuestion& question) {
    const int32_t count = OperationQuestionButtonCount(question);
    auto found = g_Answers.find(question.textId);
    const int answer = found != g_Answers.end() ? found->second : count;
    printf("question %d %d%s\n", question.textId, answer, found != g_Answers.end() ? "" : " unexpected");
    return answer;
}

// The file systems' own questions (retry after a system error) are not
// expected: they are printed and cancelled.
int RefuseSystemQuestion(const UserQuestion& question, void*) {
    printf("unexpected system question %d: %s\n", question.textId, question.text);
    return QuestionButtonCount(question) > 0 ? QuestionButtonCount(question) : IDCANCEL;
}

class PrintingReporter : public ConsoleReporter {
public:
    void ShowFile(const RcString& sourcePath, const RcString& targetPath) override {
        ConsoleReporter::ShowFile(sourcePath, targetPath);
        printf("file %s -> %s\n", sourcePath.CStr(), targetPath.CStr());
    }
};

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    BuildTextTable();
    uint32_t options = 0;
    uint32_t attributes = 0;
    int index = 1;
    for (; index < argc && strncmp(argv[index], "--", 2) == 0; ++index) {
        const char* option = argv[index];
        if (strcmp(option, "--move") == 0) {
            options |= kCopyOptionMove;
        } else if (strcmp(option, "--replace") == 0) {
            options |= kCopyOptionReplace;
        } else if (strcmp(option, "--keep-newer") == 0) {
            options |= kCopyOptionKeepNewer;
        } else if (strcmp(option, "--skip-all") == 0) {
            options |= kCopyOptionSkipUnopened;
        } else if (strcmp(option, "--attributes") == 0 && index + 1 < argc) {
            attributes = static_cast<uint32_t>(strtoul(argv[++index], nullptr, 0));
        } else if (strcmp(option, "--answer") == 0 && index + 1 < argc) {
            int id = 0;
            int button = 0;
            if (sscanf(argv[++index], "%d=%d", &id, &button) != 2) {
                printf("bad answer %s\n", argv[index]);
                return 2;
            }
            g_Answers[id] = button;
        } else {
            printf("unknown option %s\n", option);
            return 2;
        }
    }
    if (argc - index != 2) {
        printf("usage: copy_probe [options] SOURCE TARGET\n");
        return 2;
    }
    StartTaskSystem();
    SetUserQuestionHandler(RefuseSystemQuestion, nullptr);
    g_AskOperationQuestion = AnswerFromCommandLine;
    // The probe makes every change itself: no watcher reads behind it.
    g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    InitArchiveEngine();
    {
        PrintingReporter reporter;
        CopyRun run(&reporter, options);
        const CopyRunResult outcome = RunCopyEngine(&run, argv[index], argv[index + 1], true, attributes);
        if (!outcome.built) printf("sets not built\n");
        printf("result %d\n", outcome.result);
        if (!outcome.resumePoint.empty()) printf("resume %s\n", outcome.resumePoint.c_str());
    }
    ShutdownFileSystemLayer();
    StopTaskSystem();
    printf("done\n");
    fflush(stdout);
    return 0;
}
