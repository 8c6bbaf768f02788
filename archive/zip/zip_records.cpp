/*
 * Converts the fixed parts of ZIP records between bytes and structs, finds signatures in a byte
 * stream and edits stored names in place. Parsers and builders use the same offsets, so a parsed
 * header built again gives the same bytes. To find a data descriptor, one scanner keeps the latest
 * bytes in a ring, feeds each to the signature scanner and hands the bytes before a hit to the
 * acceptance test. Both scanners carry state between calls, so chunks must arrive in file order
 * without gaps. The prefix search knows only '/', so separators must be normalised before it.
 */
#include "archive/zip/zip_records.h"

#include <cstring>

#include "foundation/paths/entry_name_rule.h"

bool ParseZipLocalHeader(const uint8_t* b, int32_t count, ZipLocalHeader* out) {
    // The count is tested first, so a short buffer is never read for its signature; on failure
    // *out stays untouched.
    if (count < kZipLocalHeaderSize || ReadLe32(b) != kZipLocalSignature) return false;
    ReadZipLocalFields(b, out);
    return true;
}

bool ParseZipCentralHeader(const uint8_t* b, int32_t count, ZipCentralHeader* out) {
    if (count < kZipCentralHeaderSize || ReadLe32(b) != kZipCentralSignature) return false;
    ReadZipCentralFields(b, out);
    return true;
}

bool ParseZipEndRecord(const uint8_t* b, int32_t count, ZipEndRecord* out) {
    if (count < kZipEndRecordSize || ReadLe32(b) != kZipEndSignature) return false;
    out->diskNumber = ReadLe16(b + 4);
    out->centralDisk = ReadLe16(b + 6);
    out->entriesOnDisk = ReadLe16(b + 8);
    out->totalEntries = ReadLe16(b + 10);
    out->centralSize = ReadLe32(b + 12);
    out->centralOffset = ReadLe32(b + 16);
    out->commentLength = ReadLe16(b + 20);
    return true;
}

namespace {

// The shared run of both headers, from out on.
void BuildZipSharedFields(const ZipSharedFields& h, uint8_t* out) {
    // Fields are written singly because the record has no padding: five 16-bit fields put the CRC
    // at offset 10, where a struct would usually align it to 12.
    WriteLe16(out, h.versionNeeded);
    WriteLe16(out + 2, h.flags);
    WriteLe16(out + 4, h.method);
    WriteLe16(out + 6, h.time);
    WriteLe16(out + 8, h.date);
    WriteLe32(out + 10, h.crc);
    WriteLe32(out + 14, h.packedSize);
    WriteLe32(out + 18, h.size);
    WriteLe16(out + 22, h.nameLength);
    WriteLe16(out + 24, h.extraLength);
}

}  // namespace

void BuildZipLocalHeader(const ZipLocalHeader& h, uint8_t out[kZipLocalHeaderSize]) {
    WriteLe32(out, kZipLocalSignature);
    BuildZipSharedFields(h, out + kZipLocalSharedOffset);
}

void BuildZipCentralHeader(const ZipCentralHeader& h, uint8_t out[kZipCentralHeaderSize]) {
    WriteLe32(out, kZipCentralSignature);
    WriteLe16(out + 4, h.versionMadeBy);
    BuildZipSharedFields(h, out + kZipCentralSharedOffset);
    WriteLe16(out + 32, h.commentLength);
    WriteLe16(out + 34, h.diskStart);
    WriteLe16(out + 36, h.internalAttributes);
    WriteLe32(out + 38, h.externalAttributes);
    WriteLe32(out + 42, h.localOffset);
}

void BuildZipEndRecord(const ZipEndRecord& r, uint8_t out[kZipEndRecordSize]) {
    WriteLe32(out, kZipEndSignature);
    WriteLe16(out + 4, r.diskNumber);
    WriteLe16(out + 6, r.centralDisk);
    WriteLe16(out + 8, r.entriesOnDisk);
    WriteLe16(out + 10, r.totalEntries);
    WriteLe32(out + 12, r.centralSize);
    WriteLe32(out + 16, r.centralOffset);
    WriteLe16(out + 20, r.commentLength);
}

void BuildZipDescriptor(const ZipDescriptor& d, uint8_t out[kZipDescriptorSize]) {
    WriteLe32(out, kZipDescriptorSignature);
    WriteLe32(out + 4, d.crc);
    WriteLe32(out + 8, d.packedSize);
    WriteLe32(out + 12, d.size);
}

bool ZipCentralNeedsExtension(const ZipCentralHeader& h) {
    return h.packedSize == 0xFFFFFFFFu || h.size == 0xFFFFFFFFu || h.localOffset == 0xFFFFFFFFu ||
           h.diskStart == 0xFFFFu;
}

bool ZipEndNeedsExtension(const ZipEndRecord& r) {
    return r.totalEntries == 0xFFFFu || r.entriesOnDisk == 0xFFFFu ||
           r.centralSize == 0xFFFFFFFFu || r.centralOffset == 0xFFFFFFFFu;
}

int32_t ZipSignatureScanner::Feed(uint8_t byte) {
    // States: 0 nothing, 1 'P', 2 "PK", then 3/4/5 waiting for the last
    // byte of a local, end or central signature.
    if (byte == 'P') {
        // 'P' is not the last byte of any signature, so it can restart the match from every state:
        // in "PPK" 3 4 the second 'P' still leads to a hit.
        state_ = 1;
        return kZipSigNone;
    }
    int32_t kind = kZipSigNone;
    switch (state_) {
    case 1:
        state_ = byte == 'K' ? 2 : 0;
        break;
    case 2:
        state_ = byte == 3 ? 3 : byte == 5 ? 4 : byte == 1 ? 5 : 0;
        break;
    case 3:
        if (byte == 4) kind = kZipSigLocal;
        state_ = 0;
        break;
    case 4:
        if (byte == 6) kind = kZipSigEnd;
        state_ = 0;
        break;
    case 5:
        if (byte == 2) kind = kZipSigCentral;
        state_ = 0;
        break;
    default:
        state_ = 0;
        break;
    }
    // A signature outside the mask is consumed like any other but reported as none.
    return (kind & mask_) ? kind : kZipSigNone;
}

int32_t ZipSignatureScanner::FeedBuffer(const uint8_t* bytes, int32_t count, int32_t* kind) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t found = Feed(bytes[i]);
        if (found != kZipSigNone) {
            *kind = found;
            return i + 1;
        }
    }
    *kind = kZipSigNone;
    return -1;
}

int32_t AcceptZipDescriptor(const uint8_t tail[16], int64_t dataStart, int64_t signatureOffset,
                            ZipDescriptor* out) {
    ZipDescriptor d;
    // Skips the four bytes where a descriptor's own signature may stand; the fields are the same
    // 12 bytes in both forms.
    ReadZipDescriptorFields(tail + 4, &d);
    int64_t gap = signatureOffset - dataStart;
    // Widened to 64 bits so that adding 12 or 16 to a size near 4 GB cannot wrap.
    int64_t packed = d.packedSize;
    int32_t length = 0;
    // With data at 100 and a packed size of 50, a signature at 162 means a 12-byte descriptor and
    // one at 166 a 16-byte one.
    if (gap == packed + 12) {
        length = 12;
    } else if (gap == packed + 16) {
        length = 16;
    }
    if (length != 0) *out = d;
    return length;
}

ZipDescriptorScanner::ZipDescriptorScanner(int64_t dataStart)
    : signatures_(kZipSigLocal | kZipSigCentral), dataStart_(dataStart), position_(dataStart), recent_() {}

int32_t ZipDescriptorScanner::Feed(const uint8_t* bytes, int32_t count, ZipDescriptor* out, int64_t* next,
                                   int32_t* length) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        recent_[position_ & 15] = byte;
        const int64_t hit = position_ - 3;  // where a signature ending here starts
        ++position_;
        // Closer than 12 bytes to the data start there is no room for a descriptor, and the ring
        // would not yet hold 12 bytes before the signature.
        if (signatures_.Feed(byte) == kZipSigNone || hit - dataStart_ < 12) continue;
        // The 12 bytes before the signature: the last 16 fed but its own four.
        uint8_t tail[16] = {};
        // For a hit at 112 the ring holds offsets 100 to 115, and 100 to 111 are copied.
        for (int32_t k = 0; k < 12; ++k) tail[4 + k] = recent_[(hit - 12 + k) & 15];
        const int32_t used = AcceptZipDescriptor(tail, dataStart_, hit, out);
        if (used != 0) {
            *next = hit;
            *length = used;
            return 1;
        }
    }
    return 0;
}

void NormaliseZipSeparators(uint8_t* name, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        if (name[i] == '\\') name[i] = '/';
    }
}

int32_t ZipNamePrefixLength(const uint8_t* name, int32_t length) {
    // Starting at length - 2 passes over a directory's trailing '/'; names of length 0 or 1 skip
    // the loop and give 0.
    for (int32_t i = length - 2; i >= 0; --i) {
        if (name[i] == '/') return i + 1;
    }
    return 0;
}

int32_t ConfineDirectoryPart(uint8_t* path, int32_t split, int32_t total, bool* confined) {
    const int32_t nameBytes = total - split;
    int32_t lead = 0;
    while (lead < split && path[lead] == '/') ++lead;
    const int32_t kept = split > lead ? ConfineZipName(path + lead, split - lead) : 0;
    *confined = kept != split - lead;
    // The directory part must move before the name, whose new place may overlap it: in "/a/b"
    // (split 3) "a/" moves to 0, then 'b' moves to 2, where the old '/' stood. The path's new
    // total is kept + nameBytes.
    if (lead > 0 && kept > 0) memmove(path, path + lead, static_cast<size_t>(kept));
    if (kept != split) memmove(path + kept, path + split, static_cast<size_t>(nameBytes));
    return kept;
}

int32_t ConfineZipName(uint8_t* name, int32_t length) { return ConfineEntryPath(name, length); }
