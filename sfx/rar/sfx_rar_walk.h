#pragma once
#include <cstdint>

#include "sfx/runtime/sfx_reader.h"
// The RAR self-extractor's walks over its own file, free of Windows: the
// marker scan (with the integrity word over the stub), the block walk that
// finds each file header, and the two walks of the main loop: the first adds
// up the unpacked sizes, the second hands every file member with its name to
// the host. Positions are 64-bit and every step moves forward inside the
// file, so each walk ends.

constexpr int32_t kSfxRarMarkerSize = 7;
// The fixed part of a file header: the 7-byte block header and 25 more.
constexpr int32_t kSfxRarFileHeaderSize = 32;
constexpr int32_t kSfxRarNameMax = 0xFFFF;

// File header flags.
constexpr uint16_t kSfxRarFromPrevious = 0x0001;
constexpr uint16_t kSfxRarToNext = 0x0002;
constexpr uint16_t kSfxRarEncrypted = 0x0004;
constexpr uint16_t kSfxRarSolidMember = 0x0010;
constexpr uint16_t kSfxRarDirectoryFlags = 0x00E0;
// Main header flag of a solid archive.
constexpr uint16_t kSfxRarSolidArchive = 0x0008;

constexpr uint8_t kSfxRarHostWin32 = 2;

enum SfxRarStatus : int32_t {
    kSfxRarOk = 0,
    kSfxRarEnd,          // no further file header: the walk is done
    kSfxRarStopped,      // the host stopped the walk (cancel or a member's failure)
    kSfxRarDamaged,      // "The archive is damaged."
    kSfxRarNoArchive,    // "Cannot find the RAR archive."
    kSfxRarStubDamaged,  // "The self-extracting archive is damaged."
};

// A file header's fields as the stub reads them.
struct SfxRarFileHeader {
    int64_t position;       // where the header starts
    uint16_t headCrc;
    uint16_t flags;
    uint16_t headSize;
    int32_t packSize;       // signed: negative is damage
    int32_t unpSize;
    uint8_t hostOs;
    uint32_t fileCrc;
    uint32_t ftime;         // MS-DOS time (low word) and date (high word)
    uint8_t unpVer;
    uint8_t method;
    uint16_t nameSize;
    uint32_t attr;
    uint8_t fixed[kSfxRarFileHeaderSize]; // the header's first 32 bytes as read

    int64_t DataStart() const { return position + headSize; }
    int64_t End() const { return position + headSize + packSize; }
};

struct SfxRarArchive {
    int64_t firstBlock = 0; // the block after the main header
    bool solid = false;
};

// True for a member that is a directory: empty, and a directory attribute
// from a DOS-like host or a RAR 2.0 header with all three directory flags.
bool IsRarDirectory(const SfxRarFileHeader& header);

// True when HEAD_CRC matches the low 16 bits of the CRC-32 over the fixed
// header after HEAD_CRC and the name, or (as later writers compute it) over
// the whole header; the reader stands behind the name and may move up to
// the header's end.
bool RarHeaderCrcMatches(SfxReader& reader, const SfxRarFileHeader& header, const uint8_t* name);

// Scans for the marker (given by the caller: the stub keeps it altered in
// its own file) with at least 7 bytes behind it, reads the main header and
// keeps its solid flag. With checkIntegrity the CRC-32 of the bytes before
// the marker must be expectedIntegrity.
SfxRarStatus FindRarArchive(SfxReader& reader, const uint8_t* marker, bool checkIntegrity, uint32_t expectedIntegrity,
                            SfxRarArchive* archive);

// From *position, skips blocks that are not file headers up to the next file
// header; on kSfxRarOk *header holds it, *position is its start and the
// reader stands behind its fixed part. kSfxRarEnd at the file's end.
SfxRarStatus NextRarFileHeader(SfxReader& reader, int64_t* position, SfxRarFileHeader* header);

// What the walks ask of the program around them.
class SfxRarWalkHost {
public:
    // Keeps the windows alive before each block; false when the run is
    // stopped (the walk then ends).
    virtual bool Pump() = 0;
    // Extracts or makes one member; the reader stands at its data. Sets
    // the host's stop on a failure. name holds header.nameSize bytes.
    virtual void Member(const SfxRarFileHeader& header, uint8_t* name) = 0;
    virtual bool Stopped() = 0;
    // After a member that stopped the run: true clears the stop and goes on.
    virtual bool ContinueAfterFailure() = 0;

protected:
    ~SfxRarWalkHost() = default;
};

// The first walk: the sum of the members' unpacked sizes.
SfxRarStatus SumRarSizes(SfxReader& reader, SfxRarWalkHost& host, const SfxRarArchive& archive, int64_t* total);

// The second walk. nameBuffer holds kSfxRarNameMax bytes. In a solid
// archive the first failed member ends the walk without a question.
SfxRarStatus WalkRarMembers(SfxReader& reader, SfxRarWalkHost& host, const SfxRarArchive& archive,
                            uint8_t* nameBuffer);
