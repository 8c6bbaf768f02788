#pragma once
#include "foundation/system/byte_order.h"
#include <cstdint>
// The on-disk layout of a FAT12 floppy image, free of any window or stream
// code: the boot sector's parameters and their consistency check, the
// twelve-bit FAT entries, and the fields of a 32-byte directory entry.

constexpr int32_t kImageSectorBytes = 512;
constexpr int32_t kDirEntryBytes = 32;
// Some imaging tools append this many bytes to an image; they are ignored.
constexpr int64_t kImageTrailerBytes = 419;
// FAT values.
constexpr uint32_t kFatFree = 0;
constexpr uint32_t kFatEndMark = 0xFFF;
constexpr uint32_t kFatEndFirst = 0xFF8;
// The most clusters a FAT12 volume addresses.
constexpr uint32_t kFat12MaxClusters = 4084;

// Directory entry attribute bits.
constexpr uint8_t kDirAttrReadOnly = 0x01;
constexpr uint8_t kDirAttrHidden = 0x02;
constexpr uint8_t kDirAttrSystem = 0x04;
constexpr uint8_t kDirAttrLabel = 0x08;
constexpr uint8_t kDirAttrDirectory = 0x10;
constexpr uint8_t kDirAttrArchive = 0x20;
constexpr uint8_t kDirAttrLongName = 0x0F;
constexpr uint8_t kDirEntryDeleted = 0xE5;
// A stored first byte 0x05 stands for 0xE5.
constexpr uint8_t kDirEntryKanjiE5 = 0x05;

// The layout an image's boot sector describes.
struct DiskImageGeometry {
    int64_t imageBytes;        // the sectors, without a trailer
    uint32_t sectorsPerCluster;
    uint32_t sectorsPerTrack;
    uint8_t mediaByte;
    uint32_t fatOffset;
    uint32_t fatBytes;
    uint32_t fatCount;
    uint32_t rootEntries;
    uint32_t rootOffset;
    uint32_t dataOffset;
    uint32_t clusterBytes;
    uint32_t clusterCount;     // clusters 2 .. clusterCount + 1 exist

    int64_t ClusterOffset(uint32_t cluster) const {
        return static_cast<int64_t>(dataOffset) + static_cast<int64_t>(cluster - 2) * clusterBytes;
    }
    bool IsDataCluster(uint32_t value) const { return value >= 2 && value <= clusterCount + 1; }
};

// The image size a media byte and sectors-per-track pair stands for, or 0
// when the pair names no known floppy.
int64_t KnownImageBytes(uint8_t mediaByte, uint32_t sectorsPerTrack);

// Reads the boot sector (512 bytes) of an image file of fileBytes bytes.
// 1 when every field is consistent: a known floppy size (the file that size
// or that plus the trailer), 512-byte sectors, reserved sectors and FATs
// not 0, sectors per cluster a power of two up to 128, root entries filling
// whole sectors, the areas
// lying inside the image in order, at least one cluster and no more than
// FAT12 addresses, and a FAT large enough for every cluster. 0 otherwise.
int ParseDiskImageBootSector(const uint8_t* boot, int64_t fileBytes, DiskImageGeometry* geometry);

// Bytes of FAT that clusterCount clusters need (the two reserved entries
// included), rounded up to whole sectors.
uint32_t Fat12BytesFor(uint32_t clusterCount);

// Entry n of a FAT12 table (the table holds at least (n / 2) * 3 + 3 bytes).
uint32_t GetFat12Entry(const uint8_t* fat, uint32_t n);
void SetFat12Entry(uint8_t* fat, uint32_t n, uint32_t value);

// Offsets inside a directory entry.
constexpr int kDirOffAttributes = 11;
constexpr int kDirOffCreateHundredths = 13;
constexpr int kDirOffCreateTime = 14;
constexpr int kDirOffCreateDate = 16;
constexpr int kDirOffAccessDate = 18;
constexpr int kDirOffClusterHigh = 20;
constexpr int kDirOffWriteTime = 22;
constexpr int kDirOffWriteDate = 24;
constexpr int kDirOffCluster = 26;
constexpr int kDirOffSize = 28;
