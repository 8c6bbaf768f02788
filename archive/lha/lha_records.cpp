#include "archive/lha/lha_records.h"

#include <cstring>

#include "archive/codec/crc.h"
#include "archive/zip/zip_records.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kLevel0NameOffset = 22;
constexpr int32_t kLevel2ChainOffset = 24;
constexpr int32_t kLevel2MinLength = 26;
constexpr int32_t kLevel2CrcOffset = 21;
constexpr int32_t kLevel2OsOffset = 23;
constexpr int32_t kLevel1ChainLimit = 0xFFFE;
constexpr int32_t kExtMinSize = 3;
// The 16-bit size in front of each extended header.
constexpr int32_t kExtSizeBytes = 2;
constexpr int32_t kCommonShort = 5;
constexpr int32_t kCommonLong = 6;
constexpr int32_t kLargeSizesData = 16;
constexpr int32_t kUnixTimeData = 4;
constexpr int32_t kUnixModeData = 2;
// The Unix extension of the base header (levels 0 and 1, system 'U'):
// a version byte, the time in Unix seconds, the mode, the user and group.
constexpr int32_t kBaseUnixTimeAt = 1;
constexpr int32_t kBaseUnixModeAt = 5;
constexpr uint8_t kDirectorySeparator = 0xFF;
constexpr uint8_t kLinkMark = '|';
constexpr uint8_t kLinkSeparatorMark = '_';
// Header bytes the scan may examine in all before it gives up: enough for
// any real program in front, bounded for a file full of "-" pairs.
constexpr int64_t kScanWorkLimit = 64 * 1024 * 1024;

const char kMethodIds[][kLhaMethodBytes + 1] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-",
                                                "-lh6-", "-lh7-", "-lzs-", "-lz5-", "-lz4-"};
const char kDirectoryId[] = "-lhd-";

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/' || c == kDirectorySeparator; }

// What the extended headers gave while they were walked.
struct ChainState {
    int32_t commonAt = -1;        // offset of the common header's CRC field
    const uint8_t* name = nullptr;
    int32_t nameLength = 0;
    bool nameKnown = false;
    const uint8_t* dir = nullptr;
    int32_t dirLength = 0;
    int32_t attributes = -1;
    bool largeSizes = false;
    uint64_t packed = 0;
    uint64_t unpacked = 0;
};

// An extended header the reader does not interpret goes whole into the
// kept bytes, to be written back as it was.
void KeepExtended(const uint8_t* typeByte, int32_t size, LhaHeader* header) {
    if (header->keptLength + size > static_cast<int32_t>(sizeof header->kept)) return;
    uint8_t* at = header->kept + header->keptLength;
    WriteLe16(at, static_cast<uint16_t>(size));
    memcpy(at + 2, typeByte, static_cast<size_t>(size - 2));
    header->keptLength += size;
}

// One extended header at bytes[at], S bytes from its type byte through the
// next size field. false when the type rules refuse it.
bool TakeExtended(const uint8_t* bytes, int32_t at, int32_t size, LhaHeader* header, ChainState* state) {
    const uint8_t type = bytes[at];
    const uint8_t* data = bytes + at + 1;
    const int32_t dataLength = size - kExtMinSize;
    switch (type) {
    case kLhaExtCommon:
        if ((size != kCommonShort && size != kCommonLong) || state->commonAt >= 0) return false;
        state->commonAt = at + 1;
        if (size == kCommonLong) header->information = data[2];
        return true;
    case kLhaExtFileName:
        if (state->nameKnown) return false;
        state->name = data;
        state->nameLength = dataLength;
        state->nameKnown = dataLength > 0;
        return true;
    case kLhaExtDirectory:
        if (state->dirLength > 0) return false;
        state->dir = data;
        state->dirLength = dataLength;
        return true;
    case kLhaExtAttributes:
        if (size == kExtMinSize) return false;
        if (header->osId == kLhaOsIdNew) state->attributes = data[0];
        return true;
    case kLhaExtUnixTime:
        if (dataLength >= kUnixTimeData) {
            header->extensionTime = true;
            header->extensionSeconds = ReadLe32(data);
        }
        KeepExtended(bytes + at, size, header);
        return true;
    case kLhaExtUnixMode:
        if (dataLength >= kUnixModeData) header->unixMode = ReadLe16(data);
        KeepExtended(bytes + at, size, header);
        return true;
    case kLhaExtUnicodeName:
        header->wideNameOffset = at + 1;
        header->wideNameLength = dataLength;
        KeepExtended(bytes + at, size, header);
        return true;
    case kLhaExtLargeSizes:
        if (dataLength >= kLargeSizesData) {
            state->largeSizes = true;
            state->packed = ReadLe64(data);
            state->unpacked = ReadLe64(data + 8);
        }
        KeepExtended(bytes + at, size, header);
        return true;
    default:
        KeepExtended(bytes + at, size, header);
        return true;
    }
}

bool HeaderCrcMatches(const uint8_t* bytes, int32_t length, int32_t crcAt) {
    static const uint8_t kZeros[2] = {0, 0};
    uint16_t reg = UpdateCrc16(0, bytes, static_cast<size_t>(crcAt));
    reg = UpdateCrc16(reg, kZeros, 2);
    reg = UpdateCrc16(reg, bytes + crcAt + 2, static_cast<size_t>(length - crcAt - 2));
    return reg == ReadLe16(bytes + crcAt);
}

// Splits the path and name into header->path: confined directory part with
// '/' separators, then the name.
bool BuildPath(const uint8_t* dir, int32_t dirLength, const uint8_t* name, int32_t nameLength, bool splitName,
               LhaHeader* header) {
    uint8_t* path = header->path;
    int32_t length = 0;
    if (dirLength > 0) {
        memcpy(path, dir, static_cast<size_t>(dirLength));
        length = dirLength;
        if (!IsSeparator(path[length - 1])) path[length++] = '/';
    }
    // A chain without a name header gives no name bytes (and no pointer).
    if (nameLength > 0) memcpy(path + length, name, static_cast<size_t>(nameLength));
    int32_t total = length + nameLength;
    // Unix writers store a symbolic link as a -lhd- member "name|target":
    // it becomes an empty file whose name keeps the target, with '_' for
    // the target's separators (the name rule maps the '|'), never a chain
    // of folders; the separators in front of the '|' stay its folders. The
    // mark counts in the shown part only, in front of a zero byte.
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(path, 0, total));
    const int32_t shown = zero != nullptr ? static_cast<int32_t>(zero - path) : total;
    const uint8_t* bar = header->directory ? static_cast<const uint8_t*>(memchr(path, kLinkMark, shown)) : nullptr;
    if (bar != nullptr) {
        for (int32_t i = static_cast<int32_t>(bar - path) + 1; i < total; ++i) {
            if (IsSeparator(path[i])) path[i] = kLinkSeparatorMark;
        }
        header->directory = false;
        splitName = true;
    }
    // A name ending in a separator (a directory, or a file some writers
    // store that way) names its last component.
    const bool emptyName = nameLength == 0 || IsSeparator(path[total - 1]);
    if (total > 0 && emptyName && IsSeparator(path[total - 1])) {
        --total;
        // Amiga writers store a directory as an empty member whose name
        // ends in a separator.
        if (header->packedSize == 0 && header->unpackedSize == 0) header->directory = true;
    }
    int32_t split = length;
    if (splitName || emptyName) {
        split = 0;
        for (int32_t i = 0; i < total; ++i) {
            if (IsSeparator(path[i])) split = i + 1;
        }
    }
    if (split >= total) return false;
    for (int32_t i = 0; i < split; ++i) {
        if (path[i] == '\\' || path[i] == kDirectorySeparator) path[i] = '/';
    }
    const int32_t kept = ConfineDirectoryPart(path, split, total, &header->confined);
    header->directoryLength = kept;
    header->pathLength = kept + total - split;
    return true;
}

// The Unix extension behind the base header's system id; extended headers
// read later take its place.
void TakeBaseUnixExtension(const uint8_t* bytes, LhaHeader* header) {
    if (header->osId != kLhaOsIdUnix) return;
    const uint8_t* extra = bytes + header->extraOffset;
    if (header->extraLength >= kBaseUnixTimeAt + kUnixTimeData) {
        header->extensionTime = true;
        header->extensionSeconds = ReadLe32(extra + kBaseUnixTimeAt);
    }
    if (header->extraLength >= kBaseUnixModeAt + kUnixModeData) header->unixMode = ReadLe16(extra + kBaseUnixModeAt);
}

// The end of a header of length bytes whose extended headers state holds:
// the header CRC a common header carries (it is optional: the OS-9/68k and
// Atari writers leave it out), the attributes (when the header has room
// for their byte too) and sizes the extended headers replace, and the path.
int32_t FinishExtended(const uint8_t* bytes, int32_t length, const ChainState& state, bool takeAttributes,
                       LhaHeader* header) {
    header->length = length;
    if (state.commonAt >= 0 && !HeaderCrcMatches(bytes, length, state.commonAt)) return kLhaHeaderBad;
    if (takeAttributes && state.attributes >= 0) header->attributes = static_cast<uint8_t>(state.attributes);
    if (state.largeSizes) {
        header->packedSize = state.packed;
        header->unpackedSize = state.unpacked;
    }
    const bool split = state.dirLength == 0;
    return BuildPath(state.dir, state.dirLength, state.name, state.nameLength, split, header) ? kLhaHeaderRead
                                                                                               : kLhaHeaderBad;
}

// What a level-0 or level-1 base header holds behind its name of n bytes,
// as far as its spare bytes (H - N, without a level-1 header's first
// extended size) reach: the CRC, the OS id, extra bytes and a Unix
// extension among them.
void TakeBaseTail(const uint8_t* bytes, int32_t n, int32_t spare, LhaHeader* header) {
    if (spare >= 22) header->crc = ReadLe16(bytes + kLevel0NameOffset + n);
    if (spare >= 23) header->osId = bytes[24 + n];
    if (spare > 23) {
        header->extraOffset = 25 + n;
        header->extraLength = spare - 23;
    }
    TakeBaseUnixExtension(bytes, header);
}

int32_t ReadLevel01(const uint8_t* bytes, int64_t available, LhaHeader* header) {
    const int32_t h = bytes[0];
    if (h < kLhaFixedBytes - 1) return kLhaHeaderEnd;
    const bool shortEnd = bytes[0] == kLhaDosEndOfFile;
    if (available < h + 2 || LhaHeaderSum(bytes + 2, h) != bytes[1]) return shortEnd ? kLhaHeaderEnd : kLhaHeaderBad;
    if (bytes[2] != '-' || bytes[6] != '-') return kLhaHeaderBad;
    const int32_t n = bytes[21];
    const int32_t spare = h - n;
    header->packedSize = ReadLe32(bytes + 7);
    header->unpackedSize = ReadLe32(bytes + 11);
    header->timeStamp = ReadLe32(bytes + 15);
    header->attributes = bytes[19];
    if (header->levelByte == 1 && spare >= 22) {
        header->level = 1;
        // The first extended header's size ends the base header.
        TakeBaseTail(bytes, n, spare - kExtSizeBytes, header);
        ChainState state;
        state.name = bytes + kLevel0NameOffset;
        state.nameLength = n;
        state.nameKnown = n > 0;
        int32_t sizeAt = h;
        int32_t end = h + 2;
        for (;;) {
            const int32_t size = ReadLe16(bytes + sizeAt);
            if (size == 0) break;
            if (size < kExtMinSize || end + size > kLevel1ChainLimit) return kLhaHeaderBad;
            if (end + size > available) return kLhaHeaderEnd;
            if (!TakeExtended(bytes, end, size, header, &state)) return kLhaHeaderBad;
            sizeAt = end + size - 2;
            end += size;
        }
        const uint64_t chain = static_cast<uint64_t>(end - (h + 2));
        if (header->packedSize < chain) return kLhaHeaderBad;
        header->packedSize -= chain;
        return FinishExtended(bytes, end, state, spare >= 25, header);
    }
    if (spare < 20 || spare == 21) return kLhaHeaderBad;
    header->level = 0;
    TakeBaseTail(bytes, n, spare, header);
    header->length = h + 2;
    return BuildPath(nullptr, 0, bytes + kLevel0NameOffset, n, true, header) ? kLhaHeaderRead : kLhaHeaderBad;
}

int32_t ReadLevel2(const uint8_t* bytes, int64_t available, LhaHeader* header) {
    const int32_t t = ReadLe16(bytes);
    if (t < kLevel2MinLength || t > available) return kLhaHeaderEnd;
    if (bytes[2] != '-' || bytes[6] != '-') return kLhaHeaderBad;
    header->level = 2;
    header->packedSize = ReadLe32(bytes + 7);
    header->unpackedSize = ReadLe32(bytes + 11);
    header->timeStamp = ReadLe32(bytes + 15);
    header->unixTime = true;
    header->attributes = bytes[19];
    header->crc = ReadLe16(bytes + kLevel2CrcOffset);
    header->osId = bytes[kLevel2OsOffset];
    // OS-9/68k's LHa counts its headers two bytes short: the chain's end
    // mark lies behind the length it gives.
    const int32_t limit = header->osId == kLhaOsIdOs9 ? t + 2 : t;
    ChainState state;
    int32_t sizeAt = kLevel2ChainOffset;
    for (;;) {
        if (sizeAt + 2 > available) return kLhaHeaderEnd;
        const int32_t size = ReadLe16(bytes + sizeAt);
        if (size == 0 && sizeAt >= t - 3) break;
        if (size < kExtMinSize || sizeAt + size + 2 > limit) return kLhaHeaderBad;
        if (!TakeExtended(bytes, sizeAt + 2, size, header, &state)) return kLhaHeaderBad;
        sizeAt += size;
    }
    const int32_t length = sizeAt + 2 > t ? sizeAt + 2 : t;
    return FinishExtended(bytes, length, state, true, header);
}

}  // namespace

uint8_t LhaHeaderSum(const uint8_t* bytes, int32_t count) {
    uint8_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

int32_t LhaMethodOf(const uint8_t* method) {
    if (memcmp(method, kDirectoryId, kLhaMethodBytes) == 0) return kLhaMethodDirectory;
    for (int32_t i = 0; i < kLhaMethodOther; ++i) {
        if (memcmp(method, kMethodIds[i], kLhaMethodBytes) == 0) return i;
    }
    return kLhaMethodOther;
}

const uint8_t* LhaMethodId(int32_t method) {
    const char* id = method >= 0 && method < kLhaMethodOther ? kMethodIds[method] : kDirectoryId;
    return reinterpret_cast<const uint8_t*>(id);
}

int32_t ReadLhaHeader(const uint8_t* bytes, int64_t available, LhaHeader* header) {
    if (available < kLhaFixedBytes || bytes[0] == 0) return kLhaHeaderEnd;
    header->length = 0;
    header->levelByte = bytes[kLhaLevelOffset];
    memcpy(header->method, bytes + 2, kLhaMethodBytes);
    header->unixTime = false;
    header->extensionTime = false;
    header->extensionSeconds = 0;
    header->unixMode = kLhaNoField;
    header->crc = kLhaNoField;
    header->osId = kLhaNoField;
    header->information = kLhaNoField;
    header->extraOffset = 0;
    header->extraLength = 0;
    header->wideNameOffset = 0;
    header->wideNameLength = 0;
    header->pathLength = 0;
    header->keptLength = 0;
    header->directoryLength = 0;
    header->confined = false;
    header->directory = LhaMethodOf(header->method) == kLhaMethodDirectory;
    if (available > kLhaMaxHeaderBytes) available = kLhaMaxHeaderBytes;
    if (header->levelByte > 2) return bytes[0] == kLhaDosEndOfFile ? kLhaHeaderEnd : kLhaHeaderBad;
    if (header->levelByte == 2) return ReadLevel2(bytes, available, header);
    return ReadLevel01(bytes, available, header);
}

bool LhaMethodShapeAt(const uint8_t* bytes, int64_t available) {
    return available >= 7 && bytes[2] == '-' && bytes[6] == '-';
}

int64_t FindLhaStart(const uint8_t* prefix, int64_t available, LhaHeader* scratch) {
    int64_t work = 0;
    const int64_t last = (available < kLhaScanLimit ? available : kLhaScanLimit) - 7;
    for (int64_t at = 0; at <= last; ++at) {
        if (!LhaMethodShapeAt(prefix + at, available - at)) continue;
        if (available - at < kLhaFixedBytes) break;
        const uint8_t* bytes = prefix + at;
        // A level-2 header's CRC and a level-1 chain may run over 64 KB;
        // a level-0 or level-1 base header whose sum fails costs its bytes.
        const bool summed = bytes[kLhaLevelOffset] < 2 && at + 2 + bytes[0] <= available &&
                            LhaHeaderSum(bytes + 2, bytes[0]) == bytes[1];
        work += bytes[kLhaLevelOffset] == 2 ? ReadLe16(bytes) : (summed ? 0x10000 : bytes[0]);
        if (work > kScanWorkLimit) return -1;
        if (ReadLhaHeader(bytes, available - at, scratch) == kLhaHeaderRead) return at;
    }
    return -1;
}

int32_t LhaShownNameLength(const LhaHeader& header) {
    int32_t length = header.directoryLength;
    while (length < header.pathLength && header.path[length] != 0) ++length;
    return length - header.directoryLength;
}
