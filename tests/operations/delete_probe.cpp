// Probe of delete_check.py: runs the delete walk headless on file sets of
// the layer, its questions answered by text id from the command line, so
// that the trash, mtools and fsck.fat can judge what it did.
//
//   delete_probe FLAGS ANSWERS PATH...
//
// FLAGS: the DeleteFlags in hex. ANSWERS: "ID=BUTTON,..." (button numbers
// from 1); a question not listed is answered with its last button (Cancel).
// The question before a delete inside a container with the bin asked for
// is answered by the entry of its text id 297 (1 yes, 2 no).
// Prints "question ID" for every question, "item PATH" for every file the
// walk came to and "ran PATH result=R finished=N" (R -1: no set) per path.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "archive/archive_engine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_layer.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "ui/boxes/message_box.h"
#include "operations/delete/container_question.h"
#include "operations/delete/delete_walk.h"
#include "operations/frame/operation_questions.h"

namespace {

std::map<int, int> g_Answers;

int32_t AnswerByTextId(const OperationQuestion& question) {
    printf("question %d\n", int(question.textId));
    fflush(stdout);
    const auto found = g_Answers.find(question.textId);
    return found != g_Answers.end() ? found->second : OperationQuestionButtonCount(question);
}

constexpr int32_t kTextNoRecycleBinInContainers = 297;

void AnswerConfirm(const RcString&, const RcString&, const RcString&, int32_t* answer, int32_t* doNotAskAgain,
                   WindowBase*, int32_t) {
    printf("question %d\n", int(kTextNoRecycleBinInContainers));
    fflush(stdout);
    const auto found = g_Answers.find(kTextNoRecycleBinInContainers);
    *answer = found != g_Answers.end() && found->second == 1 ? 1 : 0;
    *doNotAskAgain = 0;
}

int AnswerLayerQuestion(const UserQuestion& question, void*) {
    printf("question %d %s\n", question.textId, question.text);
    fflush(stdout);
    return IDCANCEL;
}

class HeadlessWindow : public ItemWalkReport {
public:
    HeadlessWindow() : ItemWalkReport(true) {}
    int CheckContinue() override { return 1; }
    void ShowItem(const RcString& fullPath, int32_t, int32_t) override {
        printf("item %s\n", fullPath.CStr());
        fflush(stdout);
    }
    int32_t PathWidth() override { return 0; }

protected:
    WindowBase* QuestionOwner() override { return nullptr; }
};

void ParseAnswers(const char* text) {
    for (const char* at = text; *at;) {
        char* end = nullptr;
        const long id = strtol(at, &end, 10);
        if (*end != '=') return;
        const long button = strtol(end + 1, &end, 10);
        g_Answers[int(id)] = int(button);
        at = *end == ',' ? end + 1 : end;
    }
}

void DeleteOne(const char* text, uint32_t flags) {
    RcString path;
    path.InitCStr(text);
    auto* set = new FileSet;
    const uint32_t setFlags = kSetFlagPathOnly | ((flags >> 4) & (kSetFlagShallow | kSetFlagContents));
    SetTaskError(kErrNone);
    int result = -1;
    int32_t finished = 0;
    if (!set->InitFromSelection(path, kSetModeDelete, kOpDelete, nullptr, nullptr, 0, setFlags)) {
        result = -1;
    } else if (!ConfirmDeleteWithoutRecycleBin(set->GetFileSystem(), flags, nullptr)) {
        result = -2;
    } else {
        HeadlessWindow window;
        DeleteWalk walk(set, flags, kDefaultLargeDeleteThresholds, &window);
        result = walk.Run();
        finished = walk.Finished();
    }
    SetTaskError(kErrNone);
    delete set;
    path.Release();
    printf("ran %s result=%d finished=%d\n", text, result, int(finished));
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    SetUserQuestionHandler(AnswerLayerQuestion, nullptr);
    g_AskOperationQuestion = AnswerByTextId;
    SetConfirmFunctionForTesting(AnswerConfirm);
    g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    InitArchiveEngine();
    const uint32_t flags = static_cast<uint32_t>(strtoul(argv[1], nullptr, 16));
    ParseAnswers(argv[2]);
    for (int i = 3; i < argc; ++i) DeleteOne(argv[i], flags);
    ShutdownFileSystemLayer();
    printf("end\n");
    fflush(stdout);
    StopTaskSystem();
    return 0;
}
