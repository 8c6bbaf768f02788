// The RAR decoders and ciphers on the packed data of real archives: every
// member's output must match its stored size and CRC.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar_codec.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/rar20_stream.h"
#include "tests/codec/support/rar_members.h"

namespace {

struct FixtureCase {
    const char* file;
    const char* password; // null: none
    const char* member;
    uint32_t crc;
};

const FixtureCase kFixtureCases[] = {
    {"BoatModernEnglish-regular-unpack15-win.rar", nullptr, "BoatModernEnglish.wav", 0x82d2ed89},
    {"BoatModernEnglish-regular-unpack15-win.rar", nullptr, "LICENSE.txt", 0x8eaf20c4},
    {"rar15-comment.rar", nullptr, "FILE1.TXT", 0xe27f07a9},
    {"BoatModernEnglish-audio-text-unpack20.rar", nullptr, "BoatModernEnglish.wav", 0x82d2ed89},
    {"rar20-password-compressed.rar", "password", "SECRET.TXT", 0x967e05a2},
    {"rar202-comment-psw.rar", "password", "FILE1.TXT", 0x7a197dba},
    {"rar202-comment-psw.rar", "password", "FILE2.TXT", 0x785fc3e3},
};

bool NameEndsWith(const std::string& name, const char* tail) {
    size_t n = std::strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
}

TEST(RarDecode, FixtureMembersMatchTheirStoredCrc) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.member);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadWholeFile(RarFixturePath(c.file), &file)) << "fixture missing";
        bool found = false;
        RarDecoder decoder;
        ASSERT_TRUE(decoder.Ready());
        for (const RarTestMember& member : ReadRarTestMembers(file)) {
            if (member.method == kRarMethodStored) continue;
            std::vector<uint8_t> out;
            int32_t result = DecodeTestMember(decoder, member, c.password, &out);
            if (!NameEndsWith(member.name, c.member)) continue;
            found = true;
            EXPECT_EQ(kCodecComplete, result);
            EXPECT_EQ(member.unpackedSize, out.size());
            EXPECT_EQ(c.crc, member.crc);
            EXPECT_EQ(c.crc, ComputeCrc32(out.data(), out.size()));
            EXPECT_EQ(c.crc, decoder.Crc());
        }
        EXPECT_TRUE(found);
    }
}

std::vector<RarTestMember> FixtureMembers(const char* name) {
    std::vector<uint8_t> file;
    EXPECT_TRUE(ReadWholeFile(RarFixturePath(name), &file)) << name << ": fixture missing";
    return ReadRarTestMembers(file);
}

// A wrong password is not seen by the ciphers: the data decode as damage or
// to the wrong bytes, never to the right CRC.
TEST(RarDecode, WrongPasswordNeverGivesTheStoredCrc) {
    const char* const kFiles[] = {"rar20-password-compressed.rar", "rar202-comment-psw.rar"};
    const char* const kPasswords[] = {"Password", "passwor", "password1", ""};
    for (const char* file : kFiles) {
        for (const RarTestMember& member : FixtureMembers(file)) {
            for (const char* password : kPasswords) {
                SCOPED_TRACE(std::string(file) + " / " + password);
                RarDecoder decoder;
                std::vector<uint8_t> out;
                int32_t result = DecodeTestMember(decoder, member, password, &out);
                EXPECT_FALSE(result == kCodecComplete && decoder.Crc() == member.crc);
            }
        }
    }
}

// A match that reaches before the member's first byte copies the cleared
// window: the member fails its CRC, and never writes more than its size.
TEST(RarDecode, DistanceBeforeTheStreamFailsTheCrc) {
    std::vector<RarTestMember> members = FixtureMembers("void-dist-v20.rar");
    ASSERT_FALSE(members.empty());
    for (const RarTestMember& member : members) {
        RarDecoder decoder;
        std::vector<uint8_t> out;
        int32_t result = DecodeTestMember(decoder, member, nullptr, &out);
        EXPECT_FALSE(result == kCodecComplete && decoder.Crc() == member.crc);
        EXPECT_LE(out.size(), member.unpackedSize);
    }
}

// A stored member of version 15 is decrypted as the machine reads it.
TEST(RarDecode, Rar15CipherDecryptsTheStoredFixture) {
    std::vector<RarTestMember> members = FixtureMembers("rar15-password-stored.rar");
    ASSERT_EQ(1u, members.size());
    const RarTestMember& member = members[0];
    ASSERT_EQ(kRarMethodStored, member.method);
    struct Case {
        const char* password;
        bool matches;
    };
    const Case kCases[] = {{"password", true}, {"passworD", false}, {"", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.password);
        RarMemberCipher ciphers;
        PackedDecryptor* decryptor = MakeRarDecryptor(ciphers, member.unpackVersion,
                                                      reinterpret_cast<const uint8_t*>(c.password),
                                                      static_cast<int32_t>(std::strlen(c.password)));
        std::unique_ptr<uint8_t[]> window(new uint8_t[kDecodeWindowSize]());
        std::unique_ptr<DecodeMachine> m(new DecodeMachine(window.get()));
        MemorySource source(member.packed);
        MemorySink sink;
        m->BeginInput(&source, static_cast<int64_t>(member.packed.size()));
        m->SetDecryptor(decryptor);
        m->CopyStored(member.unpackedSize, &sink);
        EXPECT_EQ(kCodecComplete, m->Result());
        EXPECT_EQ(c.matches, m->crc.Get() == member.crc);
    }
}

// The version-20 cipher: a block decrypts to what it was encrypted from,
// when both sides start from the same key; every password byte up to the
// bound changes the key, bytes beyond it do not.
TEST(RarCipher, Rar20KeyUsesThePasswordUpToItsBound) {
    std::vector<uint8_t> longPassword(200);
    for (size_t i = 0; i < longPassword.size(); ++i) longPassword[i] = static_cast<uint8_t>('a' + i % 26);
    struct Case {
        int32_t length;
        int32_t otherLength;
        bool sameKey;
    };
    const Case kCases[] = {
        {7, 8, false},     // odd length: the pair with the following zero byte
        {17, 16, false},   // two key blocks
        {127, 126, false}, // the last byte read
        {128, 127, true},  // bytes past the bound are not read
        {200, 127, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        Rar20Cipher a;
        Rar20Cipher b;
        a.SetKey(longPassword.data(), c.length);
        b.SetKey(longPassword.data(), c.otherLength);
        bool same = std::memcmp(a.key, b.key, sizeof a.key) == 0 &&
                    std::memcmp(a.substitution, b.substitution, sizeof a.substitution) == 0;
        EXPECT_EQ(c.sameKey, same);
        uint8_t block[16];
        for (int i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(i * 37);
        uint8_t original[16];
        std::memcpy(original, block, sizeof block);
        Rar20Cipher encrypt;
        Rar20Cipher decrypt;
        encrypt.SetKey(longPassword.data(), c.length);
        decrypt.SetKey(longPassword.data(), c.length);
        for (int round = 0; round < 3; ++round) {
            encrypt.EncryptBlock(block);
            EXPECT_NE(0, std::memcmp(block, original, sizeof block));
            decrypt.DecryptBlock(block);
            EXPECT_EQ(0, std::memcmp(block, original, sizeof block));
        }
    }
}

TEST(RarDecode, Rar20EncryptedSizeNotOfWholeBlocksIsDamaged) {
    std::vector<RarTestMember> members = FixtureMembers("rar20-password-compressed.rar");
    ASSERT_EQ(1u, members.size());
    RarTestMember member = members[0];
    ASSERT_EQ(0u, member.packed.size() % 16);
    member.packed.pop_back();
    RarDecoder decoder;
    std::vector<uint8_t> out;
    EXPECT_EQ(kCodecDamaged, DecodeTestMember(decoder, member, "password", &out));
    EXPECT_TRUE(out.empty());
}

int32_t DecodeVersion20(RarDecoder& decoder, const std::vector<uint8_t>& packed, size_t size, bool solid,
                        std::vector<uint8_t>* out) {
    return DecodeTestMember(decoder, MakeTestMember(kRarUnpackVersion20, packed, size, solid, false), nullptr, out);
}

// Literals and matches of every kind of the version-20 main code, near and
// up to 1 MB back, with the length bonuses of far distances.
TEST(RarDecode, Rar20MatchesReachTheWholeWindow) {
    Rar20Stream st;
    st.Tables(false);
    uint32_t seed = 5;
    const size_t kHistory = 1000000;
    for (size_t i = 0; i < kHistory; ++i) {
        seed = seed * 1103515245u + 12345u;
        st.Literal(static_cast<uint8_t>(seed >> 16));
    }
    struct MatchCase {
        uint32_t distance;
        uint32_t length;
    };
    const MatchCase kMatches[] = {{1, 3}, {300, 10}, {8192, 5}, {0x40000, 6}, {999999, 200}, {1000000, 259}};
    for (const MatchCase& c : kMatches) st.Match(c.distance, c.length);
    // Repeat the last match (its distance enters the ring again), then the
    // third last distance of the ring with a repeat length, then a short
    // match.
    st.Symbol(256);
    st.Copy(1000000, 259);
    st.Symbol(259);
    st.bits.Put(4, 5); // repeat length code 4: 4 + 2, + 3 for beyond 0x3FFFF
    st.Copy(999999, 9);
    st.Symbol(263);
    st.bits.Put(5, 3); // short distance base 8 + 1 + 5
    st.Copy(14, 2);
    std::vector<uint8_t> packed = st.bits.Finish();
    RarDecoder decoder;
    std::vector<uint8_t> out;
    EXPECT_EQ(kCodecComplete, DecodeVersion20(decoder, packed, st.expected.size(), false, &out));
    ASSERT_EQ(st.expected.size(), out.size());
    size_t firstDifference = 0;
    while (firstDifference < out.size() && out[firstDifference] == st.expected[firstDifference]) ++firstDifference;
    EXPECT_EQ(out.size(), firstDifference);
}

// A solid member starts with the tables the previous member left, including
// those its look-ahead read behind the output; without the chain it fails.
TEST(RarDecode, Rar20SolidMemberTakesTheTablesOfTheLookAhead) {
    Rar20Stream first;
    first.Tables(false);
    for (const char* t = "abcabcabc"; *t; ++t) first.Literal(static_cast<uint8_t>(*t));
    first.NewTables();
    first.Tables(true, 10);
    Rar20Stream second;
    second.TakeTablesOf(first);
    for (const char* t = "xyz"; *t; ++t) second.Literal(static_cast<uint8_t>(*t));
    second.Match(3, 6);
    std::vector<uint8_t> packed1 = first.bits.Finish();
    std::vector<uint8_t> packed2 = second.bits.Finish();
    RarDecoder decoder;
    std::vector<uint8_t> out;
    ASSERT_EQ(kCodecComplete, DecodeVersion20(decoder, packed1, first.expected.size(), false, &out));
    EXPECT_TRUE(out == first.expected);
    ASSERT_EQ(kCodecComplete, DecodeVersion20(decoder, packed2, second.expected.size(), true, &out));
    EXPECT_TRUE(out == second.expected);
    // After a reset the member has no tables to go on with.
    decoder.Reset();
    int32_t result = DecodeVersion20(decoder, packed2, second.expected.size(), true, &out);
    EXPECT_FALSE(result == kCodecComplete && out == second.expected);
}

// Runs of bit lengths: a repeat with no length before it is damage; a run
// past the last code is cut there and the block goes on.
TEST(RarDecode, Rar20BitLengthRuns) {
    struct Case {
        const char* name;
        bool repeatFirst;
        int32_t result;
    };
    const Case kCases[] = {{"repeat code first", true, kCodecDamaged}, {"zeros past the end", false, kCodecComplete}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rar20Stream st;
        st.bits.Put(0, 2);
        for (int i = 0; i < 19; ++i) st.bits.Put(5, 4);
        if (c.repeatFirst) {
            st.BitLengthSymbol(16);
            st.bits.Put(0, 2);
        }
        // 9-bit main codes for the literals, then 138 zeros from a run of
        // 18 for the rest (76 codes are left: the run is cut).
        int sent = c.repeatFirst ? 3 : 0;
        for (int i = sent; i < 298; ++i) st.BitLengthSymbol(9);
        st.BitLengthSymbol(18);
        st.bits.Put(127, 7);
        for (const char* t = "lengths"; *t; ++t) st.Literal(static_cast<uint8_t>(*t));
        std::vector<uint8_t> packed = st.bits.Finish();
        RarDecoder decoder;
        std::vector<uint8_t> out;
        EXPECT_EQ(c.result, DecodeVersion20(decoder, packed, st.expected.size(), false, &out));
        if (c.result == kCodecComplete) {
            EXPECT_TRUE(out == st.expected);
        }
    }
}

// The member's packed data must hold its output: cut short (by the
// encoder's closing byte and one more) it is damaged; in version 15 also
// trailing data of 16 bits or more are.
TEST(RarDecode, PackedDataMustEndWithTheOutput) {
    RarEncoder encoder;
    std::vector<uint8_t> text(5000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>("solid state "[i % 12] + i / 700);
    MemoryUnpacked source(text, 0);
    MemoryPacked sink;
    ASSERT_EQ(kCodecComplete, encoder.EncodeMember(&source, static_cast<int64_t>(text.size()), &sink, nullptr, false));
    struct Case {
        const char* name;
        int trim;  // bytes cut off the end
        int extra; // bytes added
        int32_t result;
    };
    const Case kCases[] = {{"whole", 0, 0, kCodecComplete},
                           {"cut short", 2, 0, kCodecDamaged},
                           {"two bytes more", 0, 2, kCodecDamaged}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RarTestMember member;
        member.unpackVersion = kRarUnpackVersion15;
        member.method = kRarMethodNormal;
        member.unpackedSize = static_cast<uint32_t>(text.size());
        member.packed = sink.packed;
        member.packed.resize(member.packed.size() - static_cast<size_t>(c.trim));
        member.packed.insert(member.packed.end(), static_cast<size_t>(c.extra), 0xA5);
        RarDecoder decoder;
        std::vector<uint8_t> out;
        EXPECT_EQ(c.result, DecodeTestMember(decoder, member, nullptr, &out));
    }
}

// An empty member: version 15 reads the 16-bit end check, so a whole byte
// of packed data may follow and two may not; version 20 checks no end.
TEST(RarDecode, EmptyMemberEndCheck) {
    struct Case {
        int32_t version;
        size_t packedBytes;
        int32_t result;
    };
    const Case kCases[] = {
        {kRarUnpackVersion15, 0, kCodecComplete},  {kRarUnpackVersion15, 1, kCodecComplete},
        {kRarUnpackVersion15, 2, kCodecDamaged},   {kRarUnpackVersion20, 0, kCodecComplete},
        {kRarUnpackVersion20, 40, kCodecComplete},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.packedBytes);
        RarDecoder decoder;
        std::vector<uint8_t> out;
        std::vector<uint8_t> packed(c.packedBytes, 0x5A);
        EXPECT_EQ(c.result, DecodeTestMember(decoder, MakeTestMember(c.version, packed, 0, false, false), nullptr, &out));
        EXPECT_TRUE(out.empty());
    }
}

// Versions and methods without a decoder here end as damaged data, and the
// next member starts a new stream.
TEST(RarDecode, OtherVersionsAndMethodsAreRefused) {
    struct Case {
        int32_t version;
        uint8_t method;
    };
    const Case kCases[] = {{29, kRarMethodNormal}, {14, kRarMethodNormal}, {26, kRarMethodNormal},
                           {kRarUnpackVersion15, kRarMethodStored}, {kRarUnpackVersion20, 0x36}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << static_cast<int>(c.method));
        RarDecoder decoder;
        RarTestMember member = MakeTestMember(c.version, std::vector<uint8_t>(8, 0), 4, false, false);
        member.method = c.method;
        std::vector<uint8_t> out;
        EXPECT_EQ(kCodecDamaged, DecodeTestMember(decoder, member, nullptr, &out));
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
