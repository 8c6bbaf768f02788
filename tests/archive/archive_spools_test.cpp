// Moving bytes between an archive's container, spools and memory: copies
// of every size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive/support/archive_fixture.h"

// Copies bytes from memory and from the container into spools, reads them back, and copies a spool
// into a new container. A spool is named by a negative data offset, and the caller frees it.
uint32_t FakeClock::now = 0;

namespace {

std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    // The multiplier alone repeats every 256 bytes; the shift adds 1 for each 512, so misplaced
    // blocks show. Byte 0 is 0, byte 512 is 1 and byte 65536 is 128.
    for (size_t i = 0; i < length; ++i) bytes[i] = char((i * 131 + (i >> 9)) & 0xFF);
    return bytes;
}

class SpoolsTest : public ArchiveTest {
protected:
    // Positions the container at the data of a member.
    void SeekToMember(const char* path) {
        ArcPath name(path);
        ArchiveEntry* entry = archive_->FindEntry(name);
        ASSERT_NE(entry, nullptr);
        // SpoolFromContainer reads from the current position, so each copy needs this seek first.
        ASSERT_EQ(archive_->Container()->Seek(entry->dataOffset, FileStream::kSeekFromStart), entry->dataOffset);
    }
    std::string SpoolBytes(int64_t spool, int64_t length) {
        std::string bytes(size_t(length), '\0');
        EXPECT_EQ(archive_->ReadSpoolToMemory(spool, length, reinterpret_cast<uint8_t*>(&bytes[0])), 1);
        return bytes;
    }
};

TEST_F(SpoolsTest, BytesGoIntoSpoolsAndComeBackWhole) {
    const std::string big = Pattern(150000);
    ASSERT_NE(nullptr, OpenArchive({{kFakeTypeFile, "big", big}}));
    const size_t sizes[] = {1, 127, 128, 129, 65536, 65537, 150000};
    for (size_t size : sizes) {
        const int64_t fromMemory =
            archive_->SpoolFromMemory(reinterpret_cast<const uint8_t*>(big.data()), int32_t(size));
        // A negative offset means a spool was made; 0 means none, as the empty copies below show.
        ASSERT_LT(fromMemory, 0) << size;
        EXPECT_EQ(SpoolBytes(fromMemory, int64_t(size)), big.substr(0, size)) << size;
        SeekToMember("\\big");
        const int64_t fromContainer = archive_->SpoolFromContainer(int64_t(size));
        ASSERT_LT(fromContainer, 0) << size;
        EXPECT_EQ(SpoolBytes(fromContainer, int64_t(size)), big.substr(0, size)) << size;
        // Both are freed in every round, or the live count checked below would not be 0.
        FreeSpool(SpoolOfDataOffset(fromMemory));
        FreeSpool(SpoolOfDataOffset(fromContainer));
    }
    EXPECT_EQ(archive_->SpoolFromMemory(nullptr, 0), 0);
    EXPECT_EQ(archive_->SpoolFromContainer(0), 0);
    // Reading beyond the container's end gives no spool and leaves none.
    SeekToMember("\\big");
    EXPECT_EQ(archive_->SpoolFromContainer(int64_t(big.size()) + 1000), 0);
    // Clears away the failed copy's error so that the last check sees only its own.
    TakeTaskError(1);
    EXPECT_EQ(GetSpoolStore().liveCount, 0);
    EXPECT_EQ(archive_->ReadSpoolToMemory(SpoolDataOffset(77), 4, nullptr), 0);
    EXPECT_EQ(TakeTaskError(1), kErrSpoolFailed);
}

TEST_F(SpoolsTest, ASpoolCopiesIntoTheNewContainerWithItsChecksum) {
    const std::string data = Pattern(100000);
    ASSERT_NE(nullptr, OpenArchive({}));
    const int64_t spool = archive_->SpoolFromMemory(reinterpret_cast<const uint8_t*>(data.data()), int32_t(data.size()));
    ASSERT_LT(spool, 0);
    archive_->Lock();
    // Without a write-back in progress there is nowhere to copy to.
    EXPECT_EQ(archive_->CopySpoolToContainer(spool, 10, 0), 0);
    // The archive must be prepared before a new container can begin.
    ASSERT_TRUE(archive_->PrepareToModify(kModifyPrepare, kFsOpOpenFile));
    ASSERT_EQ(archive_->BeginNewContainer(), 1);
    archive_->BeginCrc();
    // With the last argument 1, the copied bytes count towards the checksum begun above.
    EXPECT_EQ(archive_->CopySpoolToContainer(spool, int64_t(data.size()), 1), 1);
    EXPECT_EQ(archive_->GetCrc(), ComputeCrc32(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    EXPECT_EQ(archive_->CopySpoolToContainer(spool, 0, 1), 1);
    // Flushed first, since the file is read directly below.
    archive_->NewContainer()->FlushChecked();
    // The path is kept as text because it is needed after the container is abandoned.
    const std::string newName = Str(archive_->NewContainerPath());
    EXPECT_EQ(outer_->FileBytes(newName.c_str()), data);
    archive_->AbandonNewContainer();
    archive_->Unlock();
    EXPECT_FALSE(outer_->Exists(newName.c_str()));
    EXPECT_TRUE(Leftovers().empty());
    // Abandoning the container does not free the spool.
    FreeSpool(SpoolOfDataOffset(spool));
}

}  // namespace
