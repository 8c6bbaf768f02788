#include "archive/codec/zip_methods/zip_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"

namespace {

ZipCipher CipherFor(const std::string& password) {
    ZipCipher cipher;
    cipher.Init(reinterpret_cast<const uint8_t*>(password.data()), static_cast<int32_t>(password.size()));
    return cipher;
}

// The first 28 packed bytes of bar.txt in a traditionally encrypted archive
// written by another tool (password 12345678, data descriptor flag set, so
// the header ends with the DOS time's high byte 0x34), and their plain form
// as Python's zipfile decrypts them: the 12-byte header, then the start of a
// deflate stream.
const uint8_t kBarCipher[28] = {0xa5, 0x77, 0x6b, 0x26, 0x9d, 0x31, 0x26, 0x0b, 0x4f, 0x71, 0xf9, 0xba, 0x9a, 0x85,
                                0x15, 0xe6, 0xf9, 0xd0, 0xd3, 0xb1, 0xc4, 0x63, 0xbd, 0x8a, 0xdb, 0xe0, 0xd2, 0x1f};
const uint8_t kBarPlain[28] = {0xc8, 0xb1, 0x18, 0x85, 0xbc, 0x77, 0x82, 0x49, 0xea, 0x16, 0xca, 0x34, 0x4b, 0x4c,
                               0x24, 0x07, 0x70, 0x91, 0xa5, 0x6b, 0x88, 0x68, 0x4b, 0x22, 0x0b, 0x0c, 0x0d, 0x6d};

TEST(ZipCipher, DecryptsDataWrittenByAnotherTool) {
    ZipCipher cipher = CipherFor("12345678");
    EXPECT_TRUE(CheckEncryptionHeader(cipher, kBarCipher, 0x34));
    uint8_t data[16];
    memcpy(data, kBarCipher + 12, 16);
    cipher.Decrypt(data, 16);
    EXPECT_EQ(0, memcmp(data, kBarPlain + 12, 16));
}

TEST(ZipCipher, EncryptsToTheSameBytesAsAnotherTool) {
    ZipCipher cipher = CipherFor("12345678");
    uint8_t bytes[28];
    memcpy(bytes, kBarPlain, 28);
    cipher.Encrypt(bytes, 28);
    EXPECT_EQ(0, memcmp(bytes, kBarCipher, 28));
}

TEST(ZipCipher, DecryptsBlockByBlockAsTheMachineReadsThem) {
    ZipCipher cipher = CipherFor("12345678");
    uint8_t bytes[28];
    memcpy(bytes, kBarCipher, 28);
    PackedDecryptor& decryptor = cipher;
    decryptor.DecryptPacked(bytes, 16);
    decryptor.DecryptPacked(bytes + 16, 12);
    EXPECT_EQ(0, memcmp(bytes, kBarPlain, 28));
}

TEST(ZipCipher, WrongPasswordFailsTheHeaderCheck) {
    for (const char* password : {"", "1234567", "12345679", "123456789"}) {
        ZipCipher cipher = CipherFor(password);
        EXPECT_FALSE(CheckEncryptionHeader(cipher, kBarCipher, 0x34)) << password;
    }
    ZipCipher right = CipherFor("12345678");
    // The right password with the wrong check byte (the CRC's top byte of a
    // member whose header carries the time byte).
    EXPECT_FALSE(CheckEncryptionHeader(right, kBarCipher, 0xa4));
}

TEST(ZipCipher, HeaderMadeForAMemberRoundTripsWithItsData) {
    std::string text = "The quick brown fox jumps over the lazy dog, twice over.";
    std::vector<uint8_t> data(text.begin(), text.end());
    uint32_t crc = ComputeCrc32(data.data(), data.size());
    const uint8_t random[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

    ZipCipher writer = CipherFor("secret");
    uint8_t header[12];
    MakeEncryptionHeader(writer, crc, random, header);
    std::vector<uint8_t> packed = data;
    writer.Encrypt(packed.data(), static_cast<int32_t>(packed.size()));
    EXPECT_NE(packed, data);

    ZipCipher reader = CipherFor("secret");
    uint8_t plainHeader[12];
    memcpy(plainHeader, header, 12);
    ASSERT_TRUE(CheckEncryptionHeader(reader, header, static_cast<uint8_t>(crc >> 24)));
    reader.Decrypt(packed.data(), static_cast<int32_t>(packed.size()));
    EXPECT_EQ(packed, data);

    // The header's plain form: the random bytes, then the CRC's two top bytes.
    ZipCipher plain = CipherFor("secret");
    plain.Decrypt(plainHeader, 12);
    EXPECT_EQ(0, memcmp(plainHeader, random, 10));
    EXPECT_EQ(static_cast<uint8_t>(crc >> 16), plainHeader[10]);
    EXPECT_EQ(static_cast<uint8_t>(crc >> 24), plainHeader[11]);
}

}  // namespace
