/*
 * Reads a ZIP file from front to back and refuses it unless local headers, central directory and
 * end record agree. Run finds the first signature, then passes one position through ReadLocals,
 * ReadCentrals and ReadEnd, each starting where the one before stopped. ReadLocals leaves a sorted
 * table of keys in locals_, which MatchLocal searches for the central headers, so the locals must
 * be complete before the directory is read. Names are cleaned in one shared buffer that the next
 * member overwrites, so a sink has to copy what it wants to keep.
 */
#include "archive/zip/zip_walk.h"

#include <cstring>

namespace {

// The scanners live outside the read loops, so a signature or descriptor may straddle two chunks.
constexpr int32_t kScanChunk = 4096;
// Names are up to 0xFFFF bytes, and a directory may get a '/' more.
constexpr int32_t kNameBufferBytes = 0x10002;

// What matching a central header needs of a local one. Local headers are
// found in file order, so their keys (the offset just behind the fixed part
// and the name) grow strictly: they never overlap.
struct LocalKey {
    // Header offset plus fixed size plus stored name length: a header at 1000 with a 5-byte name
    // gives 1000 + 30 + 5 = 1035.
    int64_t nameEnd;
    // For a member with a data descriptor, this and the CRC come from the descriptor, since the
    // local header's own fields may be zero.
    uint32_t packedSize;
    uint32_t crc;
    // Set by ReadCentrals once a central header has claimed this entry, so a second one cannot.
    bool matched;
};

// The state of one walk over one file. It owns locals_ and name_, and the destructor frees them on
// whichever path Run returns; source and sink belong to the caller and must outlive it.
class Walk {
public:
    Walk(ArchiveByteSource& source, ZipWalkSink& sink) : source_(source), sink_(sink) {}
    ~Walk() {
        delete[] locals_;
        delete[] name_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    int32_t Run(ZipWalkResult* result);

private:
    // A short read counts as failure, so callers can parse the whole buffer after true.
    bool ReadAll(int64_t offset, uint8_t* buffer, int32_t count) {
        return offset >= 0 && source_.ReadAt(offset, buffer, count) == count;
    }
    bool FindSignature(int64_t position, int64_t limit, int32_t mask, int64_t* found);
    bool ScanDescriptor(int64_t dataStart, ZipLocalHeader* header, int64_t* next, int32_t* descriptorBytes);
    int32_t ReadLocals(int64_t* position);
    int32_t ReadCentrals(int64_t* position);
    bool ReadEnd(int64_t position, ZipWalkResult* result);
    bool RememberLocal(const LocalKey& key);
    int32_t MatchLocal(const ZipCentralHeader& header);

    ArchiveByteSource& source_;
    ZipWalkSink& sink_;
    int64_t size_ = 0;
    // MatchLocal adds this to central offsets on its second try, so Run sets it before any header
    // is read.
    int64_t archiveStart_ = 0;
    int32_t headersInPlace_ = 1;
    LocalKey* locals_ = nullptr;
    int32_t localCount_ = 0;
    int32_t localRoom_ = 0;
    int32_t centralCount_ = 0;
    uint8_t* name_ = nullptr;
};

// Finds the next signature of a kind in mask at or behind position; a negative limit searches to
// the end of the file. The limit is compared with chunk starts only, so a hit can lie beyond it
// and a caller that cares must check *found itself.
bool Walk::FindSignature(int64_t position, int64_t limit, int32_t mask, int64_t* found) {
    ZipSignatureScanner scanner(mask);
    uint8_t chunk[kScanChunk];
    int64_t chunkStart = position;
    while (chunkStart >= 0 && chunkStart < size_) {
        if (limit >= 0 && chunkStart > limit) return false;
        const int32_t got = source_.ReadAt(chunkStart, chunk, kScanChunk);
        if (got <= 0) return false;
        int32_t kind = 0;
        // end counts the bytes of this chunk up to and including the signature. With chunkStart
        // 4096 and end 2 the signature began in the chunk before, at 4096 + 2 - 4 = 4094.
        const int32_t end = scanner.FeedBuffer(chunk, got, &kind);
        if (end >= 0) {
            *found = chunkStart + end - 4;
            return true;
        }
        chunkStart += got;
    }
    return false;
}

// Runs through the packed data until the scanner recognises a descriptor, then replaces the
// header's CRC and sizes with its values. The scanner also sets where the next header is expected
// and the descriptor's length. False when the file ends first.
bool Walk::ScanDescriptor(int64_t dataStart, ZipLocalHeader* header, int64_t* next, int32_t* descriptorBytes) {
    ZipDescriptorScanner scanner(dataStart);
    uint8_t chunk[kScanChunk];
    for (int64_t at = dataStart; at < size_;) {
        const int32_t got = source_.ReadAt(at, chunk, kScanChunk);
        if (got <= 0) return false;
        ZipDescriptor descriptor;
        if (scanner.Feed(chunk, got, &descriptor, next, descriptorBytes)) {
            header->crc = descriptor.crc;
            header->packedSize = descriptor.packedSize;
            header->size = descriptor.size;
            return true;
        }
        at += got;
    }
    return false;
}

// The table grows 64, 128, 256 and so on. The key must not refer into locals_, because the old
// array is freed before the key is stored.
bool Walk::RememberLocal(const LocalKey& key) {
    if (localCount_ == localRoom_) {
        const int32_t room = localRoom_ == 0 ? 64 : localRoom_ * 2;
        LocalKey* grown = new LocalKey[room];
        if (localCount_ != 0) memcpy(grown, locals_, sizeof(LocalKey) * static_cast<size_t>(localCount_));
        delete[] locals_;
        locals_ = grown;
        localRoom_ = room;
    }
    locals_[localCount_++] = key;
    return true;
}

int32_t Walk::ReadLocals(int64_t* position) {
    for (;;) {
        uint8_t fixed[kZipLocalHeaderSize];
        // Four bytes first: at the end of an empty archive only the 22-byte end record may be
        // left, less than a full local header.
        if (!ReadAll(*position, fixed, 4)) return kZipWalkNotZip;
        const uint32_t signature = ReadLe32(fixed);
        if (signature == kZipCentralSignature || signature == kZipEndSignature) return kZipWalkRead;
        if (signature != kZipLocalSignature) {
            // Bytes that belong to no member: skipped now, gone after the
            // next write-back.
            int64_t found = 0;
            if (!FindSignature(*position + 1, -1, kZipSigLocal | kZipSigCentral | kZipSigEnd, &found)) {
                return kZipWalkNotZip;
            }
            *position = found;
            headersInPlace_ = 0;
            continue;
        }
        // The end record cannot count more members, so the file would be
        // refused anyway: refused now, before a crafted file of empty
        // headers fills the memory.
        if (localCount_ >= kZipMaxEntries) return kZipWalkNotZip;
        ZipWalkLocal local;
        if (!ReadAll(*position, fixed, kZipLocalHeaderSize) ||
            !ParseZipLocalHeader(fixed, kZipLocalHeaderSize, &local.header)) {
            return kZipWalkNotZip;
        }
        // Members of the 64-bit extension are not read.
        if (ZipLocalNeedsExtension(local.header)) return kZipWalkNotZip;
        local.headerOffset = *position;
        const int64_t nameAt = *position + kZipLocalHeaderSize;
        if (!ReadAll(nameAt, name_, local.header.nameLength)) return kZipWalkNotZip;
        local.extraOffset = nameAt + local.header.nameLength;
        local.dataStart = local.extraOffset + local.header.extraLength;
        local.descriptorBytes = 0;
        int64_t next = 0;
        if (local.header.flags & kZipFlagDescriptor) {
            if (!ScanDescriptor(local.dataStart, &local.header, &next, &local.descriptorBytes)) {
                return kZipWalkNotZip;
            }
            headersInPlace_ = 0;
        } else {
            next = local.dataStart + local.header.packedSize;
        }
        // The sum is 64-bit, so a large packed size cannot wrap past this check.
        if (next > size_) return kZipWalkNotZip;
        bool confined = false;
        ZipWalkName name = {name_, CleanZipName(name_, local.header.nameLength, &confined), 0};
        name.prefixLength = ZipNamePrefixLength(name.bytes, name.length);
        // Offsets and the key use the stored name length, as cleaning may have shortened
        // name.length. The key is added before the sink is called, so its index is the member's
        // number in walk order.
        RememberLocal({nameAt + local.header.nameLength, local.header.packedSize, local.header.crc, false});
        if (!sink_.OnLocal(local, name)) return kZipWalkStopped;
        *position = next;
    }
}

// Returns the index of the unclaimed local header that this central header describes, or -1.
int32_t Walk::MatchLocal(const ZipCentralHeader& header) {
    for (int pass = 0; pass < 2; ++pass) {
        // Offsets may count from the start of the file or (behind a stub
        // that was put in front later) from the first signature.
        if (pass == 1 && archiveStart_ == 0) break;
        // With a 1000-byte stub, stored offset 0 and a 5-byte name, the first pass looks for 35
        // and finds nothing; the second looks for 1035, the key of the first member.
        const int64_t key = header.localOffset + (pass == 1 ? archiveStart_ : 0) + kZipLocalHeaderSize +
                            header.nameLength;
        // Finds the first key not below the wanted one; low ends at localCount_ when all are
        // smaller.
        int32_t low = 0;
        int32_t high = localCount_;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (locals_[middle].nameEnd < key) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        // Both headers must describe the same data: the same place, packed
        // size and CRC, and no other central header has claimed it.
        if (low < localCount_ && locals_[low].nameEnd == key && !locals_[low].matched &&
            locals_[low].packedSize == header.packedSize && locals_[low].crc == header.crc) {
            return low;
        }
    }
    return -1;
}

int32_t Walk::ReadCentrals(int64_t* position) {
    for (;;) {
        uint8_t fixed[kZipCentralHeaderSize];
        if (!ReadAll(*position, fixed, 4)) return kZipWalkNotZip;
        // Any other signature ends the directory; ReadEnd then decides whether it is a proper end
        // record.
        if (ReadLe32(fixed) != kZipCentralSignature) return kZipWalkRead;
        ZipWalkCentral central;
        if (!ReadAll(*position, fixed, kZipCentralHeaderSize) ||
            !ParseZipCentralHeader(fixed, kZipCentralHeaderSize, &central.header)) {
            return kZipWalkNotZip;
        }
        const ZipCentralHeader& header = central.header;
        if (ZipCentralNeedsExtension(header)) return kZipWalkNotZip;
        central.headerOffset = *position;
        const int64_t nameAt = *position + kZipCentralHeaderSize;
        central.extraOffset = nameAt + header.nameLength;
        central.commentOffset = central.extraOffset + header.extraLength;
        if (central.commentOffset + header.commentLength > size_) return kZipWalkNotZip;
        if (!ReadAll(nameAt, name_, header.nameLength)) return kZipWalkNotZip;
        central.localIndex = MatchLocal(header);
        if (central.localIndex < 0) return kZipWalkNotZip;
        locals_[central.localIndex].matched = true;
        ZipWalkName name = {name_, CleanZipName(name_, header.nameLength, &central.confined), 0};
        name.prefixLength = ZipNamePrefixLength(name.bytes, name.length);
        ++centralCount_;
        if (!sink_.OnCentral(central, name)) return kZipWalkStopped;
        *position = central.commentOffset + header.commentLength;
    }
}

bool Walk::ReadEnd(int64_t position, ZipWalkResult* result) {
    uint8_t fixed[kZipEndRecordSize];
    if (!ReadAll(position, fixed, kZipEndRecordSize) || !ParseZipEndRecord(fixed, kZipEndRecordSize, &result->end)) {
        return false;
    }
    if (ZipEndNeedsExtension(result->end)) return false;
    const int64_t after = position + kZipEndRecordSize;
    if (size_ < after + result->end.commentLength) return false;
    // Each central header claimed a different local one, so equal counts mean that no local header
    // is left without its central header.
    if (localCount_ != centralCount_ || centralCount_ != result->end.totalEntries) return false;
    result->endOffset = position;
    result->trailingOffset = after;
    // The archive comment is part of these trailing bytes, because they are counted from the end
    // of the fixed record.
    result->trailingCount = size_ - after;
    return true;
}

int32_t Walk::Run(ZipWalkResult* result) {
    size_ = source_.Size();
    if (size_ < 0) return kZipWalkNotZip;
    int64_t position = 0;
    // The first signature may be the end record: an archive without members passes both read loops
    // at once. The 4 extra bytes allow for a signature that starts at the limit and ends in the
    // next chunk; the second test then applies the exact limit.
    if (!FindSignature(0, kZipFirstSignatureLimit + 4, kZipSigLocal | kZipSigEnd, &position) ||
        position > kZipFirstSignatureLimit) {
        return kZipWalkNotZip;
    }
    result->archiveStart = position;
    archiveStart_ = position;
    name_ = new uint8_t[kNameBufferBytes];
    int32_t verdict = ReadLocals(&position);
    if (verdict != kZipWalkRead) return verdict;
    result->centralStart = position;
    verdict = ReadCentrals(&position);
    if (verdict != kZipWalkRead) return verdict;
    if (!ReadEnd(position, result)) return kZipWalkNotZip;
    result->headersInPlace = headersInPlace_;
    result->memberCount = localCount_;
    return kZipWalkRead;
}

}  // namespace

// Works in place and needs room for one byte even when length is 0, since an empty name becomes
// "_".
int32_t CleanZipName(uint8_t* name, int32_t length, bool* confined) {
    NormaliseZipSeparators(name, length);
    int32_t cleaned = ConfineZipName(name, length);
    // Confining only ever drops bytes: an unchanged length is an unchanged name.
    *confined = cleaned != length || cleaned == 0;
    if (cleaned == 0) {
        name[0] = '_';
        cleaned = 1;
    }
    return cleaned;
}

// The result is cleared first, but a walk that fails later leaves the fields set so far, so use it
// only after kZipWalkRead.
int32_t WalkZip(ArchiveByteSource& source, ZipWalkSink& sink, ZipWalkResult* result) {
    memset(result, 0, sizeof *result);
    Walk walk(source, sink);
    return walk.Run(result);
}
