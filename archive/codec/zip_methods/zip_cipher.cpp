/*
 * XORs each byte with a key byte taken from key2, then feeds the plain byte back into the three
 * keys. Both directions therefore depend on the bytes before: a member must be processed from its
 * header on, in order and without gaps, on one cipher that Init has started.
 */
#include "archive/codec/zip_methods/zip_cipher.h"

#include "archive/codec/crc.h"

void ZipCipher::Init(const uint8_t* password, int32_t length) {
    // Crc32Step reads the table directly, so make sure it exists.
    InitArchiveCrcTables();
    key0 = 0x12345678u;
    key1 = 0x23456789u;
    key2 = 0x34567890u;
    for (int32_t i = 0; i < length; ++i) UpdateKeys(password[i]);
}

void ZipCipher::UpdateKeys(uint8_t plain) {
    key0 = Crc32Step(key0, plain);
    // The keys form a chain: key1 takes the new key0 and key2 the new key1, so the order of these
    // lines matters.
    key1 = (key1 + (key0 & 0xFF)) * 134775813u + 1;
    key2 = Crc32Step(key2, static_cast<uint8_t>(key1 >> 24));
}

uint8_t ZipCipher::KeyByte() const {
    // Only the low 16 bits of key2 reach bits 8-15 of the product.
    uint32_t t = (key2 | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
}

void ZipCipher::Decrypt(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t plain = static_cast<uint8_t>(bytes[i] ^ KeyByte());
        bytes[i] = plain;
        // The plain byte goes in here as it does in Encrypt; feeding the encrypted one would part
        // the two key sequences.
        UpdateKeys(plain);
    }
}

void ZipCipher::Encrypt(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t plain = bytes[i];
        bytes[i] = static_cast<uint8_t>(plain ^ KeyByte());
        UpdateKeys(plain);
    }
}

void ZipCipher::DecryptPacked(uint8_t* bytes, int32_t count) { Decrypt(bytes, count); }

void MakeEncryptionHeader(ZipCipher& cipher, uint32_t crc, const uint8_t random[10], uint8_t out[12]) {
    for (int32_t i = 0; i < 10; ++i) out[i] = random[i];
    // For a CRC of 0xAABBCCDD these two are 0xBB and 0xAA; the second is the one
    // CheckEncryptionHeader compares.
    out[10] = static_cast<uint8_t>(crc >> 16);
    out[11] = static_cast<uint8_t>(crc >> 24);
    cipher.Encrypt(out, 12);
}

bool CheckEncryptionHeader(ZipCipher& cipher, const uint8_t header[12], uint8_t checkByte) {
    uint8_t plain[12];
    for (int32_t i = 0; i < 12; ++i) plain[i] = header[i];
    cipher.Decrypt(plain, 12);
    return plain[11] == checkByte;
}
