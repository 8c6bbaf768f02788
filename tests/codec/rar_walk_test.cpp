// The RAR header reader and walk on archives laid out here byte by byte:
// both header CRC forms, the size checks that keep a damaged header from
// turning into a negative length or a jump past the file, the marker
// search, names with a zero byte, and the attributes shown for Unix modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/rar/rar_walk.h"
#include "foundation/system/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of a CRC-32 in the header's first two bytes, which the sum itself skips.
// The whole form sums to the end of the vector, so the fields, name and extra bytes must all be in
// place before the call, and nothing may follow the header. The other form stops at fixedEnd, an
// index counted from the start of the vector.
void SetCrc(Bytes& header, size_t from, size_t fixedEnd, int form) {
    const size_t end = form == kRarCrcWholeHeader ? header.size() : fixedEnd;
    const uint32_t crc = ComputeCrc32(header.data() + from + 2, end - from - 2);
    WriteLe16(header.data() + from, crc & 0xFFFF);
}

// Puts the 7-byte marker first and the main header behind it. The size field at offset 5 counts
// the comment too: with a 7-byte comment it holds 13 + 7 = 20. The header bytes not written here
// stay zero from the resize.
Bytes MainHeader(uint16_t flags, const std::string& comment, int form) {
    Bytes b = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
    const size_t at = b.size();
    b.resize(at + kRarMainBytes);
    b[at + 2] = kRarBlockMain;
    WriteLe16(&b[at + 3], flags);
    WriteLe16(&b[at + 5], static_cast<uint32_t>(kRarMainBytes + comment.size()));
    b.insert(b.end(), comment.begin(), comment.end());
    // The CRC is set on a copy without the marker, so that offset 0 is the header's own start; the
    // copy goes back over the same bytes at the same length.
    Bytes header(b.begin() + static_cast<long>(at), b.end());
    SetCrc(header, 0, kRarMainBytes, form);
    std::copy(header.begin(), header.end(), b.begin() + static_cast<long>(at));
    return b;
}

// By default a DOS file with attribute 0x20 and a fixed-form CRC. The extra bytes go between name
// and data and count towards the header size, not the name length.
struct Member {
    std::string name;
    std::string data;
    std::string extra;
    int form = kRarCrcFixedFields;
    uint8_t host = kRarHostDos;
    uint32_t attributes = 0x20;
    uint16_t flags = kRarBlockLong;
};

// Offsets count from the start of the header, and the bytes not set here, 20 to 23 among them,
// stay zero. The CRC comes last because it covers the fields written before it.
void AppendFile(Bytes& b, const Member& m) {
    Bytes h(kRarFileFixedBytes);
    h[2] = kRarBlockFile;
    WriteLe16(&h[3], m.flags);
    WriteLe16(&h[5], static_cast<uint32_t>(kRarFileFixedBytes + m.name.size() + m.extra.size()));
    // The member is stored, so the packed size at 7 and the unpacked size at 11 are the same
    // number, and the walk must skip that many bytes after the header.
    WriteLe32(&h[7], static_cast<uint32_t>(m.data.size()));
    WriteLe32(&h[11], static_cast<uint32_t>(m.data.size()));
    h[15] = m.host;
    WriteLe32(&h[16], ComputeCrc32(reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size()));
    h[24] = kRarUnpackVersion20;
    h[25] = kRarMethodStored;
    WriteLe16(&h[26], static_cast<uint32_t>(m.name.size()));
    WriteLe32(&h[28], m.attributes);
    h.insert(h.end(), m.name.begin(), m.name.end());
    h.insert(h.end(), m.extra.begin(), m.extra.end());
    // For a file header the fixed form also covers the name. With a 5-byte name and 5 extra bytes
    // after 32 fixed bytes, it sums bytes 2 to 36, and the whole form bytes 2 to 41.
    SetCrc(h, 0, kRarFileFixedBytes + m.name.size(), m.form);
    b.insert(b.end(), h.begin(), h.end());
    b.insert(b.end(), m.data.begin(), m.data.end());
}

class MemorySource : public ArchiveByteSource {
public:
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    // A read that crosses the end gives the bytes that are left, and one that starts at or past
    // the end gives 0, so the walk sees short counts as it would at the end of a file.
    int32_t ReadAt(int64_t offset, uint8_t* buffer, int32_t count) override {
        if (offset >= Size()) return 0;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, Size() - offset));
        memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(n));
        return n;
    }

private:
    // Held by reference: the vector must outlive the source, which in Walk lasts for one call.
    const Bytes& bytes_;
};

// Records what the walk reports. The callbacks return 1 so that the walk goes on to the next
// header.
struct Seen : public RarWalkSink {
    // Starts at -1 because 0 is a real answer, the marker at the very start of the file.
    int64_t marker = -1;
    int32_t mainForm = -1;
    std::vector<std::string> names;
    std::vector<int32_t> forms;
    std::vector<uint8_t> blocks;
    int OnMain(const RarMainHeader& header, const uint8_t*, int64_t markerOffset) override {
        marker = markerOffset;
        mainForm = header.crcForm;
        return 1;
    }
    int OnBlock(const RarWalkBlock& block) override {
        blocks.push_back(block.type);
        return 1;
    }
    int OnFile(const RarWalkFile& file) override {
        // The name follows the fixed fields directly; its length is the shown one, which can be
        // shorter than the length stored in the header.
        names.emplace_back(reinterpret_cast<const char*>(file.bytes + kRarFileFixedBytes),
                           static_cast<size_t>(file.header.shownNameLength));
        forms.push_back(file.header.crcForm);
        return 1;
    }
};

int32_t Walk(const Bytes& bytes, Seen* seen) {
    // The buffer is static and shared by all calls, so two walks must not run at the same time.
    static uint8_t buffer[kRarWalkBufferBytes];
    MemorySource source(bytes);
    return WalkRar(&source, buffer, seen);
}

TEST(RarWalk, HeaderCrcIsAcceptedInEitherFormAndRemembered) {
    struct Case {
        const char* what;
        int mainForm;
        int fileForm;
    };
    const Case cases[] = {{"fixed fields only", kRarCrcFixedFields, kRarCrcFixedFields},
                          {"whole headers", kRarCrcWholeHeader, kRarCrcWholeHeader},
                          {"mixed", kRarCrcFixedFields, kRarCrcWholeHeader}};
    for (const Case& c : cases) {
        // The comment and the extra bytes are what set the two forms apart. Without them both
        // would sum the same bytes and the reported form would prove nothing.
        Bytes b = MainHeader(kRarMainComment, "comment", c.mainForm);
        Member m;
        m.name = "a.txt";
        m.data = "hello";
        m.extra = "TIMES";
        m.form = c.fileForm;
        AppendFile(b, m);
        Seen seen;
        ASSERT_EQ(kRarWalkDone, Walk(b, &seen)) << c.what;
        EXPECT_EQ(c.mainForm, seen.mainForm) << c.what;
        ASSERT_EQ(1u, seen.forms.size()) << c.what;
        EXPECT_EQ(c.fileForm, seen.forms[0]) << c.what;
    }
}

TEST(RarWalk, DamagedHeadersEndTheWalkAsDamaged) {
    struct Case {
        const char* what;
        void (*spoil)(Bytes&);
    };
    // The file header starts at 20 (marker 7, main header 13).
    const Case cases[] = {
        {"main header size below 13", [](Bytes& b) { WriteLe16(&b[12], 12); }},
        {"main header CRC of neither form", [](Bytes& b) { b[7] ^= 1; }},
        {"file header CRC of neither form", [](Bytes& b) { b[20] ^= 1; }},
        {"name longer than the header", [](Bytes& b) { WriteLe16(&b[20 + 26], 200); }},
        {"header size below the fixed fields", [](Bytes& b) { WriteLe16(&b[20 + 5], 20); }},
        {"packed size past the end (read unsigned)", [](Bytes& b) { WriteLe32(&b[20 + 7], 0x80000000u); }},
        {"large sizes flag", [](Bytes& b) { WriteLe16(&b[20 + 3], kRarBlockLong | kRarFileLargeSizes); }},
        {"long block shorter than its added size",
         [](Bytes& b) { b.insert(b.end(), {0, 0, 0x7A, 0x00, 0x80, 10, 0, 0, 0, 0, 0}); }},
        {"block head shorter than 7", [](Bytes& b) { b.insert(b.end(), {0, 0, 0x79, 0, 0, 6, 0}); }},
        {"block running past the end", [](Bytes& b) { b.insert(b.end(), {0, 0, 0x79, 0, 0, 40, 0}); }},
        {"a few bytes after the last member", [](Bytes& b) { b.insert(b.end(), {1, 2, 3}); }},
    };
    for (const Case& c : cases) {
        // The empty comment keeps the main header at 13 bytes. The patches write to fixed offsets
        // and rely on the file header starting at 20.
        Bytes b = MainHeader(0, "", kRarCrcFixedFields);
        Member m;
        m.name = "a.txt";
        m.data = "hello";
        AppendFile(b, m);
        // Spoiling comes after the archive is complete, so blocks that a case appends stand right
        // behind the last member's data.
        c.spoil(b);
        Seen seen;
        EXPECT_EQ(kRarWalkDamaged, Walk(b, &seen)) << c.what;
    }
}

TEST(RarWalk, MarkerIsFoundBehindAProgramWithinTheScanLimit) {
    struct Case {
        size_t stub;
        int32_t result;
    };
    // The limit counts the marker's own bytes: in the third case the marker ends exactly at
    // kRarScanLimit, and one more stub byte pushes its end past it.
    const Case cases[] = {{0, kRarWalkDone},
                          {1000, kRarWalkDone},
                          {static_cast<size_t>(kRarScanLimit) - kRarMarkerBytes, kRarWalkDone},
                          {static_cast<size_t>(kRarScanLimit) - kRarMarkerBytes + 1, kRarWalkNoMarker}};
    for (const Case& c : cases) {
        // The stub repeats the marker's first byte, so the search meets a false start at each stub
        // byte, the last one directly before the real marker.
        Bytes b(c.stub, 'R');
        Bytes rest = MainHeader(0, "", kRarCrcFixedFields);
        b.insert(b.end(), rest.begin(), rest.end());
        Seen seen;
        EXPECT_EQ(c.result, Walk(b, &seen)) << c.stub;
        if (c.result == kRarWalkDone) EXPECT_EQ(static_cast<int64_t>(c.stub), seen.marker);
    }
    Seen seen;
    // Eight bytes would have room for the 7-byte marker, so the result rests on what the bytes are
    // and not on a file that is too short.
    EXPECT_EQ(kRarWalkNoMarker, Walk(Bytes{'R', 'E', '~', '^', 0, 0, 0, 0}, &seen));
}

TEST(RarWalk, NameIsShownUpToAZeroByteAndOtherBlocksAreReported) {
    Bytes b = MainHeader(0, "", kRarCrcFixedFields);
    Member m;
    // The explicit length 16 keeps the zero byte and the two bytes after it, where a plain literal
    // would end at the zero. The header stores 16, and 13 characters are shown.
    m.name = std::string("long name.txt\0\x01\x02", 16);
    AppendFile(b, m);
    // A bare 7-byte block head: CRC, type, flags 0x4000 and size 7, low bytes first. The CRC is
    // written out by hand, since SetCrc is not used here.
    b.insert(b.end(), {0xC4, 0x3D, kRarBlockEnd, 0x00, 0x40, 0x07, 0x00});
    Seen seen;
    ASSERT_EQ(kRarWalkDone, Walk(b, &seen));
    ASSERT_EQ(1u, seen.names.size());
    EXPECT_EQ("long name.txt", seen.names[0]);
    // The file header must not turn up here too: it goes to OnFile and not to OnBlock.
    EXPECT_EQ(std::vector<uint8_t>{kRarBlockEnd}, seen.blocks);
}

TEST(RarRecords, UnixModesShowOnlyReadOnlyFromTheOwnersWriteBit) {
    struct Case {
        uint8_t host;
        uint32_t stored;
        bool directory;
        int32_t shown;
    };
    // Unix modes are octal. 0100644 has the owner's write bit 0200 and shows 0; 0100444 lacks it
    // and shows 0x01. DOS and Win32 values pass through, but the directory bit follows the
    // directory argument: 0x30 with false shows 0x20.
    const Case cases[] = {
        {kRarHostUnix, 0100644, false, 0x00}, {kRarHostUnix, 0100444, false, 0x01},
        {kRarHostUnix, 040755, true, 0x10},   {kRarHostUnix, 0120777, false, 0x00},
        {kRarHostDos, 0x21, false, 0x21},     {kRarHostWin32, 0x16, true, 0x16},
        {kRarHostDos, 0x30, false, 0x20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, RarShownAttributes(c.host, c.stored, c.directory)) << std::oct << c.stored;
    }
}

TEST(RarRecords, DirectoriesByAttributeUpToWin32OrByDictionaryBits) {
    struct Case {
        uint8_t host;
        uint8_t version;
        uint16_t flags;
        uint32_t attributes;
        uint32_t packed;
        bool directory;
    };
    // Attribute 0x10 decides for DOS and Win32, and a packed size of 5 overrules it. For Unix the
    // attribute is ignored and the three flag bits 0xE0 decide, at version 20 but not at 15.
    const Case cases[] = {
        {kRarHostDos, 15, 0x8000, 0x10, 0, true},     {kRarHostWin32, 20, 0x8000, 0x10, 0, true},
        {kRarHostUnix, 20, 0x80E0, 040755, 0, true},  {kRarHostUnix, 20, 0x8000, 0x10, 0, false},
        {kRarHostUnix, 15, 0x80E0, 040755, 0, false}, {kRarHostDos, 15, 0x8000, 0x10, 5, false},
    };
    for (const Case& c : cases) {
        RarFileHeader h = {};
        h.host = c.host;
        h.version = c.version;
        h.flags = c.flags;
        h.attributes = c.attributes;
        h.packedSize = c.packed;
        EXPECT_EQ(c.directory, RarIsDirectory(h)) << int(c.host) << " " << int(c.version);
    }
}

TEST(RarRecords, RebuiltHeaderKeepsItsCrcForm) {
    for (int form : {kRarCrcFixedFields, kRarCrcWholeHeader}) {
        RarFileFields f = {};
        f.flags = kRarFileComment;
        f.crcForm = form;
        f.directoryPath = reinterpret_cast<const uint8_t*>("dir\\");
        f.directoryLength = 4;
        f.name = reinterpret_cast<const uint8_t*>("x");
        f.nameLength = 1;
        // The extra bytes lie outside the fixed-form CRC, so the form read back can be told from
        // the other.
        f.extra = reinterpret_cast<const uint8_t*>("extra");
        f.extraLength = 5;
        uint8_t out[kRarMaxHeaderBytes];
        const int32_t length = BuildRarFileHeader(f, out);
        // The 10 bytes are 4 of path, 1 of name and 5 extra. Path and name are stored as one name,
        // so the reader must find 5 bytes left over as extra.
        ASSERT_EQ(kRarFileFixedBytes + 10, length);
        RarFileHeader h;
        ASSERT_EQ(kRarHeaderRead, ReadRarFileHeader(out, length, &h));
        EXPECT_EQ(form, h.crcForm);
        EXPECT_EQ(5, h.extraLength);
    }
    // A name as long as the largest header leaves no room for the fixed fields. Its pointer is
    // null, so the answer must come from the lengths alone.
    RarFileFields big = {};
    big.nameLength = kRarMaxHeaderBytes;
    big.name = nullptr;
    EXPECT_EQ(-1, RarFileHeaderLength(big));
}

}  // namespace
