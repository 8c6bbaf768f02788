// The RAR decoders and ciphers on the packed data of real archives: every
// member's output must match its stored size and CRC.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "archive/codec/crc.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/rar/rar_codec.h"
#include "tests/codec/support/memory_streams.h"
#include "tests/codec/support/rar_members.h"

namespace {

struct FixtureCase {
    const char* file;
    const char* password; // null: none
    const char* member;
    uint32_t crc;
};

// Decodes one member as an archive would: a fresh key per encrypted member.
int32_t DecodeTestMember(RarDecoder& decoder, const RarTestMember& member, const char* password,
                         std::vector<uint8_t>* out) {
    RarMemberCipher ciphers;
    PackedDecryptor* decryptor = nullptr;
    if ((member.flags & kRarTestFileEncrypted) != 0 && password != nullptr)
        decryptor = MakeRarDecryptor(ciphers, member.unpackVersion, reinterpret_cast<const uint8_t*>(password),
                                     static_cast<int32_t>(std::strlen(password)));
    RarMemberInput input;
    input.unpackVersion = member.unpackVersion;
    input.method = member.method;
    input.solid = (member.flags & kRarTestFileSolid) != 0;
    input.packedSize = static_cast<int64_t>(member.packed.size());
    input.unpackedSize = member.unpackedSize;
    MemorySource source(member.packed);
    MemorySink sink;
    int32_t result = decoder.DecodeMember(input, &source, decryptor, &sink);
    *out = sink.data;
    return result;
}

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

} // namespace
