// ARJ's methods, garble and headers: members of archives made by arj decode
// to their recorded CRCs, hand-made method-4 streams show its codes, the
// method-1 encoder's output decodes back and reaches as far as arj's
// dictionary (no farther), and damaged headers are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/arj/arj_records.h"
#include "archive/codec/arj/arj_codec.h"
#include "archive/codec/crc.h"
#include "archive/codec/lzh/lh5_encoder.h"
#include "foundation/system/byte_order.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/msb_bits.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, which the callers notice through their own
// checks on the members or bytes they expect.
Bytes ReadFixture(const std::string& name) {
    Bytes bytes;
    FILE* file = fopen((std::string(VEL_FIXTURES_DIR) + "/arj/" + name).c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

// The data are kept next to the result code, so whatever was written before a failure is returned
// with it.
struct Decoded {
    int32_t result;
    Bytes data;
};

// One machine and one window serve all decodes of the process, and the machine is never deleted.
// State from an earlier decode can therefore still be present, and DecodeBytes has to set input
// and decryptor anew each time.
DecodeMachine& Machine() {
    static uint8_t window[kDecodeWindowSize];
    static DecodeMachine* machine = new DecodeMachine(window);
    return *machine;
}

// Runs one member through the shared machine: input first, then the decryptor, then either a plain
// copy or the method's decoder. The stored path has no return value of its own here, so its
// outcome is fetched from the machine afterwards.
Decoded DecodeBytes(const Bytes& packed, int32_t method, int64_t size, PackedDecryptor* garble = nullptr) {
    MemorySource source(packed);
    MemorySink sink;
    DecodeMachine& m = Machine();
    m.BeginInput(&source, static_cast<int64_t>(packed.size()));
    // Set even when null, so that the garble of an earlier call, which may no longer exist, does
    // not stay attached to the shared machine.
    m.SetDecryptor(garble);
    int32_t result;
    if (method == kArjMethodStored) {
        m.CopyStored(size, &sink);
        result = m.Result();
    } else {
        result = DecodeArjMember(m, method, size, &sink);
    }
    return {result, sink.data};
}

struct Member {
    std::string path;
    ArjHeader header;
    Bytes packed;
};

// Every member of an archive, read as the archive class reads them.
std::vector<Member> ReadMembers(const Bytes& file, bool* endFound) {
    std::vector<Member> members;
    *endFound = false;
    // This one header is refilled for the main header and for each member, so a member takes a
    // copy of it.
    std::unique_ptr<ArjHeader> header(new ArjHeader);
    const int64_t size = static_cast<int64_t>(file.size());
    int64_t at = FindArjMainHeader(file.data(), size, size, header.get());
    if (at < 0) return members;
    // The main header has no packed data, so the first member starts right behind it.
    at += header->length;
    // Running out of bytes ends the loop with endFound still false; only a real end marker sets
    // it.
    while (at < size) {
        const int32_t verdict = ReadArjHeader(file.data() + at, size - at, header.get());
        if (verdict == kArjHeaderEnd) {
            *endFound = true;
            break;
        }
        // The packed size is checked against the bytes left before the data are copied, as a cut
        // file still announces the full size. The walk stops there and keeps the members read so
        // far.
        if (verdict != kArjHeaderRead || header->packedSize > static_cast<uint64_t>(size - at - header->length)) break;
        Member member;
        // The path is taken by its length, so the copy does not depend on a terminator.
        member.path.assign(reinterpret_cast<const char*>(header->path), static_cast<size_t>(header->pathLength));
        member.header = *header;
        const uint8_t* data = file.data() + at + header->length;
        member.packed.assign(data, data + header->packedSize);
        members.push_back(member);
        at += header->length + header->packedSize;
    }
    return members;
}

struct ExpectedMember {
    const char* path;
    uint32_t size;
    uint32_t crc;
};

TEST(ArjFixtures, MembersOfEveryMethodDecodeToTheirCrc) {
    InitArchiveCrcTables();
    // The order matters: member i of each archive is compared with entry i, and the method is
    // checked for entry 0 alone.
    const ExpectedMember kSetA[] = {{"TEXT.TXT", 42073, 0x74fd1204}, {"BINARY.BIN", 6000, 0xbe01d982}, {"EMPTY.TXT", 0, 0}};
    const struct {
        const char* file;
        int32_t method;
    } kCases[] = {{"arj_m0.arj", 0}, {"arj_m1.arj", 1}, {"arj_m2.arj", 2}, {"arj_m3.arj", 3}, {"arj_m4.arj", 4}};
    for (const auto& c : kCases) {
        bool end = false;
        const std::vector<Member> members = ReadMembers(ReadFixture(c.file), &end);
        EXPECT_TRUE(end) << c.file;
        ASSERT_EQ(members.size(), 3u) << c.file;
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            EXPECT_EQ(m.path, kSetA[i].path) << c.file;
            EXPECT_EQ(m.header.unpackedSize, kSetA[i].size) << c.file << " " << m.path;
            // The empty member has no data to decode; its path and size have been checked by now.
            if (m.header.unpackedSize == 0) continue;
            // Random bytes do not compress: arj stores them.
            if (i == 0) EXPECT_EQ(m.header.method, c.method) << c.file << " " << m.path;
            Decoded out = DecodeBytes(m.packed, m.header.method, m.header.unpackedSize);
            EXPECT_EQ(out.result, kCodecComplete) << c.file << " " << m.path;
            EXPECT_EQ(ComputeCrc32(out.data.data(), out.data.size()), kSetA[i].crc) << c.file << " " << m.path;
        }
    }
}

TEST(ArjFixtures, DirectoriesAndTheCommentAreRead) {
    bool end = false;
    const std::vector<Member> members = ReadMembers(ReadFixture("arj_dirs_comment.arj"), &end);
    EXPECT_TRUE(end);
    std::vector<std::string> paths;
    for (const Member& m : members) {
        paths.push_back(m.path);
        // A directory contributes its path only; it has no contents to decode or compare.
        if (m.header.fileType == kArjTypeDirectory) continue;
        Decoded out = DecodeBytes(m.packed, m.header.method, m.header.unpackedSize);
        // For an empty file the result code is not looked at, but the CRC of no bytes must still
        // equal the recorded one.
        if (m.header.unpackedSize > 0) EXPECT_EQ(out.result, kCodecComplete) << m.path;
        EXPECT_EQ(ComputeCrc32(out.data.data(), out.data.size()), m.header.crc) << m.path;
    }
    // Looks for each path anywhere in the list, so the order of the members and additional
    // directory entries do not matter.
    for (const char* expected : {"SUB/DEEP/NESTED.TXT", "SUB/SMALL.TXT", "EMPTY.TXT"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << expected;
    const Bytes file = ReadFixture("arj_dirs_comment.arj");
    std::unique_ptr<ArjHeader> main(new ArjHeader);
    // The expected position 0 also matters below, where the comment's offset is applied to the
    // start of the file.
    ASSERT_EQ(FindArjMainHeader(file.data(), static_cast<int64_t>(file.size()), static_cast<int64_t>(file.size()),
                                main.get()),
              0);
    const std::string comment(reinterpret_cast<const char*>(file.data() + main->commentOffset),
                              static_cast<size_t>(main->commentLength));
    EXPECT_EQ(comment, "ARJ fixture archive comment\r\nsecond line\r\n");
}

TEST(ArjFixtures, GarbledMembersNeedTheirPassword) {
    bool end = false;
    const std::vector<Member> members = ReadMembers(ReadFixture("arj_garbled_m1.arj"), &end);
    ASSERT_EQ(members.size(), 2u);
    // The third password is the first letter of the right one, so a key that merely begins
    // correctly must fail as well.
    const struct {
        const char* password;
        bool right;
    } kCases[] = {{"fixture1", true}, {"fixture2", false}, {"f", false}};
    for (const auto& c : kCases) {
        for (const Member& m : members) {
            ASSERT_TRUE(m.header.flags & kArjFlagGarbled);
            // Built anew for each member, because the modifier comes from that member's header and
            // the password has to start again at its first byte.
            ArjGarble garble(reinterpret_cast<const uint8_t*>(c.password), static_cast<int32_t>(strlen(c.password)),
                             m.header.garbleModifier);
            Decoded out = DecodeBytes(m.packed, m.header.method, m.header.unpackedSize, &garble);
            // Wrongly ungarbled data may or may not upset the decoder, so a match needs both a
            // complete decode and the right CRC.
            const bool matches = out.result == kCodecComplete &&
                                 ComputeCrc32(out.data.data(), out.data.size()) == m.header.crc;
            EXPECT_EQ(matches, c.right) << c.password << " " << m.path;
        }
    }
}

TEST(ArjFixtures, ACutArchiveHasNoEndMarker) {
    bool end = false;
    const std::vector<Member> members = ReadMembers(ReadFixture("arj_m1_truncated.arj"), &end);
    EXPECT_FALSE(end);
    // The cut may fall inside a later member, so only the first one is certain to be listed.
    ASSERT_GE(members.size(), 1u);
    EXPECT_EQ(members[0].path, "TEXT.TXT");
}

TEST(ArjGarble, EachByteIsXoredWithAPasswordBytePlusTheModifier) {
    const uint8_t password[] = {'a', 'b'};
    ArjGarble garble(password, 2, 3);
    // The zero bytes show the key stream itself: 0x64, 0x65 and 0x64 again as the two-byte
    // password repeats. The last two bytes show that it is XORed in: 0xFF becomes 0x9A and 1
    // becomes 0x65.
    uint8_t bytes[5] = {0, 0, 0, 0xFF, 1};
    garble.Apply(bytes, 5);
    const uint8_t expected[5] = {'a' + 3, 'b' + 3, 'a' + 3, static_cast<uint8_t>(0xFF ^ ('b' + 3)), 1 ^ ('a' + 3)};
    EXPECT_EQ(memcmp(bytes, expected, 5), 0);
    // The modifier's sum wraps at 8 bits.
    const uint8_t high[] = {0xF0};
    ArjGarble wrap(high, 1, 0x20);
    // 0xF0 + 0x20 is 0x110, of which 0x10 remains.
    uint8_t one = 0;
    wrap.Apply(&one, 1);
    EXPECT_EQ(one, 0x10);
    // No password keys nothing: the bytes stay, nothing past it is read.
    ArjGarble none(nullptr, 0, 7);
    uint8_t kept[3] = {1, 2, 3};
    none.Apply(kept, 3);
    // Using the modifier alone as the key would turn 1, 2, 3 into 6, 5, 4, with a sum of 15 and
    // not 6.
    EXPECT_EQ(kept[0] + kept[1] + kept[2], 6);
}

// Method-4 items as its reader takes them.
class FastBits : public MsbBits {
public:
    // A 0 bit announces a literal, followed by its eight bits.
    FastBits& Literal(uint8_t byte) {
        Put(0, 1).Put(byte, 8);
        return *this;
    }
    // A unary prefix counted from firstWidth up to lastWidth, then the bits
    // of the final width.
    FastBits& Unary(uint32_t value, int firstWidth, int lastWidth) {
        int width = firstWidth;
        uint32_t base = 0;
        // Each 1 bit skips all values of the current width and makes the next width one bit
        // larger. For distance 513 the value is 512: one step sets base to 512 and width to 10,
        // and the loop ends because 512 is below 512 + 1024.
        while (width < lastWidth && value >= base + (1u << width)) {
            base += 1u << width;
            ++width;
            Put(1, 1);
        }
        // At the last width the prefix cannot grow any more, so the reader needs no 0 bit to end
        // it. Writing one would shift all bits that follow.
        if (width < lastWidth) Put(0, 1);
        Put(value - base, width);
        return *this;
    }
    // A length of 2 would be coded as a single 0 bit, the same as a literal's flag, so matches
    // start at 3 and their first bit is 1. The widths reach up to length 2 + 127 + 127 = 256 and
    // distance 1 + 7680 + 8191 = 15,872.
    FastBits& Match(uint32_t length, uint32_t distance) { return Unary(length - 2, 0, 7).Unary(distance - 1, 9, 13); }
};

TEST(ArjFastMethod, UnaryCodesGiveLengthsAndDistances) {
    // The pairs sit on the edges of the code widths: distance 512 is the last with 9 bits and 513
    // the first with 10, 1536 the last with 10, 7680 the last with 12 and 7681 the first with 13.
    // Length 129 is the first with 7 bits, and 256 is the longest.
    const struct {
        uint32_t length;
        uint32_t distance;
    } kCases[] = {{3, 1}, {4, 2}, {10, 512}, {129, 513}, {130, 1536}, {256, 15872}, {255, 7680}, {5, 7681}};
    for (const auto& c : kCases) {
        // 15,872 bytes: the farthest reach; a literal 'x', padding, then the match.
        Bytes expected;
        FastBits b;
        // With as many literals as the distance, the match starts at the very first output byte,
        // the farthest it may reach back.
        const uint32_t lead = c.distance;
        for (uint32_t i = 0; i < lead; ++i) {
            // The i >> 8 term changes the pattern from one 256-byte block to the next; without it,
            // a distance wrong by 256 would copy the same bytes.
            const uint8_t byte = static_cast<uint8_t>(i * 7 + (i >> 8));
            b.Literal(byte);
            expected.push_back(byte);
        }
        b.Match(c.length, c.distance);
        // Copies one byte at a time, so a match longer than its distance repeats bytes it has just
        // produced, as {3, 1} does with a single byte.
        for (uint32_t i = 0; i < c.length; ++i) expected.push_back(expected[expected.size() - c.distance]);
        Decoded out = DecodeBytes(b.bytes, kArjMethodFastest, static_cast<int64_t>(expected.size()));
        EXPECT_EQ(out.result, kCodecComplete) << c.length << " " << c.distance;
        EXPECT_EQ(out.data, expected) << c.length << " " << c.distance;
    }
}

TEST(ArjFastMethod, DamagedStreamsEndWithAnError) {
    // The first stream codes length 129 (seven 1 bits, then seven zeros) and the full distance
    // prefix, but the 13 distance bits are missing. The second yields one of two wanted bytes. The
    // third reaches its size with two more bytes of input left.
    const struct {
        const char* what;
        Bytes packed;
        int64_t size;
    } kCases[] = {
        {"code cut inside its distance", FastBits().Literal('a').Put(0x7F, 7).Put(0, 7).Put(0xF, 4).bytes, 300},
        {"data end early", FastBits().Literal('a').bytes, 2},
        {"bytes left after the output", FastBits().Literal('a').Put(0, 16).bytes, 1},
    };
    for (const auto& c : kCases) {
        Decoded out = DecodeBytes(c.packed, kArjMethodFastest, c.size);
        EXPECT_EQ(out.result, kCodecDamaged) << c.what;
    }
}

Bytes RandomBytes(size_t n, uint32_t seed) {
    Bytes bytes(n);
    for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are used because the lowest bits of such a generator repeat after very few
        // steps, which would give the encoder matches to find.
        b = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

// Checks the encoder's reach from both sides: the longest distance it must use and the first one
// at which it must give up. It then runs a long input through the decoder for method 1 and back.
TEST(ArjEncoder, OutputDecodesBackAndReachesAsFarAsTheDictionary) {
    InitArchiveCrcTables();
    // The same encoder serves each case and the long text, so a run must not depend on what the
    // previous one left, even after it ended with kCodecStoreInstead.
    std::unique_ptr<Lh5Encoder> encoder(new Lh5Encoder(kArjEncoderShape));
    // A random block repeated at a distance: within the dictionary it packs
    // to about half; past it nothing repeats and the member is stored.
    const struct {
        // The second copy starts exactly block bytes after the first, so the block size is the
        // distance a match needs. kArjDictionaryBytes - 1 can still be reached,
        // kArjDictionaryBytes cannot.
        size_t block;
        int32_t expected;
    } kCases[] = {{8000, kCodecComplete}, {kArjDictionaryBytes - 1, kCodecComplete}, {kArjDictionaryBytes, kCodecStoreInstead}, {30000, kCodecStoreInstead}};
    for (const auto& c : kCases) {
        Bytes input = RandomBytes(c.block, static_cast<uint32_t>(c.block));
        const Bytes copy = input;
        input.insert(input.end(), copy.begin(), copy.end());
        MemoryUnpacked source(input, 0);
        MemoryPacked sink;
        ASSERT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(input.size()), &sink), c.expected) << c.block;
        // When the encoder asks for storing, the sink holds no finished stream to decode.
        if (c.expected != kCodecComplete) continue;
        // The first copy is random and hardly shrinks while the second becomes matches, so the
        // output is about half the input. The limit of 60 percent leaves room for the codes.
        EXPECT_LT(sink.packed.size(), input.size() * 6 / 10) << c.block;
        Decoded out = DecodeBytes(sink.packed, kArjMethodBest, static_cast<int64_t>(input.size()));
        EXPECT_EQ(out.result, kCodecComplete) << c.block;
        EXPECT_TRUE(out.data == input) << c.block;
    }
    // Text and a long run over several window slides.
    Bytes text;
    // The lines come to more than half a million bytes, with the numbers starting over every 977
    // lines.
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "line " + std::to_string(i % 977) + " of the sample text\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    // A long run of one byte makes overlapping matches of distance 1 possible, right after
    // ordinary text.
    text.insert(text.end(), 70000, 'z');
    MemoryUnpacked source(text, 777);
    MemoryPacked sink;
    ASSERT_EQ(encoder->EncodeLh5(&source, static_cast<int64_t>(text.size()), &sink), kCodecComplete);
    Decoded out = DecodeBytes(sink.packed, kArjMethodBest, static_cast<int64_t>(text.size()));
    EXPECT_EQ(out.result, kCodecComplete);
    EXPECT_TRUE(out.data == text);
}

// A header laid out by the builder, then changed by hand.
Bytes SampleHeader(const char* path) {
    ArjHeaderFields f = {};
    f.version = 11;
    f.minVersion = 1;
    f.flags = kArjFlagSlashes;
    f.method = 1;
    f.unpackedSize = 10;
    f.packedSize = 0;
    f.name = reinterpret_cast<const uint8_t*>(path);
    f.nameLength = static_cast<int32_t>(strlen(path));
    // The buffer has the largest header size while building and is then cut to the length the
    // builder returns, so the tests can address fields from the header's end.
    Bytes out(static_cast<size_t>(kArjMaxHeaderBytes));
    out.resize(static_cast<size_t>(BuildArjHeader(f, out.data())));
    return out;
}

// Recomputes the CRC behind the basic header, which starts at byte 4 and has its size at byte 2.
// Without this, a changed field would be refused for its CRC and the check meant by the case would
// not be reached.
void Reseal(Bytes* header) {
    const int32_t basic = ReadLe16(header->data() + 2);
    WriteLe32(header->data() + 4 + basic, ComputeCrc32(header->data() + 4, static_cast<size_t>(basic)));
}

TEST(ArjHeaders, DamagedHeadersAreRefused) {
    InitArchiveCrcTables();
    std::unique_ptr<ArjHeader> header(new ArjHeader);
    const struct {
        const char* what;
        // Each damage changes a good header in place. Cases that aim at a field covered by the CRC
        // reseal it; size limits, the id, the cut and the extended size behind the CRC need no new
        // one. For the missing terminator both closing zeros go, that of the name and that of the
        // empty comment.
        void (*damage)(Bytes*);
    } kCases[] = {
        {"first header size below 30", [](Bytes* h) { (*h)[4] = 29; Reseal(h); }},
        {"first header size past the zeros", [](Bytes* h) { (*h)[4] = static_cast<uint8_t>(ReadLe16(h->data() + 2) - 1); Reseal(h); }},
        {"basic size over 2600", [](Bytes* h) { WriteLe16(h->data() + 2, 2601); }},
        {"basic size below 32", [](Bytes* h) { WriteLe16(h->data() + 2, 31); }},
        {"wrong CRC", [](Bytes* h) { (*h)[10] ^= 1; }},
        {"extended header past the end", [](Bytes* h) { WriteLe16(h->data() + h->size() - 2, 40); }},
        {"no comment terminator", [](Bytes* h) { (*h)[4 + ReadLe16(h->data() + 2) - 2] = 'x'; (*h)[4 + ReadLe16(h->data() + 2) - 1] = 'y'; Reseal(h); }},
        {"wrong id", [](Bytes* h) { (*h)[1] = 0xEB; }},
        {"cut inside the basic header", [](Bytes* h) { h->resize(20); }},
    };
    for (const auto& c : kCases) {
        Bytes h = SampleHeader("NAME.TXT");
        // The header must read well before the damage, so that the refusal afterwards can be put
        // down to the change.
        ASSERT_EQ(ReadArjHeader(h.data(), static_cast<int64_t>(h.size()), header.get()), kArjHeaderRead);
        c.damage(&h);
        EXPECT_EQ(ReadArjHeader(h.data(), static_cast<int64_t>(h.size()), header.get()), kArjHeaderBad) << c.what;
    }
}

TEST(ArjHeaders, StoredPathsStayBelowTheTarget) {
    std::unique_ptr<ArjHeader> header(new ArjHeader);
    // Expected path and confined flag for each stored one. Dropping a "..", a "." or a drive sets
    // the flag; removing a leading or trailing slash or turning backslashes into slashes does not.
    // A dropped ".." does not take its parent along: "a/./../b" reads as "a/b".
    const struct {
        const char* stored;
        uint8_t flags;
        const char* read;
        bool confined;
    } kCases[] = {
        {"a/b.txt", kArjFlagSlashes, "a/b.txt", false},
        {"a\\b\\c.txt", 0, "a/b/c.txt", false},
        {"../../x", kArjFlagSlashes, "x", true},
        {"..\\x", 0, "x", true},
        {"/abs/x", kArjFlagSlashes, "abs/x", false},
        {"C:/x/y", kArjFlagSlashes, "x/y", true},
        {"a/./../b", kArjFlagSlashes, "a/b", true},
        {"DIR/", kArjFlagSlashes, "DIR", false},
    };
    for (const auto& c : kCases) {
        Bytes h = SampleHeader(c.stored);
        // Byte 8 of the header is its flags field. Clearing kArjFlagSlashes marks the path as
        // written with backslashes, and since the CRC covers this byte the header is resealed.
        h[8] = c.flags;
        Reseal(&h);
        ASSERT_EQ(ReadArjHeader(h.data(), static_cast<int64_t>(h.size()), header.get()), kArjHeaderRead) << c.stored;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(header->path), static_cast<size_t>(header->pathLength)), c.read)
            << c.stored;
        EXPECT_EQ(header->confined, c.confined) << c.stored;
    }
    // These paths name nothing to create. "a/.." is refused too: the ".." at its end is not
    // dropped to leave "a".
    for (const char* bad : {"/", "../", "a/..", "./", ""}) {
        Bytes h = SampleHeader(bad);
        EXPECT_EQ(ReadArjHeader(h.data(), static_cast<int64_t>(h.size()), header.get()), kArjHeaderBad) << bad;
    }
}

TEST(ArjHeaders, BuiltHeadersReadBackAndTheSizeLimitHolds) {
    std::unique_ptr<ArjHeader> header(new ArjHeader);
    const uint8_t extra[] = {1, 2, 3, 4};
    // One extended header as it lies in the file: a two-byte size of 3, three data bytes and the
    // four bytes of its CRC field.
    const uint8_t extended[] = {3, 0, 'a', 'b', 'c', 1, 2, 3, 4};
    ArjHeaderFields f = {};
    f.version = 6;
    f.minVersion = 1;
    f.host = kArjHostUnix;
    f.flags = kArjFlagSlashes | kArjFlagGarbled;
    f.method = 4;
    f.fileType = kArjTypeText;
    f.garbleModifier = 0x5A;
    f.timeStamp = 0x12345678;
    // Both sizes lie above the signed 32-bit range, so a conversion through a signed type would
    // show up in the comparisons below.
    f.packedSize = 0xFFFFFFF0u;
    f.unpackedSize = 0xFFFFFFFFu;
    f.crc = 0xCAFEBABE;
    f.fileMode = 0x81A4;
    f.hostData = 7;
    f.extra = extra;
    f.extraLength = 4;
    f.directoryPath = reinterpret_cast<const uint8_t*>("d/e/");
    f.directoryLength = 4;
    f.name = reinterpret_cast<const uint8_t*>("n.txt");
    f.nameLength = 5;
    f.comment = reinterpret_cast<const uint8_t*>("note");
    f.commentLength = 4;
    f.extended = extended;
    f.extendedLength = sizeof extended;
    Bytes out(static_cast<size_t>(kArjMaxHeaderBytes));
    const int32_t length = BuildArjHeader(f, out.data());
    // ArjHeaderLength must predict exactly what the builder writes.
    ASSERT_EQ(length, ArjHeaderLength(f));
    ASSERT_EQ(ReadArjHeader(out.data(), length, header.get()), kArjHeaderRead);
    EXPECT_EQ(header->length, length);
    EXPECT_EQ(header->packedSize, f.packedSize);
    EXPECT_EQ(header->unpackedSize, f.unpackedSize);
    EXPECT_EQ(header->crc, f.crc);
    EXPECT_EQ(header->fileMode, f.fileMode);
    EXPECT_EQ(header->garbleModifier, f.garbleModifier);
    // The directory "d/e/" takes four characters of the stored path, so the name starts at
    // position 4.
    EXPECT_EQ(header->namePosition, 4);
    EXPECT_EQ(header->extraLength, 4);
    EXPECT_EQ(memcmp(out.data() + header->extraOffset, extra, 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + header->commentOffset), 4), "note");
    EXPECT_EQ(header->extendedLength, static_cast<int32_t>(sizeof extended));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header->path), static_cast<size_t>(header->pathLength)), "d/e/n.txt");
    // The basic header may hold 2,600 bytes: a comment that passes it refuses the header.
    std::string comment(2600 - 32 - 4 - 9, 'c');
    // 30 fixed bytes, 4 extra, 9 of path, 2,555 of comment and two terminators make exactly 2,600,
    // which is still accepted.
    f.comment = reinterpret_cast<const uint8_t*>(comment.data());
    f.commentLength = static_cast<int32_t>(comment.size());
    EXPECT_GT(BuildArjHeader(f, out.data()), 0);
    comment += 'c';
    // Appending may move the string's storage, so the pointer has to be taken again along with the
    // length.
    f.comment = reinterpret_cast<const uint8_t*>(comment.data());
    f.commentLength = static_cast<int32_t>(comment.size());
    EXPECT_EQ(BuildArjHeader(f, out.data()), -1);
}

TEST(ArjHeaders, TheMainHeaderIsFoundBehindFalseCandidates) {
    InitArchiveCrcTables();
    const Bytes archive = ReadFixture("arj_m0.arj");
    ASSERT_FALSE(archive.empty());
    std::unique_ptr<ArjHeader> header(new ArjHeader);
    // In each case the expected position is the length of the stub. The second stub's size bytes
    // are valid but its CRC is not. The third ends in 0x60, directly before the real id. The
    // fourth has a 0x60 in front of an id, so the search must not skip the second one.
    const struct {
        const char* what;
        Bytes stub;
        int64_t expected;
    } kCases[] = {
        {"no stub", {}, 0},
        {"candidate with a wrong CRC", {'M', 'Z', 0x60, 0xEA, 40, 0, 1, 2, 3}, 9},
        {"candidate with a size too small", {0x60, 0xEA, 5, 0, 0x60}, 5},
        {"id split by the candidate", {0x60, 0x60, 0xEA, 0x21, 0}, 5},
    };
    for (const auto& c : kCases) {
        Bytes file = c.stub;
        file.insert(file.end(), archive.begin(), archive.end());
        const int64_t size = static_cast<int64_t>(file.size());
        EXPECT_EQ(FindArjMainHeader(file.data(), size, size, header.get()), c.expected) << c.what;
    }
    // A stub of overlapping candidates that each claim a whole 2,600-byte
    // header: checking every one would cost 64 MB of CRC work, so the
    // search gives up before the real header behind them.
    Bytes hostile;
    // 0x18000 bytes make 24,576 candidates of four bytes each, and the size bytes 0x28, 0x0A read
    // as 2,600.
    while (hostile.size() < 0x18000) {
        const uint8_t candidate[] = {0x60, 0xEA, 0x28, 0x0A};
        hostile.insert(hostile.end(), candidate, candidate + 4);
    }
    hostile.insert(hostile.end(), archive.begin(), archive.end());
    const int64_t size = static_cast<int64_t>(hostile.size());
    // The intact archive does follow, so -1 shows that the search stopped at its limit and did not
    // run out of input.
    EXPECT_EQ(FindArjMainHeader(hostile.data(), size, size, header.get()), -1);
}

} // namespace
