/*
 * Turns raw FAT12 bytes into chains and named directory entries, and builds the long-name entries
 * that go back out. NextDirectoryRecord classifies each 32-byte entry with the predicates,
 * collects long-name parts through ReadLongNamePart and accepts them only if ShortNameChecksum of
 * the following short entry agrees. ReadFat12Chain walks with Fat12Successor and keeps its own
 * record of visited clusters. The functions share no state; callers own the buffers and the
 * cursor.
 */
#include "fs/image/disk_image_records.h"

#include <cstring>

namespace {

// Byte offsets of the 13 two-byte characters; the gaps leave room for the attributes, the checksum
// and other fixed fields of the entry.
const int kLongNameCharOffsets[kLongNamePartChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr int kLongNameChecksumOffset = 13;
constexpr uint8_t kSequenceMask = 0x3F;

}  // namespace

uint8_t ShortNameChecksum(const uint8_t shortName[kShortNameBytes]) {
    uint8_t sum = 0;
    for (int32_t i = 0; i < kShortNameBytes; ++i) {
        // Rotates the sum right by one bit, then adds the byte modulo 256: sum 0x41 and byte 0x42
        // give 0x80 + 0x20 + 0x42 = 0xE2.
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
    }
    return sum;
}

void FillLongNamePart(uint8_t entry[32], const char* name, int32_t nameLength, int32_t sequence,
                      int last, uint8_t checksum) {
    memset(entry, 0, 32);
    entry[0] = static_cast<uint8_t>(sequence | (last ? kLongNameLastFlag : 0));
    entry[kDirOffAttributes] = kDirAttrLongName;
    entry[kLongNameChecksumOffset] = checksum;
    // Part 2 of a 15-character name starts at character 13: two slots get characters, the third
    // the terminator and the other ten 0xFF. A name of exactly 13 characters fills part 1 and gets
    // no terminator.
    const int32_t first = (sequence - 1) * kLongNamePartChars;
    for (int32_t i = 0; i < kLongNamePartChars; ++i) {
        uint8_t* slot = entry + kLongNameCharOffsets[i];
        const int32_t at = first + i;
        if (at < nameLength) {
            slot[0] = static_cast<uint8_t>(name[at]);
            slot[1] = 0;
        } else if (at == nameLength) {
            slot[0] = 0;
            slot[1] = 0;
        } else {
            slot[0] = 0xFF;
            slot[1] = 0xFF;
        }
    }
}

int32_t ReadLongNamePart(const uint8_t* entry, char out[kLongNamePartChars]) {
    for (int32_t i = 0; i < kLongNamePartChars; ++i) {
        const uint8_t* slot = entry + kLongNameCharOffsets[i];
        if (slot[0] == 0 && slot[1] == 0) return i;
        out[i] = static_cast<char>(slot[0] < 32 ? '_' : slot[0]);
    }
    return kLongNamePartChars;
}

bool IsFreeDirEntry(const uint8_t* entry) { return entry[0] == 0 || entry[0] == kDirEntryDeleted; }

bool IsLongNamePartEntry(const uint8_t* entry) {
    // A zero in these bytes decides before the attributes are looked at; a part holding plain
    // characters has one at offset 2, the high byte of its first character.
    for (int i = 1; i <= 10; ++i) {
        if (entry[i] == 0) return true;
    }
    return entry[kDirOffAttributes] == kDirAttrLongName;
}

// The deleted mark also lies above 32, so callers must rule it out before relying on this test.
bool IsShortDirEntry(const uint8_t* entry) { return entry[0] > 32 || entry[0] == kDirEntryKanjiE5; }

int Fat12Successor(const DiskImageGeometry& geometry, const uint8_t* fat, uint32_t cluster, uint32_t* next) {
    *next = 0;
    if (cluster == 0) return 1;
    if (!geometry.IsDataCluster(cluster)) return 0;
    const uint32_t value = GetFat12Entry(fat, cluster);
    // End marks lie above the data clusters, so they must be recognised before the range check,
    // which would report them as damage.
    if (value >= kFatEndFirst) return 1;
    if (!geometry.IsDataCluster(value)) return 0;
    *next = value;
    return 1;
}

int ReadFat12Chain(const DiskImageGeometry& geometry, const uint8_t* fat, uint32_t first, uint16_t** clusters,
                   int32_t* count) {
    *clusters = nullptr;
    *count = 0;
    if (first == 0) return 1;
    uint16_t* chain = new uint16_t[geometry.clusterCount];
    // A cluster met twice is a loop.
    uint8_t* seen = new uint8_t[geometry.clusterCount + 2]();
    int32_t length = 0;
    uint32_t cluster = first;
    int ok = 1;
    while (cluster != 0) {
        if (!geometry.IsDataCluster(cluster) || seen[cluster] != 0) {
            ok = 0;
            break;
        }
        seen[cluster] = 1;
        chain[length++] = static_cast<uint16_t>(cluster);
        // cluster is passed by value, so the call may overwrite it through next; the 0 it stores
        // at the end of the chain stops the loop.
        if (!Fat12Successor(geometry, fat, cluster, &cluster)) {
            ok = 0;
            break;
        }
    }
    delete[] seen;
    if (!ok) {
        delete[] chain;
        return 0;
    }
    *clusters = chain;
    *count = length;
    return 1;
}

int NextDirectoryRecord(const uint8_t* entries, int32_t count, int32_t* cursor, DirectoryRecord* record) {
    int32_t expected = 0;  // the sequence number the next part must carry; 0: none pending
    int32_t longStart = -1;
    int32_t longLength = 0;
    uint8_t checksum = 0;
    for (int32_t index = *cursor; index < count; ++index) {
        const uint8_t* entry = entries + static_cast<int64_t>(index) * kDirEntryBytes;
        // A first byte 0 ends the directory for every FAT reader.
        if (entry[0] == 0) break;
        if (entry[0] == kDirEntryDeleted) {
            expected = 0;
            continue;
        }
        if (IsLongNamePartEntry(entry)) {
            const int32_t sequence = entry[0] & kSequenceMask;
            char part[kLongNamePartChars];
            if ((entry[0] & kLongNameLastFlag) != 0) {
                // This limit keeps the copy inside longName: part 20 starts at 19 * 13 = 247 and
                // ends at 260, the size of the array.
                if (sequence < 1 || sequence > kMaxLongNameParts) {
                    expected = 0;
                    continue;
                }
                longStart = index;
                checksum = entry[kLongNameChecksumOffset];
                const int32_t got = ReadLongNamePart(entry, part);
                // Parts are stored last first, so the first one met fixes the length. For 30
                // characters, part 3 holds 4: 2 * 13 + 4 = 30, and expected then runs 2, 1, -1.
                longLength = (sequence - 1) * kLongNamePartChars + got;
                memcpy(record->longName + (sequence - 1) * kLongNamePartChars, part, got);
                expected = sequence == 1 ? -1 : sequence - 1;  // -1: complete, waiting for its short entry
            } else if (expected > 0 && sequence == expected && entry[kLongNameChecksumOffset] == checksum) {
                const int32_t got = ReadLongNamePart(entry, part);
                if (got < kLongNamePartChars) {
                    expected = 0;  // only the last part may end early
                    continue;
                }
                memcpy(record->longName + (sequence - 1) * kLongNamePartChars, part, got);
                expected = sequence == 1 ? -1 : sequence - 1;
            } else {
                expected = 0;
            }
            continue;
        }
        if (!IsShortDirEntry(entry)) {
            expected = 0;
            continue;
        }
        // Parts whose checksum belongs to another short entry are dropped, and the entry is
        // returned under its short name alone. longName may then still hold leftover characters,
        // so hasLongName must be tested first.
        const bool withLong = expected == -1 && ShortNameChecksum(entry) == checksum;
        expected = 0;
        if ((entry[kDirOffAttributes] & kDirAttrLabel) != 0) continue;
        if (entry[0] == '.') continue;
        record->hasLongName = withLong ? 1 : 0;
        record->longLength = withLong ? longLength : 0;
        record->shortIndex = index;
        record->firstIndex = withLong ? longStart : index;
        *cursor = index + 1;
        return 1;
    }
    *cursor = count;
    return 0;
}
