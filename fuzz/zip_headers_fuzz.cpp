// Walks arbitrary bytes the way the ZIP reader does (first signature, local
// headers with data-descriptor scans and name checks, central headers, end
// record) using only the record code, and checks that every record parsed
// builds back into the same bytes and that the reader's one-pass descriptor
// scanner agrees with a plain search. Any crash, sanitizer report or abort is
// a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/zip/zip_records.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

void CheckName(const uint8_t* bytes, int32_t length) {
    uint8_t name[0x10000];
    memcpy(name, bytes, static_cast<size_t>(length));
    NormaliseZipSeparators(name, length);
    int32_t prefix = ZipNamePrefixLength(name, length);
    Check(prefix >= 0 && prefix <= length);
    int32_t confined = ConfineZipName(name, length);
    Check(confined >= 0 && confined <= length);
    // A confined name never climbs up, starts at a root or names a drive.
    Check(confined == 0 || name[0] != '/');
    for (int32_t i = 0; i + 1 < confined; ++i) {
        bool atStart = i == 0 || name[i - 1] == '/';
        bool dotDot = name[i] == '.' && name[i + 1] == '.' && (i + 2 == confined || name[i + 2] == '/');
        Check(!(atStart && dotDot));
    }
}

// Offset of the next signature of the mask from `from`, its kind in *kind.
int64_t FindSignature(const uint8_t* data, int64_t size, int64_t from, int32_t mask, int32_t* kind) {
    ZipSignatureScanner scanner(mask);
    for (int64_t i = from; i < size; ++i) {
        int32_t found = scanner.Feed(data[i]);
        if (found != kZipSigNone) {
            *kind = found;
            return i - 3;
        }
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    int64_t size = static_cast<int64_t>(length);
    int32_t kind = 0;
    int64_t pos = FindSignature(data, size, 0, kZipSigLocal | kZipSigEnd, &kind);
    if (pos < 0 || pos > kZipFirstSignatureLimit) return 0;
    int32_t steps = 0;
    while (pos >= 0 && pos + 4 <= size && steps++ < 10000) {
        uint32_t signature = ReadLe32(data + pos);
        if (signature == kZipLocalSignature) {
            ZipLocalHeader header;
            if (!ParseZipLocalHeader(data + pos, static_cast<int32_t>(size - pos), &header)) break;
            uint8_t rebuilt[kZipLocalHeaderSize];
            BuildZipLocalHeader(header, rebuilt);
            Check(memcmp(rebuilt, data + pos, kZipLocalHeaderSize) == 0);
            int64_t nameAt = pos + kZipLocalHeaderSize;
            if (nameAt + header.nameLength + header.extraLength > size) break;
            CheckName(data + nameAt, header.nameLength);
            int64_t dataStart = nameAt + header.nameLength + header.extraLength;
            if (header.flags & kZipFlagDescriptor) {
                int64_t scan = dataStart;
                int64_t next = -1;
                while (scan < size) {
                    int64_t hit = FindSignature(data, size, scan, kZipSigLocal | kZipSigCentral, &kind);
                    if (hit < 0) break;
                    if (hit - dataStart >= 12 && hit >= 16) {
                        ZipDescriptor d;
                        int32_t used = AcceptZipDescriptor(data + hit - 16, dataStart, hit, &d);
                        Check(used == 0 || used == 12 || used == 16);
                        if (used != 0) {
                            Check(dataStart + d.packedSize + used == hit);
                            next = hit;
                            break;
                        }
                    }
                    scan = hit + 1;
                }
                // The one-pass scanner of the reader, fed in chunks whose
                // sizes come from the data, finds the same descriptor.
                ZipDescriptorScanner scanner(dataStart);
                int64_t fedTo = dataStart;
                int64_t found = -1;
                int32_t foundLength = 0;
                ZipDescriptor scanned = {};
                while (fedTo < size && found < 0) {
                    const int64_t chunk = 1 + data[fedTo] % 61;
                    const int64_t count = chunk < size - fedTo ? chunk : size - fedTo;
                    if (!scanner.Feed(data + fedTo, static_cast<int32_t>(count), &scanned, &found, &foundLength)) {
                        found = -1;
                    }
                    fedTo += count;
                }
                Check(found == next);
                Check(found < 0 || dataStart + scanned.packedSize + foundLength == found);
                pos = next;
            } else {
                pos = dataStart + header.packedSize;
            }
        } else if (signature == kZipCentralSignature) {
            ZipCentralHeader header;
            if (!ParseZipCentralHeader(data + pos, static_cast<int32_t>(size - pos), &header)) break;
            uint8_t rebuilt[kZipCentralHeaderSize];
            BuildZipCentralHeader(header, rebuilt);
            Check(memcmp(rebuilt, data + pos, kZipCentralHeaderSize) == 0);
            int64_t nameAt = pos + kZipCentralHeaderSize;
            if (nameAt + header.nameLength > size) break;
            CheckName(data + nameAt, header.nameLength);
            (void)ZipCentralNeedsExtension(header);
            pos = nameAt + header.nameLength + header.extraLength + header.commentLength;
        } else if (signature == kZipEndSignature) {
            ZipEndRecord record;
            if (!ParseZipEndRecord(data + pos, static_cast<int32_t>(size - pos), &record)) break;
            uint8_t rebuilt[kZipEndRecordSize];
            BuildZipEndRecord(record, rebuilt);
            Check(memcmp(rebuilt, data + pos, kZipEndRecordSize) == 0);
            (void)ZipEndNeedsExtension(record);
            break;
        } else {
            pos = FindSignature(data, size, pos, kZipSigLocal | kZipSigCentral | kZipSigEnd, &kind);
        }
    }
    return 0;
}
