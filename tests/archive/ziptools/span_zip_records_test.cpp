// Spanning a ZIP archive over disks held in memory: headers stay whole,
// member data are split at a disk's room, central headers and the end
// record name the disks, a disk that fills early or refuses a piece moves
// the rest on, and sources that are not plain, well-formed archives are
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive/ziptools/span_memory_disks.h"

namespace {

using span_test::MemorySpan;
using span_test::RunMemorySpan;
using span_test::SpanOutcome;

// The descriptor value is also the number of descriptor bytes that BuildArchive writes behind the
// member's data, so values other than 0, 12 and 16 have no meaning here.
struct Member {
    std::string name;
    size_t size;
    int descriptor;  // 0 none, 12 without its signature, 16 with it
};

struct ArchiveShape {
    std::vector<Member> members;
    size_t garbageBetween = 0;  // unrecognised bytes behind each member's data
    size_t comment = 0;
};

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) { out.insert(out.end(), bytes, bytes + count); }

// Lays out a stored archive in file order: each local header with its name, data, optional
// descriptor and filler, then the central headers, then the end record. The offset of each local
// header is noted before it is written, because the central headers need it later. CRC fields stay
// zero throughout.
std::vector<uint8_t> BuildArchive(const ArchiveShape& shape) {
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    // The generator state runs on from member to member, so the data are the same in each run but
    // two members do not simply repeat each other.
    uint32_t fill = 7;
    for (const Member& member : shape.members) {
        offsets.push_back(uint32_t(out.size()));
        ZipLocalHeader local = {};
        local.versionNeeded = 20;
        local.flags = member.descriptor ? kZipFlagDescriptor : 0;
        // A member with a descriptor has zero sizes in its local header, as a streaming writer
        // leaves them; the real sizes then stand in the descriptor and the central header.
        local.packedSize = member.descriptor ? 0 : uint32_t(member.size);
        local.size = local.packedSize;
        local.nameLength = uint16_t(member.name.size());
        uint8_t header[kZipLocalHeaderSize];
        BuildZipLocalHeader(local, header);
        Append(out, header, sizeof header);
        Append(out, reinterpret_cast<const uint8_t*>(member.name.data()), member.name.size());
        // Data that never forms a signature: bytes below 'K'.
        for (size_t i = 0; i < member.size; ++i) out.push_back(uint8_t((fill = fill * 1103515245u + 12345u) >> 24) % 0x4B);
        if (member.descriptor) {
            ZipDescriptor descriptor = {0, uint32_t(member.size), uint32_t(member.size)};
            uint8_t bytes[kZipDescriptorSize];
            BuildZipDescriptor(descriptor, bytes);
            // A 12-byte descriptor is the 16-byte one without its first four bytes, the signature;
            // CRC and both sizes remain.
            Append(out, bytes + (member.descriptor == 12 ? 4 : 0), size_t(member.descriptor));
        }
        out.insert(out.end(), shape.garbageBetween, uint8_t('x'));
    }
    // Taken once all members are written and before the first central header, so it serves both as
    // the directory's offset and as the base for its size.
    const uint32_t centralStart = uint32_t(out.size());
    for (size_t i = 0; i < shape.members.size(); ++i) {
        const Member& member = shape.members[i];
        ZipCentralHeader central = {};
        central.versionNeeded = 20;
        central.flags = member.descriptor ? kZipFlagDescriptor : 0;
        central.packedSize = uint32_t(member.size);
        central.size = uint32_t(member.size);
        central.nameLength = uint16_t(member.name.size());
        central.localOffset = offsets[i];
        uint8_t header[kZipCentralHeaderSize];
        BuildZipCentralHeader(central, header);
        Append(out, header, sizeof header);
        Append(out, reinterpret_cast<const uint8_t*>(member.name.data()), member.name.size());
    }
    ZipEndRecord end = {};
    end.entriesOnDisk = end.totalEntries = uint16_t(shape.members.size());
    // Must be computed before the end record is appended, or the record's own bytes would count as
    // part of the directory.
    end.centralSize = uint32_t(out.size() - centralStart);
    end.centralOffset = centralStart;
    end.commentLength = uint16_t(shape.comment);
    uint8_t record[kZipEndRecordSize];
    BuildZipEndRecord(end, record);
    Append(out, record, sizeof record);
    out.insert(out.end(), shape.comment, uint8_t('c'));
    return out;
}

// The small members run from 100 to 2283 bytes. With the big one that makes 171,490 bytes of data
// in 61 members, enough for more than ten disks of 16,384 bytes with many headers near disk
// boundaries.
ArchiveShape BigAndSmall() {
    ArchiveShape shape;
    shape.members.push_back({"big.bin", 100000, 0});
    for (int i = 0; i < 60; ++i) shape.members.push_back({"small" + std::to_string(i) + ".txt", size_t(100 + i * 37), 0});
    return shape;
}

// One spanning run: the archive to build, the nominal disk capacity, and the rooms and refusal
// mode handed to the MemorySpan. An expected count of 0 leaves the exact number of parts open.
struct SpanCase {
    const char* what;
    ArchiveShape shape;
    int64_t capacity;
    std::vector<int64_t> rooms;
    bool refuseWhole;
    size_t disks;  // 0: more than one, not counted
};

std::vector<SpanCase> SpanCases() {
    ArchiveShape descriptors;
    // The mix covers a descriptor without a signature, one with it, one that directly follows the
    // name because the member is empty, and a member whose header already holds its sizes.
    descriptors.members = {{"a", 5000, 12}, {"b", 7000, 16}, {"c", 0, 16}, {"d", 300, 0}};
    // As zip writes a tree to a pipe: stored members with descriptors, the
    // last one's scan reaching the end of the source, directories between.
    ArchiveShape streamed;
    // The 65,537-byte member is one byte larger than the 65,536-byte disks of the second streamed
    // case, so its data must be split there. All the data come to 240,356 bytes, which fit on the
    // single 730,112-byte disk of the first.
    streamed.members = {{"tree/", 0, 0},           {"tree/one byte", 1, 16},     {"tree/empty.txt", 0, 16},
                        {"tree/empty dir/", 0, 0}, {"tree/sub/edge", 65537, 16}, {"tree/sub/random", 70000, 16},
                        {"tree/text", 104818, 16}};
    ArchiveShape garbage = BigAndSmall();
    // Nine filler bytes follow each member, so the next local header does not start where the
    // previous data end.
    garbage.garbageBetween = 9;
    ArchiveShape longComment;
    longComment.members = {{"one", 2000, 0}};
    // On 4,500-byte disks the marker, member and central header take 4 + 33 + 2000 + 49 = 2086
    // bytes. The end record with its comment needs 22 + 3000 = 3022 more, which passes the disk,
    // so it goes to a second one in one piece.
    longComment.comment = 3000;
    return {
        {"many disks, big member split", BigAndSmall(), 16384, {}, false, 0},
        {"one disk without a limit", BigAndSmall(), 1073741824, {}, false, 1},
        {"data descriptors with and without signature", descriptors, 4096, {}, false, 0},
        {"unrecognised bytes between members", garbage, 10000, {}, false, 0},
        {"a streamed tree on one 720 KB disk", streamed, 730112, {}, false, 1},
        {"a streamed tree over small disks", streamed, 65536, {}, true, 0},
        {"an empty archive", ArchiveShape(), 1457664, {}, false, 1},
        {"an end record with its comment moves whole", longComment, 4500, {}, false, 2},
        {"disks that fill early cut a header and move it on", BigAndSmall(), 30000, {3000, 1777, 20000, 5}, false, 0},
        {"disks that refuse pieces that do not fit", BigAndSmall(), 30000, {1000, 9000, 700, 20000}, true, 0},
    };
}

TEST(SpanZipRecords, PartsHoldTheArchiveWithHeadersWholeAndDisksNamed) {
    for (const SpanCase& c : SpanCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> source = BuildArchive(c.shape);
        MemorySpan span;
        span.rooms = c.rooms;
        span.refuseWhole = c.refuseWhole;
        // The parts mean nothing unless the run finished. A failed ASSERT leaves the whole test,
        // so later cases are not run after it.
        ASSERT_EQ(RunMemorySpan(source, c.capacity, span), SpanOutcome::kDone);
        EXPECT_STREQ(span_test::CheckSpannedParts(source, span, c.capacity), "");
        // A count of 0 asks for at least three parts, so there is a middle disk besides the first
        // and the last.
        if (c.disks) {
            EXPECT_EQ(span.parts.size(), c.disks);
        } else {
            EXPECT_GT(span.parts.size(), 2u);
        }
    }
}

TEST(SpanZipRecords, AnEmptyArchivesDirectoryStartsAtItsEndRecord) {
    const std::vector<uint8_t> source = BuildArchive(ArchiveShape());
    MemorySpan span;
    ASSERT_EQ(RunMemorySpan(source, 362496, span), SpanOutcome::kDone);
    ASSERT_EQ(span.parts.size(), 1u);
    // The part opens with a four-byte marker, and with no members the end record follows at once.
    // Its directory offset, at byte 16, must therefore be 4 and not the 0 of the source.
    const uint8_t* end = span.parts[0].data() + 4;
    EXPECT_EQ(ReadLe16(end + 6), 0u);
    EXPECT_EQ(ReadLe32(end + 16), 4u);
}

TEST(SpanZipRecords, MemberDataFillDisksToTheirCapacity) {
    ArchiveShape shape;
    shape.members = {{"big", 50000, 0}};
    const std::vector<uint8_t> source = BuildArchive(shape);
    MemorySpan span;
    ASSERT_EQ(RunMemorySpan(source, 16384, span), SpanOutcome::kDone);
    // Marker, headers, data and end record come to 50,108 bytes, just over three disks of 16,384.
    ASSERT_GE(span.parts.size(), 4u);
    // The last disk holds only the remainder, so it is left out. Writing i + 1 < size also keeps
    // the unsigned arithmetic from wrapping.
    for (size_t i = 0; i + 1 < span.parts.size(); ++i) EXPECT_EQ(span.parts[i].size(), 16384u) << i;
}

TEST(SpanZipRecords, ARefusedPieceFillsTheLastSectorOnce) {
    ArchiveShape shape;
    shape.members = {{"big", 50000, 0}};
    const std::vector<uint8_t> source = BuildArchive(shape);
    MemorySpan span;
    span.rooms = {1000};
    span.refuseWhole = true;
    ASSERT_EQ(RunMemorySpan(source, 1457664, span), SpanOutcome::kDone);
    // Signature and header (37 bytes) fit; the first piece is refused and
    // the rest of the first sector is written instead.
    EXPECT_EQ(span.parts[0].size(), size_t(kSpanSectorSize));
    EXPECT_STREQ(span_test::CheckSpannedParts(source, span, 1457664), "");
}

TEST(SpanZipRecords, ACentralHeaderNamesTheDiskAndOffsetOfItsLocalHeader) {
    ArchiveShape shape;
    shape.members = {{"first", 9000, 0}, {"second", 9000, 0}, {"third", 100, 0}};
    const std::vector<uint8_t> source = BuildArchive(shape);
    MemorySpan span;
    ASSERT_EQ(RunMemorySpan(source, 8000, span), SpanOutcome::kDone);
    // 4 + 35 + 9000 + 36 lies past two disks: "second" starts on disk 1 at
    // 4 + 9035 - 8000, "third" on disk 2.
    std::vector<uint8_t> joined;
    for (const auto& part : span.parts) joined.insert(joined.end(), part.begin(), part.end());
    // Joining the parts gives the source shifted by the four marker bytes, so the directory offset
    // in the source's end record, plus 4, finds the directory in the joined bytes.
    const size_t central = ReadLe32(&source[source.size() - 22 + 16]) + 4;
    // Steps over the first central header: 46 fixed bytes and the five letters of "first".
    const uint8_t* second = &joined[central + 46 + 5];
    // Byte 34 of a central header is the number of the disk where the local header starts, and
    // byte 42 its offset on that disk: 9039 - 8000 = 1039.
    EXPECT_EQ(ReadLe16(second + 34), 1u);
    EXPECT_EQ(ReadLe32(second + 42), 4u + 9035u - 8000u);
    const uint8_t* third = second + 46 + 6;
    EXPECT_EQ(ReadLe16(third + 34), 2u);
    EXPECT_EQ(ReadLe32(third + 42), 4u + 9035u + 9036u - 16000u);
}

// The changes below rely on this layout: local members of 45 and 55 bytes, the directory at 100
// with two headers of 51 bytes, and the end record at 202, 224 bytes in all.
std::vector<uint8_t> Small() {
    ArchiveShape shape;
    shape.members = {{"a.txt", 10, 0}, {"b.txt", 20, 0}};
    return BuildArchive(shape);
}

TEST(SpanZipRecords, SourcesThatAreNotPlainWellFormedArchivesAreRefused) {
    const std::vector<uint8_t> good = Small();
    const size_t endAt = good.size() - 22;
    const size_t centralAt = ReadLe32(&good[endAt + 16]);
    struct Refusal {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Refusal> refusals;
    // Each change works on a fresh copy of the good archive, so the damages do not add up and a
    // refusal comes from that one change.
    auto changed = [&](const char* what, auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        refusals.push_back({what, bytes});
    };
    changed("a byte after the comment", [](std::vector<uint8_t>& b) { b.push_back(0); });
    changed("bytes before the first local header",
            [](std::vector<uint8_t>& b) { b.insert(b.begin(), {'M', 'Z', 0, 0}); });
    changed("bytes between central headers", [&](std::vector<uint8_t>& b) {
        b.insert(b.begin() + long(centralAt + 46 + 5), {'x', 'y', 'z', 'w'});
    });
    // The first central header is doubled while the end record keeps its old count, so the list of
    // headers itself no longer pairs with the local ones.
    changed("more central headers than local ones", [&](std::vector<uint8_t>& b) {
        std::vector<uint8_t> copy(b.begin() + long(centralAt), b.begin() + long(centralAt + 51));
        b.insert(b.begin() + long(centralAt), copy.begin(), copy.end());
    });
    changed("fewer central headers than local ones", [&](std::vector<uint8_t>& b) {
        b.erase(b.begin() + long(centralAt), b.begin() + long(centralAt + 51));
    });
    // The first 45 bytes are a complete member, header, name and data, placed here between the two
    // central headers.
    changed("a local header after a central one", [&](std::vector<uint8_t>& b) {
        std::vector<uint8_t> local(b.begin(), b.begin() + 45);
        b.insert(b.begin() + long(centralAt + 51), local.begin(), local.end());
    });
    // Byte 18 of a local header is the packed size; 65,536 bytes cannot lie in a 224-byte archive.
    changed("member data past the end", [](std::vector<uint8_t>& b) { WriteLe32(&b[18], 0x10000); });
    changed("a local header with the 64-bit markers", [](std::vector<uint8_t>& b) { WriteLe32(&b[18], 0xFFFFFFFFu); });
    changed("a central header with the 64-bit markers",
            [&](std::vector<uint8_t>& b) { WriteLe32(&b[centralAt + 42], 0xFFFFFFFFu); });
    changed("an end record with the 64-bit markers",
            [&](std::vector<uint8_t>& b) { WriteLe16(&b[b.size() - 22 + 10], 0xFFFF); });
    // The inserted record carries the signature of a ZIP64 end record and is otherwise zero, so
    // its presence alone has to be enough for the refusal.
    changed("a 64-bit end record in front of the end record", [&](std::vector<uint8_t>& b) {
        std::vector<uint8_t> record(56, 0);
        WriteLe32(record.data(), 0x06064B50u);
        b.insert(b.end() - 22, record.begin(), record.end());
    });
    // Byte 4 of the end record is the number of its own disk; a value of 1 says that other disks
    // come before it.
    changed("a part of a spanned archive", [&](std::vector<uint8_t>& b) { WriteLe16(&b[b.size() - 22 + 4], 1); });
    changed("a central header naming a local header behind it",
            [&](std::vector<uint8_t>& b) { WriteLe32(&b[centralAt + 42], uint32_t(centralAt)); });
    // Offset 2 lies inside the archive but in the middle of the first local header, so a range
    // check alone would accept it.
    changed("a central header naming the middle of a member",
            [&](std::vector<uint8_t>& b) { WriteLe32(&b[centralAt + 42], 2); });
    changed("a cut end record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); });
    // With the descriptor flag set and a packed size of zero, the end of the data can only be
    // learned from a descriptor, and the archive holds none.
    changed("a descriptor member whose descriptor is never found", [](std::vector<uint8_t>& b) {
        b[6] |= kZipFlagDescriptor;
        WriteLe32(&b[18], 0);
    });
    refusals.push_back({"nothing at all", {}});
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        MemorySpan span;
        EXPECT_EQ(RunMemorySpan(refusal.bytes, 16384, span), SpanOutcome::kRefused);
    }
}

TEST(SpanZipRecords, AnEndRecordCountingOtherMembersFailsTheWrite) {
    std::vector<uint8_t> bytes = Small();
    // The headers still pair up, two local and two central, and only the total at byte 10 of the
    // end record differs. The run is therefore not refused but fails while writing.
    WriteLe16(&bytes[bytes.size() - 22 + 10], 3);
    MemorySpan span;
    EXPECT_EQ(RunMemorySpan(bytes, 16384, span), SpanOutcome::kWriteFailed);
}

TEST(SpanZipRecords, AHeaderLargerThanAnEmptyDiskFailsInsteadOfAskingForever) {
    ArchiveShape shape;
    // The local header with its name takes 330 bytes and an empty disk holds 200, so no further
    // disk could take it whole.
    shape.members = {{std::string(300, 'n'), 10, 0}};
    const std::vector<uint8_t> source = BuildArchive(shape);
    MemorySpan span;
    EXPECT_EQ(RunMemorySpan(source, 200, span), SpanOutcome::kWriteFailed);
}

TEST(SpanZipRecords, ACancelStopsAndKeepsThePartsWritten) {
    const std::vector<uint8_t> source = BuildArchive(BigAndSmall());
    MemorySpan span;
    // The cancel must come late enough for a second disk to be started, since the checks below
    // need a full first part that stayed in place.
    span.cancelAfter = 5;
    EXPECT_EQ(RunMemorySpan(source, 16384, span), SpanOutcome::kCancelled);
    ASSERT_GE(span.parts.size(), 2u);
    EXPECT_EQ(span.parts[0].size(), 16384u);
}

}  // namespace
