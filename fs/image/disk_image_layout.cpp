/*
 * Matches a boot sector against a table of known floppy formats, derives the byte offsets of the
 * image's areas, and reads and writes single FAT12 entries. The media byte and sectors per track
 * give the expected image size, against which the file length and the remaining fields are tested.
 * Geometry fields are filled in while the checks run, so they may be used only after
 * ParseDiskImageBootSector returns 1. The functions work on the caller's memory and keep no state.
 */
#include "fs/image/disk_image_layout.h"

// Both values are needed because formats share media bytes: 0xF0 stands for 21 or 18 sectors per
// track, 0xF9 for 15 or 9.
int64_t KnownImageBytes(uint8_t mediaByte, uint32_t sectorsPerTrack) {
    struct Known {
        uint8_t media;
        uint32_t sectors;
        int64_t bytes;
    };
    static const Known kKnown[] = {
        {0xF0, 21, 1720320}, {0xF0, 18, 1474560}, {0xF9, 15, 1228800},
        {0xF9, 9, 737280},   {0xFD, 9, 368640},
    };
    for (const Known& known : kKnown) {
        if (known.media == mediaByte && known.sectors == sectorsPerTrack) return known.bytes;
    }
    return 0;
}

uint32_t Fat12BytesFor(uint32_t clusterCount) {
    // Two entries share three bytes, and an odd count is rounded up to a whole byte: 2847 clusters
    // make 2849 entries, (8547 + 1) / 2 = 4274 bytes, stored as 9 sectors or 4608 bytes.
    const uint32_t bytes = ((clusterCount + 2) * 3 + 1) / 2;
    return (bytes + kImageSectorBytes - 1) / kImageSectorBytes * kImageSectorBytes;
}

namespace {

// FAT readers divide offsets by the cluster size with shifts: any other
// count reads other bytes than the image's writer meant.
constexpr uint32_t kMaxSectorsPerCluster = 128;

bool IsClusterSizeValid(uint32_t sectorsPerCluster) {
    return sectorsPerCluster != 0 && sectorsPerCluster <= kMaxSectorsPerCluster &&
           (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
}

}  // namespace

int ParseDiskImageBootSector(const uint8_t* boot, int64_t fileBytes, DiskImageGeometry* g) {
    g->mediaByte = boot[21];
    g->sectorsPerTrack = ReadLe16(boot + 24);
    g->imageBytes = KnownImageBytes(g->mediaByte, g->sectorsPerTrack);
    if (g->imageBytes == 0) return 0;
    if (fileBytes != g->imageBytes && fileBytes != g->imageBytes + kImageTrailerBytes) return 0;
    if (ReadLe16(boot + 11) != kImageSectorBytes) return 0;
    if (ReadLe16(boot + 19) != g->imageBytes / kImageSectorBytes) return 0;
    g->sectorsPerCluster = boot[13];
    const uint32_t reserved = ReadLe16(boot + 14);
    g->fatCount = boot[16];
    g->rootEntries = ReadLe16(boot + 17);
    const uint32_t sectorsPerFat = ReadLe16(boot + 22);
    if (!IsClusterSizeValid(g->sectorsPerCluster) || reserved == 0 || g->fatCount == 0 || sectorsPerFat == 0) {
        return 0;
    }
    if (g->rootEntries == 0 || g->rootEntries % (kImageSectorBytes / kDirEntryBytes) != 0) return 0;
    // All in 64 bits: the 16-bit fields multiply past 32 bits in crafted sectors.
    const int64_t fatOffset = static_cast<int64_t>(reserved) * kImageSectorBytes;
    const int64_t fatBytes = static_cast<int64_t>(sectorsPerFat) * kImageSectorBytes;
    const int64_t rootOffset = fatOffset + fatBytes * g->fatCount;
    const int64_t dataOffset = rootOffset + static_cast<int64_t>(g->rootEntries) * kDirEntryBytes;
    const int64_t clusterBytes = static_cast<int64_t>(g->sectorsPerCluster) * kImageSectorBytes;
    if (dataOffset >= g->imageBytes) return 0;
    // One reserved sector, two FATs of 9 sectors and 224 root entries put the data of a
    // 1474560-byte image at 16896, leaving 2847 clusters of 512 bytes. A partial cluster at the
    // end is not counted.
    const int64_t clusters = (g->imageBytes - dataOffset) / clusterBytes;
    if (clusters < 1 || clusters > kFat12MaxClusters) return 0;
    // dataOffset is below the image size by now, so the offsets fit 32 bits.
    g->fatOffset = static_cast<uint32_t>(fatOffset);
    g->fatBytes = static_cast<uint32_t>(fatBytes);
    g->rootOffset = static_cast<uint32_t>(rootOffset);
    g->dataOffset = static_cast<uint32_t>(dataOffset);
    g->clusterBytes = static_cast<uint32_t>(clusterBytes);
    g->clusterCount = static_cast<uint32_t>(clusters);
    // Other tools may leave a FAT a little larger than needed; smaller
    // would put clusters outside the table.
    if (g->fatBytes < Fat12BytesFor(g->clusterCount)) return 0;
    return 1;
}

uint32_t GetFat12Entry(const uint8_t* fat, uint32_t n) {
    const uint8_t* p = fat + (n / 2) * 3;
    // Bytes 34 12 AB form the group 0xAB1234: the even entry is 0x234, the odd one 0xAB1.
    const uint32_t group = p[0] | (p[1] << 8) | (p[2] << 16);
    return (n & 1) != 0 ? (group >> 12) & 0xFFF : group & 0xFFF;
}

void SetFat12Entry(uint8_t* fat, uint32_t n, uint32_t value) {
    uint8_t* p = fat + (n / 2) * 3;
    // The neighbouring entry shares the middle byte, so the whole group is read and only twelve
    // bits are replaced.
    uint32_t group = p[0] | (p[1] << 8) | (p[2] << 16);
    if ((n & 1) != 0) {
        group = (group & 0x000FFF) | ((value & 0xFFF) << 12);
    } else {
        group = (group & 0xFFF000) | (value & 0xFFF);
    }
    p[0] = static_cast<uint8_t>(group);
    p[1] = static_cast<uint8_t>(group >> 8);
    p[2] = static_cast<uint8_t>(group >> 16);
}
