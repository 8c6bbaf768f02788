#pragma once
#include <cstdint>

#include "fs/image/disk_image_layout.h"
// The byte-level walks of a FAT12 image, free of windows, streams and
// strings so that the native build fuzzes them: cluster chains through a
// FAT held in memory, and the named entries of a directory's bytes with
// their VFAT long-name parts joined. Every walk is bounded by the sizes it
// is given; damaged input ends a walk with 0, never outside the buffers.

constexpr int32_t kShortNameBytes = 11;
// Characters of a long name one long-name entry holds.
constexpr int32_t kLongNamePartChars = 13;
// A long name may take at most this many parts (255 characters and more).
constexpr int32_t kMaxLongNameParts = 20;
constexpr int32_t kMaxLongNameChars = kMaxLongNameParts * kLongNamePartChars;
// The flag on the sequence number of a name's last (first stored) part.
constexpr uint8_t kLongNameLastFlag = 0x40;

// The checksum of a short name that long-name parts carry.
uint8_t ShortNameChecksum(const uint8_t shortName[kShortNameBytes]);

// Fills the long-name entry of part sequence (1 = the first 13 characters)
// of name; last marks the part holding the end of the name.
void FillLongNamePart(uint8_t entry[32], const char* name, int32_t nameLength, int32_t sequence,
                      int last, uint8_t checksum);

// The characters of one long-name part (low bytes, a character below 32
// read as '_') into out[13]; the count before the terminator (13 when none).
int32_t ReadLongNamePart(const uint8_t* entry, char out[kLongNamePartChars]);

// Kinds of a 32-byte directory entry.
bool IsFreeDirEntry(const uint8_t* entry);
bool IsLongNamePartEntry(const uint8_t* entry);
bool IsShortDirEntry(const uint8_t* entry);

// The cluster after cluster in its chain through fat (which holds the
// entries of every cluster of geometry): 1 with *next (0 at the end of the
// chain, and for cluster 0); 0 for a value that is no cluster.
int Fat12Successor(const DiskImageGeometry& geometry, const uint8_t* fat, uint32_t cluster, uint32_t* next);

// The clusters of the chain from first in order into a new array
// (delete[]) of *count; none for first 0. 0 for a link that is no cluster
// or a cluster met twice (a loop).
int ReadFat12Chain(const DiskImageGeometry& geometry, const uint8_t* fat, uint32_t first, uint16_t** clusters,
                   int32_t* count);

// A named entry found in a directory's bytes.
struct DirectoryRecord {
    char longName[kMaxLongNameChars];
    int32_t hasLongName;
    int32_t longLength;
    int32_t firstIndex;  // its first long-name part, or the short entry
    int32_t shortIndex;
};

// The next named short entry of count entries from *cursor on (start with
// 0), with its long name when whole parts in order and with the right
// checksum precede it; volume labels and dot entries are left out, and a
// first byte 0 ends the directory. 1 with *cursor behind it, 0 at the end.
int NextDirectoryRecord(const uint8_t* entries, int32_t count, int32_t* cursor, DirectoryRecord* record);
