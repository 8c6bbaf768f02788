// The join's record walk: spanned sets cut anywhere (headers across parts
// too) join back into the plain archive byte for byte, with and without data
// descriptors, bytes between records and comments; sets whose records do
// not fit together, that need the 64-bit extension or that would join into
// 4 GiB or more are refused; a cancel stops the copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip/zip_records.h"
#include "archive/ziptools/join/join_zip_records.h"
#include "foundation/system/byte_order.h"
#include "tests/archive/ziptools/join_zip_parts.h"

namespace {

// One member of a test archive. BuildPlain lays it out as local header, name, data, descriptor and
// then the after bytes, which no header counts.
struct Member {
    std::string name;
    std::string data;
    // Also the number of descriptor bytes BuildPlain appends, taken from the end of the full
    // 16-byte form.
    int descriptor;  // 0 none, 12 without its signature, 16 with it
    std::string after;  // bytes between this member and the next record
};

// A plain archive of stored members and where its central headers are.
struct PlainArchive {
    std::string bytes;
    // Positions count from the start of bytes, without the spanning signature; Span adds 4 to
    // reach the same header in its stream.
    std::vector<size_t> centralHeaders;
    size_t endRecord;
};

void Append(std::string& out, const uint8_t* bytes, size_t count) {
    out.append(reinterpret_cast<const char*>(bytes), count);
}

// Writes the local records first and notes where each starts, then the central headers that name
// those offsets, then the end record. The CRC is one constant, not computed from the data, so a
// join that compared it with the data would fail these tests.
PlainArchive BuildPlain(const std::vector<Member>& members, const std::string& comment) {
    PlainArchive plain;
    std::vector<uint32_t> offsets;
    for (const Member& m : members) {
        offsets.push_back(uint32_t(plain.bytes.size()));
        ZipLocalHeader local = {};
        local.versionNeeded = kZipVersionStored;
        // With a descriptor the local header holds zero for CRC and sizes, so a reader learns the
        // data's length only by finding the descriptor behind it.
        local.flags = m.descriptor ? kZipFlagDescriptor : 0;
        local.crc = m.descriptor ? 0 : 0x12345678u;
        local.packedSize = m.descriptor ? 0 : uint32_t(m.data.size());
        local.size = local.packedSize;
        local.nameLength = uint16_t(m.name.size());
        uint8_t header[kZipLocalHeaderSize];
        BuildZipLocalHeader(local, header);
        Append(plain.bytes, header, sizeof header);
        plain.bytes += m.name + m.data;
        if (m.descriptor) {
            uint8_t descriptor[kZipDescriptorSize];
            BuildZipDescriptor({0x12345678u, uint32_t(m.data.size()), uint32_t(m.data.size())}, descriptor);
            // The signature is the first 4 bytes of the built descriptor: a descriptor of 12 gives
            // skip 4 and drops it, one of 16 gives skip 0 and keeps it.
            const int skip = kZipDescriptorSize - m.descriptor;
            Append(plain.bytes, descriptor + skip, size_t(m.descriptor));
        }
        plain.bytes += m.after;
    }
    const size_t centralStart = plain.bytes.size();
    for (size_t i = 0; i < members.size(); ++i) {
        plain.centralHeaders.push_back(plain.bytes.size());
        ZipCentralHeader central = {};
        central.versionNeeded = kZipVersionStored;
        central.flags = members[i].descriptor ? kZipFlagDescriptor : 0;
        central.crc = 0x12345678u;
        central.packedSize = uint32_t(members[i].data.size());
        central.size = central.packedSize;
        central.nameLength = uint16_t(members[i].name.size());
        central.localOffset = offsets[i];
        uint8_t header[kZipCentralHeaderSize];
        BuildZipCentralHeader(central, header);
        Append(plain.bytes, header, sizeof header);
        plain.bytes += members[i].name;
    }
    plain.endRecord = plain.bytes.size();
    // The plain archive is a single disk, so both disk numbers are 0 and the two entry counts are
    // equal. A joined end record has to come back to exactly these values.
    ZipEndRecord end = {0,
                        0,
                        uint16_t(members.size()),
                        uint16_t(members.size()),
                        uint32_t(plain.endRecord - centralStart),
                        uint32_t(centralStart),
                        uint16_t(comment.size())};
    uint8_t record[kZipEndRecordSize];
    BuildZipEndRecord(end, record);
    Append(plain.bytes, record, sizeof record);
    plain.bytes += comment;
    return plain;
}

// The disk and the offset within it of a position of the spanned stream.
void Locate(const std::vector<size_t>& sizes, size_t position, uint16_t* disk, uint32_t* offset) {
    // A position equal to a part's size belongs to the next part: with sizes {100, 143}, position
    // 100 gives disk 1 offset 0 and position 120 gives disk 1 offset 20. The last part is not
    // checked for an upper bound.
    size_t index = 0;
    while (index + 1 < sizes.size() && position >= sizes[index]) position -= sizes[index++];
    *disk = uint16_t(index);
    *offset = uint32_t(position);
}

// Spans a plain archive as a spanning writer does: the spanning signature
// first, central headers naming the disk and offset of their local headers,
// the end record naming the last disk; cut into parts of the given sizes
// (the last part takes the rest).
std::vector<std::string> Span(const PlainArchive& plain, std::vector<size_t> sizes) {
    // The explicit length takes just the 4 signature bytes. They shift the whole archive, hence
    // the 4 added to plain positions below.
    std::string stream("PK\x07\x08", 4);
    stream += plain.bytes;
    size_t total = 0;
    for (size_t s : sizes) total += s;
    // The cuts must leave at least one byte for the last part; a larger total would wrap the
    // unsigned subtraction on the next line.
    EXPECT_LT(total, stream.size());
    sizes.push_back(stream.size() - total);
    // The fields are patched in place before the stream is cut, so a field may end up split
    // between two parts.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&stream[0]);
    uint16_t firstDisk = 0;
    uint32_t firstOffset = 0;
    for (size_t at : plain.centralHeaders) {
        uint8_t* central = bytes + 4 + at;
        uint16_t disk;
        uint32_t offset;
        // Offset 42 still holds the plain archive's local offset here, so it must be read before
        // the write below replaces it.
        Locate(sizes, 4 + ReadLe32(central + 42), &disk, &offset);
        WriteLe16(central + 34, disk);
        WriteLe32(central + 42, offset);
        // The directory starts at the first central header. Without members the loop doesn't run
        // and both values stay 0.
        if (at == plain.centralHeaders.front()) Locate(sizes, 4 + at, &firstDisk, &firstOffset);
    }
    uint8_t* end = bytes + 4 + plain.endRecord;
    WriteLe16(end + 4, uint16_t(sizes.size() - 1));
    WriteLe16(end + 6, firstDisk);
    // The count of entries on this disk is 1 whatever the cuts are, so for the five mixed members
    // the joined record matches the plain one only if the join sets this field anew.
    WriteLe16(end + 8, 1);
    WriteLe32(end + 16, firstOffset);
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t s : sizes) {
        parts.push_back(stream.substr(at, s));
        at += s;
    }
    return parts;
}

// Lists the parts before the last one, which Span adds itself. A stream of 10 bytes in parts of 4
// gives {4, 4} and leaves 2; one of 8 gives {4} and leaves 4, so the last part is never empty.
std::vector<size_t> EvenCuts(size_t streamSize, size_t partSize) {
    std::vector<size_t> cuts;
    for (size_t at = partSize; at < streamSize; at += partSize) cuts.push_back(partSize);
    return cuts;
}

// Covers the ways a member's end is found: by the size in its header, or by a descriptor with or
// without signature. The described member's data contains a local and a central signature, which
// must not be taken for the next record.
std::vector<Member> MixedMembers() {
    static const char kSignatures[] = "PK\x03\x04 data that holds signatures PK\x01\x02";
    return {
        {"plain.txt", std::string(700, 'a'), 0, ""},
        {"dir/described.bin", std::string(kSignatures, sizeof kSignatures - 1), 16, ""},
        {"short.txt", "xy", 12, ""},
        {"empty", "", 0, "bytes between records"},
        {"last.txt", std::string(3000, 'z'), 16, ""},
    };
}

// With part size 1 each byte is a part of its own. The stream is 4326 bytes long, so 4096 leaves
// 230 for the second part and cuts 36 bytes into the second central header; the last size leaves a
// single byte.
TEST(JoinZipRecords, PartsCutAnywhereJoinIntoThePlainArchive) {
    const PlainArchive plain = BuildPlain(MixedMembers(), "the archive's comment");
    const size_t stream = plain.bytes.size() + 4;
    // Part sizes that cut headers, descriptors, the spanning signature and
    // the end record at every kind of place.
    for (size_t partSize : {size_t(1), size_t(3), size_t(7), size_t(29), size_t(46), size_t(100), size_t(512),
                            size_t(4096), stream - 1}) {
        SCOPED_TRACE(partSize);
        const std::vector<std::string> parts = Span(plain, EvenCuts(stream, partSize));
        const JoinedParts joined = JoinMemoryParts(parts);
        EXPECT_EQ(joined.result, kJoinReadComplete);
        // Parts are begun once each, up to the last: the join neither stops early nor asks for one
        // more.
        EXPECT_EQ(joined.partsBegun, int32_t(parts.size()));
        EXPECT_TRUE(joined.output == plain.bytes);
    }
}

TEST(JoinZipRecords, OneWholePartAndEmptyArchivesJoin) {
    for (const PlainArchive& plain : {BuildPlain(MixedMembers(), ""), BuildPlain({}, ""), BuildPlain({}, "c")}) {
        // No cuts means one part with the signature and the whole archive; for the empty archive
        // without a comment that is 4 + 22 = 26 bytes.
        const JoinedParts joined = JoinMemoryParts(Span(plain, {}));
        EXPECT_EQ(joined.result, kJoinReadComplete);
        EXPECT_TRUE(joined.output == plain.bytes);
    }
}

TEST(JoinZipRecords, CentralOffsetCountsThePartsBeforeItsDisk) {
    // The local header of the second member lies on disk 2 at offset 100.
    std::vector<Member> members = {{"a", std::string(300, 'a'), 0, ""}, {"b", "bb", 0, ""}};
    const PlainArchive plain = BuildPlain(members, "");
    // Local header, one-byte name and 300 bytes of data of the first member: 331 in the plain
    // archive, 335 in the spanned stream.
    const size_t secondLocal = 30 + 1 + 300;
    const size_t part0 = 150;
    // 331 + 4 - 150 - 100 = 85, so parts 0 and 1 hold 235 bytes and the second local header lies
    // 100 bytes into part 2.
    const size_t part1 = secondLocal + 4 - part0 - 100;
    const std::vector<std::string> parts = Span(plain, {part0, part1});
    const uint8_t* central = reinterpret_cast<const uint8_t*>(parts[2].data()) +
                             (plain.centralHeaders[1] + 4 - part0 - part1);
    // Checks the spanned input first, so that a wrong offset after the join can't come from Span.
    ASSERT_EQ(ReadLe16(central + 34), 2);
    ASSERT_EQ(ReadLe32(central + 42), 100u);
    const JoinedParts joined = JoinMemoryParts(parts);
    ASSERT_EQ(joined.result, kJoinReadComplete);
    const uint8_t* out = reinterpret_cast<const uint8_t*>(joined.output.data()) + plain.centralHeaders[1];
    // 150 + 85 + 100 is the place in the stream; less the 4 signature bytes, which are not in the
    // output, that makes 331.
    EXPECT_EQ(ReadLe32(out + 42), part0 + part1 + 96);
    EXPECT_EQ(ReadLe16(out + 34), 0);
}

// Changes the spanned bytes of a part at an offset.
void Poke32(std::vector<std::string>& parts, size_t part, size_t at, uint32_t value) {
    // Overwrites four bytes and keeps the length; the field must lie wholly inside the part, since
    // nothing carries over into the next one.
    WriteLe32(reinterpret_cast<uint8_t*>(&parts[part][at]), value);
}
void Poke16(std::vector<std::string>& parts, size_t part, size_t at, uint16_t value) {
    WriteLe16(reinterpret_cast<uint8_t*>(&parts[part][at]), value);
}

TEST(JoinZipRecords, SetsWhoseRecordsDoNotFitAreRefused) {
    const std::vector<Member> members = {{"a.txt", std::string(200, 'a'), 0, ""}, {"b.txt", "b", 0, ""}};
    const PlainArchive plain = BuildPlain(members, "");
    // Two parts: the cut lies inside the first member's data.
    const size_t cut = 100;
    // The first member's 200 data bytes span 39 to 239 in the stream, so the cut at 100 is inside
    // them and the later records are all in part 1: second local header at 139, first central
    // header at 175, end record at 277.
    const size_t central0 = plain.centralHeaders[0] + 4 - cut;  // in part 1
    const size_t end = plain.endRecord + 4 - cut;
    const size_t secondLocal = 4 + 30 + 5 + 200 - cut;
    // Each change breaks one rule of an otherwise good set. Offset 101 passes the 100 bytes of
    // part 0, disk 2 doesn't exist beside disks 0 and 1, and c + 46 + 5 is the second central
    // header, behind the first one's name. The size 0xFFFFFFF0 is below the 64-bit marker, but
    // added to a data start of 270 it passes 4 GiB.
    struct Case {
        const char* what;
        void (*change)(std::vector<std::string>& parts, size_t central0, size_t end, size_t secondLocal);
    } cases[] = {
        {"no spanning signature", [](std::vector<std::string>& p, size_t, size_t, size_t) { Poke32(p, 0, 0, kZipLocalSignature); }},
        {"a byte after the end record",
         [](std::vector<std::string>& p, size_t, size_t, size_t) { p[1].push_back('\0'); }},
        {"a central header naming a later disk",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke16(p, 1, c + 34, 2); }},
        {"a central offset beyond its part",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke32(p, 1, c + 42, 101); }},
        {"a central offset inside the spanning signature",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke32(p, 1, c + 42, 3); }},
        {"an entry count that differs",
         [](std::vector<std::string>& p, size_t, size_t e, size_t) { Poke16(p, 1, e + 10, 3); }},
        {"a local header after a central one",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke32(p, 1, c + 46 + 5, kZipLocalSignature); }},
        {"the 64-bit extension's end record",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke32(p, 1, c, 0x06064B50u); }},
        {"a local header marking 64-bit sizes",
         [](std::vector<std::string>& p, size_t, size_t, size_t l) { Poke32(p, 1, l + 18, 0xFFFFFFFFu); }},
        {"a central header marking a 64-bit offset",
         [](std::vector<std::string>& p, size_t c, size_t, size_t) { Poke32(p, 1, c + 42, 0xFFFFFFFFu); }},
        {"an end record marking 64-bit counts",
         [](std::vector<std::string>& p, size_t, size_t e, size_t) { Poke16(p, 1, e + 10, 0xFFFF); }},
        {"a member that would end past 4 GiB",
         [](std::vector<std::string>& p, size_t, size_t, size_t l) { Poke32(p, 1, l + 18, 0xFFFFFFF0u); }},
    };
    // The unchanged set must join, otherwise the refusals below would prove nothing about the
    // changes.
    ASSERT_EQ(JoinMemoryParts(Span(plain, {cut})).result, kJoinReadComplete);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spanned afresh for each case, so changes don't add up.
        std::vector<std::string> parts = Span(plain, {cut});
        c.change(parts, central0, end, secondLocal);
        // An error is required, not a request for another part: the oversized member must be
        // refused from its header, before its data runs out.
        EXPECT_EQ(JoinMemoryParts(parts).result, kJoinReadError);
    }
}

TEST(JoinZipRecords, ASetThatEndsEarlyAsksForTheNextPart) {
    const PlainArchive plain = BuildPlain(MixedMembers(), "");
    // The second part ends inside the first member's data.
    std::vector<std::string> parts = Span(plain, {300, 300});
    parts.pop_back();
    const JoinedParts joined = JoinMemoryParts(parts);
    EXPECT_EQ(joined.result, kJoinReadNextPart);
    // Both parts hold 600 bytes, all within the first member's record; less the signature, 596
    // have been written when the next part is asked for.
    EXPECT_TRUE(joined.output == plain.bytes.substr(0, 596));
}

TEST(JoinZipRecords, ACancelStopsTheCopy) {
    const PlainArchive plain = BuildPlain(MixedMembers(), "");
    // The first two progress checks say go on, the third and later ones say stop.
    const JoinedParts joined = JoinMemoryParts(Span(plain, {1000}), 2);
    // The added kJoinedWriteResult shows that the cancel came out of WriteRecord; one from
    // ReadRecord would be returned without it.
    EXPECT_EQ(joined.result, kJoinedWriteResult + kJoinWriteCancelled);
    EXPECT_LT(joined.output.size(), plain.bytes.size());
}

TEST(JoinZipRecords, ACancelStopsTheSearchForADescriptor) {
    // Member data of 64 KiB with a descriptor: searched, not copied.
    const PlainArchive plain = BuildPlain({{"big", std::string(65536, 'b'), 16, ""}}, "");
    // The same archive joins when nothing cancels, so the result below is due to the cancel alone.
    const JoinedParts whole = JoinMemoryParts(Span(plain, {}));
    ASSERT_EQ(whole.result, kJoinReadComplete);
    const JoinedParts cancelled = JoinMemoryParts(Span(plain, {}), 3);
    // The read result, without the write offset: the search runs inside ReadRecord and has to
    // check progress itself.
    EXPECT_EQ(cancelled.result, kJoinReadCancelled);
    EXPECT_LT(cancelled.output.size(), size_t(3 * kJoinCopyBytes));
}

TEST(JoinZipRecords, NoPartsMeansNothingToRead) {
    JoinZipRecords records;
    // Needs a name because the io keeps a reference to the list, not a copy.
    const std::vector<std::string> none;
    MemoryJoinIo io(none, -1);
    // Called directly, since JoinMemoryParts reads nothing when the list is empty. The error must
    // come before any read: ReadPart would index into the empty list.
    EXPECT_EQ(records.ReadRecord(io), kJoinReadError);
    EXPECT_FALSE(records.BeginPart(-1));
}

}  // namespace
