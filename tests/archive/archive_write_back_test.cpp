// The write-back: a new container is written beside the old one and takes
// its place only when complete; a failure leaves the old archive, its file
// and the catalog as they were. Also the room check for the new container
// and a write-back that gives way to other tasks.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fs/listing/dir_entry.h"
#include "fs/native/native_file_system.h"
#include "tests/archive/support/archive_fixture.h"
#include "tests/fs/support/native_scratch.h"

// Each test opens a small fake archive, changes it through WriteMember or DeleteFile, runs the
// write-back, and then compares the container's bytes, stray files, messages and member contents.
// The first tests work on the fixture's outer_ file system, which can be told to fail; the native
// ones use a scratch folder on a real drive. There, failures are injected by swapping entries in
// g_NativeFileCalls and g_ArchiveHooks, which are shared by the whole program and must be reset
// afterwards. Those hooks are plain functions, so they pass what they saw to the test through the
// globals g_flush, g_intruder and g_failure.
uint32_t FakeClock::now = 0;

namespace {

class WriteBackTest : public ArchiveTest {};

// The failure is armed only after WriteMember has succeeded, so it can hit only the write-back. It
// is cleared before the reads and before the second write-back, which has to succeed.
TEST_F(WriteBackTest, AFailedWriteLeavesTheOldArchiveByteIdenticalAndSaysSo) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "keep.txt", "kept member"},
                                    {kFakeTypeDirectory, "d/", "", 0x10}}));
    // Taken before the change, so the later comparison also shows that WriteMember itself leaves
    // the container alone.
    const std::string before = outer_->FileBytes(kArchivePath);
    ASSERT_TRUE(WriteMember("\\added.txt", std::string(5000, 'a')));
    messages().clear();
    outer_->FailNext(MemOp::WriteFile, -1);
    RunWriteBacks();
    outer_->ClearFailures();

    EXPECT_EQ(outer_->FileBytes(kArchivePath), before);
    EXPECT_TRUE(Leftovers().empty());
    ASSERT_EQ(messages().size(), 1u);
    // A find result of 0 means the message begins with this text, not merely that it contains it.
    EXPECT_EQ(messages()[0].find(Str(GetText(kFakeCommitFailedText))), 0u);
    EXPECT_NE(messages()[0].find("C:\\OUTER.ZIP:\\A.VAR"), std::string::npos);
    // The archive's root is written with a colon after the file name; the message must name the
    // file, without that colon.
    EXPECT_EQ(messages()[0].find("A.VAR:"), std::string::npos);
    // The catalog still holds the change; every member still reads.
    EXPECT_EQ(archive_->ModifyState(), kModifyReadable);
    std::string bytes;
    // The container still has its old bytes here, so this member's data must come from somewhere
    // other than the container.
    ASSERT_TRUE(ReadMember("\\added.txt", &bytes));
    EXPECT_EQ(bytes, std::string(5000, 'a'));
    ASSERT_TRUE(ReadMember("\\keep.txt", &bytes));
    EXPECT_EQ(bytes, "kept member");

    // The next change writes everything back.
    messages().clear();
    ASSERT_TRUE(WriteMember("\\second.txt", "2"));
    RunWriteBacks();
    EXPECT_TRUE(messages().empty());
    std::vector<std::string> names;
    for (const FakeRecord& r : StoredRecords()) names.push_back(r.name);
    // Files come in name order with the directory after them, so new members are merged into place
    // rather than appended. The member from the failed write-back is stored together with the
    // later one.
    EXPECT_EQ(names, (std::vector<std::string>{"added.txt", "keep.txt", "second.txt", "d/"}));
}

TEST_F(WriteBackTest, AFailedReplaceKeepsTheOldFileAndRemovesTheNewOne) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "keep.txt", "kept"}}));
    const std::string before = outer_->FileBytes(kArchivePath);
    ASSERT_TRUE(WriteMember("\\b", "b"));
    messages().clear();
    // The old file cannot step aside for the new one.
    outer_->FailNext(MemOp::RenameFile, 1);
    RunWriteBacks();
    // The failing call is the rename, not a write, so the empty list of leftovers shows that the
    // new container is removed again after it was written.
    EXPECT_EQ(outer_->FileBytes(kArchivePath), before);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(messages().size(), 1u);
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\keep.txt", &bytes));
    EXPECT_EQ(bytes, "kept");
}

// Whichever step of putting the new file in the old one's place fails, a
// complete archive stays under the archive's name and every member reads.
TEST_F(WriteBackTest, AFailingReplaceStepNeverLosesTheArchive) {
    // Every pass opens a fresh archive, so a step's failure cannot colour the next one.
    for (int failingStep = 1; failingStep <= 4; ++failingStep) {
        SCOPED_TRACE(failingStep);
        ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "keep.txt", "kept"}}));
        const std::string before = outer_->FileBytes(kArchivePath);
        ASSERT_TRUE(WriteMember("\\b", "bb"));
        messages().clear();
        outer_->FailReplaceStep(failingStep);
        RunWriteBacks();
        // Step 0 names no step of the loop and ends the injection, so the checks and the clean-up
        // below run on a file system that works.
        outer_->FailReplaceStep(0);

        const std::string after = outer_->FileBytes(kArchivePath);
        std::vector<FakeRecord> records;
        ASSERT_TRUE(ParseFakeArchive(after, &records));
        // Either outcome is accepted: the old bytes unchanged, or the new container with both
        // members. What is ruled out is a file that does not parse, or an old archive that stays
        // without a message.
        if (after == before) {
            // The old archive stayed, and the user is told.
            EXPECT_EQ(messages().size(), 1u);
        } else {
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(records[0].name, "b");
        }
        // One stray file is tolerated here, unlike in the other failure tests, because a step that
        // fails may leave a file that could not be moved or removed.
        EXPECT_LE(Leftovers().size(), 1u);
        std::string bytes;
        ASSERT_TRUE(ReadMember("\\keep.txt", &bytes));
        EXPECT_EQ(bytes, "kept");
        ASSERT_TRUE(ReadMember("\\b", &bytes));
        EXPECT_EQ(bytes, "bb");
        // The archive is closed before the stray files are removed, and they are removed so that
        // the next pass counts only its own.
        CloseArchive();
        for (const std::string& name : Leftovers()) outer_->Remove(("\\" + name).c_str());
    }
}

TEST_F(WriteBackTest, TheNewFileKeepsTheArchiveFilesAttributesAndCreationTime) {
    // The file is put in place by hand because it needs attributes of its own; Reopen below then
    // opens it as the archive.
    outer_->AddFile(kArchivePath, FakeArchiveBytes({{kFakeTypeFile, "a", "1"}}), 0x26);
    DateTime created;
    created.SetValue(0x01C0000000000000ull);
    DateTime unset;
    unset.InitNull();
    ASSERT_TRUE(outer_->SetTimes(kArchivePath, created, unset, unset));
    ASSERT_NE(nullptr, Reopen());
    ASSERT_TRUE(WriteMember("\\b", "2"));
    RunWriteBacks();
    ASSERT_EQ(archive_->completedCommits, 1);
    EXPECT_EQ(StoredRecords().size(), 2u);
    // The mask 0x27 is 0x26 plus bit 0x01, so the check also fails if the new file gains that bit.
    // Bits outside the mask are ignored.
    EXPECT_EQ(outer_->StoredAttributes(kArchivePath) & 0x27u, 0x26u);
    ArcPath path(outer_, kArchivePath);
    outer_->Lock();
    DirEntry* entry = outer_->GetEntry(path);
    // The lock is given back before the ASSERT, because a failing ASSERT returns from the test at
    // once and would leave the file system locked.
    outer_->Unlock();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->creationTime.Value(), created.Value());
    // The entry belongs to the caller.
    delete entry;
}

TEST_F(WriteBackTest, ADeletedMemberIsGoneAfterTheWriteBackAndTheFileShrinks) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", std::string(1000, 'a')},
                                    {kFakeTypeFile, "b", "bb"},
                                    {kFakeTypeFile, "sub/c", "ccc"}}));
    const size_t before = outer_->FileBytes(kArchivePath).size();
    ArcPath a("\\a");
    archive_->Lock();
    ASSERT_EQ(archive_->DeleteFile(a, 0), 1);
    archive_->Unlock();
    RunWriteBacks();
    const std::vector<FakeRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "b");
    EXPECT_EQ(records[1].name, "sub/c");
    // This member lies at a new offset once "a" is gone, so its bytes show that data was copied
    // from the right place in the old container.
    EXPECT_EQ(records[1].packed, "ccc");
    // Exactly one record disappears: 1000 bytes of data, the fixed header and the one-byte name
    // "a".
    EXPECT_EQ(outer_->FileBytes(kArchivePath).size(), before - 1000 - kFakeHeaderBytes - 1);
    // The archive's own idea of where the container ends must follow the new file, not the old
    // one.
    EXPECT_EQ(archive_->ArchiveEnd(), int64_t(outer_->FileBytes(kArchivePath).size()));
}

TEST_F(WriteBackTest, AWriteBackThatGivesWayResumesWithTheSameResult) {
    std::vector<FakeMember> members;
    // The lengths run from 100 to 105, all different, so members swapped or cut short by a resume
    // would show.
    for (int i = 0; i < 6; ++i) members.push_back({kFakeTypeFile, "m" + std::to_string(i), std::string(100 + i, 'x')});
    ASSERT_NE(nullptr, OpenArchive(members));
    ASSERT_TRUE(WriteMember("\\new", "new member"));
    archive_->yieldEveryMember = true;
    RunWriteBacks();
    // One pause for each member written: six old ones and the new one make 7.
    EXPECT_EQ(archive_->commitYields, 7);
    EXPECT_EQ(archive_->completedCommits, 1);
    const std::vector<FakeRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 7u);
    // "m0" to "m5" sort before "new", so the old members are records 0 to 5 and the new one is
    // record 6.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(records[size_t(i)].packed, std::string(100 + i, 'x'));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(WriteBackTest, AChangeDuringAPausedWriteBackStartsItAfresh) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}, {kFakeTypeFile, "b", "2"}, {kFakeTypeFile, "c", "3"}}));
    ASSERT_TRUE(WriteMember("\\d", "4"));
    // The write-back stops after its first member, as if a task waited.
    archive_->yieldEveryMember = true;
    archive_->Lock();
    // A result of 0 with CommitInProgress still true means paused, not failed. The single leftover
    // is the half-written new container.
    EXPECT_EQ(archive_->CommitArchive(), 0);
    EXPECT_TRUE(archive_->CommitInProgress());
    EXPECT_EQ(Leftovers().size(), 1u);
    // That task deletes a member meanwhile.
    ArcPath b("\\b");
    // The half-written container was laid out for a catalog that still had "b", so carrying on
    // with it would store a deleted member.
    ASSERT_EQ(archive_->DeleteFile(b, 0), 1);
    archive_->Unlock();
    archive_->yieldEveryMember = false;
    RunWriteBacks();
    EXPECT_FALSE(archive_->CommitInProgress());
    std::vector<std::string> names;
    for (const FakeRecord& r : StoredRecords()) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "d"}));
    // The half-written container of the abandoned attempt has to be gone as well, not just the
    // finished one moved into place.
    EXPECT_TRUE(Leftovers().empty());
}

// Bytes that do not compress.
std::string Noise(size_t length) {
    std::string bytes(length, '\0');
    // A fixed seed gives the same bytes on every run, so the test cannot pass or fail by chance.
    // The unsigned arithmetic wraps at 32 bits by definition.
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods (the lowest byte after 256
        // steps), which would compress. Bits 23 to 30 are used instead.
        c = char(state >> 23);
    }
    return bytes;
}

TEST_F(WriteBackTest, NoRoomForTheNewContainerRefusesTheChangeEarly) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    const std::string before = outer_->FileBytes(kArchivePath);
    // The space is the old container's size plus 100 bytes. A new container with 4000 more
    // incompressible bytes cannot fit, while one with an empty member can.
    outer_->SetSpace(before.size() + 100, 1u << 20);
    messages().clear();
    // The refusal comes from the change itself; no write-back has run yet.
    EXPECT_FALSE(WriteMember("\\big", Noise(4000)));
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrDiskFull)));
    ArcPath big("\\big");
    // A refused member leaves no trace: no catalog entry, and the container's end where it was.
    EXPECT_EQ(archive_->FindEntry(big), nullptr);
    EXPECT_EQ(archive_->ArchiveEnd(), int64_t(before.size()));
    // A small member still fits.
    messages().clear();
    EXPECT_TRUE(WriteMember("\\s", ""));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(archive_->TruncateContainer(), 1);
    outer_->SetSpace(0, 1u << 20);
    // The same call answered 1 above; only the space has changed, so its result is the room
    // check's answer.
    EXPECT_EQ(archive_->TruncateContainer(), 0);
}

TEST_F(WriteBackTest, AnArchiveWhoseFileIsInUseIsNotPrepared) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "a", "1"}}));
    // Another reader of the archive file.
    FileStream other;
    ArcPath path(outer_, kArchivePath);
    ASSERT_TRUE(other.Open(outer_, path, FileStream::kModeRead, 4));
    messages().clear();
    EXPECT_FALSE(WriteMember("\\b", "2"));
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrDriveNotReady)));
    // The refusal comes while the change is being prepared, and whatever was taken for it must be
    // given back, or a later change would find the compressor still held.
    EXPECT_FALSE(archive_->HoldsCompressor());
    EXPECT_EQ(archive_->ModifyState(), kModifyReadable);
    // Once the other reader is gone, changes work again.
    other.Close();
    EXPECT_TRUE(WriteMember("\\b", "2"));
    RunWriteBacks();
    EXPECT_EQ(StoredRecords().size(), 2u);
}

// The bytes of a file of the host ("" when it cannot be read).
std::string HostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same on a real drive: the new file replaces the old one through the
// system's replacing rename.
class NativeWriteBackTest : public ArchiveTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the scratch drive lives entirely
        // within it.
        ArchiveTest::SetUp();
        scratch_.Open("arcwb");
        native_ = scratch_.FileSystemOf();
        native_->SetErrorReportMode(kReportNothing);
    }
    void TearDown() override {
        // The archive is closed before its file is deleted and the scratch folder closed, so that
        // nothing still holds A.VAR open. The file calls are reset here too, because a failing
        // ASSERT can leave a test before its own reset.
        CloseNative();
        DeleteFileA(scratch_.Host("\\A.VAR").c_str());
        scratch_.Close();
        ResetNativeFileCalls();
        ArchiveTest::TearDown();
    }
    FakeArchive* OpenNative(const std::vector<FakeMember>& members) {
        const std::string bytes = FakeArchiveBytes(members);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the archive opens it.
        std::ofstream(scratch_.Host("\\A.VAR"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        FileStream* stream = new FileStream;
        ArcPath path(native_, scratch_.Inner("\\A.VAR").c_str());
        if (!stream->Open(native_, path, FileStream::kModeRead, 7)) {
            // Until FakeArchive::Open receives the stream it is still owned here, so a failed open
            // must free it.
            delete stream;
            return nullptr;
        }
        // The colon after the file name marks the inside of the archive, the root its members hang
        // from.
        const std::string rootText = scratch_.Host("\\A.VAR:");
        RcString root;
        root.InitCStr(rootText.c_str());
        archive_ = FakeArchive::Open(root, stream);
        root.Release();
        return archive_;
    }
    void CloseNative() { CloseArchive(); }
    std::string HostBytes() { return HostFile(scratch_.Host("\\A.VAR")); }
    std::vector<std::string> HostNames() {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(scratch_.Host("\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            // This drops the "." and ".." entries, and with them any other name that starts with a
            // dot.
            if (found.cFileName[0] != '.') names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    }

    NativeScratch scratch_;
    FileSystem* native_ = nullptr;
};

BOOL WINAPI RefusingWrite(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    // The system's error code is read after a FALSE result, so it has to be set here for the
    // failure to look like a full disk.
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_F(NativeWriteBackTest, TheNewContainerReplacesTheOldFile) {
    ASSERT_NE(nullptr, OpenNative({{kFakeTypeFile, "old", "old data"}}));
    ASSERT_TRUE(WriteMember("\\fresh", std::string(3000, 'f')));
    RunWriteBacks();
    EXPECT_EQ(archive_->completedCommits, 1);
    std::vector<FakeRecord> records;
    ASSERT_TRUE(ParseFakeArchive(HostBytes(), &records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "fresh");
    EXPECT_EQ(records[1].packed, "old data");
    // The exact listing shows that neither the temporary file nor a set-aside old one remains.
    EXPECT_EQ(HostNames(), std::vector<std::string>{"A.VAR"});
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\old", &bytes));
    EXPECT_EQ(bytes, "old data");
    EXPECT_TRUE(messages().empty());
}

// What the disk held when the new container was flushed.
struct FlushSeen {
    int calls = 0;
    bool sameFileAsArchive = false;
    std::string flushedBytes;
    // Another writer was refused the archive file while the new one was
    // flushed.
    bool archiveRefusedWriters = false;
    // What RecordingFlush returns to the write-back: 1 for flushed, 0 for failed.
    int answer = 1;
    // Filled in by the test beforehand, since the hook receives only the new file's handle.
    std::string archivePath;
};
FlushSeen g_flush;

// The whole file behind an open handle, read through it; its position is
// put back afterwards.
std::string BytesThroughHandle(HANDLE file) {
    LARGE_INTEGER zero = {};
    LARGE_INTEGER position = {};
    // Moving by zero from the current position changes nothing and only reports where the handle
    // stands.
    SetFilePointerEx(file, zero, &position, FILE_CURRENT);
    SetFilePointerEx(file, zero, nullptr, FILE_BEGIN);
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
    // The write-back goes on using this handle, so it must not notice the reading.
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return bytes;
}

// Whether the handle's file is the one at path (same volume and file index).
bool IsFileAt(HANDLE file, const std::string& path) {
    // Access 0 asks only for the file's information, so the open succeeds even while another
    // handle refuses to share reading or writing.
    HANDLE other = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (other == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a = {};
    BY_HANDLE_FILE_INFORMATION b = {};
    // Both handles stay open during the comparison, because a file index identifies a file only as
    // long as that file exists.
    const bool same = GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(other, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(other);
    return same;
}

int RecordingFlush(FileHandle file) {
    ++g_flush.calls;
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    g_flush.sameFileAsArchive = IsFileAt(handle, g_flush.archivePath);
    g_flush.flushedBytes = BytesThroughHandle(handle);
    // The probe shares everything itself, so a sharing violation can only come from a handle that
    // is already open on the archive file.
    HANDLE writer = CreateFileA(g_flush.archivePath.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    g_flush.archiveRefusedWriters = writer == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    // A probe that did get in is closed at once, or it could stand in the way of the replacement
    // that follows.
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    return g_flush.answer;
}

TEST_F(NativeWriteBackTest, TheCompleteNewFileReachesTheDiskBeforeItReplacesTheOldOne) {
    // The first pass lets the flush succeed and the second makes it fail; all else is the same.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        ASSERT_NE(nullptr, OpenNative({{kFakeTypeFile, "old", "old data"}}));
        const std::string before = HostBytes();
        ASSERT_TRUE(WriteMember("\\fresh", "fresh data"));
        g_flush = FlushSeen();
        g_flush.answer = answer;
        g_flush.archivePath = scratch_.Host("\\A.VAR");
        g_ArchiveHooks.flushToDisk = RecordingFlush;
        messages().clear();
        RunWriteBacks();
        ResetArchiveHooks();
        // The reset also drops the fixture's message recorder, so it is put back for the checks
        // below and the next pass.
        g_ArchiveHooks.showMessage = Record;

        ASSERT_EQ(g_flush.calls, 1);
        // The flush must be given the new container, not the file that is still the archive.
        EXPECT_FALSE(g_flush.sameFileAsArchive);
        EXPECT_TRUE(g_flush.archiveRefusedWriters);
        std::vector<FakeRecord> records;
        // The bytes seen at the flush already form a whole archive with both members. In the
        // successful pass the final file equals them, so nothing is written after the flush.
        ASSERT_TRUE(ParseFakeArchive(g_flush.flushedBytes, &records));
        EXPECT_EQ(records.size(), 2u);
        // Only a file that reached the disk takes the archive's place.
        EXPECT_EQ(HostBytes(), answer ? g_flush.flushedBytes : before);
        EXPECT_EQ(messages().size(), answer ? 0u : 1u);
        EXPECT_EQ(HostNames(), std::vector<std::string>{"A.VAR"});
        std::string bytes;
        ASSERT_TRUE(ReadMember("\\fresh", &bytes));
        EXPECT_EQ(bytes, "fresh data");
        // The next pass writes A.VAR anew, so this one's archive must let go of it first.
        CloseNative();
    }
}

// Another process that makes a file under the temporary name the write-back
// just found free: its file arrives right before the new container's open.
struct Intruder {
    std::string folder;  // Win32 path of the archive's folder, with '\\'
    std::string path;    // the file it made
    // Only the first matching open is intruded on, so an attempt under another name can succeed.
    bool done = false;
};
Intruder g_intruder;
const char kIntruderBytes[] = "another process's file";

HANDLE WINAPI IntrudingCreate(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
    const std::string path = name;
    // Matches an open for writing, below the archive's folder, whose path contains the temporary
    // name's mark. Case is ignored in the folder part, as Windows paths do not depend on it.
    if (!g_intruder.done && (access & GENERIC_WRITE) && path.size() > g_intruder.folder.size() &&
        _strnicmp(path.c_str(), g_intruder.folder.c_str(), g_intruder.folder.size()) == 0 &&
        path.find("VEL_") != std::string::npos) {
        g_intruder.done = true;
        g_intruder.path = path;
        // The temporary stream closes the file before the real open below, which therefore meets
        // an existing file that nobody holds.
        std::ofstream(path, std::ios::binary) << kIntruderBytes;
    }
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

TEST_F(NativeWriteBackTest, AFileThatTakesTheNewNameMeanwhileIsNeverOverwritten) {
    ASSERT_NE(nullptr, OpenNative({{kFakeTypeFile, "old", "old data"}}));
    ASSERT_TRUE(WriteMember("\\fresh", "fresh data"));
    g_intruder = Intruder();
    g_intruder.folder = scratch_.Host("\\");
    // Installed only now, so that creating the archive and writing the member go through
    // untouched.
    g_NativeFileCalls.createFile = IntrudingCreate;
    RunWriteBacks();
    ResetNativeFileCalls();

    ASSERT_TRUE(g_intruder.done);
    EXPECT_EQ(HostFile(g_intruder.path), kIntruderBytes);
    std::vector<FakeRecord> records;
    ASSERT_TRUE(ParseFakeArchive(HostBytes(), &records));
    EXPECT_EQ(records.size(), 2u);
    // Running into a taken name is not an error for the user: the write-back finishes under
    // another one without a message.
    EXPECT_TRUE(messages().empty());
    const std::string intruderName = g_intruder.path.substr(g_intruder.folder.size());
    std::vector<std::string> expected = {"A.VAR", intruderName};
    std::vector<std::string> names = HostNames();
    // The system promises no order for a directory listing, so both lists are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The fixture's clean-up deletes only A.VAR, so the extra file is removed here.
    DeleteFileA(g_intruder.path.c_str());
}

TEST_F(NativeWriteBackTest, AFailedWriteLeavesTheOldFileByteIdentical) {
    ASSERT_NE(nullptr, OpenNative({{kFakeTypeFile, "old", "old data"}}));
    const std::string before = HostBytes();
    ASSERT_TRUE(WriteMember("\\fresh", std::string(30000, 'f')));
    // Every write through the file calls now fails, but only after WriteMember has already taken
    // the member's data.
    g_NativeFileCalls.writeFile = RefusingWrite;
    RunWriteBacks();
    ResetNativeFileCalls();
    EXPECT_EQ(HostBytes(), before);
    EXPECT_EQ(HostNames(), std::vector<std::string>{"A.VAR"});
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].find(Str(GetText(kFakeCommitFailedText))), 0u);
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\old", &bytes));
    EXPECT_EQ(bytes, "old data");
}

struct WriteBackFailure {
    std::string file;
    int32_t error = 0;
    int32_t fileError = 0;
    int calls = 0;
};
WriteBackFailure g_failure;

void RecordWriteBackFailure(const RcString& archiveFile, int32_t error, int32_t fileError) {
    // The text is copied, because the test reads it long after this call has returned.
    g_failure.file = archiveFile.CStr();
    g_failure.error = error;
    g_failure.fileError = fileError;
    ++g_failure.calls;
}

TEST_F(NativeWriteBackTest, AWriteBackOntoAFullDiskTellsTheArchiveAndTheCause) {
    ASSERT_NE(nullptr, OpenNative({{kFakeTypeFile, "old", "old data"}}));
    const std::string before = HostBytes();
    ASSERT_TRUE(WriteMember("\\fresh", std::string(30000, 'f')));
    g_failure = WriteBackFailure();
    g_ArchiveHooks.writeBackFailed = RecordWriteBackFailure;
    g_NativeFileCalls.writeFile = RefusingWrite;
    RunWriteBacks();
    ResetNativeFileCalls();
    ResetArchiveHooks();
    g_ArchiveHooks.showMessage = Record;

    EXPECT_EQ(HostBytes(), before);
    ASSERT_EQ(g_failure.calls, 1);
    // The file's own path is reported, without the colon that OpenNative appends for the archive's
    // root.
    EXPECT_EQ(g_failure.file, scratch_.Host("\\A.VAR"));
    EXPECT_EQ(g_failure.error, kErrDiskFull);
    // One cause in two sets of codes: the refused write's ERROR_DISK_FULL must come through both
    // as the archive's error and as the file error.
    EXPECT_EQ(g_failure.fileError, kFileErrDiskFull);
}

}  // namespace
