// Adds files to a ZIP archive on drive W: and writes it back, so that the
// host's own tools can judge the result.
//   zip_write_probe ARCHIVE PASSWORD MEMBER=SOURCE...
// ARCHIVE and SOURCE are paths below W: ("\dir\a.zip"); MEMBER is the path
// inside the archive ("\sub\b.txt"); PASSWORD "-" adds plain members,
// anything else encrypted ones. Prints one line per step; exit code 0 when
// every step worked.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "archive/zip/zip_archive.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/drives/drive_table.h"
#include "fs/native/file_stream.h"
#include "fs/native/native_file_system.h"
#include "fs/containers/spool_store.h"

namespace {

int g_Failures = 0;

void PrintMessage(const RcString& text, int) {
    printf("message: %s\n", text.CStr());
    ++g_Failures;
}

FileNameString PathIn(const FileSystem* fileSystem, const std::string& path) {
    FileNameString name;
    name.InitCStr(path.c_str(), fileSystem->GetCaseMode());
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    InitDeferredReleaseQueue();
    g_ShowFsErrorText = PrintMessage;
    g_ArchiveHooks.showMessage = PrintMessage;
    RcString driveRoot;
    driveRoot.InitCStr("W:");
    FileSystem* drive = NativeFileSystem::Create(driveRoot);
    driveRoot.Release();
    SetTempDrive(drive);
    InitSpoolStore();

    FileStream* stream = new FileStream;
    FileNameString archivePath = PathIn(drive, argv[1]);
    if (!stream->Open(drive, archivePath, FileStream::kModeRead, 9)) {
        printf("cannot open %s\n", argv[1]);
        return 1;
    }
    RcString root;
    root.InitCStr((std::string("W:") + argv[1] + ":").c_str());
    FileSystem* opened = ZipArchive::Open(root, stream);
    root.Release();
    if (opened == nullptr) {
        printf("not opened: error %d\n", int(TakeTaskError(1)));
        return 1;
    }
    ZipArchive* archive = static_cast<ZipArchive*>(opened);
    if (strcmp(argv[2], "-") != 0) {
        RcString password;
        password.InitCStr(argv[2]);
        archive->SetPassword(password, 1);
        password.Release();
    }
    for (int i = 3; i < argc; ++i) {
        const std::string pair = argv[i];
        const size_t split = pair.find('=');
        if (split == std::string::npos) return 2;
        FileNameString member = PathIn(archive, pair.substr(0, split));
        FileNameString source = PathIn(drive, pair.substr(split + 1));
        DateTime time;
        time.SetNow();
        int sourceOpened = 0;
        archive->Lock();
        const int32_t error = archive->AddFrom(drive, source, time, 0x20, member, nullptr, 0, &sourceOpened);
        archive->Unlock();
        printf("added %s error=%d\n", pair.substr(0, split).c_str(), int(error));
        if (error != kErrNone) ++g_Failures;
        member.Release();
        source.Release();
    }
    StartDueDeferredReleases(GetCoarseTicks() + 1000, 1);
    while (RunningDeferredReleases() != 0) YieldTask();
    printf("written\n");
    archive->Lock();
    archive->Release(1);
    ShutdownSpoolStore();
    SetTempDrive(nullptr);
    drive->Lock();
    drive->Release(1);
    FreeDeferredReleaseQueue();
    StopTaskSystem();
    fflush(stdout);
    return g_Failures == 0 ? 0 : 1;
}
