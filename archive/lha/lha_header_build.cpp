// Laying out LHA headers for the write-back: levels 0, 1 and 2 with their
// extended headers, each length and size field checked against what it can
// hold. Free of Windows, like the reader, so that the native build checks
// that every header built reads back as it was meant.
#include <cstring>

#include "archive/codec/crc.h"
#include "archive/lha/lha_records.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kNameOffset = 22;
constexpr int32_t kPackedOffset = 7;
constexpr int32_t kUnpackedOffset = 11;
constexpr int32_t kTimeOffset = 15;
constexpr int32_t kAttributesOffset = 19;
constexpr int32_t kByteFieldLimit = 0xFF;
constexpr int32_t kWordFieldLimit = 0xFFFF;
// The reader's bound on a level-1 header with its extended headers.
constexpr int32_t kLevel1Limit = 0xFFFE;
// A longer name of a level-1 file goes into an extended header.
constexpr int32_t kLevel1BaseNameLimit = 128;
// The reader takes a level-1 base header with less than this between H and
// N as level 0.
constexpr int32_t kLevel1MinSpare = 22;
constexpr int32_t kExtOverhead = 3;
constexpr uint8_t kStoredSeparator = '/';
constexpr uint8_t kDosSeparator = '\\';
constexpr uint8_t kDirectorySeparator = 0xFF;
constexpr uint32_t kSizeField = 0xFFFFFFFFu;

// A run of path bytes: '/' is written as the separator given.
struct PathRun {
    const uint8_t* bytes;
    int32_t count;
};

// Writes a header into out, refusing what would not fit.
class HeaderWriter {
public:
    explicit HeaderWriter(uint8_t* out) : out_(out) {}

    int32_t Length() const { return at_; }
    bool Failed() const { return failed_; }
    uint8_t* Out() { return out_; }

    void Bytes(const uint8_t* bytes, int32_t count, uint8_t separator = kStoredSeparator) {
        if (!Room(count)) return;
        for (int32_t i = 0; i < count; ++i) {
            out_[at_ + i] = bytes[i] == kStoredSeparator ? separator : bytes[i];
        }
        at_ += count;
    }
    void Byte(uint8_t value) { Bytes(&value, 1); }
    void Word(uint32_t value) {
        if (!Room(2)) return;
        WriteLe16(out_ + at_, value);
        at_ += 2;
    }
    // The chain of extended headers begins with the size field at the end.
    void BeginChain() {
        sizeAt_ = at_;
        Word(0);
    }
    // One extended header of the runs' bytes, behind the previous one; the
    // chain's final zero size follows it.
    void Extended(uint8_t type, const PathRun* runs, int32_t runCount, uint8_t separator) {
        int32_t count = 0;
        for (int32_t i = 0; i < runCount; ++i) count += runs[i].count;
        if (count + kExtOverhead > kWordFieldLimit) failed_ = true;
        if (!Room(1 + count + 2)) return;
        WriteLe16(out_ + sizeAt_, static_cast<uint32_t>(count + kExtOverhead));
        Byte(type);
        for (int32_t i = 0; i < runCount; ++i) Bytes(runs[i].bytes, runs[i].count, separator);
        sizeAt_ = at_;
        Word(0);
    }
    // The kept headers as read (size, type, data each), without the 64-bit
    // sizes when those no longer hold.
    void Kept(const uint8_t* kept, int32_t length, bool dropLargeSizes) {
        for (int32_t at = 0; at + kExtOverhead <= length;) {
            const int32_t size = ReadLe16(kept + at);
            if (size < kExtOverhead || at + size > length) break;
            if (!(dropLargeSizes && kept[at + 2] == kLhaExtLargeSizes)) {
                const PathRun data = {kept + at + 3, size - kExtOverhead};
                Extended(kept[at + 2], &data, 1, kStoredSeparator);
            }
            at += size;
        }
    }
    // The common header: the offset of its CRC field.
    int32_t Common(int32_t information) {
        const uint8_t data[3] = {0, 0, static_cast<uint8_t>(information)};
        const PathRun run = {data, information == kLhaNoField ? 2 : 3};
        Extended(kLhaExtCommon, &run, 1, kStoredSeparator);
        return sizeAt_ - run.count;
    }

private:
    bool Room(int32_t count) {
        if (failed_ || count < 0 || at_ + count > kLhaMaxHeaderBytes) failed_ = true;
        return !failed_;
    }

    uint8_t* out_;
    int32_t at_ = 0;
    int32_t sizeAt_ = 0;
    bool failed_ = false;
};

bool IsNameSeparator(uint8_t c) { return c == kStoredSeparator || c == kDosSeparator || c == kDirectorySeparator; }

// Whether the name reads back as one name. Readers split a name at its
// separator bytes ('/', '\\', 0xFF) when no directory header comes with it,
// and a directory's name goes into the directory header, where 0xFF
// separates; beside a directory header only a separator at the name's end
// is taken off.
bool NameReadsBack(const LhaHeaderFields& f, bool directoryHeader) {
    if (directoryHeader && !f.directory) return !IsNameSeparator(f.name[f.nameLength - 1]);
    for (int32_t i = 0; i < f.nameLength; ++i) {
        if (IsNameSeparator(f.name[i])) return false;
    }
    return true;
}

int32_t KeptTypeCount(const LhaHeaderFields& f, uint8_t type) {
    int32_t count = 0;
    for (int32_t at = 0; at + kExtOverhead <= f.keptLength;) {
        const int32_t size = ReadLe16(f.kept + at);
        if (size < kExtOverhead) break;
        if (f.kept[at + 2] == type) ++count;
        at += size;
    }
    return count;
}

// The 32-bit size fields hold the sizes, or a kept 64-bit sizes header
// does (the fields then hold their low bits, as its writer left them).
bool SizesFit(const LhaHeaderFields& f, bool largeSizesKept) {
    return largeSizesKept || (f.packedSize <= kSizeField && f.unpackedSize <= kSizeField);
}

void FixedPart(const LhaHeaderFields& f, uint8_t levelByte, uint64_t packedField, HeaderWriter* w) {
    uint8_t fixed[kLhaFixedBytes] = {};
    memcpy(fixed + 2, f.method, kLhaMethodBytes);
    WriteLe32(fixed + kPackedOffset, static_cast<uint32_t>(packedField));
    WriteLe32(fixed + kUnpackedOffset, static_cast<uint32_t>(f.unpackedSize));
    WriteLe32(fixed + kTimeOffset, f.timeStamp);
    fixed[kAttributesOffset] = f.attributes;
    fixed[kLhaLevelOffset] = levelByte;
    w->Bytes(fixed, kLhaFixedBytes);
}

// The CRC, OS id and extra base bytes behind the name of a level-0 or
// level-1 base header: the OS id only with the CRC, the extra bytes only
// with both, since the reader tells them apart by the header's length.
int32_t BaseTailLength(const LhaHeaderFields& f) {
    if (f.crc == kLhaNoField) return 0;
    if (f.osId == kLhaNoField) return 2;
    return 3 + f.extraLength;
}

void BaseTail(const LhaHeaderFields& f, HeaderWriter* w) {
    if (f.crc == kLhaNoField) return;
    w->Word(static_cast<uint32_t>(f.crc));
    if (f.osId == kLhaNoField) return;
    w->Byte(static_cast<uint8_t>(f.osId));
    w->Bytes(f.extra, f.extraLength);
}

void StoreHeaderCrc(HeaderWriter* w, int32_t crcAt) {
    uint8_t* out = w->Out();
    WriteLe16(out + crcAt, 0);
    WriteLe16(out + crcAt, UpdateCrc16(0, out, static_cast<size_t>(w->Length())));
}

// The directory's own path (parent path, name, '/') or a file's parent path
// as the runs of a type-2 header.
int32_t DirectoryRuns(const LhaHeaderFields& f, PathRun* runs) {
    static const uint8_t kSlash = kStoredSeparator;
    int32_t count = 0;
    if (f.directoryLength > 0) runs[count++] = {f.directoryPath, f.directoryLength};
    if (f.directory) {
        runs[count++] = {f.name, f.nameLength};
        runs[count++] = {&kSlash, 1};
    }
    return count;
}

int32_t BuildLevel0(const LhaHeaderFields& f, HeaderWriter* w) {
    const int32_t pathLength = f.directoryLength + f.nameLength + (f.directory ? 1 : 0);
    const int32_t h = kNameOffset + pathLength + BaseTailLength(f) - 2;
    if (!NameReadsBack(f, false)) return -1;
    if (pathLength > kByteFieldLimit || h > kByteFieldLimit) return -1;
    // A level byte of 1 stays only where the reader still takes the header
    // as level 0.
    const uint8_t levelByte = h - pathLength < kLevel1MinSpare ? f.levelByte : 0;
    FixedPart(f, levelByte, f.packedSize, w);
    w->Byte(static_cast<uint8_t>(pathLength));
    w->Bytes(f.directoryPath, f.directoryLength, kDosSeparator);
    w->Bytes(f.name, f.nameLength);
    if (f.directory) w->Byte(kDosSeparator);
    BaseTail(f, w);
    if (w->Failed()) return -1;
    uint8_t* out = w->Out();
    out[0] = static_cast<uint8_t>(h);
    out[1] = LhaHeaderSum(out + 2, h);
    return w->Length();
}

int32_t BuildLevel1(const LhaHeaderFields& given, bool largeSizesKept, HeaderWriter* w) {
    // Other readers take a level-1 base header with a CRC to hold an OS id
    // as well (a member from level 0 may have none).
    LhaHeaderFields f = given;
    if (f.crc != kLhaNoField && f.osId == kLhaNoField) f.osId = kLhaOsIdGeneric;
    const int32_t tail = BaseTailLength(f);
    const bool nameInBase = !f.directory && f.nameLength <= kLevel1BaseNameLimit &&
                            kNameOffset + f.nameLength + tail <= kByteFieldLimit;
    const int32_t baseName = nameInBase ? f.nameLength : 0;
    const int32_t h = kNameOffset + baseName + tail;
    if (h > kByteFieldLimit || !NameReadsBack(f, f.directoryLength > 0)) return -1;
    FixedPart(f, 1, 0, w);
    w->Byte(static_cast<uint8_t>(baseName));
    w->Bytes(f.name, baseName);
    BaseTail(f, w);
    w->BeginChain();
    bool extended = false;
    if (!nameInBase && !f.directory) {
        const PathRun name = {f.name, f.nameLength};
        w->Extended(kLhaExtFileName, &name, 1, kStoredSeparator);
        extended = true;
    }
    PathRun runs[3];
    const int32_t runCount = DirectoryRuns(f, runs);
    if (runCount > 0) {
        w->Extended(kLhaExtDirectory, runs, runCount, kDirectorySeparator);
        extended = true;
    }
    w->Kept(f.kept, f.keptLength, !largeSizesKept);
    extended = extended || w->Length() > h + 2;
    int32_t crcAt = -1;
    if (f.information != kLhaNoField || extended) crcAt = w->Common(f.information);
    if (w->Failed() || w->Length() > kLevel1Limit) return -1;
    const uint64_t chain = static_cast<uint64_t>(w->Length() - (h + 2));
    if (!largeSizesKept && f.packedSize + chain > kSizeField) return -1;
    // With the 64-bit sizes kept the field only has to cover the chain,
    // which readers take off it before the 64-bit size replaces the rest.
    const uint64_t packedField = f.packedSize < kSizeField - chain ? f.packedSize : kSizeField - chain;
    uint8_t* out = w->Out();
    WriteLe32(out + kPackedOffset, static_cast<uint32_t>(packedField + chain));
    out[0] = static_cast<uint8_t>(h);
    out[1] = LhaHeaderSum(out + 2, h);
    if (crcAt >= 0) StoreHeaderCrc(w, crcAt);
    return w->Length();
}

int32_t BuildLevel2(const LhaHeaderFields& f, bool largeSizesKept, HeaderWriter* w) {
    if (!NameReadsBack(f, f.directoryLength > 0)) return -1;
    FixedPart(f, 2, f.packedSize, w);
    w->Word(f.crc == kLhaNoField ? 0 : static_cast<uint32_t>(f.crc));
    w->Byte(f.osId == kLhaNoField ? kLhaOsIdNew : static_cast<uint8_t>(f.osId));
    w->BeginChain();
    const PathRun name = {f.name, f.directory ? 0 : f.nameLength};
    w->Extended(kLhaExtFileName, &name, 1, kStoredSeparator);
    PathRun runs[3];
    const int32_t runCount = DirectoryRuns(f, runs);
    if (runCount > 0) w->Extended(kLhaExtDirectory, runs, runCount, kDirectorySeparator);
    w->Kept(f.kept, f.keptLength, !largeSizesKept);
    const int32_t crcAt = w->Common(f.information);
    // A total whose low byte is 0 would read as the end mark: one padding
    // byte more.
    if ((w->Length() & 0xFF) == 0) w->Byte(0);
    if (w->Failed() || w->Length() > kWordFieldLimit) return -1;
    WriteLe16(w->Out(), static_cast<uint32_t>(w->Length()));
    StoreHeaderCrc(w, crcAt);
    return w->Length();
}

}  // namespace

int32_t BuildLhaHeader(const LhaHeaderFields& fields, uint8_t* out) {
    const bool largeSizesKept = KeptTypeCount(fields, kLhaExtLargeSizes) > 0 &&
                                (fields.packedSize > kSizeField || fields.unpackedSize > kSizeField);
    if (!SizesFit(fields, largeSizesKept) || fields.nameLength <= 0) return -1;
    HeaderWriter writer(out);
    switch (fields.level) {
    case 0: {
        const int32_t length = BuildLevel0(fields, &writer);
        if (length >= 0) return length;
        // The path or the header no longer fits its length byte, or the
        // name needs a directory header to read back.
        HeaderWriter promoted(out);
        return BuildLevel1(fields, largeSizesKept, &promoted);
    }
    case 1:
        return BuildLevel1(fields, largeSizesKept, &writer);
    case 2:
        return BuildLevel2(fields, largeSizesKept, &writer);
    default:
        return -1;
    }
}
