// The ZIP self-extractor's walks and member decoding over memory: sizes
// summed over local headers with and without data descriptors, garbage
// skipped, lying sizes that would wrap a 32-bit position end as damage, the
// integrity word over the stub, the central walk's end record, archives that
// need the 64-bit extension, and the member end codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "foundation/system/byte_order.h"
#include "sfx/zip/sfx_zip_member.h"
#include "sfx/zip/sfx_zip_walk.h"
#include "tests/sfx/sfx_test_bytes.h"

namespace {

using sfx_test::Bytes;
using sfx_test::Put16;
using sfx_test::Put32;
using sfx_test::PutText;
// Makes the four-byte signatures whose last byte is one more than the third: mark 3 gives PK\3\4
// (local header), 1 gives PK\1\2 (central header), 5 gives PK\5\6 (end record) and 7 gives PK\7\8
// (data descriptor). The 64-bit end record's PK\6\6 breaks that pattern, so Archive writes it with
// PutText.
void PutSignature(Bytes& b, uint8_t mark) {
    b.push_back('P');
    b.push_back('K');
    b.push_back(mark);
    b.push_back(static_cast<uint8_t>(mark + 1));
}

// One archive member, with the false header values a test wants told about it. The unset value is
// 0xFFFFFFFE because tests write 0xFFFFFFFF as a real field. localCompressed reaches only the
// local header or the descriptor, while the central header takes the true data size, so the two
// can disagree; unpacked goes to both places unless centralMarker masks it.
struct Member {
    std::string name;
    std::string data;
    uint16_t flags = 0;
    uint16_t method = 0;
    int descriptor = 0;            // 0 none, 12 without signature, 16 with
    uint32_t localCompressed = 0xFFFFFFFE;   // 0xFFFFFFFE: the real size
    uint32_t unpacked = 0xFFFFFFFE;
    std::string garbageAfter;
    std::string extra;             // the extra field of both headers
    bool centralMarker = false;    // the central sizes read 0xFFFFFFFF
    std::string centralExtra;      // more extra field in the central header
};

// A stored archive of the members, positions counted from the start of
// prefix (as zip -A writes them).
Bytes Archive(const std::vector<Member>& members, const Bytes& prefix = Bytes(), bool endRecord = true,
              bool zip64End = false) {
    Bytes out = prefix;
    Bytes central;
    for (const Member& m : members) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = ComputeCrc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size());
        const uint32_t size = static_cast<uint32_t>(m.data.size());
        const uint32_t unpacked = m.unpacked == 0xFFFFFFFE ? size : m.unpacked;
        const uint32_t compressed = m.localCompressed == 0xFFFFFFFE ? size : m.localCompressed;
        // With a descriptor, the local header gets flag 8 and zeros for the checksum and both
        // sizes, so a walk has to find them after the data. The central header takes m.flags
        // without that 8.
        const bool later = m.descriptor != 0;
        PutSignature(out, 3);
        Put16(out, 20);
        Put16(out, m.flags | (later ? 8 : 0));
        Put16(out, m.method);
        Put32(out, 0);
        Put32(out, later ? 0 : crc);
        Put32(out, later ? 0 : compressed);
        Put32(out, later ? 0 : unpacked);
        Put16(out, static_cast<uint32_t>(m.name.size()));
        Put16(out, static_cast<uint32_t>(m.extra.size()));
        PutText(out, m.name);
        PutText(out, m.extra);
        PutText(out, m.data);
        if (later) {
            // The checksum and two sizes make 12 bytes; the signature brings the descriptor to 16.
            if (m.descriptor == 16) PutSignature(out, 7);
            Put32(out, crc);
            Put32(out, compressed);
            Put32(out, unpacked);
        }
        PutText(out, m.garbageAfter);
        PutSignature(central, 1);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, m.flags);
        Put16(central, m.method);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, m.centralMarker ? 0xFFFFFFFFu : size);
        Put32(central, m.centralMarker ? 0xFFFFFFFFu : unpacked);
        Put16(central, static_cast<uint32_t>(m.name.size()));
        Put16(central, static_cast<uint32_t>(m.extra.size() + m.centralExtra.size()));
        Put16(central, 0);
        // One 32-bit zero fills two 16-bit fields here, the disk number and the internal
        // attributes; the fixed part of the header must come to 46 bytes.
        Put32(central, 0);
        Put32(central, 0x20);
        Put32(central, offset);
        PutText(central, m.name);
        PutText(central, m.extra);
        PutText(central, m.centralExtra);
    }
    const uint32_t centralStart = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    if (zip64End) {
        // The 64-bit end record ("PK\6\6", its size and 44 bytes) and its
        // locator ("PK\6\7") before the end record.
        const uint32_t zip64Start = static_cast<uint32_t>(out.size());
        PutText(out, "PK\x06\x06");
        Put32(out, 44);
        Put32(out, 0);
        // The size field counts only what follows it, so a record of 4 + 8 + 44 = 56 bytes states
        // 44. The body stays zero and gives no counts or positions.
        out.insert(out.end(), 44, 0);
        PutSignature(out, 6);
        Put32(out, 0);
        Put32(out, zip64Start);
        Put32(out, 0);
        Put32(out, 1);
    }
    if (endRecord) {
        PutSignature(out, 5);
        Put32(out, 0);
        Put16(out, static_cast<uint32_t>(members.size()));
        Put16(out, static_cast<uint32_t>(members.size()));
        Put32(out, static_cast<uint32_t>(central.size()));
        Put32(out, centralStart);
        Put16(out, 0);
    }
    return out;
}

class Host final : public SfxZipWalkHost {
public:
    // Returns true 99,999 times and false from then on, so a walk is not told to go on without
    // end. Walk uses one Host for both passes, which share this count.
    bool Pump() override { return ++pumps < 100000; }
    // Copies nameLength bytes instead of reading up to a zero byte, so names keeps its own text
    // after the caller's buffer is gone.
    void Member(const SfxZipCentral& entry, const uint8_t* name) override {
        names.emplace_back(reinterpret_cast<const char*>(name), entry.nameLength);
    }
    bool Stopped() override { return false; }
    bool ContinueAfterFailure() override { return true; }
    int pumps = 0;
    std::vector<std::string> names;
};

// The outcome of both passes: first and total come from summing the local headers, second and
// names from the central walk.
struct WalkResult {
    SfxZipStatus first;
    int64_t total;
    SfxZipStatus second;
    std::vector<std::string> names;
};

// Runs the two passes in order, since the central walk starts at the position the summing pass
// found. When summing fails, second keeps kSfxZipStopped; Host never asks for a stop, so the tests
// read that value as "the second pass did not run".
WalkResult Walk(const Bytes& bytes, bool checkIntegrity = false, uint32_t word = 0) {
    SfxMemoryReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
    Host host;
    SfxZipSizes sizes;
    // Values in a braced list are evaluated from left to right, so SumZipSizes has filled sizes
    // before totalBytes is read. Moving total ahead of first in WalkResult would break this.
    WalkResult result{SumZipSizes(reader, host, checkIntegrity, word, &sizes), sizes.totalBytes, kSfxZipStopped, {}};
    if (result.first == kSfxZipOk) {
        std::vector<uint8_t> names(kSfxZipNameMax + 1);
        result.second = WalkZipCentral(reader, host, sizes.centralStart, names.data());
    }
    result.names = host.names;
    return result;
}

Member Plain(const std::string& name, const std::string& data) {
    Member m;
    m.name = name;
    m.data = data;
    return m;
}

TEST(SfxZipWalk, SizesAreSummedOverEveryKindOfLocalHeader) {
    Member unsigned12 = Plain("u", "unsigned descriptor");
    unsigned12.descriptor = 12;
    Member signed16 = Plain("s", "signed descriptor!");
    signed16.descriptor = 16;
    // The descriptor's own compressed size is wrong: the search passes over
    // the next header and finds no match anywhere.
    Member lying = Plain("l", "lying descriptor");
    lying.descriptor = 12;
    lying.localCompressed = 3;
    Member junk = Plain("j", "junk follows");
    // The PK\1 here is followed by a blank, not by \2, so it begins like a central header's
    // signature without being one.
    junk.garbageAfter = "garbage PK\x01 more garbage";
    const struct {
        const char* name;
        std::vector<Member> members;
        SfxZipStatus first;
        int64_t total;
    } cases[] = {
        {"plain", {Plain("a", "12345"), Plain("b", "")}, kSfxZipOk, 5},
        {"descriptors", {unsigned12, signed16, Plain("c", "xyz")}, kSfxZipOk, 19 + 18 + 3},
        {"garbage between headers", {junk, Plain("k", "kk")}, kSfxZipOk, 12 + 2},
        {"a descriptor that never matches", {lying, Plain("m", "m")}, kSfxZipNoDescriptor, 0},
        {"only an end record", {}, kSfxZipOk, 0},
    };
    for (const auto& c : cases) {
        const WalkResult r = Walk(Archive(c.members));
        EXPECT_EQ(r.first, c.first) << c.name;
        // After a failure only the status is compared; the total of 0 in that row of the table is
        // not checked.
        if (c.first != kSfxZipOk) continue;
        EXPECT_EQ(r.total, c.total) << c.name;
        EXPECT_EQ(r.second, kSfxZipOk) << c.name;
        EXPECT_EQ(r.names.size(), c.members.size()) << c.name;
    }
}

// The data of "a" starts at 30 + 1 = 31 bytes (0x1F). Adding 0x7FFFFFF0 gives 0x8000000F, beyond a
// signed 32-bit position; adding 0xFFFFFFF0 gives 0x10000000F, which wraps to 0xF, before the
// data. The last value is also the 64-bit size marker, but with no extension block it counts as
// damage.
TEST(SfxZipWalk, SizesThatWouldWrapAPositionEndAsDamage) {
    for (uint32_t compressed : {0x7FFFFFF0u, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        Member m = Plain("a", "data");
        m.localCompressed = compressed;
        const WalkResult r = Walk(Archive({m, Plain("b", "more")}));
        EXPECT_EQ(r.first, kSfxZipDamaged) << std::hex << compressed;
    }
}

TEST(SfxZipWalk, UnpackedSizesAddUpPastThirtyTwoBits) {
    std::vector<Member> members;
    for (int i = 0; i < 100; ++i) {
        Member m = Plain("m" + std::to_string(i), "x");
        // Each member still holds one byte of data; only its stated unpacked size is huge, so the
        // archive stays small while the sum needs 38 bits.
        m.unpacked = 0x7FFFFFFF;
        members.push_back(m);
    }
    const WalkResult r = Walk(Archive(members));
    EXPECT_EQ(r.first, kSfxZipOk);
    // 100LL makes the multiplication 64-bit; with a plain 100 it would overflow int.
    EXPECT_EQ(r.total, 100LL * 0x7FFFFFFF);
}

TEST(SfxZipWalk, TheIntegrityWordCoversTheBytesBeforeTheArchive) {
    // The filler is the letter Z, so no signature can appear before the archive itself.
    const Bytes prefix(1536, 0x5A);
    const uint32_t word = ComputeCrc32(prefix.data(), prefix.size());
    const Bytes archive = Archive({Plain("a", "abc")}, prefix);
    EXPECT_EQ(Walk(archive, true, word).first, kSfxZipOk);
    EXPECT_EQ(Walk(archive, true, word ^ 1).first, kSfxZipStubDamaged);
    // The word matches here, so the result must name the missing archive and not a damaged stub.
    EXPECT_EQ(Walk(Bytes(prefix), true, word).first, kSfxZipNoArchive);
}

TEST(SfxZipWalk, ACentralWalkMustEndAtTheEndRecord) {
    const Bytes whole = Archive({Plain("a", "abc")});
    EXPECT_EQ(Walk(whole).second, kSfxZipOk);
    const Bytes cut = Archive({Plain("a", "abc")}, Bytes(), false);
    Bytes withTail = cut;
    PutText(withTail, "trailing bytes");
    // kSfxZipDamaged in second also shows that the summing pass succeeded without an end record,
    // as second would otherwise still be kSfxZipStopped.
    EXPECT_EQ(Walk(cut).second, kSfxZipDamaged);
    EXPECT_EQ(Walk(withTail).second, kSfxZipDamaged);
}

// The 64-bit extension's extra block: id 1, 16 bytes of sizes.
std::string Zip64Extra() {
    // The explicit length of 4 is needed because the literal holds zero bytes; without it the
    // string would end after the first byte. Bytes 10 00 are the little-endian length 16, so the
    // whole block has 20 bytes.
    std::string extra("\x01\x00\x10\x00", 4);
    return extra + std::string(16, '\0');
}

TEST(SfxZipWalk, ArchivesThatNeedTheSixtyFourBitExtensionAreToldApartFromDamage) {
    Member localBlock = Plain("l", "data");
    // The first block is a two-byte id, the length 5 and five bytes of data, so a walk must step
    // over 9 bytes to reach the 64-bit block.
    localBlock.extra = std::string("UT\x05\x00\x01\x02\x03\x04\x05", 9) + Zip64Extra();
    Member localMarker = localBlock;
    localMarker.localCompressed = 0xFFFFFFFFu;
    Member otherBlockOnly = Plain("o", "data");
    otherBlockOnly.extra = std::string("UT\x05\x00\x01\x02\x03\x04\x05", 9);
    // The same marker as in localMarker but without the 64-bit block: the block, not the marker,
    // separates an archive that needs the extension from a damaged one.
    otherBlockOnly.localCompressed = 0xFFFFFFFFu;
    const struct {
        const char* name;
        Bytes archive;
        SfxZipStatus first;
        SfxZipStatus second;
    } cases[] = {
        {"extension block behind another one", Archive({localBlock}), kSfxZipZip64, kSfxZipStopped},
        {"extension block with the size marker", Archive({localMarker}), kSfxZipZip64, kSfxZipStopped},
        {"size marker without the block", Archive({otherBlockOnly}), kSfxZipDamaged, kSfxZipStopped},
        {"64-bit end record", Archive({Plain("a", "abc")}, Bytes(), true, true), kSfxZipOk, kSfxZipZip64},
    };
    for (const auto& c : cases) {
        const WalkResult r = Walk(c.archive);
        EXPECT_EQ(r.first, c.first) << c.name;
        EXPECT_EQ(r.second, c.second) << c.name;
    }
    // A central entry whose sizes stand in the extension's block.
    Member central = Plain("c", "data");
    // The local header stays ordinary, so the summing pass succeeds and the central walk is the
    // one that reports the extension.
    central.centralMarker = true;
    central.centralExtra = Zip64Extra();
    EXPECT_EQ(Walk(Archive({central})).second, kSfxZipZip64);
}

// Accepts and drops all output, so a failed write can never be the cause of an end code.
class NullSink final : public DecodedSink {
public:
    bool WriteDecoded(const uint8_t*, int32_t) override { return true; }
};

TEST(SfxZipMember, EndCodesFollowTheMembersHeader) {
    const struct {
        const char* name;
        uint16_t flags;
        uint16_t method;
        std::string data;
        uint32_t unpacked;
        int32_t code;
    } cases[] = {
        {"stored", 0, 0, "stored data", 0xFFFFFFFE, kSfxEndComplete},
        {"stored with sizes that differ", 0, 0, "stored data", 5, kSfxEndDamaged},
        {"encrypted", 1, 0, "twelve bytes or more", 0xFFFFFFFE, kSfxEndEncrypted},
        {"encrypted below 12 bytes", 1, 0, "short", 0xFFFFFFFE, kSfxEndDamaged},
        {"an unknown method", 0, 99, "whatever", 0xFFFFFFFE, kSfxEndUnsupported},
        {"a size of 2 GiB", 0, 0, "x", 0x80000000u, kSfxEndDamaged},
    };
    std::vector<uint8_t> window(kDecodeWindowSize);
    // One machine serves all cases, so each must give its code whatever the case before left
    // behind. It works on window's memory and is deleted while window still exists.
    DecodeMachine* machine = new DecodeMachine(window.data());
    for (const auto& c : cases) {
        Member m = Plain("m", c.data);
        m.flags = c.flags;
        m.method = c.method;
        m.unpacked = c.unpacked;
        const Bytes archive = Archive({m});
        SfxMemoryReader reader(archive.data(), static_cast<int64_t>(archive.size()));
        SfxZipCentral entry;
        // Counts back over the end record (22 bytes), the central header's fixed part (46) and the
        // one-letter name. For "stored data" the archive has 111 bytes and this gives 42, just
        // past the local header, name and data (30 + 1 + 11). It holds only for a single member
        // with a one-byte name and no extra fields.
        const size_t central = archive.size() - 22 - 46 - 1;
        ReadZipCentralFields(archive.data() + central, &entry);
        SfxZipWork work;
        NullSink sink;
        EXPECT_EQ(DecodeZipMember(*machine, reader, entry, &sink, work), c.code) << c.name;
    }
    delete machine;
}

}  // namespace
