#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip/zip_archive.h"
#include "foundation/tasks/task_error.h"
#include "foundation/system/utilities.h"
#include "fs/background_job.h"
#include "fs/listing/dir_entry.h"
#include "fs/drives/drive_table.h"
#include "fs/native/file_stream.h"
#include "fs/containers/spool_store.h"
#include "tests/archive/zip_test_archive.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"
// The set-up of the ZIP tests: the archive file lies on an in-memory drive
// M: (which replaces files by delete and rename, as the write-back does on
// such file systems), spools go to an in-memory temporary drive T:, and
// every message is recorded instead of shown.

inline std::vector<std::string>& ZipMessages() {
    static std::vector<std::string> messages;
    return messages;
}

inline void RecordZipMessage(const RcString& text, int) { ZipMessages().push_back(Str(text)); }

class ZipArchiveTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        InitDeferredReleaseQueue();
        temp_ = MemoryFileSystem::Create("T:", 1, true);
        SetTempDrive(temp_);
        InitSpoolStore();
        host_ = MemoryFileSystem::Create("M:", 1, true);
        host_->SetKindForTest(kFsKindDiskImage);
        ZipMessages().clear();
        g_ShowFsErrorText = RecordZipMessage;
        g_ArchiveHooks.showMessage = RecordZipMessage;
    }
    void TearDown() override {
        CloseArchive();
        ShutdownSpoolStore();
        SetTempDrive(nullptr);
        host_->Lock();
        host_->Release(1);
        temp_->Lock();
        temp_->Release(1);
        FreeDeferredReleaseQueue();
        ResetFsErrorTextBox();
        ResetArchiveHooks();
        TaskSystemTest::TearDown();
    }

    // Opens bytes as the file M:\<file> ("\\A.LZH") with a format's Open:
    // its file system, or null (the stream deleted).
    static FileSystem* OpenFormat(MemoryFileSystem* host, const char* file, const char* root, const std::string& bytes,
                                  FileSystem* (*open)(const RcString&, FileStream*)) {
        host->AddFile(file, bytes);
        FileStream* stream = new FileStream;
        FileNameString path = MemPath(host, file);
        EXPECT_EQ(1, stream->Open(host, path, FileStream::kModeRead, 9));
        path.Release();
        Text rootPath(root);
        FileSystem* fileSystem = open(rootPath, stream);
        if (fileSystem == nullptr) delete stream;
        return fileSystem;
    }
    // Opens bytes as M:\A.ZIP; null when refused (the task error kept).
    ZipArchive* OpenBytes(const std::string& bytes) {
        CloseArchive();
        host_->AddFile("\\A.ZIP", bytes);
        return Reopen();
    }
    // Opens M:\A.ZIP as it is now.
    ZipArchive* Reopen() {
        CloseArchive();
        FileStream* stream = new FileStream;
        FileNameString path = MemPath(host_, "\\A.ZIP");
        const int opened = stream->Open(host_, path, FileStream::kModeRead, 9);
        path.Release();
        EXPECT_EQ(1, opened);
        RcString root;
        root.InitCStr("M:\\A.ZIP:");
        SetTaskError(kErrNone);
        FileSystem* fileSystem = ZipArchive::Open(root, stream);
        root.Release();
        if (fileSystem == nullptr) {
            const int32_t error = TakeTaskError(1);
            delete stream;
            SetTaskError(error);
            return nullptr;
        }
        archive_ = static_cast<ZipArchive*>(fileSystem);
        return archive_;
    }
    void CloseArchive() {
        if (archive_ == nullptr) return;
        archive_->Lock();
        archive_->Release(1);
        archive_ = nullptr;
    }

    FileNameString ArchivePath(const char* path) { return MemPath(archive_, path); }

    // The member's bytes, or "<error N>" with the task error of the copy.
    std::string Extract(const char* path) {
        FileNameString inner = ArchivePath(path);
        FileNameString target = MemPath(host_, "\\OUT");
        int found = 0;
        archive_->Lock();
        const int32_t error = archive_->ExtractTo(inner, 0x20, host_, target, nullptr, 0, &found);
        archive_->Unlock();
        inner.Release();
        target.Release();
        SetTaskError(kErrNone);
        if (error != kErrNone) return "<error " + std::to_string(error) + ">";
        return host_->FileBytes("\\OUT");
    }

    // Adds a file of these bytes as the member path: the copy's result.
    int32_t Add(const char* path, const std::string& bytes) { return AddTo(archive_, path, bytes); }
    // The same into another archive; the file claims reportedSize bytes
    // when that is not 0.
    int32_t AddTo(ArchiveFileSystem* archive, const char* path, const std::string& bytes,
                  uint64_t reportedSize = 0) {
        host_->AddFile("\\SRC", bytes);
        if (reportedSize != 0) host_->SetReportedSize("\\SRC", reportedSize);
        FileNameString source = MemPath(host_, "\\SRC");
        FileNameString inner = MemPath(archive, path);
        DateTime time;
        time.SetDosDateTime(MakeDosTime(10, 20, 30), MakeDosDate(2024, 6, 1));
        int opened = 0;
        archive->Lock();
        const int32_t error = archive->AddFrom(host_, source, time, 0x20, inner, nullptr, 0, &opened);
        archive->Unlock();
        source.Release();
        inner.Release();
        SetTaskError(kErrNone);
        return error;
    }

    // Runs the write-backs that are queued.
    void WriteBack() {
        StartDueDeferredReleases(GetCoarseTicks() + 1000, 1);
        EXPECT_TRUE(RunUntil([] { return RunningDeferredReleases() == 0; }));
    }

    // Display names of a directory's members ("name/" for directories).
    std::vector<std::string> Names(const char* path) { return NamesIn(archive_, path); }
    static std::vector<std::string> NamesIn(FileSystem* fileSystem, const char* path) {
        std::vector<std::string> names;
        FileNameString inner = MemPath(fileSystem, path);
        fileSystem->Lock();
        SortedVector* listing = fileSystem->ReadDirectory(inner);
        fileSystem->Unlock();
        inner.Release();
        if (listing == nullptr) return {"<none>"};
        for (int32_t i = 0; i < listing->Count(); ++i) {
            DirEntry* entry = static_cast<DirEntry*>(listing->GetAt(i));
            names.push_back(Str(entry->name) + (entry->IsDirectory() ? "/" : ""));
        }
        DeleteDirEntryVector(listing);
        return names;
    }

    std::string ArchiveBytes() const { return host_->FileBytes("\\A.ZIP"); }

    MemoryFileSystem* host_ = nullptr;
    MemoryFileSystem* temp_ = nullptr;
    ZipArchive* archive_ = nullptr;
};
