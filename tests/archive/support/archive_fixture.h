#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "archive/archive_file_system.h"
#include "foundation/text/text_table.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/drives/drive_table.h"
#include "fs/file_errors.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"
#include "tests/archive/support/fake_archive.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"
// The stage of the archive tests: a temporary drive T: (temporary files and
// spools), an outer container "C:\OUTER.ZIP:" in memory that holds the
// archive file \A.VAR (an outer container, so that the write-back replaces
// files through the file system's own delete and rename), the deferred-
// release queue, a clock that moves only when a test moves it, and every
// message recorded instead of shown.

// A path in a file system's case mode, released at the end of the scope.
struct ArcPath {
    FileNameString s;
    ArcPath(const FileSystem* fileSystem, const char* path) : s(MemPath(fileSystem, path)) {}
    explicit ArcPath(const char* path) { s.InitCStr(path, 1); }
    ~ArcPath() { s.Release(); }
    ArcPath(const ArcPath&) = delete;
    ArcPath& operator=(const ArcPath&) = delete;
    operator const FileNameString&() const { return s; }
};

// The outer container with one scripted failure: counted from
// FailReplaceStep, the n-th call of DeleteFile or RenameFile fails (the steps
// by which a write-back puts its new file in the old one's place); and a
// call made at each read of a file in it (onRead, when set).
class ScriptedOuter : public MemoryFileSystem {
public:
    using MemoryFileSystem::MemoryFileSystem;
    void (*onRead)() = nullptr;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override {
        if (onRead != nullptr) onRead();
        return MemoryFileSystem::ReadFile(handle, buffer, count);
    }
    void FailReplaceStep(int n) {
        failAt_ = n;
        steps_ = 0;
    }
    int ReplaceSteps() const { return steps_; }
    int DeleteFile(const FileNameString& path, int recycle) override {
        if (Step()) {
            SetTaskError(kErrDeleteFileFailed);
            return 0;
        }
        return MemoryFileSystem::DeleteFile(path, recycle);
    }
    int RenameFile(const FileNameString& directory, const FileNameString& oldName,
                   const FileNameString& newName) override {
        if (Step()) {
            SetTaskError(kErrMoveFailed);
            return 0;
        }
        return MemoryFileSystem::RenameFile(directory, oldName, newName);
    }

private:
    bool Step() { return ++steps_ == failAt_; }
    int failAt_ = 0;
    int steps_ = 0;
};

class ArchiveTest : public TaskSystemTest {
protected:
    static constexpr const char* kArchivePath = "\\A.VAR";
    static constexpr uint32_t kStartTicks = 1000;

    void SetUp() override {
        TaskSystemTest::SetUp();
        GetText(0);
        FakeClock::Install(kStartTicks << 6);
        InitDeferredReleaseQueue();
        temp_ = MemoryFileSystem::Create("T:", 1, true);
        SetTempDrive(temp_);
        InitSpoolStore();
        outer_ = new ScriptedOuter("C:\\OUTER.ZIP:", 1);
        RegisterFileSystem(outer_);
        outer_->SetKindForTest(kFsKindZip);
        messages().clear();
        g_ShowFsErrorText = Record;
        g_ArchiveHooks.showMessage = Record;
    }

    void TearDown() override {
        CloseArchive();
        ShutdownSpoolStore();
        SetTempDrive(nullptr);
        temp_->Lock();
        temp_->Release(1);
        outer_->Lock();
        outer_->Release(1);
        FreeDeferredReleaseQueue();
        ResetArchiveHooks();
        ResetFsErrorTextBox();
        TaskSystemTest::TearDown();
    }

    static std::vector<std::string>& messages() {
        static std::vector<std::string> recorded;
        return recorded;
    }
    static void Record(const RcString& text, int) { messages().push_back(Str(text)); }
    // True when some recorded message contains the fragment.
    static bool SawMessage(const std::string& fragment) {
        for (const std::string& m : messages()) {
            if (m.find(fragment) != std::string::npos) return true;
        }
        return false;
    }
    static std::string ErrorText(int fileError) { return FileErrorText(fileError); }

    // Writes the container and opens the archive on it.
    FakeArchive* OpenArchive(const std::vector<FakeMember>& members) {
        outer_->AddFile(kArchivePath, FakeArchiveBytes(members));
        return Reopen();
    }
    // Opens the archive on the container file as it is now.
    FakeArchive* Reopen() {
        CloseArchive();
        archive_ = OpenAs<FakeArchive>();
        return archive_;
    }
    // An archive class opened on the container file as it is now (its
    // Open(root, stream)); null when it fails.
    template <class Archive>
    Archive* OpenAs() {
        FileStream* stream = new FileStream;
        ArcPath path(outer_, kArchivePath);
        if (!stream->Open(outer_, path, FileStream::kModeRead, 7)) {
            delete stream;
            return nullptr;
        }
        RcString root;
        root.InitCStr("C:\\OUTER.ZIP:\\A.VAR:");
        FileSystem* opened = Archive::Open(root, stream);
        root.Release();
        if (opened == nullptr) delete stream;
        return static_cast<Archive*>(opened);
    }
    // Runs every queued write-back now and waits for them.
    void RunWriteBacks() {
        StartDueDeferredReleases(GetCoarseTicks() + 100000, 1);
        RunUntil([] { return RunningDeferredReleases() == 0; });
    }
    void CloseArchive() {
        if (archive_ == nullptr) return;
        Close(archive_);
        archive_ = nullptr;
    }
    // Runs the write-backs and gives the archive's reference back.
    void Close(ArchiveFileSystem* archive) {
        RunWriteBacks();
        archive->Lock();
        archive->Release(1);
    }
    static void SetCoarse(uint32_t ticks) { FakeClock::now = ticks << 6; }

    // A member's bytes read through the archive's file methods ("" and a
    // failure when it cannot be opened).
    bool ReadMember(const char* path, std::string* bytes) {
        bytes->clear();
        ArcPath name(path);
        archive_->Lock();
        const FileHandle handle = archive_->OpenFile(name, kArchiveOpenRead);
        bool ok = handle != kInvalidFileHandle;
        if (ok) {
            char buffer[4096];
            for (;;) {
                const int32_t read = archive_->ReadFile(handle, buffer, sizeof(buffer));
                if (read <= 0) break;
                bytes->append(buffer, size_t(read));
            }
            archive_->CloseFile(handle, 1);
        }
        archive_->Unlock();
        return ok;
    }
    // Writes a member through the file methods (kArchiveOpenNew) and closes it.
    bool WriteMember(const char* path, const std::string& bytes, int mode = kArchiveOpenNew) {
        ArcPath name(path);
        archive_->Lock();
        const FileHandle handle = archive_->OpenFile(name, mode);
        bool ok = handle != kInvalidFileHandle;
        if (ok) {
            ok = archive_->WriteFile(handle, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
            ok = archive_->CloseFile(handle, 1) && ok;
        }
        archive_->Unlock();
        return ok;
    }
    // The container file's records as they are stored now.
    std::vector<FakeRecord> StoredRecords() {
        std::vector<FakeRecord> records;
        EXPECT_TRUE(ParseFakeArchive(outer_->FileBytes(kArchivePath), &records));
        return records;
    }
    // Names in the outer directory that are not the archive (leftovers).
    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        for (const std::string& name : outer_->Names("")) {
            if (name != "A.VAR") names.push_back(name);
        }
        return names;
    }

    MemoryFileSystem* temp_ = nullptr;
    ScriptedOuter* outer_ = nullptr;
    FakeArchive* archive_ = nullptr;
};
