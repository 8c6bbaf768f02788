#pragma once
#include <cstdint>

#include "archive/zip/zip_record_fields.h"
#include "sfx/runtime/sfx_reader.h"
// The ZIP self-extractor's walks over its own file, free of Windows: the
// signature scan (with the integrity word over the stub), the first walk
// that adds up the unpacked sizes over the local headers, and the second
// walk that hands every central-directory entry to the host. Positions are
// 64-bit and every step moves forward inside the file, so each walk ends.

constexpr int32_t kSfxZipNameMax = 0xFFFF;

// The second byte of each record's signature after "PK"; the third is its
// successor ("PK\3\4" local header, "PK\1\2" central header, "PK\5\6" end).
constexpr uint8_t kSfxZipCentralMark = 1;
constexpr uint8_t kSfxZipLocalMark = 3;
constexpr uint8_t kSfxZipEndMark = 5;
constexpr uint8_t kSfxZipDescriptorMark = 7;

// How a walk ended. Each failure has its own message in the stub.
enum SfxZipStatus : int32_t {
    kSfxZipOk = 0,
    kSfxZipStopped,          // the host stopped the walk (cancel or a member's failure)
    kSfxZipDamaged,          // "The archive is damaged."
    kSfxZipNoArchive,        // "Cannot find the ZIP archive."
    kSfxZipNoDescriptor,     // "Cannot find data descriptor."
    kSfxZipNoHeader,         // "Cannot find file header."
    kSfxZipStubDamaged,      // "The self-extracting archive is damaged."
    kSfxZipZip64,            // "ZIP64 archives are not supported."
};

// A central-directory entry: the fields of its fixed part
// (ReadZipCentralFields); packedSize and size are read as signed by the
// member decoder, localOffset is absolute in the program's file.
using SfxZipCentral = ZipCentralHeader;

// True for "PK" followed by mark and mark + 1.
bool IsZipSignature(const uint8_t* bytes, uint8_t mark);

// A volume label (MS-DOS attribute 0x08) from an MS-DOS or NTFS host with no
// data: skipped without being shown.
bool IsZipVolumeLabel(const SfxZipCentral& entry);

// A directory: a name ending with '/', or an empty entry that an MS-DOS or
// NTFS host marked with the directory attribute (such archives store
// directories without the slash).
bool IsZipDirectory(const SfxZipCentral& entry, const uint8_t* name);

// Scans forward from `from` for "PK" followed by (first, first + 1) or
// (second, second + 1). On kSfxZipOk *found is the position of the "P" and
// the reader stands there. When integrity is given, it receives the CRC-32
// of the bytes from `from` up to the signature. kSfxZipNoArchive when the
// end comes first, kSfxZipDamaged when a read fails.
SfxZipStatus FindZipSignature(SfxReader& reader, int64_t from, uint8_t first, uint8_t second, int64_t* found,
                              uint32_t* integrity);

// What the walks ask of the program around them.
class SfxZipWalkHost {
public:
    // Keeps the windows alive before each record; false when the run is
    // stopped (the walk then ends).
    virtual bool Pump() = 0;
    // Extracts or makes one entry of the second walk (sets the host's stop on
    // a failure). name holds entry.nameLength bytes.
    virtual void Member(const SfxZipCentral& entry, const uint8_t* name) = 0;
    // After a member that stopped the run: true clears the stop and goes on.
    virtual bool Stopped() = 0;
    virtual bool ContinueAfterFailure() = 0;

protected:
    ~SfxZipWalkHost() = default;
};

struct SfxZipSizes {
    int64_t totalBytes = 0;   // sum of the local headers' unpacked sizes
    int64_t centralStart = 0; // the record that ended the local headers
    int64_t archiveStart = 0; // the first signature
};

// The first walk; kSfxZipZip64 for a local header that needs the 64-bit
// extension (sizes of 0xFFFFFFFF or its extra field). With checkIntegrity the CRC-32 of the bytes before the
// first signature must be expectedIntegrity (else kSfxZipStubDamaged).
SfxZipStatus SumZipSizes(SfxReader& reader, SfxZipWalkHost& host, bool checkIntegrity, uint32_t expectedIntegrity,
                         SfxZipSizes* sizes);

// The second walk from sizes.centralStart. nameBuffer holds kSfxZipNameMax
// bytes. kSfxZipOk when it ended at the end record; kSfxZipZip64 at an entry
// or end record that needs the 64-bit extension.
SfxZipStatus WalkZipCentral(SfxReader& reader, SfxZipWalkHost& host, int64_t centralStart, uint8_t* nameBuffer);

// Reads the member's local header: on kSfxZipOk *dataStart is where its
// packed data begin, and they lie inside the file.
SfxZipStatus LocateZipMemberData(SfxReader& reader, const SfxZipCentral& entry, int64_t* dataStart);
