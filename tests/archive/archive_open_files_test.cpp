// Members opened as files: reading through a temporary file, new and
// changed members going back into the archive at close, the write-back a
// little later, and what happens when a member cannot be added back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/listing/dir_entry.h"
#include "tests/archive/support/archive_fixture.h"

// Drives an archive's file handles from open to close and checks what each step leaves behind.
// Opening a member puts its bytes in a file on the temporary drive; closing after a write adds the
// member to the archive in memory and queues a deferred release, which later writes a new
// container. The tests check the temporary drive, the message list, the task error and the stored
// records. Time comes from the fake clock, so a write-back runs only when a test makes it due.
uint32_t FakeClock::now = 0;

namespace {

class OpenFilesTest : public ArchiveTest {
protected:
    // Names of the files on the temporary drive.
    std::vector<std::string> TempFiles() { return temp_->Names(""); }
    // The last-write time of the archive file in the outer container.
    uint64_t ArchiveFileWriteTime() {
        ArcPath path(outer_, kArchivePath);
        outer_->Lock();
        DirEntry* entry = outer_->GetEntry(path);
        outer_->Unlock();
        // The entry from GetEntry belongs to the caller, so the time is copied out before the
        // delete. A missing archive file gives 0.
        const uint64_t value = entry != nullptr ? entry->lastWriteTime.Value() : 0;
        delete entry;
        return value;
    }
};

TEST_F(OpenFilesTest, AStoredMemberReadsBackWithItsTime) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "dir/f.txt", "hello world", 0x21, 4242}}));
    ArcPath path("\\dir\\f.txt");
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(path, kArchiveOpenRead);
    ASSERT_NE(handle, kInvalidFileHandle);
    EXPECT_EQ(archive_->GetFileSize(handle), 11);
    char buffer[32] = {};
    // The read asks for 32 bytes but the member has 11, so a short count at the end of the member
    // is a success.
    EXPECT_EQ(archive_->ReadFile(handle, buffer, sizeof(buffer)), 11);
    EXPECT_EQ(std::string(buffer, 11), "hello world");
    // An old error is planted here so that the kErrNone below proves that a successful
    // GetFileTimes clears it.
    SetTaskError(kErrReadFailed);
    DateTime creation;
    DateTime lastWrite;
    DateTime lastAccess;
    // Both times are set beforehand so that the IsSet checks below prove the call clears them: the
    // archive has only a last-write time to give.
    creation.SetValue(1);
    lastAccess.SetValue(1);
    EXPECT_EQ(archive_->GetFileTimes(handle, &creation, &lastWrite, &lastAccess), 1);
    EXPECT_EQ(TakeTaskError(0), kErrNone);
    EXPECT_EQ(lastWrite.Value(), 4242u);
    EXPECT_FALSE(creation.IsSet());
    EXPECT_FALSE(lastAccess.IsSet());
    // A member opened for reading takes no writes.
    EXPECT_EQ(archive_->WriteFile(handle, "x", 1), 0);
    EXPECT_EQ(TakeTaskError(1), kErrWriteFailed);
    EXPECT_EQ(TempFiles().size(), 1u);
    EXPECT_EQ(archive_->CloseFile(handle, 1), 1);
    archive_->Unlock();
    // The temporary file went with the close; nothing is written back.
    EXPECT_TRUE(TempFiles().empty());
    // No queued release and an unchanged modify state show that closing a member opened for
    // reading does not mark the archive as changed.
    EXPECT_EQ(FindDeferredRelease(archive_), nullptr);
    EXPECT_EQ(archive_->ModifyState(), kModifyReadable);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OpenFilesTest, AMissingMemberOpensEmptyForWritingButNotForReading) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "x"}}));
    ArcPath missing("\\nothing");
    archive_->Lock();
    const FileHandle reading = archive_->OpenFile(missing, kArchiveOpenRead);
    EXPECT_EQ(reading, kInvalidFileHandle);
    EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrFileNotFound)));
    EXPECT_TRUE(TempFiles().empty());

    // Emptied so that the check after the second open sees only messages of that open.
    messages().clear();
    // Opening for reading and writing treats a missing member as a new one of size 0. The close
    // then adds it even though nothing was written.
    const FileHandle writing = archive_->OpenFile(missing, kArchiveOpenReadWrite);
    ASSERT_NE(writing, kInvalidFileHandle);
    EXPECT_EQ(archive_->GetFileSize(writing), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(archive_->CloseFile(writing, 1), 1);
    archive_->Unlock();
    // The empty new member joined the archive.
    ArcPath path("\\nothing");
    DirEntry* entry = archive_->GetEntry(path);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->size, 0);
    delete entry;
}

TEST_F(OpenFilesTest, AMemberInAMissingDirectoryCannotBeOpened) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "f", "x"}}));
    ArcPath path("\\no\\such");
    archive_->Lock();
    // The parent \no has no entry, so even the mode for new members fails, and with the
    // path-not-found text instead of the file-not-found one.
    EXPECT_EQ(archive_->OpenFile(path, kArchiveOpenNew), kInvalidFileHandle);
    archive_->Unlock();
    EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrPathNotFound)));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OpenFilesTest, ANewMemberIsAddedAtCloseAndWrittenBackAfterTheDelay) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "old.txt", "old bytes"}}));
    // A run of one repeated byte packs well, which the packed size check after the write-back
    // relies on.
    const std::string data(20000, 'q');
    ASSERT_TRUE(WriteMember("\\new.txt", data));
    EXPECT_EQ(archive_->addCalls, 1);
    EXPECT_TRUE(TempFiles().empty());
    // The new member is readable at once, from its spool.
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\new.txt", &bytes));
    EXPECT_EQ(bytes, data);

    DeferredReleaseRecord* queued = FindDeferredRelease(archive_);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->dueTime, kStartTicks + kArchiveWriteBackDelayTicks);
    // Not yet due: nothing happens; the prepared archive keeps its compressor.
    EXPECT_EQ(StartDueDeferredReleases(kStartTicks + kArchiveWriteBackDelayTicks - 1, 0), 0);
    EXPECT_EQ(archive_->commitCalls, 0);
    EXPECT_TRUE(archive_->HoldsCompressor());
    // Due: the write-back runs and the container holds both members.
    SetCoarse(kStartTicks + kArchiveWriteBackDelayTicks + 1);
    EXPECT_EQ(StartDueDeferredReleases(GetCoarseTicks(), 0), 1);
    // StartDueDeferredReleases only starts the release. The results may be looked at once the
    // count of running releases is back to 0.
    ASSERT_TRUE(RunUntil([] { return RunningDeferredReleases() == 0; }));
    EXPECT_EQ(archive_->completedCommits, 1);
    EXPECT_EQ(archive_->ModifyState(), kModifyReadable);
    EXPECT_FALSE(archive_->HoldsCompressor());
    const std::vector<FakeRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "new.txt");
    EXPECT_EQ(records[0].method, kFakeMethodDeflated);
    EXPECT_LT(records[0].packed.size(), data.size());
    EXPECT_EQ(records[1].name, "old.txt");
    // The old member's stored bytes went into the new container as they were, without being packed
    // again.
    EXPECT_EQ(records[1].packed, "old bytes");
    EXPECT_TRUE(Leftovers().empty());
    // Until the write-back the new member's data lived in a spool; once the container holds it,
    // the spool must be gone.
    EXPECT_EQ(GetSpoolStore().liveCount, 0);
    // Both members read back from the new container.
    ASSERT_TRUE(ReadMember("\\new.txt", &bytes));
    EXPECT_EQ(bytes, data);
    ASSERT_TRUE(ReadMember("\\old.txt", &bytes));
    EXPECT_EQ(bytes, "old bytes");
    // Reopening makes the archive read its directory from the container file, so this read does
    // not depend on state left in memory.
    ASSERT_NE(nullptr, Reopen());
    ASSERT_TRUE(ReadMember("\\new.txt", &bytes));
    EXPECT_EQ(bytes, data);
    EXPECT_TRUE(messages().empty());
}

TEST_F(OpenFilesTest, NoWriteBackWhileAMemberIsOpenForWriting) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    // This close queues a write-back, so one is already waiting when \c is opened below.
    ASSERT_TRUE(WriteMember("\\b", "2"));
    ArcPath c("\\c");
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(c, kArchiveOpenNew);
    ASSERT_NE(handle, kInvalidFileHandle);
    archive_->Unlock();
    RunWriteBacks();
    // The waiting write-back is held off by the open handle: the container still has its one
    // record, without \b.
    EXPECT_EQ(archive_->commitCalls, 0);
    EXPECT_EQ(StoredRecords().size(), 1u);
    archive_->Lock();
    archive_->WriteFile(handle, "3", 1);
    archive_->CloseFile(handle, 1);
    archive_->Unlock();
    RunWriteBacks();
    // A single commit takes in both changes, giving the records a, b and c.
    EXPECT_EQ(archive_->completedCommits, 1);
    EXPECT_EQ(StoredRecords().size(), 3u);
}

TEST_F(OpenFilesTest, AMemberThatCannotBeAddedBackKeepsItsTemporaryFileAndSaysWhere) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    // Only the adding at close fails; the write into the temporary file before it still succeeds.
    archive_->failAddWith = kMemberWriteFailed;
    ArcPath path("\\kept.txt");
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(path, kArchiveOpenNew);
    ASSERT_NE(handle, kInvalidFileHandle);
    EXPECT_EQ(archive_->WriteFile(handle, "precious", 8), 8);
    messages().clear();
    // The second argument 1 asks for a report, and with it the temporary file is kept when the add
    // fails. The next test passes 0 and the file is deleted.
    EXPECT_EQ(archive_->CloseFile(handle, 1), 0);
    EXPECT_EQ(TakeTaskError(1), kErrCloseFailed);
    archive_->Unlock();
    const std::vector<std::string> kept = TempFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(temp_->FileBytes(("\\" + kept[0]).c_str()), "precious");
    // Read-only: the removal of stale temporary files at start leaves it.
    EXPECT_EQ(temp_->StoredAttributes(("\\" + kept[0]).c_str()) & kEntryAttrReadOnly, uint32_t(kEntryAttrReadOnly));
    // One report of the failed add, then the message naming both paths.
    ASSERT_FALSE(messages().empty());
    const std::string& last = messages().back();
    // Position 0 means that the message begins with this text; the paths may stand anywhere after
    // it.
    EXPECT_EQ(last.find(Str(GetText(kTextMemberNotAdded))), 0u);
    EXPECT_NE(last.find("kept.txt"), std::string::npos);
    EXPECT_NE(last.find(kept[0]), std::string::npos);
    EXPECT_NE(last.find(Str(GetText(kTextMemberKeptIn))), std::string::npos);
    // The handle is gone.
    EXPECT_EQ(archive_->CloseFile(handle, 1), 0);
    EXPECT_EQ(TakeTaskError(1), kErrCloseFailed);
    ArcPath gone("\\kept.txt");
    // The failed add leaves no entry for the member in the archive's directory.
    EXPECT_EQ(archive_->FindEntry(gone), nullptr);
}

TEST_F(OpenFilesTest, WithoutTheReportFlagAFailedAddDeletesTheTemporaryFileQuietly) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    archive_->failAddWith = kMemberDamaged;
    ArcPath path("\\x");
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(path, kArchiveOpenNew);
    ASSERT_NE(handle, kInvalidFileHandle);
    messages().clear();
    EXPECT_EQ(archive_->CloseFile(handle, 0), 0);
    archive_->Unlock();
    EXPECT_EQ(TakeTaskError(1), kErrCloseFailed);
    EXPECT_TRUE(TempFiles().empty());
    // The failed add may still report its own cause, so the loop rules out only the message about
    // a member not added.
    for (const std::string& m : messages()) EXPECT_EQ(m.find(Str(GetText(kTextMemberNotAdded))), std::string::npos);
}

// An archive given up while members are still open: the temporary file of
// a member read goes; one holding written data that never went back stays
// and the message names it.
TEST_F(OpenFilesTest, MembersStillOpenWhenTheArchiveGoesLeaveNoTemporaryFileBehindButKeepUnsavedData) {
    // One row for each way a member can be left open; kept tells whether its temporary file must
    // outlive the archive.
    struct Case {
        int mode;
        const char* data;
        bool kept;
    };
    const Case cases[] = {{kArchiveOpenRead, "", false}, {kArchiveOpenNew, "unsaved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
        const std::string before = outer_->FileBytes(kArchivePath);
        // The time is compared as well as the bytes, because rewriting the archive with the same
        // content would change only the time.
        const uint64_t writtenAt = ArchiveFileWriteTime();
        ArcPath path(c.mode == kArchiveOpenRead ? "\\a" : "\\n");
        archive_->Lock();
        const FileHandle handle = archive_->OpenFile(path, c.mode);
        ASSERT_NE(handle, kInvalidFileHandle);
        if (c.kept) {
            EXPECT_EQ(archive_->WriteFile(handle, c.data, 7), 7);
        }
        archive_->Unlock();
        messages().clear();
        // The archive is closed with the handle still open, so it must deal with the temporary
        // file itself.
        CloseArchive();
        const std::vector<std::string> left = TempFiles();
        if (c.kept) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(temp_->FileBytes(("\\" + left[0]).c_str()), c.data);
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_NE(messages()[0].find(left[0]), std::string::npos);
            // Removed by hand, as a kept file would be counted among the files of a later case.
            temp_->Remove(("\\" + left[0]).c_str());
        } else {
            EXPECT_TRUE(left.empty());
            EXPECT_TRUE(messages().empty());
        }
        // A kept file must be closed too, not merely left on the drive with its handle open.
        EXPECT_EQ(temp_->OpenHandleCount(), 0);
        // Nothing was written back: the archive file is as it was.
        EXPECT_EQ(outer_->FileBytes(kArchivePath), before);
        EXPECT_EQ(ArchiveFileWriteTime(), writtenAt);
    }
}

TEST_F(OpenFilesTest, SetFileTimesGoesIntoTheMemberAddedBack) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    ArcPath path("\\t");
    DateTime when;
    when.SetValue(0x01D0000000000000ull);
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(path, kArchiveOpenNew);
    ASSERT_NE(handle, kInvalidFileHandle);
    archive_->WriteFile(handle, "t", 1);
    // The time has to be set before the close, because the close is what adds the member and takes
    // this time along.
    EXPECT_EQ(archive_->SetFileTimes(handle, nullptr, &when, nullptr), 1);
    archive_->CloseFile(handle, 1);
    archive_->Unlock();
    // FindEntry gives the archive's own entry, so it is not deleted here, unlike the result of
    // GetEntry.
    EXPECT_EQ(archive_->FindEntry(path)->time.Value(), when.Value());
}

TEST_F(OpenFilesTest, ReopeningForReadingAddsTheChangesBackAndSchedulesTheWriteBack) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "m", "before"}}));
    ArcPath path("\\m");
    archive_->Lock();
    FileHandle handle = archive_->OpenFile(path, kArchiveOpenRead);
    ASSERT_NE(handle, kInvalidFileHandle);
    // The returned handle replaces the old one, so the calls below work on whatever ReopenFile
    // gave back.
    handle = archive_->ReopenFile(handle, path, kArchiveOpenReadWrite, -1);
    ASSERT_NE(handle, kInvalidFileHandle);
    EXPECT_EQ(archive_->SetFilePosition(handle, 0), 0);
    // The file is cut to nothing first. Writing the 5 bytes of "after" over the 6 of "before"
    // would otherwise leave "aftere".
    EXPECT_EQ(archive_->SetEndOfFile(handle, 0), 0);
    EXPECT_EQ(archive_->WriteFile(handle, "after", 5), 5);
    EXPECT_EQ(archive_->ReopenFile(handle, path, kArchiveOpenRead, -1), handle);
    EXPECT_EQ(archive_->addCalls, 1);
    EXPECT_NE(FindDeferredRelease(archive_), nullptr);
    archive_->CloseFile(handle, 1);
    archive_->Unlock();
    // Going back to reading already added the change, so the close finds nothing new and the count
    // stays at 1.
    EXPECT_EQ(archive_->addCalls, 1);
    RunWriteBacks();
    const std::vector<FakeRecord> records = StoredRecords();
    // The changed member replaces the old record instead of standing beside it.
    ASSERT_EQ(records.size(), 1u);
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\m", &bytes));
    EXPECT_EQ(bytes, "after");
}

TEST_F(OpenFilesTest, BadHandlesFailWithTheirOwnCodes) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    // No member is open here, so every value is a bad handle, 0 included.
    const FileHandle bad[] = {-1, 0, 7, 1000};
    char buffer[4];
    DateTime time;
    for (FileHandle handle : bad) {
        EXPECT_EQ(archive_->ReadFile(handle, buffer, 4), 0);
        EXPECT_EQ(TakeTaskError(1), kErrReadFailed);
        EXPECT_EQ(archive_->WriteFile(handle, buffer, 4), 0);
        EXPECT_EQ(TakeTaskError(1), kErrWriteFailed);
        // The calls that return a size or position fail with -1, since 0 is a valid answer for
        // them; the others fail with 0.
        EXPECT_EQ(archive_->GetFileSize(handle), -1);
        EXPECT_EQ(TakeTaskError(1), kErrSeekFailed);
        EXPECT_EQ(archive_->SetFilePosition(handle, 0), -1);
        EXPECT_EQ(TakeTaskError(1), kErrSeekFailed);
        EXPECT_EQ(archive_->SetEndOfFile(handle, 0), -1);
        EXPECT_EQ(TakeTaskError(1), kErrSetSizeFailed);
        EXPECT_EQ(archive_->GetFileTimes(handle, nullptr, &time, nullptr), 0);
        EXPECT_EQ(TakeTaskError(1), kErrFileTimesFailed);
        EXPECT_EQ(archive_->CloseFile(handle, 0), 0);
        EXPECT_EQ(TakeTaskError(1), kErrCloseFailed);
    }
}

TEST_F(OpenFilesTest, ARefusedArchiveStillReadsButOpensNothingForWriting) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    // From here on, opening for writing fails with this error's text, while members can still be
    // read.
    archive_->SetRefusal(kFileErrLockedArchive);
    ArcPath path("\\b");
    archive_->Lock();
    EXPECT_EQ(archive_->OpenFile(path, kArchiveOpenNew), kInvalidFileHandle);
    archive_->Unlock();
    EXPECT_EQ(TakeTaskError(1), kErrFileOpenFailed);
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrLockedArchive)));
    // The refused open must not leave the archive half prepared for a change.
    EXPECT_EQ(archive_->ModifyState(), kModifyReadable);
    std::string bytes;
    EXPECT_TRUE(ReadMember("\\a", &bytes));
    EXPECT_EQ(bytes, "1");
}

}  // namespace
