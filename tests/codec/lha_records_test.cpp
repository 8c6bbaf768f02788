// The LHA header reader on headers built here: the level rules, the
// extended-header rules, the 64-bit sizes, names and the search for the
// first header behind a program.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/lha/lha_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles LHA headers byte by byte, low byte first, and checks what ReadLhaHeader and
// FindLhaStart make of them. Base lays out levels 0 and 1, Chain strings extended headers
// together, and Level2 puts a chain behind its fixed fields. Sizes are filled in once the layout
// is complete, and the checksum or CRC comes last because it covers the other bytes. A test that
// patches a finished header must redo the sum if the header is to stay valid.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A level-0 or level-1 base header: "spare" = H - N picks which of CRC,
// OS id and extra bytes are present; ext = the extended headers (level 1).
Bytes Base(int level, const std::string& name, int spare, uint32_t packed, const Bytes& ext = {}) {
    // The two leading zeros hold the places of the header size and the checksum, which are known
    // only at the end.
    Bytes b = {0, 0, '-', 'l', 'h', '0', '-'};
    Put32(b, packed);
    Put32(b, 5);
    Put32(b, 0x50210000);
    b.push_back(0x20);
    b.push_back(static_cast<uint8_t>(level));
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    // H counts the bytes after the first two. The fixed fields through the name length take 20 of
    // them, so a spare of 20 means nothing follows the name. H is stored in one byte, so name and
    // spare together must stay within 255.
    const int h = spare + static_cast<int>(name.size());
    while (static_cast<int>(b.size()) < h + 2 - (level == 1 ? 2 : 0)) b.push_back('M');
    if (level == 1) {
        // At level 1 the filling stops two bytes short of H, because the first extended header's
        // size field still belongs to the base header. The chain's first two bytes land there and
        // the rest lies beyond H; without a chain a zero size takes the place.
        b.insert(b.end(), ext.begin(), ext.end());
        if (ext.empty()) Put16(b, 0);
    }
    b[0] = static_cast<uint8_t>(h);
    // The sum runs over the H bytes behind the size and sum bytes, so extended headers past the
    // first size field are not covered by it.
    b[1] = LhaHeaderSum(b.data() + 2, h);
    return b;
}

// An extended header: 16-bit size, type, data (the size is that of the
// header that follows it in the chain, so each is written with its own
// size in front).
Bytes Chain(const std::vector<std::pair<uint8_t, Bytes>>& headers) {
    Bytes b;
    for (const auto& [type, data] : headers) {
        // The size includes these two bytes and the type byte: the name "f.txt" is written with
        // size 8.
        Put16(b, static_cast<uint32_t>(data.size() + 3));
        b.push_back(type);
        b.insert(b.end(), data.begin(), data.end());
    }
    // A size of zero ends the chain. An empty list therefore still gives two bytes.
    Put16(b, 0);
    return b;
}

Bytes Level2(const std::vector<std::pair<uint8_t, Bytes>>& headers, bool common = true) {
    Bytes b = {0, 0, '-', 'l', 'h', '5', '-'};
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    b.push_back(0x20);
    b.push_back(2);
    Put16(b, 0);
    b.push_back('U');
    std::vector<std::pair<uint8_t, Bytes>> all = headers;
    // The common header goes last so that its CRC field can be found by counting back from the
    // end. The field is zero for now because the CRC is computed with it that way.
    if (common) all.push_back({kLhaExtCommon, {0, 0}});
    Bytes chain = Chain(all);
    b.insert(b.end(), chain.begin(), chain.end());
    // A total with a zero low byte would put a zero first in the header, so one byte of padding
    // follows the chain.
    if ((b.size() & 0xFF) == 0) b.push_back(0);
    // The total must be in place before the CRC is taken, since the CRC covers these two bytes
    // too.
    b[0] = static_cast<uint8_t>(b.size());
    b[1] = static_cast<uint8_t>(b.size() >> 8);
    if (common) {
        // Behind the CRC field lies only the chain's two-byte end, so the field starts 4 bytes
        // from the end, or 5 with padding. With the single name "f" the header has 24 + 4 + 5 + 2
        // = 35 bytes and the field is at 31.
        const size_t at = b.size() - 4 - ((b.size() & 0xFF) == 1 && b.back() == 0 ? 1 : 0);
        const uint16_t crc = UpdateCrc16(0, b.data(), b.size());
        b[at] = static_cast<uint8_t>(crc);
        b[at + 1] = static_cast<uint8_t>(crc >> 8);
    }
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string PathOf(const LhaHeader& h) { return std::string(h.path, h.path + h.pathLength); }

// One LhaHeader is used for every Read on the same Reader, so what a test checks always belongs to
// the latest call.
struct Reader {
    std::unique_ptr<LhaHeader> header{new LhaHeader};
    int32_t Read(const Bytes& b) { return ReadLhaHeader(b.data(), static_cast<int64_t>(b.size()), header.get()); }
};

TEST(LhaRecords, BaseHeaderLayoutsByTheirSpareBytes) {
    struct Case {
        int level;
        int spare;
        int32_t verdict;
        int readLevel;
        bool crc;
        bool osId;
    };
    // Past the 20 fixed bytes, level 0 adds 2 for the CRC and then 1 for the OS id. Level 1 also
    // needs 2 for the next header's size, so its steps are 22, 24 and 25. A spare of 21 leaves
    // half a field and is bad at both levels.
    const Case cases[] = {
        {0, 20, kLhaHeaderRead, 0, false, false},
        {0, 21, kLhaHeaderBad, 0, false, false},
        {0, 22, kLhaHeaderRead, 0, true, false},
        {0, 23, kLhaHeaderRead, 0, true, true},
        {1, 20, kLhaHeaderRead, 0, false, false},  // too short for level 1: read as level 0
        {1, 21, kLhaHeaderBad, 0, false, false},
        {1, 22, kLhaHeaderRead, 1, false, false},
        {1, 24, kLhaHeaderRead, 1, true, false},
        {1, 25, kLhaHeaderRead, 1, true, true},
    };
    for (const Case& c : cases) {
        Reader r;
        ASSERT_EQ(r.Read(Base(c.level, "a\\b.txt", c.spare, 0)), c.verdict) << c.level << " " << c.spare;
        if (c.verdict != kLhaHeaderRead) continue;
        EXPECT_EQ(r.header->level, c.readLevel);
        // levelByte keeps the byte as stored, even for the level-1 header of spare 20 that is read
        // as level 0.
        EXPECT_EQ(r.header->levelByte, c.level);
        EXPECT_EQ(r.header->crc != kLhaNoField, c.crc);
        EXPECT_EQ(r.header->osId != kLhaNoField, c.osId);
        // The backslash in the stored name comes back as '/', and the directory part "a/" counts
        // its separator.
        EXPECT_EQ(PathOf(*r.header), "a/b.txt");
        EXPECT_EQ(r.header->directoryLength, 2);
    }
}

TEST(LhaRecords, ExtendedHeaderRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, Bytes>> chain;
        int32_t verdict;
        const char* path;
    };
    // 0xFF separates directory parts. Parts that are empty or ".." drop out, so "..\xff/x\xff" and
    // "\xffx\xff" both lead to "x/f". A null path means the path is not compared in the loop.
    const Case cases[] = {
        {"directory and name", {{kLhaExtFileName, Text("f.txt")}, {kLhaExtDirectory, Text("d\xff" "e\xff")}},
         kLhaHeaderRead, "d/e/f.txt"},
        {"second name", {{kLhaExtFileName, Text("f")}, {kLhaExtFileName, Text("g")}}, kLhaHeaderBad, nullptr},
        {"second directory", {{kLhaExtFileName, Text("f")}, {kLhaExtDirectory, Text("d")}, {kLhaExtDirectory, Text("e")}},
         kLhaHeaderBad, nullptr},
        {"climbing directory", {{kLhaExtFileName, Text("f")}, {kLhaExtDirectory, Text("..\xff/x\xff")}}, kLhaHeaderRead,
         "x/f"},
        {"root directory", {{kLhaExtFileName, Text("f")}, {kLhaExtDirectory, Text("\xff" "x\xff")}}, kLhaHeaderRead,
         "x/f"},
        {"empty attributes", {{kLhaExtFileName, Text("f")}, {kLhaExtAttributes, {}}}, kLhaHeaderBad, nullptr},
        {"unknown kept", {{kLhaExtFileName, Text("f")}, {0x7F, Text("xyz")}}, kLhaHeaderRead, "f"},
        {"zero in name", {{kLhaExtFileName, Text(std::string("n.txt\0comment", 13))}}, kLhaHeaderRead, nullptr},
    };
    for (const Case& c : cases) {
        Reader r;
        ASSERT_EQ(r.Read(Level2(c.chain)), c.verdict) << c.what;
        if (c.path != nullptr) EXPECT_EQ(PathOf(*r.header), c.path) << c.what;
    }
    Reader r;
    // The explicit length of 13 keeps the zero byte and the comment behind it in the string. The
    // path retains all 13 bytes, while the name to show ends at the zero, after 5.
    ASSERT_EQ(r.Read(Level2({{kLhaExtFileName, Text(std::string("n.txt\0comment", 13))}})), kLhaHeaderRead);
    EXPECT_EQ(LhaShownNameLength(*r.header), 5);
    EXPECT_EQ(r.header->pathLength, 13);
    // No common header (OS-9/68k and Atari writers leave it out): nothing
    // to check; a header CRC that does not match is damage.
    EXPECT_EQ(r.Read(Level2({{kLhaExtFileName, Text("f")}}, false)), kLhaHeaderRead);
    Bytes damaged = Level2({{kLhaExtFileName, Text("f")}});
    // Offset 19 is the attribute byte. Changing it leaves every size and the chain intact, so only
    // the header CRC can tell.
    damaged[19] ^= 1;
    EXPECT_EQ(r.Read(damaged), kLhaHeaderBad);
}

TEST(LhaRecords, SizesAreUnsignedAndTheLargeSizesHeaderWins) {
    Reader r;
    Bytes sizes;
    for (uint64_t v : {uint64_t{0x123456789}, uint64_t{4718592000}}) {
        // Written as 8 bytes each, low byte first, packed size before unpacked. Both values exceed
        // 32 bits, and Level2 leaves its own size fields at zero, so the results can only come
        // from this header.
        for (int i = 0; i < 8; ++i) sizes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    ASSERT_EQ(r.Read(Level2({{kLhaExtFileName, Text("huge")}, {kLhaExtLargeSizes, sizes}})), kLhaHeaderRead);
    EXPECT_EQ(r.header->packedSize, 0x123456789u);
    EXPECT_EQ(r.header->unpackedSize, 4718592000u);
    // The top bit is set here; read as a signed 32-bit number, this size would turn negative.
    ASSERT_EQ(r.Read(Base(0, "big", 23, 0xF0000000u)), kLhaHeaderRead);
    EXPECT_EQ(r.header->packedSize, 0xF0000000u);
}

TEST(LhaRecords, LevelOneSkipSizeLessItsChainAndDirectories) {
    Reader r;
    const Bytes ext = Chain({{kLhaExtDirectory, Text("sub\xff")}});
    // The level-1 size field also covers the chain beyond the base header. The chain has 7 + 2 = 9
    // bytes, of which the first 2 are in the base header, so 107 is stored and the reader must
    // return 100.
    ASSERT_EQ(r.Read(Base(1, "f.txt", 25, 100 + static_cast<uint32_t>(ext.size()) - 2, ext)), kLhaHeaderRead);
    EXPECT_EQ(r.header->packedSize, 100u);
    EXPECT_EQ(PathOf(*r.header), "sub/f.txt");
    // A -lhd- path "a\b\" at level 0 is the directory b in a.
    Bytes dir = Base(0, "a\\b\\", 23, 0);
    memcpy(dir.data() + 2, "-lhd-", 5);
    // The method id lies within the summed bytes, so the sum has to be taken again after the
    // patch.
    dir[1] = LhaHeaderSum(dir.data() + 2, dir[0]);
    ASSERT_EQ(r.Read(dir), kLhaHeaderRead);
    EXPECT_TRUE(r.header->directory);
    EXPECT_EQ(PathOf(*r.header), "a/b");
    EXPECT_EQ(r.header->directoryLength, 2);
}

TEST(LhaRecords, ScanFindsTheFirstHeaderWithinItsLimit) {
    const Bytes member = Base(0, "x.txt", 23, 0);
    struct Case {
        int64_t programBytes;
        int64_t found;
    };
    // The method id ends 7 bytes into a header, after the size, the sum and its own 5 characters.
    // From this start it ends exactly at the limit, and one byte later it no longer fits, even
    // though the file holds the whole member.
    const int64_t lastStart = kLhaScanLimit - 7;
    const Case cases[] = {{0, 0}, {30000, 30000}, {lastStart, lastStart}, {lastStart + 1, -1}};
    std::unique_ptr<LhaHeader> scratch(new LhaHeader);
    for (const Case& c : cases) {
        // The filler has no '-', so nothing ahead of the member looks like a method id.
        Bytes file(static_cast<size_t>(c.programBytes), 'P');
        file.insert(file.end(), member.begin(), member.end());
        EXPECT_EQ(FindLhaStart(file.data(), static_cast<int64_t>(file.size()), scratch.get()), c.found)
            << c.programBytes;
    }
    // A program full of "-" pairs that are no header.
    Bytes noise;
    // 100000 bytes in which a method id seems to begin again and again. None of these may be
    // accepted, and the real member behind them must not be reported either.
    for (int i = 0; i < 20000; ++i) noise.insert(noise.end(), {'-', 'l', 'h', '5', '-'});
    noise.insert(noise.end(), member.begin(), member.end());
    EXPECT_EQ(FindLhaStart(noise.data(), static_cast<int64_t>(noise.size()), scratch.get()), -1);
}

}  // namespace
