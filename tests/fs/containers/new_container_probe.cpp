// Probe of new_container_check.py: makes new containers on the build drive
// so that the formats' own tools can judge their bytes. No container class
// is registered, so every file is written and then fails to open as "not
// recognised" (task error 1), which is the expected outcome here.
//
//   new_container_probe STUBFILE ROOT[|PRESET[|ANSWERS]] ...
//
// STUBFILE is the stub data file to use; each ROOT is the root path of a
// container to make (its path and ':'); PRESET the image preset (default
// 0); ANSWERS the buttons to press in the questions, comma-separated
// (1 = first label). Prints one line per container:
//   made ROOT error=N asked=ID,ID,...
// and "question ID" for any other question (answered with Cancel).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_engine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/containers/new_container.h"
#include "fs/path_normalizer.h"

namespace {

std::string g_StubPath;
std::vector<int> g_Answers;
size_t g_NextAnswer = 0;
std::string g_Asked;

int32_t ScriptedChoice(const RcString&, int32_t textId, int32_t) {
    g_Asked += (g_Asked.empty() ? "" : ",") + std::to_string(textId);
    return g_NextAnswer < g_Answers.size() ? g_Answers[g_NextAnswer++] : 0;
}

RcString StubPath() {
    RcString path;
    path.InitCStr(g_StubPath.c_str());
    return path;
}

int AnswerOtherQuestions(const UserQuestion& question, void*) {
    printf("question %d %s\n", question.textId, question.text);
    fflush(stdout);
    return IDCANCEL;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    InstallPathNormalizer();
    RegisterEmptyArchiveLayouts();
    SetUserQuestionHandler(AnswerOtherQuestions, nullptr);
    g_NewContainerHooks.askChoice = ScriptedChoice;
    g_NewContainerHooks.stubDataPath = StubPath;
    g_StubPath = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::vector<std::string> fields = Split(argv[i], '|');
        const std::string& root = fields[0];
        if (root.size() < 2) return 2;
        DriveTable::ProbeDrive((root[0] & ~0x20) - 'A');
        const int32_t preset = fields.size() > 1 && !fields[1].empty() ? atoi(fields[1].c_str()) : 0;
        g_Answers.clear();
        g_NextAnswer = 0;
        g_Asked.clear();
        if (fields.size() > 2 && !fields[2].empty()) {
            for (const std::string& answer : Split(fields[2], ',')) g_Answers.push_back(atoi(answer.c_str()));
        }
        RcString rootPath;
        rootPath.InitCStr(root.c_str());
        SetTaskError(kErrNone);
        FileSystem* made = CreateContainer(rootPath, preset);
        rootPath.Release();
        const int32_t error = TakeTaskError(1);
        printf("made %s error=%d asked=%s\n", root.c_str(), made ? 0 : int(error), g_Asked.c_str());
        fflush(stdout);
        if (made) {
            made->Lock();
            made->Release(1);
        }
    }
    StopTaskSystem();
    return 0;
}
