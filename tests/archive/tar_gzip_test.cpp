// A TAR file inside gzip on a temporary drive of a given free space: it is
// inflated only while the drive keeps its reserve; a larger one shows the
// disk-full message, leaves nothing on the drive and is no TAR archive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/gzip/gzip_records.h"
#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_records.h"
#include "foundation/system/byte_order.h"
#include "tests/archive/support/archive_fixture.h"
#include "tests/codec/support/memory_streams.h"

uint32_t FakeClock::now = 0;

namespace {

// A TAR of one member of `size` text bytes, as tar writes it.
std::vector<uint8_t> TarOfOneMember(int32_t size) {
    std::vector<uint8_t> tar(kTarBlockSize, 0);
    memcpy(tar.data(), "big.txt", 7);
    FormatTarOctal(0644, tar.data() + 100, 8, 1);
    FormatTarOctal(static_cast<uint64_t>(size), tar.data() + 124, 12, 1);
    FormatTarOctal(0, tar.data() + 136, 12, 1);
    tar[156] = '0';
    StoreTarChecksum(tar.data());
    for (int32_t i = 0; i < size; ++i) tar.push_back(static_cast<uint8_t>("line of the big member\n"[i % 23]));
    tar.resize((tar.size() + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize + 2 * kTarBlockSize, 0);
    return tar;
}

// The bytes in a gzip file of one member.
std::string Gzip(const std::vector<uint8_t>& data) {
    std::string file = {'\x1F', '\x8B', 8, 0, 0, 0, 0, 0, 0, 3};
    auto encoder = std::make_unique<DeflateEncoder>();
    MemoryUnpacked source(data, 0);
    MemoryPacked packed;
    EXPECT_EQ(kCodecComplete, encoder->Deflate(&source, static_cast<int64_t>(data.size()), &packed));
    file.append(packed.packed.begin(), packed.packed.end());
    uint8_t trailer[kGzipTrailerSize];
    BuildGzipTrailer({ComputeCrc32(data.data(), data.size()), static_cast<uint32_t>(data.size())}, trailer);
    file.append(reinterpret_cast<const char*>(trailer), kGzipTrailerSize);
    return file;
}

class TarGzipTest : public ArchiveTest {};

TEST_F(TarGzipTest, InflatedTarStopsAtTheTemporaryDrivesFreeSpaceLessItsReserve) {
    InitArchiveCrcTables();
    InitStaticDeflateTrees();
    const std::vector<uint8_t> tar = TarOfOneMember(300000);
    outer_->AddFile(kArchivePath, Gzip(tar));
    struct Case {
        const char* what;
        int64_t freeBytes;
        bool opens;
    };
    const int64_t size = static_cast<int64_t>(tar.size());
    const Case cases[] = {
        {"room for the TAR beside the reserve", kTarTempDriveReserve + size, true},
        {"room for the TAR, not for the reserve", kTarTempDriveReserve + size - 1, false},
        {"less room than the TAR", size / 2, false},
    };
    for (const Case& c : cases) {
        messages().clear();
        temp_->SetSpace(static_cast<uint64_t>(c.freeBytes), uint64_t{1} << 34);
        TarArchive* archive = OpenAs<TarArchive>();
        EXPECT_EQ(c.opens, archive != nullptr) << c.what;
        EXPECT_EQ(!c.opens, SawMessage(ErrorText(kFileErrDiskFull))) << c.what;
        if (archive != nullptr) {
            ArcPath member("\\big.txt");
            archive->Lock();
            DirEntry* entry = archive->GetEntry(member);
            archive->Unlock();
            ASSERT_NE(nullptr, entry) << c.what;
            EXPECT_EQ(int64_t{300000}, entry->size) << c.what;
            delete entry;
            Close(archive);
        }
        // Nothing of the inflated TAR stays on the drive.
        EXPECT_EQ(std::vector<std::string>{}, temp_->Names("\\")) << c.what;
    }
}

}  // namespace
