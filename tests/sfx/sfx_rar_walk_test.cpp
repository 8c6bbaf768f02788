// The RAR self-extractor's walks over memory: the marker scan (7 bytes must
// follow it, a partial match restarts, the integrity word over the stub),
// header sizes that would make the walk stand still, step back or leave the
// file end as damage, the header CRC in both forms, directories, and the
// member end codes in the order of the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"
#include "sfx/rar/sfx_rar_member.h"
#include "sfx/rar/sfx_rar_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The closing 0x00 is one of the seven marker bytes, not a terminator, so the marker is spelled
// out as an array and copied by its size.
const uint8_t kMarker[kSfxRarMarkerSize] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};

// Takes a wide value because callers pass sizes. Just the low 16 bits land in the field, which
// matters in FileMember when the name is oversized.
void Put16(Bytes& b, uint32_t v) {
    uint8_t field[2];
    WriteLe16(field, v);
    b.insert(b.end(), field, field + 2);
}
void Put32(Bytes& b, uint32_t v) {
    uint8_t field[4];
    WriteLe32(field, v);
    b.insert(b.end(), field, field + 4);
}

// Lays out 20 bytes: the marker (7), then a header of 2 CRC, 1 type, 2 flags, 2 size and 6 zero
// bytes, which adds up to the default 13. headSize changes the field alone, so a row can claim 12
// or 14 while 13 bytes are there. The CRC stays 0, and the rows that expect kSfxRarOk need that to
// be accepted.
Bytes MainHeader(uint16_t flags = 0, uint16_t headSize = 13) {
    Bytes b(kMarker, kMarker + kSfxRarMarkerSize);
    Put16(b, 0);
    b.push_back(0x73);
    Put16(b, flags);
    Put16(b, headSize);
    b.insert(b.end(), 6, 0);
    return b;
}

// The defaults describe a stored member that walks and decodes without complaint, so a test sets
// just the fields it is about.
struct Member {
    std::string name = "a.txt";
    std::string data = "stored data";
    uint16_t flags = 0x8000;
    uint8_t host = 0;
    uint8_t version = 20;
    uint8_t method = '0';
    uint32_t attributes = 0x20;
    // Since -1 is the mark for "not set", it cannot itself be written as PACK_SIZE; the negative
    // case uses -64.
    int32_t packed = -1;          // -1: the data's size
    std::string behindName;       // more header bytes after the name
    bool crcOverWhole = false;    // the CRC covers behindName too
    bool badCrc = false;
};

// Collects the header in h from the type byte on, because the CRC covers what follows its own
// field, then puts the CRC in front and the data behind. The fixed fields come to 32 bytes: 2 for
// the CRC and 30 in h.
Bytes FileMember(const Member& m) {
    Bytes h;
    h.push_back(0x74);
    Put16(h, m.flags);
    // The sum is cut to 16 bits: a name of 65,535 bytes gives 65,567, which is stored as 31.
    Put16(h, static_cast<uint32_t>(32 + m.name.size() + m.behindName.size()));
    // A packed value changes the field alone. The bytes appended are still those of data, so the
    // header can promise more or less than is there.
    Put32(h, static_cast<uint32_t>(m.packed == -1 ? static_cast<int32_t>(m.data.size()) : m.packed));
    Put32(h, static_cast<uint32_t>(m.data.size()));
    h.push_back(m.host);
    Put32(h, ComputeCrc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()));
    Put32(h, 0x5A216000);
    h.push_back(m.version);
    h.push_back(m.method);
    Put16(h, static_cast<uint32_t>(m.name.size()));
    Put32(h, m.attributes);
    h.insert(h.end(), m.name.begin(), m.name.end());
    // Has to be worked out before behindName is appended, while h still ends at the name. For
    // "a.txt" with "EXTTIME" behind it the CRC covers 35 bytes, or 42 with crcOverWhole.
    const size_t covered = m.crcOverWhole ? h.size() + m.behindName.size() : h.size();
    h.insert(h.end(), m.behindName.begin(), m.behindName.end());
    uint16_t crc = static_cast<uint16_t>(ComputeCrc32(h.data(), covered));
    // Flipping one bit makes the field wrong whatever the right value is.
    if (m.badCrc) crc ^= 1;
    Bytes out;
    Put16(out, crc);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), m.data.begin(), m.data.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class RecordingHost final : public SfxRarWalkHost {
public:
    // The 100,000th call returns false, which offers a walk that stands still a way out instead of
    // a hanging test.
    bool Pump() override { return ++pumps < 100000; }
    bool Stopped() override { return false; }
    bool ContinueAfterFailure() override { return true; }
    // The length comes from the header, not from a terminator. The bytes are copied because the
    // buffer is WalkAll's, and one buffer serves the whole walk.
    void Member(const SfxRarFileHeader& header, uint8_t* name) override {
        names.emplace_back(reinterpret_cast<char*>(name), header.nameSize);
    }
    std::vector<std::string> names;
    int32_t pumps = 0;
};

// Runs the three stages in order on one reader and returns the first status that is not kSfxRarOk.
// The sizes are summed before any member is reported, so damage found while summing leaves
// host.names empty.
SfxRarStatus WalkAll(const Bytes& file, RecordingHost& host) {
    SfxMemoryReader reader(file.data(), static_cast<int64_t>(file.size()));
    SfxRarArchive archive;
    SfxRarStatus status = FindRarArchive(reader, kMarker, false, 0, &archive);
    if (status != kSfxRarOk) return status;
    int64_t total = 0;
    status = SumRarSizes(reader, host, archive, &total);
    if (status != kSfxRarOk) return status;
    std::vector<uint8_t> names(kSfxRarNameMax + 1);
    return WalkRarMembers(reader, host, archive, names.data());
}

// In the first row 13 bytes in all are one too few. In the partial match the third byte, 'R',
// breaks "Ra" but also begins the real marker, so the scan must look at it again. The main header
// has 13 bytes behind the marker: HEAD_SIZE 12 is below its fixed size and 14 is one byte past the
// file end.
TEST(SfxRarWalk, TheMarkerNeedsSevenBytesBehindItAndRestartsOnAPartialMatch) {
    const Bytes marker(kMarker, kMarker + kSfxRarMarkerSize);
    const struct {
        const char* name;
        Bytes file;
        SfxRarStatus expected;
    } rows[] = {
        {"six bytes behind", Join({marker, Bytes(6, 0)}), kSfxRarNoArchive},
        {"a main header behind", MainHeader(), kSfxRarOk},
        {"behind a partial match", Join({Bytes{'R', 'a'}, MainHeader()}), kSfxRarOk},
        {"nothing", Bytes(100, 'R'), kSfxRarNoArchive},
        {"main HEAD_SIZE 12", MainHeader(0, 12), kSfxRarDamaged},
        {"main HEAD_SIZE past the end", MainHeader(0, 14), kSfxRarDamaged},
    };
    for (const auto& row : rows) {
        SfxMemoryReader reader(row.file.data(), static_cast<int64_t>(row.file.size()));
        SfxRarArchive archive;
        EXPECT_EQ(row.expected, FindRarArchive(reader, kMarker, false, 0, &archive)) << row.name;
    }
}

TEST(SfxRarWalk, TheIntegrityWordCoversTheBytesBeforeTheMarker) {
    // No byte of the stub is 'R', so the first possible match is the real marker at offset 1024.
    const Bytes stub(1024, 0x5C);
    const Bytes file = Join({stub, MainHeader(0x0008)});
    const uint32_t word = ComputeCrc32(stub.data(), stub.size());
    SfxMemoryReader reader(file.data(), static_cast<int64_t>(file.size()));
    SfxRarArchive archive;
    ASSERT_EQ(kSfxRarOk, FindRarArchive(reader, kMarker, true, word, &archive));
    EXPECT_TRUE(archive.solid);
    // The first block starts right behind the main header, here at 1024 + 7 + 13 = 1044, which is
    // also the file end.
    EXPECT_EQ(static_cast<int64_t>(file.size()), archive.firstBlock);
    EXPECT_EQ(kSfxRarStubDamaged, FindRarArchive(reader, kMarker, true, word ^ 1, &archive));
}

// Writes 7 bytes, or 11 when flag 0x8000 announces ADD_SIZE. headSize is stored as given and may
// contradict that. The CRC stays 0, and the two skipped blocks below must pass with it.
Bytes Block(uint8_t type, uint16_t flags, uint16_t headSize, uint32_t added = 0) {
    Bytes b;
    Put16(b, 0);
    b.push_back(type);
    Put16(b, flags);
    Put16(b, headSize);
    if ((flags & 0x8000) != 0) Put32(b, added);
    return b;
}

TEST(SfxRarWalk, EveryStepMovesForwardInsideTheFileOrTheArchiveIsDamaged) {
    Member good;
    Member negative;
    // Read as signed, this makes the step 37 - 64 = -27, back in front of the member.
    negative.packed = -64;
    Member pastEnd;
    // Together with the 37 header bytes this exceeds what a signed 32-bit sum can hold, so the
    // position has to be wider.
    pastEnd.packed = 0x7FFFFFF0;
    Member longName;
    longName.name = std::string(0xFFFF, 'n');
    Bytes shortHeader = FileMember(good);
    // HEAD_SIZE is at offset 5, behind the CRC (2), type (1) and flags (2). 31 is one less than
    // the fixed fields take.
    WriteLe16(shortHeader.data() + 5, 31);
    const struct {
        const char* name;
        Bytes blocks;
        SfxRarStatus expected;
        // Names reported before the walk ended. The row with a good member in front of the one
        // past the end still expects 0.
        size_t members;
    } rows[] = {
        {"a comment block skipped", Join({Block(0x75, 0, 10), Bytes(3, 0), FileMember(good)}), kSfxRarOk, 1},
        {"a sub-block with its ADD_SIZE", Join({Block(0x7A, 0x8000, 11, 5), Bytes(5, 0), FileMember(good)}),
         kSfxRarOk, 1},
        {"no end block", FileMember(good), kSfxRarOk, 1},
        {"HEAD_SIZE 0", Join({Block(0x7A, 0, 0), FileMember(good)}), kSfxRarDamaged, 0},
        {"HEAD_SIZE 10 with ADD_SIZE", Join({Block(0x7A, 0x8000, 10, 0), FileMember(good)}), kSfxRarDamaged, 0},
        {"ADD_SIZE 0xFFFFFFF0", Join({Block(0x7A, 0x8000, 11, 0xFFFFFFF0), FileMember(good)}), kSfxRarDamaged, 0},
        {"negative PACK_SIZE", FileMember(negative), kSfxRarDamaged, 0},
        {"PACK_SIZE past the end", Join({FileMember(good), FileMember(pastEnd)}), kSfxRarDamaged, 0},
        {"file HEAD_SIZE 31", shortHeader, kSfxRarDamaged, 0},
        {"NAME_SIZE 65,535", FileMember(longName), kSfxRarDamaged, 0},
        {"a block cut short", Bytes{0, 0, 0x7A}, kSfxRarDamaged, 0},
    };
    for (const auto& row : rows) {
        RecordingHost host;
        EXPECT_EQ(row.expected, WalkAll(Join({MainHeader(), row.blocks}), host)) << row.name;
        EXPECT_EQ(row.members, host.names.size()) << row.name;
    }
}

TEST(SfxRarWalk, TheHeaderCrcCoversTheNameAndMayCoverTheFieldsBehindIt) {
    Member plain;
    Member behind;
    behind.behindName = "EXTTIME";
    // The same bytes as behind except for the CRC, so these two rows differ in nothing but the
    // range covered.
    Member whole = behind;
    whole.crcOverWhole = true;
    Member bad;
    bad.badCrc = true;
    const struct {
        const char* name;
        Member member;
        SfxRarStatus expected;
    } rows[] = {
        {"fixed part and name", plain, kSfxRarOk},
        {"bytes behind the name, not covered", behind, kSfxRarOk},
        {"bytes behind the name, covered", whole, kSfxRarOk},
        {"a wrong CRC", bad, kSfxRarDamaged},
    };
    for (const auto& row : rows) {
        RecordingHost host;
        EXPECT_EQ(row.expected, WalkAll(Join({MainHeader(), FileMember(row.member)}), host)) << row.name;
    }
}

// The member's header as the walk reads it; the reader then stands at its data.
SfxRarFileHeader HeaderOf(SfxMemoryReader& reader) {
    // The bytes start with the member itself, without marker or main header, so the first block is
    // at 0.
    int64_t position = 0;
    SfxRarFileHeader header = {};
    EXPECT_EQ(kSfxRarOk, NextRarFileHeader(reader, &position, &header));
    EXPECT_TRUE(reader.Seek(header.DataStart()));
    return header;
}

// Host 0 takes the answer from attribute bit 0x10, and host 3 with the same bit does not. 0x41ED
// lacks that bit, so the third row can only be a directory through its flags; the fourth shows
// that version 15 does not give those flags this meaning.
TEST(SfxRarWalk, DirectoriesAreEmptyWithTheAttributeFromDosHostsOrTheRar20Flags) {
    const struct {
        const char* name;
        uint8_t host, version;
        uint16_t flags;
        uint32_t attributes;
        bool directory;
    } rows[] = {
        {"MS-DOS attribute", 0, 20, 0x8000, 0x10, true},
        {"Unix host with the attribute bit", 3, 20, 0x8000, 0x10, false},
        {"RAR 2.0 flags from Unix", 3, 20, 0x80E0, 0x41ED, true},
        {"the flags with version 15", 3, 15, 0x80E0, 0, false},
    };
    for (const auto& row : rows) {
        Member m;
        m.data.clear();
        m.host = row.host;
        m.version = row.version;
        m.flags = row.flags;
        m.attributes = row.attributes;
        const Bytes bytes = FileMember(m);
        SfxMemoryReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(row.directory, IsRarDirectory(HeaderOf(reader))) << row.name;
    }
}

class NullSink final : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t) override { return true; }
};

// Each of the first two rows has several reasons to be refused, which fixes the order: 0x8006 with
// version 29 ends as encrypted, 0x8002 with version 29 as split. The later rows have one reason
// each, and the last has none.
TEST(SfxRarMember, RefusalsComeEncryptedThenSplitThenVersion) {
    const struct {
        const char* name;
        uint16_t flags;
        uint8_t version, method;
        int32_t code;
    } rows[] = {
        {"encrypted and split", 0x8006, 29, '3', kSfxEndEncrypted},
        {"split, version 29", 0x8002, 29, '3', kSfxRarEndPartial},
        {"continued", 0x8001, 20, '0', kSfxRarEndPartial},
        {"version 29", 0x8000, 29, '0', kSfxEndUnsupported},
        {"method '6'", 0x8000, 20, '6', kSfxEndUnsupported},
        {"stored", 0x8000, 20, '0', kSfxEndComplete},
    };
    // The decoder works in this memory, so the vector is declared first and outlives it. One
    // decoder serves all rows, including the stored member after five refusals.
    std::vector<uint8_t> window(kDecodeMaxWindowSize);
    SfxRarDecoder decoder(window.data());
    for (const auto& row : rows) {
        Member m;
        m.flags = row.flags;
        m.version = row.version;
        m.method = row.method;
        const Bytes bytes = FileMember(m);
        SfxMemoryReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
        const SfxRarFileHeader header = HeaderOf(reader);
        NullSink sink;
        EXPECT_EQ(row.code, DecodeRarMember(decoder, reader, header, false, &sink)) << row.name;
    }
}

}  // namespace
