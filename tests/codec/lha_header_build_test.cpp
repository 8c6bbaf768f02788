// Headers laid out by BuildLhaHeader read back through ReadLhaHeader with the
// fields they were built from, at every level; the length rules that move a
// name into an extended header or a level-0 member to level 1; kept
// headers; and the headers that cannot be built.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/lha/lha_records.h"
#include "foundation/system/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds table rows through a round trip: a row becomes LhaHeaderFields, BuildLhaHeader lays those
// out as bytes, and ReadLhaHeader parses exactly the bytes that were built. The tests then compare
// the parsed header with the row, or with the level, padding or refusal the length and name rules
// call for. The fields borrow their pointers from the row, so a row has to outlive the build call
// that uses them. A refused build is never handed to the reader.
struct HeaderCase {
    int32_t level;
    std::string directory;  // '/' separators, ends in '/' or empty
    std::string name;
    bool directoryMember;
    int32_t crc;
    int32_t osId;
    Bytes extra;
    Bytes kept;
    uint64_t size;
};

// Names, extra bytes and kept headers are passed as pointers into headerCase, not as copies. The
// result is usable only while that case lives and its strings and vectors stay unchanged.
LhaHeaderFields FieldsOf(const HeaderCase& headerCase) {
    LhaHeaderFields f = {};
    f.level = headerCase.level;
    f.levelByte = static_cast<uint8_t>(headerCase.level);
    // The method id goes in as exactly kLhaMethodBytes bytes, since the field is raw header data
    // and not a terminated string.
    memcpy(f.method, LhaMethodId(headerCase.directoryMember ? kLhaMethodDirectory : kLhaMethodLh5), kLhaMethodBytes);
    f.directory = headerCase.directoryMember;
    // Half the unpacked size, so that the two sizes differ and a mix-up of their fields would
    // show: 1000 gives 500, and 77 gives 38. Directory members carry no data and get zero for
    // both.
    f.packedSize = headerCase.directoryMember ? 0 : headerCase.size / 2;
    f.unpackedSize = headerCase.directoryMember ? 0 : headerCase.size;
    f.timeStamp = 0x5A215C21;
    f.attributes = headerCase.directoryMember ? 0x10 : 0x20;
    f.crc = headerCase.crc;
    f.osId = headerCase.osId;
    f.information = kLhaNoField;
    // For an empty vector data() may be null. The length of 0 set beside it says that there is
    // nothing to read.
    f.extra = headerCase.extra.data();
    f.extraLength = static_cast<int32_t>(headerCase.extra.size());
    f.kept = headerCase.kept.data();
    f.keptLength = static_cast<int32_t>(headerCase.kept.size());
    f.directoryPath = reinterpret_cast<const uint8_t*>(headerCase.directory.data());
    f.directoryLength = static_cast<int32_t>(headerCase.directory.size());
    f.name = reinterpret_cast<const uint8_t*>(headerCase.name.data());
    f.nameLength = static_cast<int32_t>(headerCase.name.size());
    return f;
}

// A kept extended header as the reader keeps it: size, type, data.
Bytes Kept(uint8_t type, const Bytes& data) {
    Bytes b(2);
    // The size counts its own two bytes and the type byte as well as the data, hence the 3.
    // Kept(0x50, {0xA4, 0x81}) gives 05 00 50 A4 81.
    WriteLe16(b.data(), static_cast<uint32_t>(data.size() + 3));
    b.push_back(type);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

struct Built {
    Bytes bytes;
    int32_t length;
    std::unique_ptr<LhaHeader> header;
    int32_t verdict;
};

Built BuildAndRead(const HeaderCase& headerCase) {
    // The verdict starts as kLhaHeaderBad, so a build that was refused can't be taken for a header
    // that was read.
    Built built{Bytes(kLhaMaxHeaderBytes + 16), 0, std::make_unique<LhaHeader>(), kLhaHeaderBad};
    built.length = BuildLhaHeader(FieldsOf(headerCase), built.bytes.data());
    // The reader gets the built length, not the buffer size, so it can't lean on the zero bytes
    // behind the header.
    if (built.length > 0) built.verdict = ReadLhaHeader(built.bytes.data(), built.length, built.header.get());
    return built;
}

// Takes the length from the header instead of looking for a terminator, so a zero byte inside a
// path would still count in a comparison.
std::string PathOf(const LhaHeader& header) {
    return std::string(reinterpret_cast<const char*>(header.path), static_cast<size_t>(header.pathLength));
}

TEST(LhaHeaderBuild, EveryLevelReadsBackAsBuilt) {
    const std::string longName(129, 'n');
    const std::vector<HeaderCase> cases = {
        {1, "", "new.txt", false, 0x1234, kLhaOsIdNew, {}, {}, 1000},
        {1, "a/b/", "x.txt", false, 0x1234, kLhaOsIdNew, {}, {}, 1000},
        {1, "a/", "d", true, 0, kLhaOsIdNew, {}, {}, 0},
        {1, "", longName, false, 0x1234, kLhaOsIdNew, {}, {}, 10},
        {0, "dir/", "f.c", false, 0x4321, 'U', {1, 2, 3, 4, 5}, {}, 77},
        {0, "dir/", "sub", true, 0, kLhaNoField, {}, {}, 0},
        {2, "", "two.bin", false, 0xBEEF, 'U', {}, {}, 1 << 20},
        {2, "p/q/", "r", true, 0, 'U', {}, {}, 0},
    };
    for (const HeaderCase& headerCase : cases) {
        SCOPED_TRACE(headerCase.directory + headerCase.name);
        Built built = BuildAndRead(headerCase);
        // ASSERT leaves the whole test at the first case that fails, because the checks below mean
        // nothing on a header that was not read. The EXPECT lines let the remaining checks and
        // cases run.
        ASSERT_GT(built.length, 0);
        ASSERT_EQ(kLhaHeaderRead, built.verdict);
        const LhaHeader& h = *built.header;
        EXPECT_EQ(built.length, h.length);
        EXPECT_EQ(headerCase.level, h.level);
        EXPECT_EQ(headerCase.directoryMember, h.directory);
        EXPECT_EQ(headerCase.directory + headerCase.name, PathOf(h));
        // The directory length includes its closing separator: "a/b/" with "x.txt" reads back as
        // 4, which is also where the name starts in the path.
        EXPECT_EQ(static_cast<int32_t>(headerCase.directory.size()), h.directoryLength);
        EXPECT_EQ(headerCase.crc, h.crc);
        EXPECT_EQ(headerCase.osId, h.osId);
        EXPECT_EQ(headerCase.directoryMember ? 0 : headerCase.size, h.unpackedSize);
        EXPECT_EQ(headerCase.directoryMember ? 0 : headerCase.size / 2, h.packedSize);
        // extraOffset counts from the start of the header, so the bytes are compared where they
        // lie in the built buffer.
        EXPECT_EQ(Bytes(built.bytes.data() + h.extraOffset, built.bytes.data() + h.extraOffset + h.extraLength),
                  headerCase.extra);
    }
}

TEST(LhaHeaderBuild, LevelOneNameStaysInTheBaseHeaderUpTo128Bytes) {
    for (const size_t length : {size_t{128}, size_t{129}}) {
        Built built = BuildAndRead({1, "", std::string(length, 'n'), false, 1, kLhaOsIdNew, {}, {}, 5});
        ASSERT_EQ(kLhaHeaderRead, built.verdict);
        // Byte 21 is the name length of a base header: 2 bytes of size and sum, 5 of method, 12 of
        // sizes and time, then attributes and level come before it. A name of 128 bytes shows 128
        // there; one of 129 shows 0, as the name has moved to an extended header.
        EXPECT_EQ(length <= 128 ? length : 0u, built.bytes[21]);
    }
}

TEST(LhaHeaderBuild, LevelZeroPathThatOutgrowsItsByteGoesToLevelOne) {
    // The 201 bytes here and a 60-byte name make a path of 261, more than the 255 a one-byte
    // length can hold. The 200-byte name below still fits and has to stay at level 0.
    const std::string directory = std::string(200, 'd') + "/";
    Built fits = BuildAndRead({0, "", std::string(200, 'f'), false, 1, 'M', {}, {}, 5});
    ASSERT_EQ(kLhaHeaderRead, fits.verdict);
    EXPECT_EQ(0, fits.header->level);
    Built promoted = BuildAndRead({0, directory, std::string(60, 'f'), false, 1, kLhaNoField, {}, {}, 5});
    ASSERT_EQ(kLhaHeaderRead, promoted.verdict);
    EXPECT_EQ(1, promoted.header->level);
    // The stored byte is checked as well as the level the reader reports, since the reader can
    // treat a header marked level 1 as level 0.
    EXPECT_EQ(1, promoted.bytes[kLhaLevelOffset]);
    EXPECT_EQ(directory + std::string(60, 'f'), PathOf(*promoted.header));
    // A CRC in a level-1 base header comes with an OS id for other readers.
    EXPECT_EQ(kLhaOsIdGeneric, promoted.header->osId);
}

// A name holding a byte readers take as a separator ('/', '\\', 0xFF) is
// refused wherever it would read back as another path; beside a directory
// header a file's name keeps inner separator bytes (some writers store such
// names, and a moved member must be written again).
TEST(LhaHeaderBuild, NamesThatWouldReadBackAsAnotherPathAreRefused) {
    struct NameCase {
        int32_t level;
        std::string directory;
        std::string name;
        bool directoryMember;
        int32_t readLevel;  // -1: refused
    };
    // The literals are split after \xff because b is a hex digit, and "\xffb" would be read as one
    // escape. In these rows a file name beside a directory may hold a separator inside but not at
    // its end, while a directory member's name may hold none at all.
    const std::vector<NameCase> cases = {
        {0, "", "a\xff" "b", false, -1},
        {0, "d/", "a\xff" "b", false, 1},  // promoted: level 1 keeps it beside the directory header
        {1, "", "a\\b", false, -1},
        {1, "d/", "a\xff" "b", false, 1},
        {1, "d/", "ab\xff", false, -1},
        {2, "d/", "a/b", false, 2},
        {2, "d/", "ab/", false, -1},
        {1, "d/", "a\xff" "b", true, -1},
        {2, "", "a\xff" "b", true, -1},
        {2, "d/", "\xe9\xff", true, -1},
        {2, "d/", "ok", true, 2},
    };
    for (const NameCase& nameCase : cases) {
        SCOPED_TRACE(std::to_string(nameCase.level) + " " + nameCase.directory + nameCase.name);
        Built built = BuildAndRead(
            {nameCase.level, nameCase.directory, nameCase.name, nameCase.directoryMember, 1, 'M', {}, {}, 4});
        // A refusal is the exact return value -1, and there is no header to look at afterwards.
        if (nameCase.readLevel < 0) {
            EXPECT_EQ(-1, built.length);
            continue;
        }
        ASSERT_EQ(kLhaHeaderRead, built.verdict);
        // The level read can differ from the one asked for: the level-0 row with directory "d/"
        // comes back as level 1.
        EXPECT_EQ(nameCase.readLevel, built.header->level);
        EXPECT_EQ(nameCase.directory + nameCase.name, PathOf(*built.header));
    }
}

TEST(LhaHeaderBuild, LevelTwoPadsATotalWhoseLowByteIsZero) {
    bool padded = false;
    // Each further name byte lengthens the header, and 299 lengths in a row are more than the 256
    // values of a low byte. The run therefore has to meet a total that would end in zero.
    for (size_t length = 1; length < 300; ++length) {
        Built built = BuildAndRead({2, "", std::string(length, 'x'), false, 1, 'U', {}, {}, 9});
        ASSERT_EQ(kLhaHeaderRead, built.verdict) << length;
        // Level 2 stores its total in the first two bytes, low byte first, and a zero byte where a
        // header should start marks the end of an LHA archive. A total of 256 must therefore grow
        // to 257.
        EXPECT_NE(0, built.length & 0xFF);
        padded = padded || (built.bytes[built.length - 1] == 0 && (built.length & 0xFF) == 1);
    }
    EXPECT_TRUE(padded);
}

TEST(LhaHeaderBuild, KeptHeadersGoBackVerbatimButStaleLargeSizes) {
    const Bytes unixMode = Kept(0x50, {0xA4, 0x81});
    // Room for two 64-bit sizes. Only the first is set, to 1, so neither agrees with the members
    // built below.
    Bytes large(16, 0);
    WriteLe64(large.data(), 1);
    const Bytes largeSizes = Kept(kLhaExtLargeSizes, large);
    Bytes kept = unixMode;
    kept.insert(kept.end(), largeSizes.begin(), largeSizes.end());
    for (const int32_t level : {1, 2}) {
        Built small = BuildAndRead({level, "", "k", false, 1, 'U', {}, kept, 100});
        ASSERT_EQ(kLhaHeaderRead, small.verdict);
        // At 100 bytes the 32-bit fields are enough, so the large-sizes header must be gone and
        // only the 5 bytes of unixMode come back.
        EXPECT_EQ(unixMode, Bytes(small.header->kept, small.header->kept + small.header->keptLength));
        // Sizes of 4 GiB and more only with the 64-bit sizes kept; a level-1
        // skip size still covers the chain when the packed size's low bits
        // and the chain would wrap.
        Built huge = BuildAndRead({level, "", "k", false, 1, 'U', {}, kept, uint64_t{0x3FFFFFFE0}});
        ASSERT_EQ(kLhaHeaderRead, huge.verdict);
        // Both kept headers return in their order, 5 + 19 = 24 bytes. The packed size is
        // 0x1FFFFFFF0; its low 32 bits, 0xFFFFFFF0, plus these 24 bytes would pass 32 bits.
        EXPECT_EQ(kept, Bytes(huge.header->kept, huge.header->kept + huge.header->keptLength));
    }
}

TEST(LhaHeaderBuild, HeadersThatCannotBeBuiltAreRefused) {
    Bytes out(kLhaMaxHeaderBytes + 16);
    // Each row breaks one limit: 1 << 32 needs a 33rd bit and has no large-sizes header kept, a
    // name of 0xFFFD bytes plus its 3 bytes of framing makes 0x10000 and overflows a 16-bit size,
    // and an empty name is refused outright.
    const std::vector<HeaderCase> refused = {
        {1, "", "big", false, 1, 'M', {}, {}, uint64_t{1} << 32},
        {2, "", std::string(0xFFFD, 'n'), false, 1, 'M', {}, {}, 1},
        {1, "", "many", false, 1, 'M', {}, Bytes(0xFFF0, 0), 1},
        {1, "", "", false, 1, 'M', {}, {}, 1},
    };
    Bytes manyKept;
    // Each kept header takes 0x3003 bytes and is well formed by itself. Five make 61455 bytes and
    // six make 73746, so the loop stops after six, when only their sum is too large.
    while (manyKept.size() < 0x10000) {
        const Bytes one = Kept(0x77, Bytes(0x3000, 'k'));
        manyKept.insert(manyKept.end(), one.begin(), one.end());
    }
    // The case is taken by value because the "many" row gets its kept headers replaced inside the
    // loop.
    for (HeaderCase headerCase : refused) {
        if (headerCase.name == "many") headerCase.kept = manyKept;
        SCOPED_TRACE(headerCase.name.substr(0, 8));
        EXPECT_EQ(-1, BuildLhaHeader(FieldsOf(headerCase), out.data()));
    }
}

}  // namespace
