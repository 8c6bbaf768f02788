// Temporary files: their names, their reservation on the temporary drive,
// and how a finished or abandoned one leaves the listing.
#include "fs/native/temp_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/drives/drive_table.h"
#include "fs/listing/file_set.h"
#include "fs/file_system.h"
#include "fs/listing/in_use_marking.h"
#include "tests/foundation/tasks/task_test_support.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/question_script.h"

namespace {

// The text is copied into a std::string before Release, so callers compare by value and have
// nothing to free.
std::string NameOf(int32_t counter) {
    FileNameString name = TempFileNameFor(counter, 1);
    std::string text = name.CStr();
    name.Release();
    return text;
}

struct NameCase {
    int32_t counter;
    const char* name;
};
// The four letters are base-26 digits with A as zero. 26 carries into the third letter (AABA), and
// 17576 = 26*26*26 carries into the first (BAAA). The last name belongs to 456975 = 26^4 - 1, so
// 456976 starts again at AAAA and -1 counts back to ZZZZ.
const NameCase kNameCases[] = {
    {0, "\\VEL_AAAA.TMP"},      {1, "\\VEL_AAAB.TMP"},      {25, "\\VEL_AAAZ.TMP"},
    {26, "\\VEL_AABA.TMP"},     {17575, "\\VEL_AZZZ.TMP"},  {17576, "\\VEL_BAAA.TMP"},
    {456975, "\\VEL_ZZZZ.TMP"}, {456976, "\\VEL_AAAA.TMP"}, {-1, "\\VEL_ZZZZ.TMP"},
};

TEST(TempFileNameTest, LettersAreTheCounterInBase26) {
    for (const NameCase& c : kNameCases) EXPECT_EQ(NameOf(c.counter), c.name) << c.counter;
}

TEST(TempFileNameTest, CounterAtTheLastValueGivesFourZThenWrapsToFourA) {
    // The first call uses 456975 and moves the counter round to 0; the second uses 0 and leaves 1,
    // which the last check reads.
    SetTempNameCounter(456975);
    FileNameString last = MakeTempFileName(0);
    FileNameString next = MakeTempFileName(0);
    EXPECT_STREQ(last.CStr(), "\\VEL_ZZZZ.TMP");
    EXPECT_STREQ(next.CStr(), "\\VEL_AAAA.TMP");
    // The argument of MakeTempFileName ends up as the case mode of the name.
    EXPECT_EQ(last.caseMode, 0);
    EXPECT_EQ(GetTempNameCounter(), 1);
    last.Release();
    next.Release();
}

TEST(TempFileNameTest, CounterStartOutsideTheRangeIsWrappedIn) {
    SetTempNameCounter(kTempNameCount + 5);
    EXPECT_EQ(GetTempNameCounter(), 5);
    // A plain C++ remainder of -2 would stay negative, so negative starts have to be brought up by
    // a whole round.
    SetTempNameCounter(-2);
    EXPECT_EQ(GetTempNameCounter(), kTempNameCount - 2);
}

// Records the events a window on the temporary drive's root would see.
struct EventLog {
    ListingListener listener;
    std::vector<int32_t> codes;
    std::vector<std::string> names;

    // The listener's context is the log's own address, so a log must not be copied or moved while
    // its listener is registered.
    EventLog() : listener{Record, 0} { listener.context = reinterpret_cast<uintptr_t>(this); }
    static int Record(uintptr_t context, ListingEvent* event) {
        EventLog* log = reinterpret_cast<EventLog*>(context);
        // Events that only bracket or announce an update are left out, so a test can count the
        // changes to entries exactly.
        if (event->code == kEventUpdateBegun || event->code == kEventUpdateEnded ||
            event->code == kEventMayUpdate)
            return 0;
        log->codes.push_back(event->code);
        // An event without a new entry is logged under its old one, and under an empty name if it
        // has neither, which keeps codes and names the same length.
        DirEntry* entry = event->newEntry ? event->newEntry : event->oldEntry;
        log->names.push_back(entry ? entry->name.CStr() : "");
        return 0;
    }
};

// One reserved temporary file: what CreateTempFileSet hands out.
struct Reserved {
    FileSet* set = nullptr;
    FileSystem* fileSystem = nullptr;
    FileNameString path;

    // The path has to be a valid string from the start, because the destructor releases it even if
    // Create was never called.
    Reserved() { path.InitCStr("", 1); }
    // Only the path is released here. The file set lives until Finish or Delete, so each
    // successful Create needs one of the two.
    ~Reserved() { path.Release(); }
    int Create() { return CreateTempFileSet(&set, &fileSystem, &path); }
    void Finish() { FinishTempFile(set, fileSystem, path); }
    void Delete() { DeleteTempFile(set, fileSystem, path); }
};

class TempFilesTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        drive_ = MemoryFileSystem::Create("T:", 1, true);
        SetTempDrive(drive_);
        SetTempNameCounter(10);  // VEL_AAAK
    }
    void TearDown() override {
        // The drive stops being the temporary drive before it is released, so no reference to a
        // released file system stays behind.
        SetTempDrive(nullptr);
        // The listing is null in tests that never call WatchRoot. The listener must go before the
        // listing is given back, since it points into this fixture.
        if (rootListing_) {
            drive_->Lock();
            rootListing_->RemoveListener(&log_.listener);
            drive_->ReleaseListing(rootListing_);
            drive_->Unlock();
        }
        drive_->Lock();
        drive_->Release(1);
        TaskSystemTest::TearDown();
    }

    // Holds the root listing like a window that shows it.
    DirListingCache* WatchRoot() {
        // The listing obtained here is held until TearDown. Call this once per test: a second call
        // would overwrite the pointer and the first hold would never be given back.
        FileNameString root = MemPath(drive_, "");
        drive_->Lock();
        rootListing_ = drive_->GetListing(root, 0);
        drive_->Unlock();
        root.Release();
        if (rootListing_) rootListing_->AddListener(&log_.listener);
        return rootListing_;
    }

    // Needs a successful WatchRoot first, as the listing is used unchecked. Placeholders are found
    // too, and the entry still belongs to the listing.
    DirEntry* Listed(const char* name) {
        FileNameString key = MemPath(drive_, name);
        DirEntry* entry = rootListing_->FindAnyEntry(key);
        key.Release();
        return entry;
    }

    // A reservation counts as a file set in the drive's registry, so a return to 0 shows that it
    // has ended.
    int32_t RunningSets() { return drive_->GetOperationRegistry()->fileSets.Count(); }

    MemoryFileSystem* drive_ = nullptr;
    DirListingCache* rootListing_ = nullptr;
    EventLog log_;
};

TEST_F(TempFilesTest, WithoutTemporaryDriveText733IsShownAndNothingReserved) {
    SetTempDrive(nullptr);
    Questions().Expect(QuestionKind::Message, kTextNoTempDrive, IDOK);
    Reserved file;
    // The outputs start with false values so that the checks below prove a failed Create resets
    // all three. The fake pointer is only compared, never followed.
    file.set = reinterpret_cast<FileSet*>(1);
    file.fileSystem = drive_;
    file.path.Release();
    file.path.InitCStr("stale", 1);
    EXPECT_EQ(file.Create(), 0);
    EXPECT_EQ(file.set, nullptr);
    EXPECT_EQ(file.fileSystem, nullptr);
    EXPECT_TRUE(file.path.IsEmpty());
    EXPECT_NE(TakeTaskError(1), kErrNone);
}

TEST_F(TempFilesTest, ExistingNamesAreSkippedAndTheFreeOneIsReservedAsPlaceholder) {
    drive_->AddFile("\\VEL_AAAK.TMP", "old");
    ASSERT_NE(WatchRoot(), nullptr);
    Reserved file;
    ASSERT_EQ(file.Create(), 1);
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_STREQ(file.path.CStr(), "\\VEL_AAAL.TMP");
    EXPECT_EQ(file.fileSystem, drive_);
    // The counter started at 10: the taken K and the reserved L each used up one value.
    EXPECT_EQ(GetTempNameCounter(), 12);
    EXPECT_EQ(RunningSets(), 1);
    DirEntry* placeholder = Listed("VEL_AAAL.TMP");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->IsPlaceholder());
    // Made empty at once, so that no other process can take the name.
    EXPECT_TRUE(drive_->Exists("\\VEL_AAAL.TMP"));
    EXPECT_EQ(drive_->FileBytes("\\VEL_AAAL.TMP"), "");
    EXPECT_EQ(drive_->FileBytes("\\VEL_AAAK.TMP"), "old");

    file.Delete();
}

// Another process can make a file of the name after it was looked at; the
// create refuses to reuse it and the next name is taken. Any other failure
// to create ends the search with nothing reserved.
TEST_F(TempFilesTest, TheCreateDecidesWhetherANameIsFree) {
    struct Case {
        int32_t createError;
        int created;
        const char* path;
    } cases[] = {
        {kErrNameExists, 1, "\\VEL_AAAL.TMP"},
        {kErrFileOpenFailed, 0, ""},
    };
    ASSERT_NE(WatchRoot(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createError);
        // The case before has moved the counter on, so it is set back to make both cases begin at
        // K.
        SetTempNameCounter(10);
        drive_->FailNext(MemOp::OpenFile, 1, c.createError);
        Reserved file;
        ASSERT_EQ(file.Create(), c.created);
        EXPECT_STREQ(file.path.CStr(), c.path);
        EXPECT_EQ(RunningSets(), c.created);
        // The refused name leaves neither a placeholder nor a file.
        EXPECT_EQ(Listed("VEL_AAAK.TMP"), nullptr);
        EXPECT_FALSE(drive_->Exists("\\VEL_AAAK.TMP"));
        if (c.created) {
            EXPECT_EQ(TakeTaskError(1), kErrNone);
            file.Delete();
        } else {
            EXPECT_EQ(TakeTaskError(1), c.createError);
        }
    }
}

TEST_F(TempFilesTest, FinishPutsTheWrittenFileInPlaceOfThePlaceholder) {
    ASSERT_NE(WatchRoot(), nullptr);
    Reserved file;
    ASSERT_EQ(file.Create(), 1);
    // Plays the part of the writer: the five bytes of "hello" are the size expected after Finish.
    drive_->AddFile("\\VEL_AAAK.TMP", "hello");
    // Events and call counts from the reservation are dropped, so that what is checked below comes
    // from Finish alone.
    log_.codes.clear();
    log_.names.clear();
    drive_->ResetCounters();

    // An error left by the writer must not survive Finish.
    SetTaskError(kErrWriteFailed);
    file.Finish();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(drive_->CallCount(MemOp::InvalidateVolumeInfo), 1);
    EXPECT_EQ(RunningSets(), 0);
    DirEntry* entry = Listed("VEL_AAAK.TMP");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->IsPlaceholder());
    EXPECT_EQ(entry->size, 5);
    EXPECT_EQ(entry->inUseCount, kEntryFree);
    EXPECT_EQ(entry->owner, rootListing_);
    // The window had not shown the placeholder as a file: it sees one added.
    ASSERT_EQ(log_.codes.size(), 1u);
    EXPECT_EQ(log_.codes[0], kEventAdded);
    EXPECT_EQ(log_.names[0], "VEL_AAAK.TMP");
}

TEST_F(TempFilesTest, FinishOfAFileThatVanishedLeavesNoPlaceholder) {
    ASSERT_NE(WatchRoot(), nullptr);
    Reserved file;
    ASSERT_EQ(file.Create(), 1);
    // The file goes behind the listing's back, so Finish finds nothing to show and has to take the
    // placeholder out without raising an error.
    ASSERT_TRUE(drive_->Remove("\\VEL_AAAK.TMP"));
    file.Finish();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(Listed("VEL_AAAK.TMP"), nullptr);
    EXPECT_EQ(RunningSets(), 0);
}

TEST_F(TempFilesTest, DeleteRemovesTheFileSilentlyEvenWhenDeletingFails) {
    ASSERT_NE(WatchRoot(), nullptr);
    Reserved file;
    ASSERT_EQ(file.Create(), 1);
    drive_->AddFile("\\VEL_AAAK.TMP", "partial");
    file.Delete();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_FALSE(drive_->Exists("\\VEL_AAAK.TMP"));
    EXPECT_EQ(Listed("VEL_AAAK.TMP"), nullptr);
    EXPECT_EQ(RunningSets(), 0);

    // The same object is reserved again. The counter has moved on since the first round, so the
    // name is read from the path instead of being written out.
    ASSERT_EQ(file.Create(), 1);
    drive_->AddFile(file.path.CStr(), "partial");
    // A refused delete must still end the file set, leave no task error and restore the drive's
    // error reporting.
    drive_->FailNext(MemOp::DeleteFile);
    file.Delete();
    EXPECT_EQ(TakeTaskError(1), kErrNone);
    EXPECT_EQ(drive_->GetErrorReportMode(), kReportAll);
    EXPECT_EQ(RunningSets(), 0);
}

TEST_F(TempFilesTest, NameReservedByAnotherTemporaryFileIsSkippedWithoutAMessage) {
    // The counter comes round to a name whose file is reserved but not yet
    // written: it is passed over quietly (no conflict message).
    ASSERT_NE(WatchRoot(), nullptr);
    Reserved first;
    Reserved second;
    ASSERT_EQ(first.Create(), 1);
    SetTempNameCounter(10);
    ASSERT_EQ(second.Create(), 1);
    EXPECT_STREQ(first.path.CStr(), "\\VEL_AAAK.TMP");
    EXPECT_STREQ(second.path.CStr(), "\\VEL_AAAL.TMP");
    EXPECT_TRUE(Questions().Recorded().empty());
    EXPECT_EQ(RunningSets(), 2);
    first.Delete();
    second.Delete();
}

}  // namespace
