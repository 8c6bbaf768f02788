// setup's data-archive reader over archives made here (stored members and
// members packed by the engine's RAR 1.5 compressor, method 3) and a real
// RAR 1.5 archive: the walk from offset 0, one damaged header emptying the
// directory, header sizes that would stand still or leave the file, names
// whose case matters with the first of two equal names winning, stored
// members whose sizes lie, and the member CRC.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar15_encoder.h"
#include "companions/setup/data_archive.h"
#include "foundation/system/byte_order.h"
#include "sfx/runtime/sfx_end_codes.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/rar20_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The marker can be walked like any other block: 'R' and 'a' stand in the CRC's place, 'r' is the
// type, and the last two bytes give a size of 7. A walk from offset 0 thus lands on the main
// header.
const uint8_t kMarker[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};

// Low byte first, and bits above the sixteenth are dropped: 0x90CF becomes CF 90.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The same words come out on each run, and a shorter text is the beginning of a longer one. The
// text is compressible without being one repeated phrase. A size of 0 gives no bytes.
Bytes Text(size_t n) {
    static const char* const kWords[] = {"setup ", "copies ", "the ", "files ", "of ", "Velwin\r\n", "into ",
                                         "its ", "directory ", "and ", "1995 "};
    Bytes bytes;
    uint32_t seed = 1;
    while (bytes.size() < n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so the word is picked from
        // bit 8 upwards. The first seed is 1103527590; shifted it is 4310654, which modulo 11 is
        // 7, so the text starts with "its ".
        const char* w = kWords[(seed >> 8) % (sizeof kWords / sizeof kWords[0])];
        bytes.insert(bytes.end(), w, w + strlen(w));
    }
    bytes.resize(n);
    return bytes;
}

Bytes Pack15(const Bytes& data) {
    std::unique_ptr<Rar15Encoder> encoder(new Rar15Encoder);
    MemoryUnpacked source(data, 0);
    MemoryPacked sink;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failure the bytes packed so far are still returned.
    EXPECT_EQ(encoder->Encode(&source, static_cast<int64_t>(data.size()), &sink, nullptr, false), kCodecComplete);
    return sink.packed;
}

// The defaults describe a sound stored member of 100 bytes, and a test changes just the fields it
// is about. Members whose name is not set share README.TXT.
struct Member {
    std::string name = "README.TXT";
    Bytes data = Text(100);
    uint8_t method = '0';
    // Wider than the 32-bit header field, so that 0x80000000 and above can be asked for while -1
    // still means "not set".
    int64_t packedSize = -1;   // -1: as packed
    int64_t unpackedSize = -1; // -1: the data's size
    int32_t extraHeader = 0;   // header bytes behind the name
    int32_t headSizeDelta = 0; // added to HEAD_SIZE after the CRC
    bool crcOverExtra = false; // the CRC covers the bytes behind the name
    bool badCrc = false;
    bool badFileCrc = false;
    uint8_t version = 15;
    Bytes packed;              // packed data made elsewhere (else stored or packed here)
};

Bytes Archive(const std::vector<Member>& members) {
    Bytes archive(kMarker, kMarker + 7);
    // The main header: HEAD_CRC, type 0x73, flags, HEAD_SIZE 13, 6 reserved.
    Put16(archive, 0x90CF);
    archive.push_back(0x73);
    Put16(archive, 0);
    Put16(archive, 13);
    archive.insert(archive.end(), 6, 0);
    for (const Member& m : members) {
        // An empty packed vector counts as not given, so the data is then stored or compressed
        // according to the method.
        const Bytes packed = !m.packed.empty() ? m.packed : (m.method == '0' ? m.data : Pack15(m.data));
        // Holds the header from its type byte on, because HEAD_CRC does not cover itself. That
        // makes 30 bytes and the name, while HEAD_SIZE counts 32 and the name, with the two CRC
        // bytes included.
        Bytes h;
        h.push_back(0x74);
        // The 0x8000 flag says that data follows the header, with its length in the next 32-bit
        // field.
        Put16(h, 0x8000);
        Put16(h, static_cast<uint32_t>(32 + m.name.size() + m.extraHeader + m.headSizeDelta));
        Put32(h, static_cast<uint32_t>(m.packedSize >= 0 ? m.packedSize : static_cast<int64_t>(packed.size())));
        Put32(h, static_cast<uint32_t>(m.unpackedSize >= 0 ? m.unpackedSize : static_cast<int64_t>(m.data.size())));
        h.push_back(0);  // MS-DOS
        // The CRC is taken over the unpacked data; flipping one bit makes it certain to differ.
        Put32(h, ComputeCrc32(m.data.data(), m.data.size()) ^ (m.badFileCrc ? 1u : 0u));
        Put32(h, 0x1F1DAF2Bu);  // 1995-08-29 21:57:22
        h.push_back(m.version);
        h.push_back(m.method);
        Put16(h, static_cast<uint32_t>(m.name.size()));
        Put32(h, 0x20);
        h.insert(h.end(), m.name.begin(), m.name.end());
        // Taken before the extra bytes are added, since h.size() changes with them. With a 10-byte
        // name and 4 extra bytes, h grows from 40 to 44, and the CRC covers 40 unless crcOverExtra
        // is set.
        const size_t covered = h.size() + (m.crcOverExtra ? static_cast<size_t>(m.extraHeader) : 0);
        h.insert(h.end(), static_cast<size_t>(m.extraHeader), 0x5A);
        // HEAD_CRC is the low half of a CRC-32. It is computed after the sizes are in place, so a
        // header with false sizes still has a matching CRC, and a test reaches the size checks.
        uint16_t crc = static_cast<uint16_t>(ComputeCrc32(h.data(), covered));
        if (m.badCrc) crc ^= 0x0100;
        Put16(archive, crc);
        archive.insert(archive.end(), h.begin(), h.end());
        archive.insert(archive.end(), packed.begin(), packed.end());
    }
    return archive;
}

class DataArchiveTest : public ::testing::Test {
protected:
    // Reads the directory; the reader stays for extractions.
    bool Read(const Bytes& archive) {
        // The reader is given a pointer to the bytes, so they are kept in the fixture; the
        // argument is often a temporary that is gone when Extract runs. The directory is not
        // replaced between calls, so its own Read has to drop the earlier entries.
        archive_ = archive;
        reader_.reset(new SfxMemoryReader(archive_.data(), static_cast<int64_t>(archive_.size())));
        return directory_.Read(*reader_);
    }
    // The member's bytes, or the end code as text when it failed.
    int32_t Extract(const char* name, Bytes* out) {
        // The end code is the return value, and out receives what the sink got even when the
        // extraction failed. An unknown name gives 0 and leaves out as it was.
        const DataArchiveEntry* entry = directory_.Find(name);
        if (entry == nullptr) return 0;
        MemorySink sink;
        const int32_t code = ExtractDataArchiveEntry(*machine_, *reader_, *entry, &sink);
        *out = sink.data;
        return code;
    }

    Bytes archive_;
    std::unique_ptr<SfxMemoryReader> reader_;
    DataArchiveDirectory directory_;
    // Has to be declared before machine_, whose initializer takes its address, since members are
    // initialized in the order of declaration. The one machine serves all extractions of a test,
    // so state left by an earlier member would show in the next.
    Bytes window_ = Bytes(kDecodeWindowSize);
    std::unique_ptr<DecodeMachine> machine_{new DecodeMachine(window_.data(), kDecodeWindowSize)};
};

TEST_F(DataArchiveTest, StoredAndPackedMembersComeOutWhole) {
    Member stored;
    stored.name = "LICENSE.TXT";
    stored.data = Text(3000);
    Member packed;
    packed.name = "VELWIN.EXE";
    packed.method = '3';
    packed.data = Text(200000);  // more than one turn of the 64 KB window
    Member empty;
    empty.name = "VELWIN.ICS";
    empty.method = '3';
    empty.data = Bytes();
    Member emptyStored;
    emptyStored.name = "EMPTY.TXT";
    emptyStored.data = Bytes();
    ASSERT_TRUE(Read(Archive({stored, packed, empty, emptyStored})));
    ASSERT_EQ(directory_.Count(), 4);
    EXPECT_STREQ(directory_.Entry(1).name, "VELWIN.EXE");
    // The marker's 7 bytes and the main header's 13 make 20; the fixed part of the member's header
    // adds 32 and LICENSE.TXT 11, so the data starts at 63.
    EXPECT_EQ(directory_.Entry(0).DataOffset(), 20 + 32 + 11);
    for (const Member* m : {&stored, &packed, &empty, &emptyStored}) {
        Bytes out;
        EXPECT_EQ(Extract(m->name.c_str(), &out), kSfxEndComplete) << m->name;
        EXPECT_EQ(out, m->data) << m->name;
    }
    // Each extraction stands alone: the first again after the others.
    Bytes again;
    EXPECT_EQ(Extract("LICENSE.TXT", &again), kSfxEndComplete);
    EXPECT_EQ(again, stored.data);
}

TEST_F(DataArchiveTest, NamesCompareWithCaseAndTheFirstOfTwoWins) {
    // Both members keep the default name and differ in length, 10 and 20 bytes, so the output
    // shows which one was found.
    Member first;
    first.data = Text(10);
    Member second;
    second.data = Text(20);
    ASSERT_TRUE(Read(Archive({first, second})));
    Bytes out;
    EXPECT_EQ(Extract("README.TXT", &out), kSfxEndComplete);
    EXPECT_EQ(out, first.data);
    EXPECT_EQ(directory_.Find("readme.txt"), nullptr);
    // A name that is merely the beginning of a member's name must not match.
    EXPECT_EQ(directory_.Find("README.TX"), nullptr);
}

struct DamageCase {
    const char* name;
    std::vector<Member> members;
};

TEST_F(DataArchiveTest, OneDamagedHeaderEmptiesTheDirectory) {
    Member good;
    Member badCrc;
    badCrc.name = "B.TXT";
    badCrc.badCrc = true;
    Member shortHead;
    // HEAD_SIZE becomes 41 for a 10-byte name, one less than the 42 that the fixed part and the
    // name need.
    shortHead.headSizeDelta = -1;
    Member pastEnd;
    pastEnd.packedSize = 0x7FFFFFF0;
    Member negative;
    // As a signed 32-bit number this is the lowest negative value, so a check against the end of
    // the file alone would let it pass.
    negative.packedSize = 0x80000000u;
    Member extraBytes;
    // HEAD_SIZE is 46 here, but the CRC covers the 40 bytes that end with the name.
    extraBytes.extraHeader = 4;
    // A CRC that covers the bytes behind the name too is not this reader's.
    Member wholeHeaderCrc = extraBytes;
    wholeHeaderCrc.crcOverExtra = true;
    const DamageCase cases[] = {
        {"a bad header CRC last", {good, good, badCrc}},
        {"a bad header CRC first", {badCrc, good}},
        {"HEAD_SIZE below NAME_SIZE + 32", {good, shortHead}},
        {"PACK_SIZE past the end", {good, pastEnd}},
        {"PACK_SIZE negative", {negative, good}},
        {"a CRC over the whole header", {good, wholeHeaderCrc}},
    };
    // Damage is tried behind good members as well as in front of them, so entries already
    // collected have to be dropped too.
    for (const DamageCase& c : cases) {
        EXPECT_FALSE(Read(Archive(c.members))) << c.name;
        EXPECT_EQ(directory_.Count(), 0) << c.name;
    }
    // Extra bytes behind the name are allowed; the CRC leaves them out.
    EXPECT_TRUE(Read(Archive({extraBytes, good})));
    EXPECT_EQ(directory_.Count(), 2);
}

TEST_F(DataArchiveTest, BlocksThatWouldStandStillOrLeaveTheFileAreDamage) {
    // Holds one sound member, so a count of 0 below means that it was thrown away, not that there
    // was nothing to find.
    const Bytes base = Archive({Member()});
    struct BlockCase {
        const char* name;
        Bytes block;
    };
    // A block after the members: HEAD_CRC, type, flags, HEAD_SIZE (and ADD_SIZE).
    const BlockCase cases[] = {
        {"HEAD_SIZE 0", {0, 0, 0x7B, 0, 0, 0, 0}},
        {"HEAD_SIZE 6", {0, 0, 0x7B, 0, 0, 6, 0}},
        {"ADD_SIZE past the end", {0, 0, 0x7A, 0, 0x80, 11, 0, 0xF0, 0xFF, 0xFF, 0x7F}},
        {"ADD_SIZE near 4 GB", {0, 0, 0x7A, 0, 0x80, 11, 0, 0xF0, 0xFF, 0xFF, 0xFF}},
        {"a cut block header", {0, 0, 0x7B, 0}},
        {"a cut file header", {0, 0, 0x74, 0, 0x80, 40, 0, 1, 2, 3}},
    };
    // A HEAD_SIZE below 7 is less than the block head itself. ADD_SIZE 0xFFFFFFF0 read as a signed
    // number is -16, which with HEAD_SIZE 11 would move the walk 5 bytes back; 0x7FFFFFF0 is
    // positive but far outside the file.
    for (const BlockCase& c : cases) {
        Bytes archive = base;
        archive.insert(archive.end(), c.block.begin(), c.block.end());
        EXPECT_FALSE(Read(archive)) << c.name;
        EXPECT_EQ(directory_.Count(), 0) << c.name;
    }
    // An end block and a block with added data inside the file are walked over.
    Bytes archive = base;
    // The first block is 11 bytes of header with the 2 added bytes 'x' and 'y', the second a bare
    // head of 7. Both carry a HEAD_CRC of 0 and are still expected to pass.
    const Bytes fine = {0, 0, 0x7A, 0, 0x80, 11, 0, 2, 0, 0, 0, 'x', 'y', 0, 0, 0x7B, 0, 0, 7, 0};
    archive.insert(archive.end(), fine.begin(), fine.end());
    EXPECT_TRUE(Read(archive));
    EXPECT_EQ(directory_.Count(), 1);
    // An archive of no bytes is read successfully as one without members, and the entry from the
    // read before must be gone.
    EXPECT_TRUE(Read(Bytes()));
    EXPECT_EQ(directory_.Count(), 0);
}

TEST_F(DataArchiveTest, LyingSizesAndAWrongCrcFailTheMember) {
    Member wrongCrc;
    wrongCrc.name = "CRC.TXT";
    wrongCrc.badFileCrc = true;
    // Copied after badFileCrc was set, so this member has the wrong CRC too, now behind the
    // decoder instead of the plain copy.
    Member packedWrongCrc = wrongCrc;
    packedWrongCrc.name = "CRC3.TXT";
    packedWrongCrc.method = '3';
    packedWrongCrc.data = Text(5000);
    Member storedLonger;
    storedLonger.name = "LONGER.TXT";
    // The data has 100 bytes, so the two stored members claim one more and one less than is there.
    storedLonger.unpackedSize = 101;
    Member storedShorter;
    storedShorter.name = "SHORTER.TXT";
    storedShorter.unpackedSize = 99;
    Member packedLonger;
    packedLonger.name = "PACKED.TXT";
    packedLonger.method = '3';
    packedLonger.data = Text(5000);
    // The stream holds 5000 bytes. Claiming 6000 asks the decoder for more than was packed, and
    // claiming 4000 below stops it before the end, while the CRC still covers all 5000.
    packedLonger.unpackedSize = 6000;
    Member packedShorter = packedLonger;
    packedShorter.name = "PACKED2.TXT";
    packedShorter.unpackedSize = 4000;
    // The directory accepts all six, because their header CRCs match and their packed data lies
    // inside the file. The lies come out at extraction.
    ASSERT_TRUE(Read(Archive({wrongCrc, packedWrongCrc, storedLonger, storedShorter, packedLonger, packedShorter})));
    for (const char* name : {"CRC.TXT", "CRC3.TXT", "LONGER.TXT", "SHORTER.TXT", "PACKED.TXT", "PACKED2.TXT"}) {
        Bytes out;
        EXPECT_EQ(Extract(name, &out), kSfxEndDamaged) << name;
    }
}

TEST_F(DataArchiveTest, ARar20MemberIsDecodedAsRar15AndFails) {
    Rar20Stream stream;
    stream.Tables(false);
    for (const char c : std::string("RAR 2.0 member data")) stream.Literal(static_cast<uint8_t>(c));
    Member v20;
    v20.name = "NEWER.DLL";
    v20.version = 20;
    v20.method = '3';
    // Size and CRC are those of the true text, so the header is right, and the failure expected
    // below comes from the decoding.
    v20.data = stream.expected;
    // Being non-empty, these bytes go into the archive as they are, and Archive does not call the
    // RAR 1.5 compressor.
    v20.packed = stream.bits.Finish();
    ASSERT_TRUE(Read(Archive({v20})));
    Bytes out;
    EXPECT_EQ(Extract("NEWER.DLL", &out), kSfxEndDamaged);
}

TEST_F(DataArchiveTest, ARealRar15ArchiveWithCommentsIsRead) {
    std::ifstream file(VEL_FIXTURES_DIR "/rar/rar15-comment.rar", std::ios::binary);
    ASSERT_TRUE(file.good()) << "the fixture is missing";
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const Bytes archive((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Read(archive));
    ASSERT_EQ(directory_.Count(), 2);
    for (int32_t i = 0; i < directory_.Count(); ++i) {
        Bytes out;
        EXPECT_EQ(Extract(directory_.Entry(i).name, &out), kSfxEndComplete) << directory_.Entry(i).name;
        // Checks the length against the header; the contents are covered by the member CRC,
        // without which the end code would not be complete.
        EXPECT_EQ(static_cast<int64_t>(out.size()), directory_.Entry(i).header.unpSize);
    }
}

}  // namespace
