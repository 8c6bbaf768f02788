// Adding members and writing the archive back: methods and versions of new
// members, replacement, what a write-back keeps (stub, trailing bytes, data
// descriptors, extra fields) and drops (garbage), and that a failed
// write-back leaves the old file as it was.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "foundation/tasks/tasks.h"
#include "fs/file_errors.h"

#include "tests/archive/zip_test_fixture.h"

namespace {

// Looks a member up by the name bytes stored in the archive, so callers write "a/text.txt" with a
// forward slash, not the "\a\text.txt" they added. The result points into the vector and is good
// as long as the vector lives unchanged; null means not found, so callers assert it before they
// dereference it.
const WrittenMember* FindWritten(const std::vector<WrittenMember>& members, const std::string& name) {
    for (const WrittenMember& m : members) {
        if (m.name == name) return &m;
    }
    return nullptr;
}

TEST_F(ZipArchiveTest, AddedMembersAreDeflatedOrStoredAndReadBackAfterTheWriteBack) {
    TestZip zip;
    zip.members = {Stored("a/old.txt", "old member")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    // The two samples lie on either side of the packing decision: 20000 repetitive bytes must pack
    // to less than 2000, while 3000 random bytes do not shrink and must come out at 3000.
    const std::string text = Compressible(20000);
    const std::string noise = Random(3000, 7);
    EXPECT_EQ(kErrNone, Add("\\a\\text.txt", text));
    EXPECT_EQ(kErrNone, Add("\\noise.bin", noise));
    EXPECT_EQ(kErrNone, Add("\\empty.txt", ""));
    // Extract returns its error as text in place of the content. The failed attempt may leave a
    // message, so the list is cleared before the check for no messages after the write-back.
    EXPECT_EQ("<error 11013>", Extract("\\missing.txt"));
    ZipMessages().clear();
    EXPECT_EQ(text, Extract("\\a\\text.txt"));
    // The size has to be read before the write-back: it is the archive's forecast with its pending
    // members counted in, and the finished file must match it to the byte.
    const int64_t expectedSize = archive_->ArchiveEndBytes();
    WriteBack();
    EXPECT_TRUE(ZipMessages().empty());
    EXPECT_EQ(expectedSize, int64_t(ArchiveBytes().size()));

    std::vector<WrittenMember> written;
    ASSERT_TRUE(ParseWrittenZip(ArchiveBytes(), &written));
    ASSERT_EQ(4u, written.size());
    const WrittenMember* deflated = FindWritten(written, "a/text.txt");
    const WrittenMember* stored = FindWritten(written, "noise.bin");
    const WrittenMember* empty = FindWritten(written, "empty.txt");
    ASSERT_TRUE(deflated && stored && empty);
    EXPECT_EQ(8, deflated->local.method);
    EXPECT_EQ(20, deflated->local.versionNeeded);
    EXPECT_LT(deflated->central.packedSize, 2000u);
    // Deflating made it larger: stored, version 1.0.
    EXPECT_EQ(0, stored->local.method);
    EXPECT_EQ(10, stored->local.versionNeeded);
    EXPECT_EQ(3000u, stored->central.packedSize);
    EXPECT_EQ(0u, empty->central.size);
    EXPECT_EQ(0x20u, stored->central.externalAttributes);
    // Without a data descriptor a reader may rely on the local header alone, so the CRC and packed
    // size there must be the final values, equal to those in the central directory.
    for (const WrittenMember& m : written) {
        EXPECT_EQ(m.central.crc, m.local.crc) << m.name;
        EXPECT_EQ(m.central.packedSize, m.local.packedSize) << m.name;
    }

    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ("old member", Extract("\\a\\old.txt"));
    EXPECT_EQ(text, Extract("\\a\\text.txt"));
    EXPECT_EQ(noise, Extract("\\noise.bin"));
    EXPECT_EQ("", Extract("\\empty.txt"));
}

TEST_F(ZipArchiveTest, ReplacingAMemberKeepsItsExtraFieldsCommentAndAttributes) {
    TestZip zip;
    TestMember m = Stored("keep.txt", "first version");
    // The two extra fields differ in content and length, so a write-back that copied one in place
    // of the other would show. The explicit lengths 9 and 5 are needed because the literals
    // contain zero bytes, where a conversion from a plain C string would stop.
    m.localExtra = std::string("\x55\x54\x05\x00\x01\x11\x22\x33\x44", 9);
    m.centralExtra = std::string("\x55\x54\x01\x00\x07", 5);
    m.comment = "a member comment";
    m.external = 0x81A40021;  // permissions of another host, read-only, archive
    m.madeBy = 0x0314;
    zip.members = {m};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));

    FileNameString path = ArchivePath("\\keep.txt");
    archive_->Lock();
    const FileHandle handle = archive_->OpenFile(path, kArchiveOpenReadWrite);
    ASSERT_NE(kInvalidFileHandle, handle);
    // Cuts the 13 old bytes away first, so the member holds just what is written next.
    archive_->SetEndOfFile(handle, 0);
    const std::string second = Compressible(5000);
    archive_->WriteFile(handle, second.data(), int32_t(second.size()));
    EXPECT_EQ(1, archive_->CloseFile(handle, 0));
    archive_->Unlock();
    path.Release();
    WriteBack();

    const std::string bytes = ArchiveBytes();
    std::vector<WrittenMember> written;
    ASSERT_TRUE(ParseWrittenZip(bytes, &written));
    ASSERT_EQ(1u, written.size());
    const WrittenMember& w = written[0];
    // External attributes and host byte come from the old entry: 0x0314 >> 8 is 3. The method does
    // not: the old member was stored (0), the 5000 new bytes are deflated (8).
    EXPECT_EQ(0x81A40021u, w.central.externalAttributes);
    EXPECT_EQ(0x03, w.central.versionMadeBy >> 8);
    EXPECT_EQ(8, w.central.method);
    // In a local header the extra field follows the fixed part and the name, so its place is the
    // sum of the three. The length comes from the written header; a field that was dropped or had
    // grown makes the substring differ from the 9 bytes expected.
    const size_t local = size_t(w.localOffset) + kZipLocalHeaderSize + w.local.nameLength;
    EXPECT_EQ(m.localExtra, bytes.substr(local, w.local.extraLength));
    // With a single member the first central signature found belongs to it. Behind the fixed part
    // and the name come the extra field and then the comment, which is why the next check compares
    // both as one piece.
    const size_t central = bytes.find(std::string("PK\1\2", 4)) + kZipCentralHeaderSize + w.central.nameLength;
    EXPECT_EQ(m.centralExtra + m.comment, bytes.substr(central, m.centralExtra.size() + m.comment.size()));
    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ(second, Extract("\\keep.txt"));
}

TEST_F(ZipArchiveTest, WriteBackKeepsDescriptorsStubAndTrailingBytesAndDropsGarbage) {
    TestZip zip;
    zip.stub.assign(20 * 1024, 'S');
    zip.offsetsFromArchiveStart = true;
    // An encrypted member whose descriptor has no signature in front, so the write-back cannot
    // find the descriptor by looking for one and still has to carry it over.
    TestMember streamed = Stored("streamed.txt", "written by a streaming tool");
    streamed.flags = kZipFlagDescriptor;
    streamed.descriptorSignature = false;
    streamed.password = "pw";
    TestMember plain = Stored("plain.txt", "plain");
    plain.garbageAfter = "GARBAGE-GARBAGE";
    zip.members = {streamed, plain};
    zip.comment = "archive comment";
    zip.trailing = "TRAILING";
    const std::string original = zip.Build();
    ASSERT_NE(nullptr, OpenBytes(original));
    EXPECT_EQ(kErrNone, Add("\\added.txt", "x"));
    WriteBack();

    const std::string bytes = ArchiveBytes();
    EXPECT_EQ(zip.stub, bytes.substr(0, zip.stub.size()));
    EXPECT_EQ(std::string::npos, bytes.find("GARBAGE"));
    const std::string tail = "archive comment" + std::string("TRAILING");
    EXPECT_EQ(tail, bytes.substr(bytes.size() - tail.size()));
    std::vector<WrittenMember> written;
    ASSERT_TRUE(ParseWrittenZip(bytes, &written));
    ASSERT_EQ(3u, written.size());
    const WrittenMember* kept = FindWritten(written, "streamed.txt");
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->local.flags & kZipFlagDescriptor);
    EXPECT_TRUE(kept->hasDescriptor);
    // The stub is 20480 bytes long and the first member starts right behind it, so its offset in
    // the file is 20480.
    EXPECT_EQ(int64_t(zip.stub.size()), kept->localOffset);

    ASSERT_NE(nullptr, Reopen());
    // The password goes in with 0 here, as it serves for reading. The second write-back depends on
    // that: had the repeated addition been encrypted, it would be 12 bytes longer and the sizes
    // would differ.
    Text password("pw");
    archive_->SetPassword(password, 0);
    EXPECT_EQ("written by a streaming tool", Extract("\\streamed.txt"));
    EXPECT_EQ("plain", Extract("\\plain.txt"));
    EXPECT_EQ(0, archive_->IsPlainArchive());
    // Nothing left to drop: another write-back gives the same bytes.
    EXPECT_EQ(kErrNone, Add("\\added.txt", "x"));
    WriteBack();
    EXPECT_EQ(bytes.size(), ArchiveBytes().size());
}

// An archive with everything a write-back must account for: a stub, extra
// fields and comments, a member with a 12-byte data descriptor, a stored
// directory, a label, the archive comment and bytes behind it.
TestZip RichArchive() {
    TestZip zip;
    zip.stub = "STUB-BYTES";
    zip.offsetsFromArchiveStart = true;
    TestMember keep = Stored("keep.txt", "kept member");
    keep.localExtra = std::string("\x55\x54\x05\x00\x01\x11\x22\x33\x44", 9);
    keep.centralExtra = std::string("\x55\x54\x01\x00\x07", 5);
    keep.comment = "member comment";
    TestMember streamed = Stored("streamed.txt", "streamed member");
    streamed.flags = kZipFlagDescriptor;
    streamed.descriptorSignature = false;
    // Directory and label are told apart from files by their DOS attributes, 0x10 for a directory
    // and 0x08 for a volume label. Both carry a comment, which adds to the size of the central
    // directory.
    TestMember dir = Stored("dir/", "");
    dir.external = 0x10;
    dir.comment = "directory comment";
    TestMember inner = Stored("dir/inner.txt", "inner");
    inner.centralExtra = std::string("\x0a\x00\x02\x00\x01\x02", 6);
    TestMember label = Stored("DISK", "");
    label.external = 0x08;
    label.comment = "label comment";
    zip.members = {keep, streamed, dir, inner, label};
    zip.comment = "archive comment";
    zip.trailing = "TRAILING";
    return zip;
}

// One change and the name it has in failure messages. The change is run on a freshly opened
// archive that is not locked, so it has to take the lock itself or go through a helper that does.
struct ChangeCase {
    const char* what;
    std::function<void(ZipArchive*)> change;
};

FileNameString PathIn(ZipArchive* archive, const char* path) { return MemPath(archive, path); }

// For each case the archive is built anew, changed, and asked for its size; that figure must equal
// the length of the file then written, and the reopened archive must come to the same figure from
// what it reads.
TEST_F(ZipArchiveTest, ArchiveEndIsTheSizeOfTheWrittenFileAfterEveryKindOfChange) {
    const auto add = [this](const char* path, std::string data) {
        return [this, path, data](ZipArchive*) { EXPECT_EQ(kErrNone, Add(path, data)); };
    };
    // Wraps an operation on one path with what it needs around it: the name, the lock and the
    // release of both. Nonzero counts as success, so an operation with another kind of result has
    // to be turned into 1 or 0.
    const auto onPath = [](const char* path, std::function<int(ZipArchive*, const FileNameString&)> call) {
        return [path, call](ZipArchive* archive) {
            FileNameString inner = PathIn(archive, path);
            archive->Lock();
            EXPECT_NE(0, call(archive, inner));
            archive->Unlock();
            inner.Release();
        };
    };
    const auto label = [](const char* text) {
        return [text](ZipArchive* archive) {
            Text label(text);
            archive->Lock();
            EXPECT_EQ(1, archive->SetVolumeLabel(label));
            archive->Unlock();
        };
    };
    const std::vector<ChangeCase> cases = {
        {"replacing a member with extra fields and a comment", add("\\keep.txt", Compressible(3000))},
        {"replacing a member with a data descriptor", add("\\streamed.txt", "x")},
        {"a new member", add("\\dir\\new.txt", "new")},
        {"deleting a member with extra fields", onPath("\\keep.txt", [](ZipArchive* a, const FileNameString& p) {
             return a->DeleteFile(p, 0);
         })},
        {"deleting a member with a data descriptor",
         onPath("\\streamed.txt", [](ZipArchive* a, const FileNameString& p) { return a->DeleteFile(p, 0); })},
        {"moving a member out of its directory",
         onPath("\\dir\\inner.txt",
                [](ZipArchive* a, const FileNameString& p) {
                    FileNameString to = PathIn(a, "\\moved.txt");
                    const int done = a->MoveEntry(p, to);
                    to.Release();
                    return done;
                })},
        {"renaming the directory", [](ZipArchive* archive) {
             // Renaming changes the stored path of what lies below the directory. From "dir" to
             // "longer directory" a path grows by 13 bytes, in the local and in the central
             // header, and for both "dir/" and "dir/inner.txt", which makes 4 x 13 = 52 bytes that
             // the announced size must include.
             FileNameString root = PathIn(archive, "");
             FileNameString from = PathIn(archive, "dir");
             FileNameString to = PathIn(archive, "longer directory");
             archive->Lock();
             EXPECT_EQ(1, archive->RenameEntry(root, from, to));
             archive->Unlock();
             root.Release();
             from.Release();
             to.Release();
         }},
        {"a new directory", onPath("\\dir\\sub", [](ZipArchive* a, const FileNameString& p) {
             return a->CreateDirectory(p);
         })},
        {"attributes", onPath("\\keep.txt", [](ZipArchive* a, const FileNameString& p) {
             // The call returns the attributes, not a success flag, hence the comparison. 0x21 is
             // read-only plus archive.
             return a->SetAttributes(p, 0x21, 0) == 0x21 ? 1 : 0;
         })},
        {"a longer label", label("LONGER LABEL")},
        {"no label", label("")},
    };
    for (const ChangeCase& c : cases) {
        ASSERT_NE(nullptr, OpenBytes(RichArchive().Build())) << c.what;
        c.change(archive_);
        const int64_t announced = archive_->ArchiveEndBytes();
        WriteBack();
        EXPECT_TRUE(ZipMessages().empty()) << c.what << ": " << (ZipMessages().empty() ? "" : ZipMessages()[0]);
        EXPECT_EQ(announced, int64_t(ArchiveBytes().size())) << c.what;
        ASSERT_NE(nullptr, Reopen()) << c.what;
        EXPECT_EQ(int64_t(ArchiveBytes().size()), archive_->ArchiveEndBytes()) << c.what;
    }
}

TEST_F(ZipArchiveTest, ANewTimeLeavesEncryptedMembersWithADescriptorReadable) {
    // Their password check byte is the high byte of the DOS time they were
    // written with.
    TestZip zip;
    TestMember streamed = Stored("streamed.txt", "encrypted while streaming");
    streamed.flags = kZipFlagDescriptor;
    streamed.password = "pw";
    streamed.time = 0x6000;  // 12:00
    zip.members = {streamed, Stored("plain.txt", "plain")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    Text password("pw");
    archive_->SetPassword(password, 0);
    DateTime later;
    // The new time must change the high byte, or the test would show nothing: 12:00 is 0x6000 with
    // high byte 0x60, while 17:30 is 17 * 2048 + 30 * 32 = 0x8BC0 with high byte 0x8B. Taken as
    // the check byte, 0x8B would no longer fit the encrypted data and the right password would be
    // refused.
    later.SetDosDateTime(MakeDosTime(17, 30, 0), MakeDosDate(2025, 1, 1));
    for (const char* path : {"\\streamed.txt", "\\plain.txt"}) {
        FileNameString inner = ArchivePath(path);
        archive_->Lock();
        const FileHandle handle = archive_->OpenFile(inner, kArchiveOpenRead);
        ASSERT_NE(kInvalidFileHandle, handle);
        EXPECT_EQ(1, archive_->SetFileTimes(handle, nullptr, &later, nullptr));
        EXPECT_EQ(1, archive_->CloseFile(handle, 0));
        archive_->Unlock();
        inner.Release();
    }
    EXPECT_EQ("encrypted while streaming", Extract("\\streamed.txt"));
    EXPECT_EQ(kErrNone, Add("\\added.txt", "added"));
    WriteBack();
    ASSERT_NE(nullptr, Reopen());
    // The password belongs to the opened archive and does not survive Reopen.
    archive_->SetPassword(password, 0);
    EXPECT_EQ("encrypted while streaming", Extract("\\streamed.txt"));
    EXPECT_EQ("plain", Extract("\\plain.txt"));
    // Indexing the list is in order here: the streamed operand is evaluated when the check has
    // failed, and then there is at least one message.
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
    // The plain member takes the new time.
    FileNameString plain = ArchivePath("\\plain.txt");
    archive_->Lock();
    DirEntry* entry = archive_->GetEntry(plain);
    archive_->Unlock();
    plain.Release();
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(0, DateTime::Compare(later, entry->lastWriteTime));
    delete entry;
}

TEST_F(ZipArchiveTest, MembersAddedWithAPasswordAreEncrypted) {
    ASSERT_NE(nullptr, OpenBytes(TestZip().Build()));
    Text password("s3cret");
    // With 1 as second argument members added from now on are encrypted; with 0, as after Reopen
    // below, the password serves for reading.
    archive_->SetPassword(password, 1);
    const std::string text = Compressible(4000);
    EXPECT_EQ(kErrNone, Add("\\locked.txt", text));
    EXPECT_EQ(kErrNone, Add("\\tiny.txt", "ab"));
    WriteBack();
    const std::string bytes = ArchiveBytes();
    EXPECT_EQ(std::string::npos, bytes.find("the same words"));
    std::vector<WrittenMember> written;
    ASSERT_TRUE(ParseWrittenZip(bytes, &written));
    ASSERT_EQ(2u, written.size());
    const WrittenMember* tiny = FindWritten(written, "tiny.txt");
    ASSERT_NE(nullptr, tiny);
    // Compared as a whole, not as a bit: the encryption flag must stand alone, with no descriptor
    // flag beside it. Two bytes gain nothing from deflating, so the method stays 0.
    EXPECT_EQ(kZipFlagEncrypted, tiny->local.flags);
    EXPECT_EQ(0, tiny->local.method);
    EXPECT_EQ(20, tiny->local.versionNeeded);  // encrypted: 2.0 although stored
    EXPECT_EQ(14u, tiny->central.packedSize);  // the 12-byte header and 2 bytes

    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ("<error 11013>", Extract("\\locked.txt"));
    ASSERT_EQ(1u, ZipMessages().size());
    EXPECT_NE(std::string::npos, ZipMessages()[0].find("Password is required"));
    archive_->SetPassword(password, 0);
    EXPECT_EQ(text, Extract("\\locked.txt"));
    EXPECT_EQ("ab", Extract("\\tiny.txt"));
}

TEST_F(ZipArchiveTest, FailedWriteBackLeavesTheOldArchiveAsItWas) {
    TestZip zip;
    zip.members = {Stored("old.txt", "old member")};
    const std::string original = zip.Build();
    ASSERT_NE(nullptr, OpenBytes(original));
    EXPECT_EQ(kErrNone, Add("\\new.txt", Compressible(30000)));
    host_->FailNext(MemOp::WriteFile, -1, kErrDiskFull);
    WriteBack();
    // A failure still armed is cleared right after this write-back, as the one further down has to
    // succeed.
    host_->ClearFailures();
    EXPECT_EQ(original, ArchiveBytes());
    ASSERT_FALSE(ZipMessages().empty());
    EXPECT_NE(std::string::npos, ZipMessages().back().find("could not be written")) << ZipMessages().back();
    EXPECT_NE(std::string::npos, ZipMessages().back().find("A.ZIP"));
    std::vector<std::string> left = host_->Names("");
    std::sort(left.begin(), left.end());
    // Nothing beside the archive and SRC may remain, so a partly written file must have been
    // removed again.
    EXPECT_EQ((std::vector<std::string>{"A.ZIP", "SRC"}), left);
    EXPECT_EQ("old member", Extract("\\old.txt"));

    // The archive can be changed and written again.
    ZipMessages().clear();
    EXPECT_EQ(kErrNone, Add("\\again.txt", "again"));
    WriteBack();
    EXPECT_TRUE(ZipMessages().empty());
    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ("old member", Extract("\\old.txt"));
    EXPECT_EQ("again", Extract("\\again.txt"));
}

// A task that uses the archive (through the fixture's helpers, which lock
// it) while the write-back holds it.
struct Visitor {
    std::function<void()> body;
    // The task gets a pointer to a Visitor on the test's stack, so the test must not leave that
    // scope before this flag is set. The task sets it last, after the body has returned.
    bool done = false;
};

void VisitArchive(void* argument) {
    Visitor* visitor = static_cast<Visitor*>(argument);
    visitor->body();
    visitor->done = true;
}

// The first pass lets the waiting task just read, the second lets it add a member. In both, the
// first CommitArchive gives way and returns 0, and the second one completes and returns 1; what
// the file holds afterwards shows whether the addition was taken in.
TEST_F(ZipArchiveTest, WriteBackGivesWayToAWaitingTaskAndGoesOnOrStartsOver) {
    for (int change = 0; change < 2; ++change) {
        TestZip zip;
        zip.members = {Stored("old.txt", "old")};
        ASSERT_NE(nullptr, OpenBytes(zip.Build()));
        for (const char* name : {"\\a.txt", "\\b.txt", "\\c.txt"}) EXPECT_EQ(kErrNone, Add(name, name));
        Visitor visitor;
        std::string read;
        if (change) {
            visitor.body = [&] { EXPECT_EQ(kErrNone, Add("\\d.txt", "made meanwhile")); };
        } else {
            visitor.body = [&] { read = Extract("\\old.txt"); };
        }
        // The lock is taken before the task is created, so the visitor can run up to its own Lock
        // and no further. That makes it certain that someone waits when CommitArchive is called.
        archive_->Lock();
        CreateTask(VisitArchive, &visitor, kTaskOrdinary);
        YieldTask();  // the visitor now waits for the archive
        EXPECT_EQ(0, archive_->CommitArchive());
        archive_->Unlock();
        EXPECT_TRUE(RunUntil([&] { return visitor.done; }));
        archive_->Lock();
        EXPECT_EQ(1, archive_->CommitArchive());
        archive_->Unlock();
        WriteBack();  // gives the queue's reference back
        std::vector<WrittenMember> written;
        ASSERT_TRUE(ParseWrittenZip(ArchiveBytes(), &written));
        EXPECT_EQ(change ? 5u : 4u, written.size());
        ASSERT_NE(nullptr, Reopen());
        EXPECT_EQ("old", Extract("\\old.txt"));
        EXPECT_EQ("\\c.txt", Extract("\\c.txt"));
        if (change) {
            EXPECT_EQ("made meanwhile", Extract("\\d.txt"));
        } else {
            EXPECT_EQ("old", read);
        }
        std::vector<std::string> left = host_->Names("");
        std::sort(left.begin(), left.end());
        EXPECT_EQ((std::vector<std::string>{"A.ZIP", "OUT", "SRC"}), left);
    }
}

TEST_F(ZipArchiveTest, AnEntryMoreThanTheEndRecordCanCountIsRefusedAtOnce) {
    // As many members as the end record counts without the 64-bit extension.
    TestZip zip;
    for (int32_t i = 0; i < kZipMaxEntries; ++i) {
        char name[16];
        // Folders of 4096 members: i = 4095 gives "D00/04095", i = 4096 gives "D01/04096". The
        // longest name has 9 characters, which fits the 16-byte buffer.
        snprintf(name, sizeof name, "D%02d/%05d", i / 4096, i);
        zip.members.push_back(Stored(name, ""));
    }
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    const std::string full = ArchiveBytes();
    const std::string refusal = FileErrorText(kFileErrTooLargeForFormat);

    EXPECT_EQ(kErrWriteFailed, Add("\\D00\\ONE MORE.TXT", "x"));
    ASSERT_EQ(1u, ZipMessages().size());
    EXPECT_NE(std::string::npos, ZipMessages()[0].find(refusal)) << ZipMessages()[0];
    ZipMessages().clear();
    FileNameString directory = ArchivePath("\\D00\\NEW DIRECTORY");
    archive_->Lock();
    EXPECT_EQ(0, archive_->CreateDirectory(directory));
    EXPECT_EQ(kErrCreateDirectoryFailed, TakeTaskError(1));
    archive_->Unlock();
    directory.Release();
    ASSERT_EQ(1u, ZipMessages().size());
    EXPECT_NE(std::string::npos, ZipMessages()[0].find(refusal)) << ZipMessages()[0];
    ZipMessages().clear();

    // A replacement adds no entry: it is written.
    EXPECT_EQ(kErrNone, Add("\\D00\\00000", "replaced"));
    WriteBack();
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
    EXPECT_NE(full, ArchiveBytes());
    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ("replaced", Extract("\\D00\\00000"));
    const std::vector<std::string> names = Names("\\D00");
    ASSERT_EQ(4096u, names.size());
    EXPECT_EQ("00000", names[0]);
}

TEST_F(ZipArchiveTest, TheCountOfEntriesToWriteFollowsAddsDeletesAndNewDirectories) {
    // Two entries short of what the end record counts.
    TestZip zip;
    for (int32_t i = 0; i < kZipMaxEntries - 2; ++i) {
        char name[16];
        snprintf(name, sizeof name, "D%02d/%05d", i / 4096, i);
        zip.members.push_back(Stored(name, ""));
    }
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    const auto makeDirectory = [this](const char* path) {
        FileNameString directory = ArchivePath(path);
        archive_->Lock();
        const int made = archive_->CreateDirectory(directory);
        TakeTaskError(1);
        archive_->Unlock();
        directory.Release();
        return made;
    };
    const auto deleteFile = [this](const char* path) {
        FileNameString file = ArchivePath(path);
        archive_->Lock();
        const int deleted = archive_->DeleteFile(file, 0);
        archive_->Unlock();
        file.Release();
        return deleted;
    };
    // Counted against the limit L: the archive starts with L - 2 entries, the new file makes L -
    // 1, the directory L. After the refusals, deleting one member gives L - 1, NEW 2.TXT brings it
    // back to L, and NEW 3.TXT is refused.
    EXPECT_EQ(kErrNone, Add("\\D00\\NEW 1.TXT", "1"));
    EXPECT_EQ(1, makeDirectory("\\D00\\NEW DIRECTORY"));
    // Full now: neither a file nor a directory more, a replacement still.
    EXPECT_EQ(kErrWriteFailed, Add("\\D00\\NEW 2.TXT", "2"));
    EXPECT_EQ(0, makeDirectory("\\D00\\SECOND DIRECTORY"));
    EXPECT_EQ(kErrNone, Add("\\D00\\NEW 1.TXT", "replaced"));
    // A deleted member makes room for one.
    EXPECT_EQ(1, deleteFile("\\D00\\00001"));
    EXPECT_EQ(kErrNone, Add("\\D00\\NEW 2.TXT", "2"));
    EXPECT_EQ(kErrWriteFailed, Add("\\D00\\NEW 3.TXT", "3"));
    WriteBack();
    ASSERT_NE(nullptr, Reopen());
    EXPECT_EQ("replaced", Extract("\\D00\\NEW 1.TXT"));
    EXPECT_EQ("2", Extract("\\D00\\NEW 2.TXT"));
    // After reopening, the count comes from the directory just read instead of the running count,
    // and must again be at the limit.
    EXPECT_EQ(kErrWriteFailed, Add("\\D00\\NEW 3.TXT", "3"));
}

TEST_F(ZipArchiveTest, MemberOfFourGigabytesIsRefusedWithAMessage) {
    TestZip zip;
    zip.members = {Stored("old.txt", "old")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    host_->AddFile("\\BIG", "tiny");
    // The host reports 2^32 = 4294967296 bytes for a file of four, 2 more than the limit of 4 GiB
    // - 2, so the size check can be tested without so large a file.
    host_->SetReportedSize("\\BIG", uint64_t{1} << 32);
    FileNameString source = MemPath(host_, "\\BIG");
    FileNameString inner = ArchivePath("\\big.bin");
    DateTime time;
    time.SetNow();
    int opened = 0;
    archive_->Lock();
    EXPECT_EQ(kErrWriteFailed, archive_->AddFrom(host_, source, time, 0x20, inner, nullptr, 0, &opened));
    archive_->Unlock();
    source.Release();
    inner.Release();
    ASSERT_EQ(1u, ZipMessages().size());
    // The format's own limit, refused before anything was packed.
    EXPECT_NE(std::string::npos, ZipMessages()[0].find("The ZIP format holds files of at most 4 GiB - 2 bytes"))
        << ZipMessages()[0];
    EXPECT_EQ((std::vector<std::string>{"old.txt"}), Names(""));
}

}  // namespace

namespace {

// Names in the ANSI code page 1252 of the test environment, whose OEM code
// page is 437.
TEST_F(ZipArchiveTest, NamesThatOemWouldChangeAreStoredAsUtf8) {
    TestZip zip;
    zip.members = {Stored("old.txt", "old")};
    ASSERT_NE(nullptr, OpenBytes(zip.Build()));
    // When you add a name here, mind that a hexadecimal escape runs on over following hex digits:
    // "\x8Amall" ends at the m, but "\x8Aball" would take in "ba" as well.
    const struct {
        const char* shown;
        std::string stored;
        bool utf8;
    } cases[] = {
        {"Small.txt", "Small.txt", false},
        {"\x8Amall.txt", "\xC5\xA0mall.txt", true},  // best fit would make it Small.txt
        {"\x80.txt", "\xE2\x82\xAC.txt", true},       // no OEM form at all
        {"\xC4.txt", "\x8E.txt", false},              // OEM has it, and gives it back
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kErrNone, Add((std::string("\\") + c.shown).c_str(), c.shown)) << c.shown;
    }
    WriteBack();
    std::vector<WrittenMember> written;
    ASSERT_TRUE(ParseWrittenZip(ArchiveBytes(), &written));
    ASSERT_EQ(5u, written.size());
    for (const auto& c : cases) {
        // Looked up by the stored bytes, which proves the encoding; the flag 0x0800, which marks a
        // name as UTF-8, has to agree with it in both headers.
        const WrittenMember* member = FindWritten(written, c.stored);
        ASSERT_NE(nullptr, member) << c.shown;
        EXPECT_EQ(c.utf8, (member->central.flags & 0x0800) != 0) << c.shown;
        EXPECT_EQ(c.utf8, (member->local.flags & 0x0800) != 0) << c.shown;
    }
    ASSERT_NE(nullptr, Reopen());
    std::vector<std::string> names = Names("");
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"old.txt"};
    for (const auto& c : cases) expected.push_back(c.shown);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);
    // Each member holds its own shown name as content, so "Small.txt" and "\x8Amall.txt" being
    // taken for one another would show here.
    for (const auto& c : cases) EXPECT_EQ(c.shown, Extract((std::string("\\") + c.shown).c_str())) << c.shown;
}

}  // namespace
