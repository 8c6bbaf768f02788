// Probe of create_directory_check.py: makes directories with every missing
// level through the file-system layer, as Create Directory does, so that
// mtools, fsck.fat and unzip can judge the containers afterwards.
//
//   create_directory_probe PATH...
//
// Each PATH is a composite path (a container's path, ':', the path inside).
// Prints one line per path:
//   made PATH            the directory was made
//   there PATH file|dir  an entry of that name was there; nothing made
//   failed PATH error=N  not made (N: the task error)
// and "question ID" for any question (answered with Cancel). The layer's
// shutdown writes changed archives back before the probe ends.
#include <windows.h>

#include <cstdio>

#include "archive/archive_engine.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/file_system_layer.h"
#include "fs/listing/dir_entry.h"
#include "operations/create_directory/directory_path_maker.h"

namespace {

int AnswerQuestion(const UserQuestion& question, void*) {
    printf("question %d %s\n", question.textId, question.text);
    fflush(stdout);
    return IDCANCEL;
}

void MakeOne(const char* text) {
    RcString path;
    path.InitCStr(text);
    AutoString owned(path);
    FileSystem* fileSystem = OpenFileSystem(AutoString(GetContainerPart(owned)), 0);
    if (!fileSystem) {
        printf("failed %s error=%d\n", text, int(TakeTaskError(1)));
        return;
    }
    FileNameString inner;
    inner.Init(AutoString(GetInnerPart(owned)), fileSystem->GetCaseMode());
    DirEntry* existing = nullptr;
    SetTaskError(kErrNone);
    const MakeDirectoryResult result = MakeDirectoryPath(fileSystem, inner, &existing);
    const int32_t error = TakeTaskError(1);
    inner.Release();
    if (result == MakeDirectoryResult::kMade) {
        printf("made %s\n", text);
    } else if (result == MakeDirectoryResult::kEntryThere) {
        printf("there %s %s\n", text, existing->IsDirectory() ? "dir" : "file");
    } else {
        printf("failed %s error=%d\n", text, int(error));
    }
    delete existing;
    fflush(stdout);
    fileSystem->Lock();
    fileSystem->Release(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    SetUserQuestionHandler(AnswerQuestion, nullptr);
    // The probe makes every change itself; no watcher reads behind it.
    g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    InitArchiveEngine();
    for (int i = 1; i < argc; ++i) MakeOne(argv[i]);
    ShutdownFileSystemLayer();
    printf("end\n");
    fflush(stdout);
    StopTaskSystem();
    return 0;
}
