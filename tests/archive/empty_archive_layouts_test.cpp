// The empty archives the archive engine gives the file-system layer: fixed
// bytes where a format has them, and the checksums and fields that the
// formats' own tools verify. The tools themselves judge whole new archives
// in tests/fs/new_container_check.py.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_engine.h"
#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"
#include "fs/containers/empty_archive_layout.h"

namespace {

std::string Bytes(const uint8_t* bytes, int32_t count) {
    return std::string(reinterpret_cast<const char*>(bytes), size_t(count));
}

class EmptyArchiveLayouts : public ::testing::Test {
protected:
    void SetUp() override { RegisterEmptyArchiveLayouts(); }
    void TearDown() override { RegisterEmptyArchiveLayouts(); }
};

TEST_F(EmptyArchiveLayouts, SizesFollowTheStoredNameWhereTheFormatStoresIt) {
    struct Case {
        int32_t type;
        int32_t sizeWithoutName;
        int32_t sizeWithFiveByteName;
    };
    const Case cases[] = {
        {kEmptyArj, 46, 51}, {kEmptyRar, 20, 20}, {kEmptyZip, 22, 22},
        {kEmptyLha, 1, 1},   {kEmptyTar, 512, 512}, {kEmptyGzip, 27, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.sizeWithoutName, EmptyArchiveSize(c.type, 0));
        EXPECT_EQ(c.sizeWithFiveByteName, EmptyArchiveSize(c.type, 5));
        EXPECT_EQ(-1, EmptyArchiveSize(c.type, kEmptyArchiveMaxName + 1));
        EXPECT_EQ(-1, EmptyArchiveSize(c.type, -1));
    }
}

TEST_F(EmptyArchiveLayouts, FixedFormatsHaveTheirOwnBytes) {
    uint8_t out[600];
    EmptyArchiveInfo info = {"", 0, 0, 0, 0, 0x01020304};
    ASSERT_EQ(22, BuildEmptyArchive(kEmptyZip, info, out, int32_t(sizeof out)));
    // The end record's directory offset is its own position.
    EXPECT_EQ(std::string("PK\x05\x06", 4) + std::string(12, '\0') + "\x04\x03\x02\x01" + std::string(2, '\0'),
              Bytes(out, 22));
    ASSERT_EQ(20, BuildEmptyArchive(kEmptyRar, info, out, int32_t(sizeof out)));
    EXPECT_EQ(std::string("Rar!\x1A\x07\x00", 7), Bytes(out, 7));
    // The main header's check value is the low half of the CRC-32 of the
    // rest of the header.
    EXPECT_EQ(ComputeCrc32(out + 9, 11) & 0xFFFF, ReadLe16(out + 7));
    ASSERT_EQ(1, BuildEmptyArchive(kEmptyLha, info, out, int32_t(sizeof out)));
    EXPECT_EQ(0, out[0]);
    ASSERT_EQ(512, BuildEmptyArchive(kEmptyTar, info, out, int32_t(sizeof out)));
    EXPECT_EQ(std::string(512, '\0'), Bytes(out, 512));
}

TEST_F(EmptyArchiveLayouts, GzipMemberIsOneZeroBlockWithItsChecksum) {
    uint8_t out[600];
    const EmptyArchiveInfo info = {"x.tar", 5, 0, 0, 0x5F5E1000, 0};
    const int32_t size = BuildEmptyArchive(kEmptyGzip, info, out, int32_t(sizeof out));
    ASSERT_EQ(32, size);
    uint8_t zeros[512] = {};
    EXPECT_EQ(ComputeCrc32(zeros, sizeof zeros), ReadLe32(out + size - 8));
    EXPECT_EQ(512u, ReadLe32(out + size - 4));
}

TEST_F(EmptyArchiveLayouts, BuildRefusesWhatItCannotWrite) {
    uint8_t out[600];
    EmptyArchiveInfo info = {"", 0, 0, 0, 0, 0};
    EXPECT_EQ(-1, BuildEmptyArchive(kEmptyTar, info, out, 511));
    EXPECT_EQ(-1, BuildEmptyArchive(kEmptyArchiveTypeCount, info, out, int32_t(sizeof out)));
    EXPECT_EQ(-1, BuildEmptyArchive(-1, info, out, int32_t(sizeof out)));
    info.name = nullptr;  // a length without its name
    info.nameLength = 3;
    EXPECT_EQ(-1, BuildEmptyArchive(kEmptyArj, info, out, int32_t(sizeof out)));
    // A format whose layout is not registered has no empty archive.
    SetEmptyArchiveLayout(kEmptyZip, nullptr);
    info.nameLength = 0;
    EXPECT_EQ(-1, EmptyArchiveSize(kEmptyZip, 0));
    EXPECT_EQ(-1, BuildEmptyArchive(kEmptyZip, info, out, int32_t(sizeof out)));
}

}  // namespace
