// The deflate glue of the archive base: members compressed into spools and
// decoded from the container or a spool, the traditional cipher on both
// ways, damaged members, and the direct copies between an archive and
// another file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "foundation/system/utilities.h"
#include "tests/archive/support/archive_fixture.h"

// Sends data through the archive's compression and encryption and compares it byte by byte on the
// other side. WriteMember leaves a new member in a spool, RunWriteBacks moves it into the
// container, and StoredRecords shows the form it took there, so the place of the write-back in a
// test decides which source ReadMember decodes from. The copy tests use an in-memory file system
// as the partner. Messages and recorded progress calls pile up in shared lists, so a test clears
// them before the step it wants to judge.
uint32_t FakeClock::now = 0;

namespace {

// A linear generator with a fixed start: equal arguments give equal bytes, so a test can build the
// expected data again instead of keeping it. Unsigned overflow wraps by definition. Bits 23 to 30
// are used because the low bits of such a generator repeat after short periods.
std::string Noise(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 23);
    }
    return bytes;
}

// Repeats one sentence, so it deflates well, with a changing number after it (0, 45, 91, 40 and so
// on) so that the lines are not identical. The loop overshoots and resize cuts to the exact
// length.
std::string Text(size_t length) {
    std::string text;
    while (text.size() < length) text += "the quick brown fox jumps over the lazy dog " + std::to_string(text.size() % 97);
    text.resize(length);
    return text;
}

class DeflateCodecTest : public ArchiveTest {};

// Progress reports of a copy: (dialog, done, total).
struct ProgressCall {
    CopyProgressDialog* dialog;
    int64_t done;
    int64_t total;
};
// The progress hook has no argument for a caller's own data, so the calls are collected in a
// static list that outlives a single test.
std::vector<ProgressCall>& ProgressCalls() {
    static std::vector<ProgressCall> calls;
    return calls;
}
void RecordProgress(CopyProgressDialog* dialog, int64_t done, int64_t total) {
    ProgressCalls().push_back({dialog, done, total});
}

TEST_F(DeflateCodecTest, MembersAreDeflatedWhenThatHelpsAndStoredOtherwise) {
    ASSERT_NE(nullptr, OpenArchive({}));
    // Noise gains nothing from deflate, and the empty and one-byte members are too short to gain,
    // so these three must be stored as they are.
    struct Case {
        const char* path;
        std::string data;
        uint8_t method;
    } cases[] = {
        {"\\text", Text(300000), kFakeMethodDeflated},
        {"\\noise", Noise(70000, 7), kFakeMethodStored},
        {"\\empty", "", kFakeMethodStored},
        {"\\one", "x", kFakeMethodStored},
    };
    for (const Case& c : cases) ASSERT_TRUE(WriteMember(c.path, c.data)) << c.path;
    // Read back from their spools, then from the written container.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            std::string bytes;
            ASSERT_TRUE(ReadMember(c.path, &bytes)) << c.path;
            EXPECT_EQ(bytes, c.data) << c.path << " round " << round;
        }
        RunWriteBacks();
    }
    std::vector<FakeRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 4u);
    for (const FakeRecord& r : records) {
        for (const Case& c : cases) {
            // Skips the leading backslash, which the stored name does not have.
            if (r.name != c.path + 1) continue;
            // Compares the whole value, so an encryption flag on these members would fail too.
            EXPECT_EQ(r.method, c.method) << r.name;
            EXPECT_EQ(r.size, c.data.size());
            EXPECT_EQ(r.crc, ComputeCrc32(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()));
            if (c.method == kFakeMethodStored) {
                EXPECT_EQ(r.packed, c.data);
            }
        }
    }
    EXPECT_TRUE(messages().empty());
}

// Every run of the program restarts the linear generator from the same seed;
// the cipher header must not follow it, or two archives made with the same
// password share their 12 header bytes and give away known plaintext.
TEST_F(DeflateCodecTest, EncryptionHeadersDifferForTheSameFileAndPassword) {
    ASSERT_NE(nullptr, OpenArchive({}));
    RcString password;
    password.InitCStr("secret");
    // The password stays set for the rest of the test, so the reads at the end can decrypt.
    archive_->SetPassword(password, 1);
    password.Release();
    const std::string data = Text(4000);
    const char* const names[] = {"\\first", "\\second", "\\third"};
    for (const char* name : names) {
        // With generator state, password and data equal in each pass, a header drawn from this
        // generator would come out the same three times.
        SeedRandom(0);  // as at the start of a fresh run
        ASSERT_TRUE(WriteMember(name, data)) << name;
        RunWriteBacks();
    }
    std::vector<std::string> headers;
    for (const FakeRecord& r : StoredRecords()) {
        // The encryption flag is a bit beside the method, hence the mask and not a comparison.
        ASSERT_TRUE(r.method & kFakeEncrypted) << r.name;
        ASSERT_GE(r.packed.size(), 12u) << r.name;
        // Compares with all earlier headers, so each pair among the three is covered.
        for (const std::string& earlier : headers) EXPECT_NE(earlier, r.packed.substr(0, 12)) << r.name;
        headers.push_back(r.packed.substr(0, 12));
    }
    EXPECT_EQ(headers.size(), 3u);
    std::string bytes;
    for (const char* name : names) {
        ASSERT_TRUE(ReadMember(name, &bytes)) << name;
        EXPECT_EQ(bytes, data) << name;
    }
}

TEST_F(DeflateCodecTest, EncryptedMembersNeedTheirPassword) {
    SeedRandom(99);
    ASSERT_NE(nullptr, OpenArchive({}));
    RcString password;
    password.InitCStr("secret");
    archive_->SetPassword(password, 1);
    const std::string data = Text(5000);
    ASSERT_TRUE(WriteMember("\\locked", data));
    // Noise does not shrink, so this member takes the other way through the compressor than the
    // text, and encryption has to work for both.
    ASSERT_TRUE(WriteMember("\\locked-noise", Noise(3000, 3)));
    RunWriteBacks();
    for (const FakeRecord& r : StoredRecords()) {
        EXPECT_TRUE(r.method & kFakeEncrypted) << r.name;
        EXPECT_EQ(r.packed.find("quick brown"), std::string::npos);
    }
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\locked", &bytes));
    EXPECT_EQ(bytes, data);
    ASSERT_TRUE(ReadMember("\\locked-noise", &bytes));
    EXPECT_EQ(bytes, Noise(3000, 3));

    struct Case {
        const char* password;
        int error;
    } cases[] = {{"", kFileErrPasswordRequired}, {"wrong", kFileErrWrongPassword}};
    for (const Case& c : cases) {
        RcString other;
        other.InitCStr(c.password);
        // Only the password used for reading changes here; the members in the container remain
        // encrypted under the first one.
        archive_->SetPassword(other, 0);
        other.Release();
        // Messages from the case before would otherwise satisfy the check below.
        messages().clear();
        EXPECT_FALSE(ReadMember("\\locked", &bytes)) << c.password;
        // The encryption header's random bytes come from the system: one
        // wrong password in 256 passes the check byte, and the garbage it
        // decrypts then ends as damaged data or with a CRC error.
        EXPECT_TRUE(SawMessage(ErrorText(c.error)) || SawMessage(ErrorText(kFileErrCrc)) ||
                    SawMessage(ErrorText(kFileErrReadFault)))
            << c.password;
    }
    password.Release();
}

TEST_F(DeflateCodecTest, DamagedMembersFailWithTheirMessage) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "good", "good data"}, {kFakeTypeFile, "bad", "bad data"}}));
    // The stored CRC of "bad" is broken in place.
    std::string bytes = outer_->FileBytes(kArchivePath);
    // The first "bad" in the container is the record's name, as it precedes the data. Adding 3
    // steps over the name and 12 more reaches a byte of the CRC.
    const size_t at = bytes.find("bad") + 3 + 12;
    // XOR with a nonzero value changes the byte whatever it was, so the damage is certain.
    bytes[at] = char(bytes[at] ^ 0x5A);
    outer_->AddFile(kArchivePath, bytes);
    ASSERT_NE(nullptr, Reopen());
    std::string read;
    messages().clear();
    EXPECT_FALSE(ReadMember("\\bad", &read));
    EXPECT_TRUE(SawMessage(ErrorText(kFileErrCrc)));
    // The damage must stay with its own member; the neighbour still reads.
    ASSERT_TRUE(ReadMember("\\good", &read));
    EXPECT_EQ(read, "good data");
}

TEST_F(DeflateCodecTest, ExtractToWritesTheMemberWithItsTimeAndAttributes) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "dir/m.txt", "member bytes", 0x20, 0x01D0000000000000ull}}));
    MemoryFileSystem* target = MemoryFileSystem::Create("D:", 1, false);
    ArcPath member("\\dir\\m.txt");
    ArcPath out(target, "\\out.txt");
    int found = 0;
    archive_->Lock();
    // The attributes come from the argument, so 0x21 wins over the member's 0x20, while the time
    // checked below is the member's own.
    EXPECT_EQ(archive_->ExtractTo(member, 0x21, target, out, nullptr, 0, &found), kErrNone);
    archive_->Unlock();
    EXPECT_EQ(found, 1);
    EXPECT_EQ(target->FileBytes("\\out.txt"), "member bytes");
    // The mask keeps the read-only, hidden, system and archive bits and ignores others the file
    // system may add.
    EXPECT_EQ(target->StoredAttributes("\\out.txt") & 0x27, 0x21u);
    DirEntry* entry = target->GetEntry(out);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->lastWriteTime.Value(), 0x01D0000000000000ull);
    delete entry;

    ArcPath missing("\\dir\\none");
    ArcPath out2(target, "\\none");
    messages().clear();
    archive_->Lock();
    // A missing member gives the read error and resets found to 0, which was still 1 from the call
    // before.
    EXPECT_EQ(archive_->ExtractTo(missing, 0x20, target, out2, nullptr, 1, &found), kErrReadFailed);
    archive_->Unlock();
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(messages().empty());  // quiet
    // A copy with a progress dialog hears of every part of the output.
    const std::string big = Noise(150000, 5);
    // No write-back follows, so this extraction decodes from the spool and not from the container.
    ASSERT_TRUE(WriteMember("\\dir\\big", big));
    ProgressCalls().clear();
    g_ArchiveHooks.showProgress = RecordProgress;
    // Any recognizable non-null pointer will do: RecordProgress stores it without looking inside.
    CopyProgressDialog* dialog = reinterpret_cast<CopyProgressDialog*>(&found);
    ArcPath bigMember("\\dir\\big");
    ArcPath outBig(target, "\\big");
    archive_->Lock();
    EXPECT_EQ(archive_->ExtractTo(bigMember, 0x20, target, outBig, dialog, 0, &found), kErrNone);
    archive_->Unlock();
    EXPECT_EQ(target->FileBytes("\\big"), big);
    ASSERT_GE(ProgressCalls().size(), 2u);
    for (const ProgressCall& call : ProgressCalls()) {
        EXPECT_EQ(call.dialog, dialog);
        EXPECT_EQ(call.total, int64_t(big.size()));
    }
    // The last report must reach the full size, or a dialog would stop short of the end.
    EXPECT_EQ(ProgressCalls().back().done, int64_t(big.size()));
    // CopyEntryTo extracts read-only.
    ArcPath out3(target, "\\copy.txt");
    EXPECT_EQ(archive_->CopyEntryTo(member, target, out3), 1);
    // Exactly 0x01 remains under the mask, so the member's archive bit 0x20 is not carried over.
    EXPECT_EQ(target->StoredAttributes("\\copy.txt") & 0x27, 0x01u);
    target->Lock();
    target->Release(1);
}

TEST_F(DeflateCodecTest, AddFromTakesAnOutsideFileAsAMember) {
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeDirectory, "in/", "", 0x10}}));
    MemoryFileSystem* source = MemoryFileSystem::Create("D:", 1, false);
    const std::string data = Text(40000);
    source->AddFile("\\src.txt", data);
    ArcPath from(source, "\\src.txt");
    ArcPath to("\\in\\copied.txt");
    DateTime when;
    when.SetValue(0x01D1000000000000ull);
    int opened = 0;
    archive_->Lock();
    // The time and attributes are taken from the arguments, not from the source file, and are
    // checked on the entry before the write-back runs.
    EXPECT_EQ(archive_->AddFrom(source, from, when, 0x21, to, nullptr, 0, &opened), kErrNone);
    archive_->Unlock();
    EXPECT_EQ(opened, 1);
    // The copy has to close its source; a handle left open would be counted here.
    EXPECT_EQ(source->OpenHandleCount(), 0);
    ArchiveEntry* entry = archive_->FindEntry(to);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(entry->time.Value(), when.Value());
    EXPECT_EQ(entry->attributes & 0x27, 0x21);
    EXPECT_EQ(entry->unpackedSize, int64_t(data.size()));
    RunWriteBacks();
    std::string bytes;
    ASSERT_TRUE(ReadMember("\\in\\copied.txt", &bytes));
    EXPECT_EQ(bytes, data);

    // A missing source, a missing directory.
    ArcPath nowhere(source, "\\nothing");
    ArcPath lost("\\no\\dir\\x");
    archive_->Lock();
    EXPECT_EQ(archive_->AddFrom(source, nowhere, when, 0x20, to, nullptr, 1, &opened), kErrReadFailed);
    // The opened flag separates the two sides: it is 0 when the source could not be opened, and 1
    // below, where the source opens and the target directory is what is missing.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(archive_->AddFrom(source, from, when, 0x20, lost, nullptr, 0, &opened), kErrWriteFailed);
    EXPECT_EQ(opened, 1);
    archive_->Unlock();
    source->Lock();
    source->Release(1);
}

}  // namespace
