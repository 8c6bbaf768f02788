// ZIP files made by other programs (tests/fixtures, drive V: under Wine): every
// method we read, encryption, streamed members, stubs and backslash names;
// damaged and unsupported files must be refused or fail cleanly; and a
// write-back keeps members of old methods readable.
#include <algorithm>

#include "archive/codec/crc.h"
#include "tests/archive/zip_test_fixture.h"
#include "tests/fs/support/host_files.h"

namespace {

const char kFixtures[] = "V:\\";

// Each test asserts this first, so an unmapped drive gives one clear failure instead of a series
// of missing files. Only the zip directory is probed; an absent zip-legacy shows up later as
// missing fixtures.
bool FixturesReachable() { return GetFileAttributesA("V:\\zip") != INVALID_FILE_ATTRIBUTES; }

// A fixture that is not there fails the test: read as "<missing>", it would
// pass for a file that is refused or fails cleanly.
std::string Fixture(const char* path) {
    const std::string full = std::string(kFixtures) + path;
    // ADD_FAILURE records the failure and goes on, because gtest's ASSERT macros can only be used
    // in functions that return void.
    if (!HostFileExists(full)) ADD_FAILURE() << "fixture missing: " << full;
    return ReadHostFile(full);
}

// An empty string has CRC 0, which is why the empty member in kMembers expects size 0 and CRC 0.
uint32_t Crc(const std::string& bytes) {
    return ComputeCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One member with its expected unpacked size and CRC. A null password means that none is set;
// member is the path inside the archive, starting with a backslash.
struct MemberCase {
    const char* file;
    const char* password;
    const char* member;
    size_t size;
    uint32_t crc;
};

// Two tests share this table: one extracts from the file as it is, the other after a write-back.
// The shrink, reduce and implode rows expect the same 1092 bytes and CRC, so three unpacking
// methods must arrive at identical content.
const MemberCase kMembers[] = {
    {"zip\\test_basic.zip", nullptr, "\\test_basic\\a", 11, 0x04306a79},
    {"zip\\test_basic.zip", nullptr, "\\test_basic\\CAPS", 14, 0xf7415329},
    {"zip-legacy\\shrink.zip", nullptr, "\\FIRST.TXT", 1092, 0x22957a6e},
    {"zip-legacy\\reduce.zip", nullptr, "\\first.txt", 1092, 0x22957a6e},
    {"zip-legacy\\implode.zip", nullptr, "\\first.txt", 1092, 0x22957a6e},
    {"zip\\test_read_format_zip_traditional_encryption_data.zip", "12345678", "\\bar.txt", 495, 0xa4d8fd47},
    {"zip\\test_read_format_zip_traditional_encryption_data.zip", "12345678", "\\foo.txt", 495, 0xb493c7eb},
    {"zip\\test_compat_zip_3.zip", nullptr, "\\soapui-4.0.0\\soapui-settings.xml", 1030, 0x3daaeb8c},
    {"zip\\test_read_format_zip_length_at_end.zip", nullptr, "\\hello.txt", 6, 0x363a3020},
    {"zip\\test_read_format_zip_sfx.bin", nullptr, "\\build.sh", 23, 0x7dea58ea},
    {"zip\\test_compat_zip_2.zip", nullptr, "\\file2", 6, 0xc904a4c7},
    {"zip\\test_compat_zip_8.zip", nullptr, "\\arc\\test", 14, 0xa42058f9},
    {"zip\\test_read_format_zip_msdos.zip", nullptr, "\\def\\foo", 0, 0},
};

TEST_F(ZipArchiveTest, MembersOfOtherWritersExtractWithTheirChecksums) {
    ASSERT_TRUE(FixturesReachable()) << "the fixtures drive V: (tests/fixtures) is not mapped";
    for (const MemberCase& c : kMembers) {
        // The text behind << is evaluated only when the assertion fails, so TakeTaskError does not
        // run on the good path.
        ASSERT_NE(nullptr, OpenBytes(Fixture(c.file))) << c.file << " error " << TakeTaskError(0);
        if (c.password != nullptr) {
            Text password(c.password);
            archive_->SetPassword(password, 0);
        }
        // A failed extraction returns a text such as "<error 11013>" instead of the bytes. The
        // size check below prints the first 20 characters, enough to show that text whole.
        const std::string bytes = Extract(c.member);
        EXPECT_EQ(c.size, bytes.size()) << c.file << c.member << ": " << bytes.substr(0, 20);
        EXPECT_EQ(c.crc, Crc(bytes)) << c.file << c.member;
    }
    // Indexing [0] is allowed here because the message is built only when the list is not empty.
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
}

TEST_F(ZipArchiveTest, DamagedAndUnsupportedFilesAreRefusedOrFailCleanly) {
    ASSERT_TRUE(FixturesReachable()) << "the fixtures drive V: (tests/fixtures) is not mapped";
    const char* const refused[] = {
        "zip\\test_read_format_zip_zip64a.zip",          // 64-bit sizes
        "zip\\test_read_format_zip_malformed1.zip",
        "zip\\test_read_format_zip_extra_padding.zip",   // no end record
        "zip\\test_read_format_zip_with_invalid_traditional_eocd.zip",
    };
    // These files must fail at opening, and with the wrong-format error, not just with a null
    // result.
    for (const char* file : refused) {
        EXPECT_EQ(nullptr, OpenBytes(Fixture(file))) << file;
        EXPECT_EQ(kErrWrongFormat, TakeTaskError(1)) << file;
    }
    // Opens, but a member fails: a bad CRC, an unsupported cipher or method.
    struct {
        const char* file;
        // Null means that the members are tried without checking what each extraction returns;
        // message is then null too.
        const char* member;
        const char* message;
    } const failing[] = {
        {"zip\\test_read_format_zip.zip", "\\file2", "CRC check sum error"},
        {"zip\\test_encrypted.zip", nullptr, nullptr},
        {"zip\\test_read_format_zip_encryption_partially.zip", nullptr, nullptr},
        {"zip\\test_t_bad.zip", nullptr, nullptr},
        {"zip\\test_symlink_dotdot.zip", nullptr, nullptr},
        {"zip\\test_read_format_zip_size_exceeds_declared_stored.zip", nullptr, nullptr},
    };
    for (const auto& c : failing) {
        ZipArchive* archive = OpenBytes(Fixture(c.file));
        // Clears what the opening left behind before the refused case skips on, so that no old
        // error is carried into the extractions or the next file.
        SetTaskError(kErrNone);
        if (archive == nullptr) continue;  // refused is clean too
        // Every member is tried; none may crash or write outside OUT.
        std::vector<std::string> pending = {""};
        // Walks the tree with an explicit stack that starts at the root, written as the empty
        // string. Names marks a directory with a trailing '/': "b/" found in "\a" is pushed as
        // "\a\b".
        while (!pending.empty()) {
            const std::string directory = pending.back();
            pending.pop_back();
            for (const std::string& name : Names(directory.c_str())) {
                if (!name.empty() && name.back() == '/') {
                    pending.push_back(directory + "\\" + name.substr(0, name.size() - 1));
                } else {
                    // Cleared before each extraction, so that the count checked below covers this
                    // member alone.
                    ZipMessages().clear();
                    const std::string path = directory + "\\" + name;
                    const std::string result = Extract(path.c_str());
                    if (c.member != nullptr && path == c.member) {
                        EXPECT_EQ("<error 11013>", result) << c.file;
                        // Fatal, because the next line indexes the first message.
                        ASSERT_EQ(1u, ZipMessages().size());
                        EXPECT_NE(std::string::npos, ZipMessages()[0].find(c.message)) << ZipMessages()[0];
                    }
                }
            }
        }
        // Looks at the top level of the host drive after all members were tried: only the archive
        // and the output directory may be there. A member whose path climbs out of OUT would leave
        // another name here.
        std::vector<std::string> hostNames = host_->Names("");
        for (const std::string& name : hostNames) EXPECT_TRUE(name == "A.ZIP" || name == "OUT") << name;
    }
}

TEST_F(ZipArchiveTest, WriteBackKeepsMembersOfOldMethodsAndEncryptedMembersReadable) {
    ASSERT_TRUE(FixturesReachable()) << "the fixtures drive V: (tests/fixtures) is not mapped";
    for (const MemberCase& c : kMembers) {
        ASSERT_NE(nullptr, OpenBytes(Fixture(c.file))) << c.file;
        // Adding a member gives the write-back something to write; the old members then have to be
        // carried over into the new file.
        EXPECT_EQ(kErrNone, Add("\\added by us.txt", Compressible(1000))) << c.file;
        WriteBack();
        ASSERT_NE(nullptr, Reopen()) << c.file;
        // The password is set only now, on the reopened archive. The addition and the write-back
        // above ran without it, so the encrypted members must have been carried over without being
        // decrypted.
        if (c.password != nullptr) {
            Text password(c.password);
            archive_->SetPassword(password, 0);
        }
        const std::string bytes = Extract(c.member);
        EXPECT_EQ(c.crc, Crc(bytes)) << c.file << c.member;
        EXPECT_EQ(Compressible(1000), Extract("\\added by us.txt")) << c.file;
    }
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
}

// What a member keeps through a write-back that does not touch it, read
// straight from a file's bytes (a stub in front and offsets counted from it
// are allowed).
struct KeptMember {
    // The key for matching a member before and after, in the normalized form that ReadKept gives
    // it.
    std::string name;
    // The local header's offset is not among them, because a write-back may move a member.
    std::string fields;  // the central header's fields that stay
    // The packed bytes as they lie in the file, neither unpacked nor decrypted.
    std::string data;
    // Kept apart from the central one, since the two headers of a member may carry different extra
    // fields.
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
};

// Reads a little-endian number of up to four bytes, highest byte first: 50 4B 05 06 gives 06,
// 0605, 06054B, then 0x06054B50. The cast to uint8_t stops bytes above 0x7F from being
// sign-extended. There is no range check; the caller must keep at + width inside the string.
uint32_t Le(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The members by name ('\\' as '/', a directory without its '/'), and in
// *tail everything behind the end record's fixed part; false when the file
// does not hold together.
bool ReadKept(const std::string& bytes, std::vector<KeptMember>* members, std::string* tail) {
    members->clear();
    // The last position where the 22 fixed bytes of an end record fit; the search goes backwards
    // from there. A shorter file gets 0, which keeps the loop from reading at all.
    size_t end = bytes.size() >= 22 ? bytes.size() - 22 : 0;
    // A signature counts only if the comment length behind it fits in the file. With 100 bytes and
    // a 5-byte comment the search runs from 78 down to 73, where 73 + 22 + 5 = 100. Using <= also
    // admits extra bytes behind the comment.
    while (end > 0 && !(Le(bytes, end, 4) == kZipEndSignature && end + 22 + Le(bytes, end + 20, 2) <= bytes.size())) {
        --end;
    }
    // The size is tested first, because Le would read past the end of a shorter file.
    if (bytes.size() < 22 || Le(bytes, end, 4) != kZipEndSignature) return false;
    const size_t centralSize = Le(bytes, end + 12, 4);
    // Without this the unsigned subtraction below would wrap around.
    if (centralSize > end) return false;
    const size_t centralStart = end - centralSize;
    // The directory is located backwards from the end record, so its real position can differ from
    // the stored one. If 500 is stored and it starts at 600, shift is 100, and a member stored at
    // offset 0 is looked for at 100.
    const int64_t shift = int64_t(centralStart) - int64_t(Le(bytes, end + 16, 4));
    size_t at = centralStart;
    for (uint32_t i = 0; i < Le(bytes, end + 10, 2); ++i) {
        if (at + 46 > end || Le(bytes, at, 4) != kZipCentralSignature) return false;
        KeptMember m;
        const size_t nameLength = Le(bytes, at + 28, 2);
        const size_t extraLength = Le(bytes, at + 30, 2);
        const size_t commentLength = Le(bytes, at + 32, 2);
        m.name = bytes.substr(at + 46, nameLength);
        // With one separator and no trailing '/', a name compares equal whichever form is stored
        // before and after.
        std::replace(m.name.begin(), m.name.end(), '\\', '/');
        if (!m.name.empty() && m.name.back() == '/') m.name.pop_back();
        // Versions, flags, method, time, date, CRC, sizes; internal and
        // external attributes.
        m.fields = bytes.substr(at + 4, 22) + bytes.substr(at + 36, 6);
        // The variable parts follow the 46 fixed bytes in the order name, extra field, comment.
        m.centralExtra = bytes.substr(at + 46 + nameLength, extraLength);
        m.comment = bytes.substr(at + 46 + nameLength + extraLength, commentLength);
        const size_t local = size_t(int64_t(Le(bytes, at + 42, 4)) + shift);
        if (local + 30 > bytes.size() || Le(bytes, local, 4) != kZipLocalSignature) return false;
        // Takes the name length from the local header, not the central one, because the position
        // of the data depends on what is really stored here.
        const size_t localExtra = local + 30 + Le(bytes, local + 26, 2);
        const size_t data = localExtra + Le(bytes, local + 28, 2);
        m.localExtra = bytes.substr(localExtra, data - localExtra);
        // The packed size comes from the central header: a streamed member may have zero in its
        // local header and its real size only behind the data.
        m.data = bytes.substr(data, Le(bytes, at + 20, 4));
        members->push_back(m);
        at += 46 + nameLength + extraLength + commentLength;
    }
    *tail = bytes.substr(end + 22);
    return true;
}

TEST_F(ZipArchiveTest, WriteBackKeepsEveryUntouchedMemberOfOtherWritersByteForByte) {
    ASSERT_TRUE(FixturesReachable()) << "the fixtures drive V: (tests/fixtures) is not mapped";
    const char* const files[] = {
        "zip\\test_basic.zip",
        "zip\\test_compat_zip_1.zip",
        "zip\\test_compat_zip_2.zip",
        "zip\\test_compat_zip_3.zip",
        "zip\\test_compat_zip_4.zip",
        "zip\\test_compat_zip_6.zip",
        "zip\\test_compat_zip_8.zip",
        "zip\\test_read_format_zip_comment_stored_1.zip",
        "zip\\test_read_format_zip_msdos.zip",
        "zip\\test_read_format_zip_padded1.zip",
        "zip\\test_read_format_zip_length_at_end.zip",
        "zip\\test_read_format_zip_sfx.bin",
        "zip\\test_read_format_zip_traditional_encryption_data.zip",
        "zip\\test_read_format_zip_filename_cp866.zip",
        "zip\\test_read_format_zip_filename_utf8_jp.zip",
        "zip\\test_read_format_zip_nested.zip",
        "zip\\test_read_format_zip_symlink.zip",
        "zip\\test_read_format_zip_ux.zip",
        "zip-legacy\\shrink.zip",
        "zip-legacy\\implode.zip",
    };
    for (const char* file : files) {
        const std::string original = Fixture(file);
        std::vector<KeptMember> before;
        std::string tailBefore;
        // Run on the untouched fixture first, so a file this reader cannot parse is not mistaken
        // for a faulty write-back.
        ASSERT_TRUE(ReadKept(original, &before, &tailBefore)) << file;
        ASSERT_NE(nullptr, OpenBytes(original)) << file;
        EXPECT_EQ(kErrNone, Add("\\added by us.txt", Compressible(1000))) << file;
        // Taken after the addition and before the write-back: the archive must know the size of
        // the file it is going to write.
        const int64_t announced = archive_->ArchiveEndBytes();
        WriteBack();
        const std::string written = ArchiveBytes();
        EXPECT_EQ(announced, int64_t(written.size())) << file;
        std::vector<KeptMember> after;
        std::string tailAfter;
        ASSERT_TRUE(ReadKept(written, &after, &tailAfter)) << file;
        EXPECT_EQ(tailBefore, tailAfter) << file << ": archive comment and trailing bytes";
        // Exactly one more than before: nothing was dropped and nothing was written twice.
        ASSERT_EQ(before.size() + 1, after.size()) << file;
        for (const KeptMember& old : before) {
            // Looked up by name, so the write-back may order the members as it likes.
            const auto kept = std::find_if(after.begin(), after.end(),
                                           [&](const KeptMember& m) { return m.name == old.name; });
            ASSERT_NE(after.end(), kept) << file << ": " << old.name;
            EXPECT_EQ(old.fields, kept->fields) << file << ": " << old.name;
            // Equal packed bytes show that the member was copied and not unpacked and packed
            // again.
            EXPECT_EQ(old.data, kept->data) << file << ": " << old.name;
            EXPECT_EQ(old.localExtra, kept->localExtra) << file << ": " << old.name;
            EXPECT_EQ(old.centralExtra, kept->centralExtra) << file << ": " << old.name;
            EXPECT_EQ(old.comment, kept->comment) << file << ": " << old.name;
        }
    }
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
}

}  // namespace
