// The gzip header and trailer records: every optional part found where the
// flags put it, the header CRC checked, reserved bits and cut headers
// refused, and headers built from parts reading back as those parts.
#include "archive/gzip/gzip_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/codec/crc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A header assembled byte by byte, independent of the builder.
Bytes HandHeader(uint8_t flags, const std::string& extra, const std::string& name, const std::string& comment,
                 bool goodCrc = true) {
    // The ten fixed bytes: identification, method 8, the flags at index 3, four bytes of time with
    // the lowest first (F2 A4 52 3A reads as 0x3A52A4F2), then the extra flags 2 and the system 3.
    // Tests patch bytes of the result by these positions.
    Bytes h = {0x1F, 0x8B, 8, flags, 0xF2, 0xA4, 0x52, 0x3A, 2, 3};
    // The parts must follow in this order: extra, name, comment, CRC. A string whose flag is clear
    // is ignored, and the extra data gets its own length in front, low byte first.
    if (flags & kGzipFlagExtra) {
        h.push_back(static_cast<uint8_t>(extra.size()));
        h.push_back(static_cast<uint8_t>(extra.size() >> 8));
        h.insert(h.end(), extra.begin(), extra.end());
    }
    if (flags & kGzipFlagName) {
        h.insert(h.end(), name.begin(), name.end());
        h.push_back(0);
    }
    if (flags & kGzipFlagComment) {
        h.insert(h.end(), comment.begin(), comment.end());
        h.push_back(0);
    }
    if (flags & kGzipFlagHeaderCrc) {
        // The CRC covers every byte added so far, so this step has to stay last. The low 16 bits
        // of the CRC-32 are what the header keeps.
        uint32_t crc = ComputeCrc32(h.data(), h.size()) & 0xFFFF;
        // Flipping a single bit is enough to make the stored value differ from the computed one.
        if (!goodCrc) crc ^= 0x0100;
        h.push_back(static_cast<uint8_t>(crc));
        h.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return h;
}

// Copies by length, so zeros inside a part survive. Nothing checks the range: offset and length
// must lie within h, which is why callers first assert that the parse succeeded.
std::string Part(const Bytes& h, int32_t offset, int32_t length) {
    return std::string(h.begin() + offset, h.begin() + offset + length);
}

TEST(GzipHeader, FindsEveryPartTheFlagsAnnounce) {
    const uint8_t all = kGzipFlagText | kGzipFlagHeaderCrc | kGzipFlagExtra | kGzipFlagName | kGzipFlagComment;
    // The strings with zeros inside pass their length, or they would end at the first zero. A set
    // name flag with an empty name still puts one zero byte in the header, and the encrypted flag
    // must not keep the name from being found.
    struct Case {
        uint8_t flags;
        std::string extra, name, comment;
    } cases[] = {
        {0, "", "", ""},
        {kGzipFlagName, "", "notes.txt", ""},
        {kGzipFlagName, "", "", ""},
        {kGzipFlagExtra, std::string("AP\x04\x00\x01\x02\x03\x04", 8), "", ""},
        {kGzipFlagComment | kGzipFlagHeaderCrc, "", "", "a comment"},
        {all, std::string("ZZ\x00\x00", 4), "dir/a.txt", "c"},
        {kGzipFlagEncrypted | kGzipFlagName, "", "secret", ""},
    };
    for (const Case& c : cases) {
        Bytes h = HandHeader(c.flags, c.extra, c.name, c.comment);
        // Taken before the extra bytes are appended, so that a parser running on into the data
        // behind the header reports a different length.
        const int32_t length = static_cast<int32_t>(h.size());
        h.insert(h.end(), {0x03, 0x00, 0xAA});  // data behind the header
        GzipHeader header;
        ASSERT_EQ(ParseGzipHeader(h.data(), static_cast<int32_t>(h.size()), &header), kGzipHeaderRead) << int(c.flags);
        EXPECT_EQ(header.headerLength, length) << int(c.flags);
        EXPECT_EQ(header.flags, c.flags);
        EXPECT_EQ(header.mtime, 0x3A52A4F2u);
        EXPECT_EQ(header.extraFlags, 2);
        EXPECT_EQ(header.os, 3);
        if (c.flags & kGzipFlagExtra) {
            // The parsed extra part includes its two length bytes: 8 bytes of data give an
            // extraLength of 10, and the data starts at offset 2 within the part.
            EXPECT_EQ(header.extraLength, static_cast<int32_t>(c.extra.size()) + 2);
            EXPECT_EQ(Part(h, header.extraOffset + 2, header.extraLength - 2), c.extra);
        } else {
            EXPECT_EQ(header.extraLength, 0);
        }
        // The name's length leaves out its closing zero while the comment's counts it: "notes.txt"
        // gives 9, the comment "c" gives 2.
        if (c.flags & kGzipFlagName) EXPECT_EQ(Part(h, header.nameOffset, header.nameLength), c.name);
        if (c.flags & kGzipFlagComment) {
            EXPECT_EQ(Part(h, header.commentOffset, header.commentLength), c.comment + std::string(1, '\0'));
        } else {
            EXPECT_EQ(header.commentLength, 0);
        }
    }
}

TEST(GzipHeader, RefusesWhatGzipRefuses) {
    const uint8_t all = kGzipFlagHeaderCrc | kGzipFlagExtra | kGzipFlagName | kGzipFlagComment;
    const Bytes good = HandHeader(all, "XY", "name", "comment");
    Bytes reserved40 = HandHeader(kGzipFlagName, "", "n", "");
    // The flags are patched after building. Neither of these two headers carries a CRC, so the
    // reserved bit is their one defect.
    reserved40[3] |= 0x40;
    Bytes reserved80 = HandHeader(0, "", "", "");
    reserved80[3] |= 0x80;
    Bytes notGzip = good;
    // This header does have a CRC, which no longer fits after the change. The expected verdict
    // therefore also demands that the identification is judged before the CRC.
    notGzip[1] = 0x8C;
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t verdict;
    } cases[] = {
        {"wrong header CRC", HandHeader(all, "XY", "name", "comment", false), kGzipHeaderBadCrc},
        {"reserved 0x40", reserved40, kGzipHeaderReserved},
        {"reserved 0x80", reserved80, kGzipHeaderReserved},
        {"other identification", notGzip, kGzipHeaderNotGzip},
    };
    for (const Case& c : cases) {
        GzipHeader header;
        EXPECT_EQ(ParseGzipHeader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &header), c.verdict) << c.name;
    }
    // Cut anywhere before its end, the header is short, never read.
    for (size_t cut = 2; cut < good.size(); ++cut) {
        // The whole header takes 29 bytes: 10 fixed, 4 extra, 5 name, 8 comment and 2 CRC. The
        // cuts thus end inside each part in turn, the last one, at 28, between the two CRC bytes.
        GzipHeader header;
        EXPECT_EQ(ParseGzipHeader(good.data(), static_cast<int32_t>(cut), &header), kGzipHeaderShort) << cut;
    }
}

TEST(GzipHeader, BuiltHeadersReadBackAsTheirParts) {
    // Unlike in HandHeader, the extra part given to the builder starts with its own length: 6, for
    // "AB", two size bytes and "xy". The literal is split because A and B are hex digits and would
    // otherwise be read as part of the \x00 escape.
    const std::string extra("\x06\x00" "AB\x02\x00xy", 8);
    const std::string comment("kept comment", 13);  // with its zero
    for (uint8_t flags : {uint8_t(0), uint8_t(kGzipFlagHeaderCrc), uint8_t(kGzipFlagHeaderCrc | kGzipFlagText)}) {
        for (bool named : {false, true}) {
            GzipHeaderParts parts = {};
            parts.id2 = kGzipId2;
            parts.method = kGzipMethodDeflate;
            parts.flags = flags;
            parts.mtime = 1234567890;
            parts.extra = reinterpret_cast<const uint8_t*>(extra.data());
            parts.extraLength = static_cast<int32_t>(extra.size());
            // The name and its length are filled in either way, so hasName alone decides whether
            // the header gets a name.
            parts.hasName = named;
            parts.name = reinterpret_cast<const uint8_t*>("dir/file.txt");
            parts.nameLength = 12;
            parts.comment = reinterpret_cast<const uint8_t*>(comment.data());
            parts.commentLength = static_cast<int32_t>(comment.size());
            const int32_t size = GzipHeaderSize(parts);
            // A refused set of parts gives -1, which must not reach the cast to size_t below.
            ASSERT_GT(size, 0);
            Bytes out(static_cast<size_t>(size));
            ASSERT_EQ(BuildGzipHeader(parts, out.data()), size);
            GzipHeader header;
            ASSERT_EQ(ParseGzipHeader(out.data(), size, &header), kGzipHeaderRead) << int(flags) << named;
            EXPECT_EQ(header.headerLength, size);
            EXPECT_EQ(header.mtime, 1234567890u);
            EXPECT_EQ(Part(out, header.extraOffset, header.extraLength), extra);
            EXPECT_EQ(Part(out, header.commentOffset, header.commentLength), comment);
            EXPECT_EQ((header.flags & kGzipFlagName) != 0, named);
            if (named) EXPECT_EQ(Part(out, header.nameOffset, header.nameLength), "dir/file.txt");
            // Masked, because the built header also carries flags for the parts it holds, which
            // were not in parts.flags.
            EXPECT_EQ(header.flags & (kGzipFlagHeaderCrc | kGzipFlagText), flags);
        }
    }
}

TEST(GzipHeader, PartsTheLayoutCannotHoldAreRefused) {
    const std::string badExtra("\x05\x00" "AB", 4);     // claims 5 bytes, has 2
    // Read back, the name would end at its inner zero, as "a", and the "b" would be taken for
    // whatever comes next.
    const std::string zeroName("a\0b", 3);
    const std::string openComment("no zero");
    struct Case {
        const char* name;
        std::string extra, nameBytes, comment;
        bool hasName;
    } cases[] = {
        {"extra length differs", badExtra, "", "", false},
        {"name with a zero", "", zeroName, "", true},
        {"comment without its zero", "", "", openComment, false},
    };
    // Each case breaks one part and leaves the others empty, so the refusal can be pinned to that
    // part.
    for (const Case& c : cases) {
        GzipHeaderParts parts = {};
        parts.id2 = kGzipId2;
        parts.method = kGzipMethodDeflate;
        parts.extra = reinterpret_cast<const uint8_t*>(c.extra.data());
        parts.extraLength = static_cast<int32_t>(c.extra.size());
        parts.hasName = c.hasName;
        parts.name = reinterpret_cast<const uint8_t*>(c.nameBytes.data());
        parts.nameLength = static_cast<int32_t>(c.nameBytes.size());
        parts.comment = reinterpret_cast<const uint8_t*>(c.comment.data());
        parts.commentLength = static_cast<int32_t>(c.comment.size());
        EXPECT_EQ(GzipHeaderSize(parts), -1) << c.name;
    }
}

TEST(GzipTrailer, SizeFieldHoldsTheSizeModulo4GiB) {
    uint8_t bytes[kGzipTrailerSize];
    BuildGzipTrailer({0xDEADBEEF, 0x12345678}, bytes);
    GzipTrailer trailer;
    ParseGzipTrailer(bytes, &trailer);
    EXPECT_EQ(trailer.crc, 0xDEADBEEFu);
    EXPECT_EQ(trailer.isize, 0x12345678u);
    // The low 32 bits of the size decide: 2^32 + 5 and 3 * 2^32 + 5 both match 5, and 2^32 itself
    // matches 0. The literal 0xFFFFFFFF is unsigned and widens to 4294967295, not to -1.
    struct Case {
        uint32_t isize;
        int64_t size;
        int matches;
    } cases[] = {
        {0, 0, 1},
        {5, (int64_t(1) << 32) + 5, 1},
        {5, (int64_t(3) << 32) + 5, 1},
        {5, 6, 0},
        {0xFFFFFFFF, 0xFFFFFFFF, 1},
        {0, int64_t(1) << 32, 1},
        {0, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GzipSizeMatches(c.isize, c.size), c.matches) << c.size;
}

}  // namespace

TEST(GzipTrailer, OnlyASizeADeflateStreamOfTheBytesInFrontCanHoldPassesForTheTrailer) {
    // The limit of 1032 comes from deflate's longest match, 258 bytes, which costs at least 2
    // bits, so one packed byte yields at most 4 * 258. In the last row 2^23 packed bytes could
    // unpack to over 8 * 10^9 bytes, past 2^32, so a size field of 7 may stand for 2^32 + 7 and
    // has to pass.
    struct Case {
        const char* what;
        uint32_t crc;
        uint32_t isize;
        int64_t packed;
        int fits;
    } cases[] = {
        {"text packed a third", 0x1234, 30000, 10000, 1},
        {"stored data", 0x1234, 65535, 65535 + 5, 1},
        {"the most deflate expands", 0x1234, 1032 * 1000, 1000, 1},
        {"more than deflate expands", 0x1234, 1032 * 1000 + 1, 1000, 0},
        {"far more bytes than the size needs", 0x1234, 100, 5000, 0},
        {"an empty member", 0, 0, 2, 1},
        {"zero padding behind a member", 0, 0, 5000, 0},
        {"no stream at all", 0x1234, 1, 1, 0},
        {"a stream long enough to wrap", 0x1234, 7, int64_t(1) << 23, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GzipTrailerFitsStream({c.crc, c.isize}, c.packed), c.fits) << c.what;
}

TEST(GzipHeader, AFurtherMemberBeginsWithTheIdMethodAndNoReservedFlag) {
    // Both 0x8B and 0x9E are accepted as the second byte. Each refused row differs from the first
    // row in one byte, so every check is tested by itself.
    struct Case {
        uint8_t bytes[kGzipMemberStartBytes];
        int starts;
    } cases[] = {
        {{0x1F, 0x8B, 8, 0}, 1},
        {{0x1F, 0x9E, 8, kGzipFlagName}, 1},
        {{0x1F, 0x8B, 7, 0}, 0},
        {{0x1F, 0x8C, 8, 0}, 0},
        {{0x1E, 0x8B, 8, 0}, 0},
        {{0x1F, 0x8B, 8, 0x40}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MayStartGzipMember(c.bytes), c.starts) << int(c.bytes[1]) << int(c.bytes[3]);
}
