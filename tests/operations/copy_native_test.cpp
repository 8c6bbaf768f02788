// The copy engine on the native drive W: (the build folder under Wine):
// a move within the drive renames without opening the file, an overwrite
// that fails leaves the old file, and a target that is the source itself
// under another drive letter is refused. C: and W:\wineprefix\drive_c are
// two letters on one host folder in the test prefix.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "fs/native/native_file_system.h"
#include "operations/copy/copy_engine.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_texts.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/native_scratch.h"
#include "tests/operations/copy_support.h"
#include "tests/support/question_script.h"

namespace {

std::string g_Watched;
int g_WatchedOpens = 0;

HANDLE WINAPI CountingCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile) {
    if (!g_Watched.empty() && std::string(name).find(g_Watched) != std::string::npos) ++g_WatchedOpens;
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI FullDiskWriteFile(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    if (written) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

class CopyNativeTest : public TaskSystemTest {
protected:
    NativeScratch scratch;
    ConsoleReporter reporter;

    void SetUp() override {
        TaskSystemTest::SetUp();
        // No boxes: the scripted question handler answers by text id.
        g_AskOperationQuestion = AskOperationQuestionThroughUserSeam;
        ResetListingHooks();
        ResetFileSetWindowHooks();
        ResetNativeFileCalls();
        scratch.Open("copy-native");
        CreateDirectoryA(scratch.Host("\\src").c_str(), nullptr);
        CreateDirectoryA(scratch.Host("\\dst").c_str(), nullptr);
    }
    void TearDown() override {
        ResetNativeFileCalls();
        g_Watched.clear();
        for (const char* folder : {"\\src", "\\dst"}) {
            for (const std::string& name : SortedHostNames(scratch.Host(folder))) {
                const std::string path = scratch.Host(folder) + "\\" + name;
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
            RemoveDirectoryA(scratch.Host(folder).c_str());
        }
        scratch.Close();
        ResetFileSetWindowHooks();
        ResetListingHooks();
        TaskSystemTest::TearDown();
    }
};

TEST_F(CopyNativeTest, AMoveWithinTheDriveNeverOpensTheFile) {
    WriteHostFile(scratch.Host("\\src\\moved.txt"), "payload");
    g_Watched = "moved.txt";
    g_NativeFileCalls.createFile = CountingCreateFile;
    CopyRun run(&reporter, kCopyOptionMove);
    const std::string source = scratch.Host("\\src");
    const std::string target = scratch.Host("\\dst");
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, source.c_str(), target.c_str(), true).result);
    EXPECT_EQ(0, g_WatchedOpens);
    EXPECT_EQ("payload", ReadHostFile(scratch.Host("\\dst\\moved.txt")));
    EXPECT_FALSE(HostFileExists(scratch.Host("\\src\\moved.txt")));
}

// The write fails with a full disk: the old file stays as it was and no
// temporary file is left beside it.
TEST_F(CopyNativeTest, AFailedOverwriteLeavesTheOldTargetOnTheDrive) {
    WriteHostFile(scratch.Host("\\src\\f.txt"), "the new contents");
    WriteHostFile(scratch.Host("\\dst\\f.txt"), "old");
    scratch.FileSystemOf()->SetErrorReportMode(kReportNothing);
    g_NativeFileCalls.writeFile = FullDiskWriteFile;
    Questions().Expect(QuestionKind::Confirm, kTextFailed, 2);  // skip
    CopyRun run(&reporter, 0);
    const std::string source = scratch.Host("\\src");
    const std::string target = scratch.Host("\\dst");
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, source.c_str(), target.c_str(), true).result);
    EXPECT_EQ("old", ReadHostFile(scratch.Host("\\dst\\f.txt")));
    EXPECT_EQ(std::vector<std::string>({"f.txt"}), SortedHostNames(scratch.Host("\\dst")));

    ResetNativeFileCalls();
    CopyRun again(&reporter, 0);
    EXPECT_EQ(kCopySetDone, RunCopyEngine(&again, source.c_str(), target.c_str(), true).result);
    EXPECT_EQ("the new contents", ReadHostFile(scratch.Host("\\dst\\f.txt")));
    EXPECT_EQ(std::vector<std::string>({"f.txt"}), SortedHostNames(scratch.Host("\\dst")));
}

// C:\x and W:\wineprefix\drive_c\x are one file: neither a copy nor a
// move may touch it; the file counts as failed after a message.
TEST_F(CopyNativeTest, ACopyOntoItselfThroughAnotherLetterIsRefused) {
    char folder[64];
    wsprintfA(folder, "\\copy-alias-%lu", GetCurrentProcessId());
    const std::string onC = std::string("C:") + folder;
    const std::string onW = std::string("W:\\wineprefix\\drive_c") + folder;
    ASSERT_TRUE(CreateDirectoryA(onC.c_str(), nullptr));
    WriteHostFile(onC + "\\same.txt", "only copy");
    ASSERT_EQ("only copy", ReadHostFile(onW + "\\same.txt")) << "the two letters reach one folder";
    for (uint32_t options : {0u, kCopyOptionMove}) {
        Questions().Expect(QuestionKind::Confirm, kTextSameFile, 1);
        reporter.errorsAsked = 0;
        CopyRun run(&reporter, options);
        EXPECT_EQ(kCopySetDone, RunCopyEngine(&run, onC.c_str(), onW.c_str(), true).result) << options;
        EXPECT_EQ(1, reporter.errorsAsked) << options;
        EXPECT_EQ("only copy", ReadHostFile(onC + "\\same.txt")) << options;
        EXPECT_EQ(std::vector<std::string>({"same.txt"}), SortedHostNames(onC)) << options;
    }
    DeleteFileA((onC + "\\same.txt").c_str());
    RemoveDirectoryA(onC.c_str());
}

}  // namespace
