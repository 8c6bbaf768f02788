// ZIP files made by other programs (the shared fixtures on drive V:): every
// method we read, encryption, streamed members, stubs and backslash names;
// damaged and unsupported files must be refused or fail cleanly; and a
// write-back keeps members of old methods readable.
#include "archive/codec/crc.h"
#include "tests/archive/zip_test_fixture.h"
#include "tests/fs/support/host_files.h"

namespace {

const char kFixtures[] = "V:\\";

bool FixturesReachable() { return GetFileAttributesA("V:\\zip") != INVALID_FILE_ATTRIBUTES; }

std::string Fixture(const char* path) { return ReadHostFile(std::string(kFixtures) + path); }

uint32_t Crc(const std::string& bytes) {
    return ComputeCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct MemberCase {
    const char* file;
    const char* password;
    const char* member;
    size_t size;
    uint32_t crc;
};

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
    if (!FixturesReachable()) GTEST_SKIP() << "the fixtures drive V: is not mapped";
    for (const MemberCase& c : kMembers) {
        ASSERT_NE(nullptr, OpenBytes(Fixture(c.file))) << c.file << " error " << TakeTaskError(0);
        if (c.password != nullptr) {
            Text password(c.password);
            archive_->SetPassword(password, 0);
        }
        const std::string bytes = Extract(c.member);
        EXPECT_EQ(c.size, bytes.size()) << c.file << c.member << ": " << bytes.substr(0, 20);
        EXPECT_EQ(c.crc, Crc(bytes)) << c.file << c.member;
    }
    EXPECT_TRUE(ZipMessages().empty()) << ZipMessages()[0];
}

TEST_F(ZipArchiveTest, DamagedAndUnsupportedFilesAreRefusedOrFailCleanly) {
    if (!FixturesReachable()) GTEST_SKIP() << "the fixtures drive V: is not mapped";
    const char* const refused[] = {
        "zip\\test_read_format_zip_zip64a.zip",          // 64-bit sizes
        "zip\\test_read_format_zip_malformed1.zip",
        "zip\\test_read_format_zip_extra_padding.zip",   // no end record
        "zip\\test_read_format_zip_with_invalid_traditional_eocd.zip",
    };
    for (const char* file : refused) {
        EXPECT_EQ(nullptr, OpenBytes(Fixture(file))) << file;
        EXPECT_EQ(kErrWrongFormat, TakeTaskError(1)) << file;
    }
    // Opens, but a member fails: a bad CRC, an unsupported cipher or method.
    struct {
        const char* file;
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
        SetTaskError(kErrNone);
        if (archive == nullptr) continue;  // refused is clean too
        // Every member is tried; none may crash or write outside OUT.
        std::vector<std::string> pending = {""};
        while (!pending.empty()) {
            const std::string directory = pending.back();
            pending.pop_back();
            for (const std::string& name : Names(directory.c_str())) {
                if (!name.empty() && name.back() == '/') {
                    pending.push_back(directory + "\\" + name.substr(0, name.size() - 1));
                } else {
                    ZipMessages().clear();
                    const std::string path = directory + "\\" + name;
                    const std::string result = Extract(path.c_str());
                    if (c.member != nullptr && path == c.member) {
                        EXPECT_EQ("<error 11013>", result) << c.file;
                        ASSERT_EQ(1u, ZipMessages().size());
                        EXPECT_NE(std::string::npos, ZipMessages()[0].find(c.message)) << ZipMessages()[0];
                    }
                }
            }
        }
        std::vector<std::string> hostNames = host_->Names("");
        for (const std::string& name : hostNames) EXPECT_TRUE(name == "A.ZIP" || name == "OUT") << name;
    }
}

TEST_F(ZipArchiveTest, WriteBackKeepsMembersOfOldMethodsAndEncryptedMembersReadable) {
    if (!FixturesReachable()) GTEST_SKIP() << "the fixtures drive V: is not mapped";
    for (const MemberCase& c : kMembers) {
        ASSERT_NE(nullptr, OpenBytes(Fixture(c.file))) << c.file;
        EXPECT_EQ(kErrNone, Add("\\added by us.txt", Compressible(1000))) << c.file;
        WriteBack();
        ASSERT_NE(nullptr, Reopen()) << c.file;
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

}  // namespace
