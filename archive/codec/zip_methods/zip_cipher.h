#pragma once
#include <cstdint>

#include "archive/codec/codec_streams.h"
// The traditional ZIP stream cipher: three 32-bit keys stirred by every
// plain byte, keyed by a password. A member encrypted this way starts with a
// 12-byte header whose last byte repeats a check byte of the member, so a
// wrong password is caught before any data are decoded (with a 1 in 256
// chance of a false match).

struct ZipCipher : PackedDecryptor {
    uint32_t key0 = 0;
    uint32_t key1 = 0;
    uint32_t key2 = 0;

    // Sets the start keys and stirs in every byte of the password.
    void Init(const uint8_t* password, int32_t length);
    // Stirs one plain byte into the keys.
    void UpdateKeys(uint8_t plain);
    // The byte XORed with the next plain byte.
    uint8_t KeyByte() const;
    void Decrypt(uint8_t* bytes, int32_t count);
    void Encrypt(uint8_t* bytes, int32_t count);
    // Decrypts packed blocks as the decode machine reads them.
    void DecryptPacked(uint8_t* bytes, int32_t count) override;
};

// Builds the encrypted 12-byte header of a new member: ten random bytes,
// then the two top bytes of the member's CRC-32. The cipher must have been
// Init'ed with the password; afterwards its keys are ready for the data.
void MakeEncryptionHeader(ZipCipher& cipher, uint32_t crc, const uint8_t random[10], uint8_t out[12]);

// Decrypts (a copy of) a member's 12-byte header with an Init'ed cipher and
// tells whether its last byte equals checkByte (the top byte of the CRC, or
// the high byte of the DOS time when the member has a data descriptor; the
// caller knows which). Either way the keys are then ready for the data.
bool CheckEncryptionHeader(ZipCipher& cipher, const uint8_t header[12], uint8_t checkByte);
