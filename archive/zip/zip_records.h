#pragma once
#include <cstdint>

#include "archive/zip/zip_record_fields.h"
#include "foundation/system/byte_order.h"
// The byte layout of a ZIP file, free of any platform header so that the
// same code runs in the program and in the native fuzzer: the local header,
// the central directory header, the end record and the data descriptor,
// parsed from and built into little-endian bytes; the byte-wise signature
// search; the acceptance test of a data descriptor found by scanning; and
// the treatment of stored names (separators, directory prefix, names that
// would leave the extraction target).

constexpr uint32_t kZipLocalSignature = 0x04034B50u;
constexpr uint32_t kZipCentralSignature = 0x02014B50u;
constexpr uint32_t kZipEndSignature = 0x06054B50u;
constexpr uint32_t kZipDescriptorSignature = 0x08074B50u;
// The records of the 64-bit extension: the end record and its locator.
constexpr uint32_t kZip64EndSignature = 0x06064B50u;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50u;

constexpr int32_t kZipEndRecordSize = 22;
// A written data descriptor: signature, CRC, packed size, size.
constexpr int32_t kZipDescriptorSize = 16;

// The first signature of an archive must start at or below this offset
// (room for a self-extractor stub in front).
constexpr int64_t kZipFirstSignatureLimit = 0x18000;

// Methods.
constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodShrunk = 1;
constexpr uint16_t kZipMethodReduced1 = 2;
constexpr uint16_t kZipMethodReduced4 = 5;
constexpr uint16_t kZipMethodImploded = 6;
constexpr uint16_t kZipMethodDeflated = 8;

// Versions written: 1.0 for stored members, 2.0 for deflated ones.
constexpr uint16_t kZipVersionStored = 10;
constexpr uint16_t kZipVersionDeflated = 20;

// Host systems (high byte of version made by) whose attribute bits are DOS
// bits, so that attribute 8 marks a volume label.
// kZipHostDos and kZipHostNtfs: zip_record_fields.h.
constexpr uint8_t kZipHostOs2 = 6;

// The largest size, offset and count the records can describe without the
// 64-bit extension. The all-ones values are the markers of that extension,
// so they count as too large too.
constexpr int64_t kZipMaxValue32 = 0xFFFFFFFEll;
constexpr int32_t kZipMaxEntries = 0xFFFE;

struct ZipEndRecord {
    uint16_t diskNumber;
    uint16_t centralDisk;
    uint16_t entriesOnDisk;
    uint16_t totalEntries;
    uint32_t centralSize;
    uint32_t centralOffset;
    uint16_t commentLength;
};

// Parse a record from its fixed part (count bytes available); false when
// fewer bytes are there or the signature differs.
bool ParseZipLocalHeader(const uint8_t* bytes, int32_t count, ZipLocalHeader* out);
bool ParseZipCentralHeader(const uint8_t* bytes, int32_t count, ZipCentralHeader* out);
bool ParseZipEndRecord(const uint8_t* bytes, int32_t count, ZipEndRecord* out);

// Build the fixed part of a record, signature included.
void BuildZipLocalHeader(const ZipLocalHeader& header, uint8_t out[kZipLocalHeaderSize]);
void BuildZipCentralHeader(const ZipCentralHeader& header, uint8_t out[kZipCentralHeaderSize]);
void BuildZipEndRecord(const ZipEndRecord& record, uint8_t out[kZipEndRecordSize]);
void BuildZipDescriptor(const ZipDescriptor& descriptor, uint8_t out[kZipDescriptorSize]);

// True when a record carries the all-ones markers of the 64-bit extension
// (the member or the archive cannot be read with 32-bit fields).
bool ZipCentralNeedsExtension(const ZipCentralHeader& header);
bool ZipEndNeedsExtension(const ZipEndRecord& record);

// Kinds of signature the scanner reports, also usable as a mask.
enum ZipSignatureKind : int32_t {
    kZipSigNone = 0,
    kZipSigLocal = 1,    // P K 3 4
    kZipSigCentral = 2,  // P K 1 2
    kZipSigEnd = 4,      // P K 5 6
};

// Recognises signatures in a byte stream fed one byte at a time: 'P', 'K',
// then the two bytes of a kind; any other byte restarts the search, a 'P'
// restarting at the second step. Only the kinds of the mask are reported.
class ZipSignatureScanner {
public:
    explicit ZipSignatureScanner(int32_t kindMask) : mask_(kindMask) {}
    void Reset() { state_ = 0; }
    // The kind completed by this byte (its last byte), or kZipSigNone.
    int32_t Feed(uint8_t byte);
    // Scans a buffer; the index just past the first signature completed in
    // it (its kind in *kind), or -1 when none completes (the state carries
    // over to the next buffer).
    int32_t FeedBuffer(const uint8_t* bytes, int32_t count, int32_t* kind);

private:
    int32_t mask_;
    int32_t state_ = 0;
};

// A member with a data descriptor: its packed data start at dataStart and
// a signature was found at signatureOffset; tail holds the 16 bytes just
// before that signature. The descriptor (CRC, packed size, size) is taken
// from the last 12 of them and accepted when the packed data fill the gap
// exactly, the descriptor being 12 bytes or 16 with its own signature
// (that signature is not checked). Returns the descriptor's length (12 or
// 16) with *out filled, or 0 when the signature lies elsewhere.
int32_t AcceptZipDescriptor(const uint8_t tail[16], int64_t dataStart, int64_t signatureOffset,
                            ZipDescriptor* out);

// Finds the data descriptor of a member whose packed data start at
// dataStart, fed the bytes from there on in chunks of any size, each byte
// once: every local or central signature is tried with the 12 bytes in
// front of it (kept across the edges of the chunks) as AcceptZipDescriptor
// does. One pass, so a member full of signatures costs no more than its
// length.
class ZipDescriptorScanner {
public:
    explicit ZipDescriptorScanner(int64_t dataStart);
    // Scans count more bytes: 1 when a descriptor was accepted (*out, the
    // offset of the signature behind it in *next, its length 12 or 16 in
    // *length), else 0 (feed the next bytes).
    int32_t Feed(const uint8_t* bytes, int32_t count, ZipDescriptor* out, int64_t* next, int32_t* length);

private:
    ZipSignatureScanner signatures_;
    int64_t dataStart_;
    int64_t position_;    // file offset of the next byte fed
    uint8_t recent_[16];  // the last 16 bytes fed, by offset modulo 16
};

// Stored names. Every '\' becomes '/'.
void NormaliseZipSeparators(uint8_t* name, int32_t length);
// Length of the directory part: up to and including the last '/' before
// the name's last byte (so "a/b/" gives 2), 0 when there is none.
int32_t ZipNamePrefixLength(const uint8_t* name, int32_t length);
// Makes a stored name safe to extract, in place, by the shared entry-name
// rule's ConfineEntryPath: a drive ("C:") or any leading '/', empty, "."
// and ".." components are removed, so that the name stays below the
// directory it is extracted into. A trailing '/' (a directory) is kept.
// Returns the new length; 0 when nothing is left.
int32_t ConfineZipName(uint8_t* name, int32_t length);
// A path whose first split bytes are its directory part ('/' separators,
// ending in '/') and whose name follows, up to total: the directory part
// confined as above (a leading '/', which marks the archive's root, is
// dropped without counting as a change), the name moved up behind it.
// Returns the new directory length; *confined tells whether confinement
// changed the directory part.
int32_t ConfineDirectoryPart(uint8_t* path, int32_t split, int32_t total, bool* confined);
