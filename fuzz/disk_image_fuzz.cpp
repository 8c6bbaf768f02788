// Opens arbitrary bytes as a FAT12 floppy image the way the image file
// system does, using only its windows-free parts: the boot sector check,
// the FAT, every cluster chain and the directory walk from the root down.
// The input is the start of an image; the rest of the size its boot sector
// names reads as zeros. Checks that an accepted layout lies inside the
// image, that every chain stays on data clusters without repeating one, and
// that every named entry lies inside its directory. Any crash, sanitizer
// report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fs/image/disk_image_layout.h"
#include "fs/image/disk_image_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

// Deeper directories than this are not walked: the walk stays quick, and
// a directory chain that leads back up is caught by the visited marks anyway.
constexpr int kMaxDepth = 16;

struct Image {
    const uint8_t* bytes;
    int64_t size;
    DiskImageGeometry geometry;
    const uint8_t* fat;
    uint8_t* visited;  // directory clusters already walked
};

void CheckChain(const Image& image, const uint16_t* chain, int32_t count) {
    Check(count >= 0 && static_cast<uint32_t>(count) <= image.geometry.clusterCount);
    for (int32_t i = 0; i < count; ++i) {
        Check(image.geometry.IsDataCluster(chain[i]));
        const int64_t offset = image.geometry.ClusterOffset(chain[i]);
        Check(offset >= image.geometry.dataOffset && offset + image.geometry.clusterBytes <= image.size);
        for (int32_t j = 0; j < i; ++j) Check(chain[j] != chain[i]);
    }
}

void WalkDirectory(Image& image, const uint8_t* entries, int32_t count, int depth);

void WalkEntry(Image& image, const uint8_t* entry, int depth) {
    const uint32_t first = ReadLe16(entry + kDirOffCluster);
    uint16_t* chain = nullptr;
    int32_t length = 0;
    if (!ReadFat12Chain(image.geometry, image.fat, first, &chain, &length)) {
        Check(chain == nullptr && length == 0);
        return;
    }
    CheckChain(image, chain, length);
    const bool directory = (entry[kDirOffAttributes] & kDirAttrDirectory) != 0;
    if (directory && length > 0 && depth < kMaxDepth && image.visited[chain[0]] == 0) {
        image.visited[chain[0]] = 1;
        const int64_t bytes = static_cast<int64_t>(length) * image.geometry.clusterBytes;
        uint8_t* joined = new uint8_t[bytes];
        for (int32_t i = 0; i < length; ++i) {
            memcpy(joined + static_cast<int64_t>(i) * image.geometry.clusterBytes,
                   image.bytes + image.geometry.ClusterOffset(chain[i]), image.geometry.clusterBytes);
        }
        WalkDirectory(image, joined, static_cast<int32_t>(bytes / kDirEntryBytes), depth + 1);
        delete[] joined;
    }
    delete[] chain;
}

void WalkDirectory(Image& image, const uint8_t* entries, int32_t count, int depth) {
    DirectoryRecord record;
    int32_t cursor = 0;
    int32_t previous = -1;
    while (NextDirectoryRecord(entries, count, &cursor, &record)) {
        Check(record.shortIndex > previous && record.shortIndex < count);
        Check(record.firstIndex >= 0 && record.firstIndex <= record.shortIndex);
        Check(cursor == record.shortIndex + 1);
        Check(record.longLength >= 0 && record.longLength <= kMaxLongNameChars);
        Check(record.hasLongName || record.firstIndex == record.shortIndex);
        previous = record.shortIndex;
        WalkEntry(image, entries + static_cast<int64_t>(record.shortIndex) * kDirEntryBytes, depth);
    }
    Check(cursor == count);
}

// The image the input starts: as large as its boot sector says, the rest zero.
uint8_t g_Image[1720320 + kImageTrailerBytes];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < static_cast<size_t>(kImageSectorBytes)) return 0;
    const int64_t known = KnownImageBytes(data[21], ReadLe16(data + 24));
    // The last input byte chooses a file with or without the trailer some tools add.
    const int64_t fileBytes = known + ((data[size - 1] & 1) != 0 ? kImageTrailerBytes : 0);
    Image image;
    if (known == 0 || fileBytes > static_cast<int64_t>(sizeof g_Image)) {
        Check(!ParseDiskImageBootSector(data, static_cast<int64_t>(size), &image.geometry));
        return 0;
    }
    const size_t used = size < static_cast<size_t>(fileBytes) ? size : static_cast<size_t>(fileBytes);
    memcpy(g_Image, data, used);
    memset(g_Image + used, 0, static_cast<size_t>(fileBytes) - used);
    if (!ParseDiskImageBootSector(g_Image, fileBytes, &image.geometry)) return 0;
    const DiskImageGeometry& g = image.geometry;
    image.bytes = g_Image;
    image.size = g.imageBytes;
    Check(g.imageBytes == known);
    Check(g.fatOffset >= kImageSectorBytes && g.fatBytes > 0 && g.fatCount > 0);
    Check(static_cast<int64_t>(g.fatOffset) + static_cast<int64_t>(g.fatBytes) * g.fatCount == g.rootOffset);
    Check(g.rootOffset + static_cast<int64_t>(g.rootEntries) * kDirEntryBytes == g.dataOffset);
    Check(g.clusterCount >= 1 && g.clusterCount <= kFat12MaxClusters);
    Check((g.clusterBytes & (g.clusterBytes - 1)) == 0 && g.clusterBytes <= 128u * kImageSectorBytes);
    Check(g.dataOffset + static_cast<int64_t>(g.clusterCount) * g.clusterBytes <= g.imageBytes);
    Check(g.fatBytes >= Fat12BytesFor(g.clusterCount));
    // As the volume holds it: the first FAT with three spare bytes.
    uint8_t* fat = new uint8_t[g.fatBytes + 3]();
    memcpy(fat, g_Image + g.fatOffset, g.fatBytes);
    image.fat = fat;
    image.visited = new uint8_t[g.clusterCount + 2]();
    WalkDirectory(image, g_Image + g.rootOffset, static_cast<int32_t>(g.rootEntries), 0);
    // Every cluster's successor is a cluster, an end or a refusal.
    for (uint32_t cluster = 2; cluster <= g.clusterCount + 1; ++cluster) {
        uint32_t next = 0;
        if (Fat12Successor(g, fat, cluster, &next)) Check(next == 0 || g.IsDataCluster(next));
    }
    delete[] image.visited;
    delete[] fat;
    return 0;
}
