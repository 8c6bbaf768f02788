/*
 * Derives cipher keys from a password and runs the two RAR ciphers over packed bytes. The
 * version-15 cipher XORs in a key stream that depends on the key alone; the version-20 cipher
 * works on 16-byte blocks and mixes each block's cipher text into the key. Both change their key
 * as they go, so bytes must pass in order, from a fresh SetKey. SetKey also calls
 * InitArchiveCrcTables, and the later steps read g_Crc32Table without doing so themselves.
 */
#include <cstring>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint16_t kRar15KeyStep = 0x1234;
constexpr int32_t kRar20BlockBytes = 16;
constexpr int32_t kRar20Rounds = 32;
constexpr int32_t kRar20PasswordBuffer = 256;
constexpr int32_t kRar20SetupPasses = 256;

const uint32_t kRar20InitialKeyWords[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};

const uint8_t kRar20InitialSubstitution[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,  232, 1,   177, 233, 14,  88,
    219, 25,  223, 195, 244, 90,  87,  239, 153, 137, 255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,
    217, 230, 86,  6,   71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235, 107, 250,
    75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,  158, 124, 247, 187, 89,  214, 141, 47,
    121, 228, 61,  130, 213, 194, 174, 251, 97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245,
    63,  11,  164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,  207, 120, 189, 210,
    8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,   122, 38,  155, 170, 69,  172, 252, 238, 39,  134,
    59,  128, 236, 27,  240, 80,  131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,  118, 26,  102, 12,  50,  132,
    22,  191, 136, 111, 162, 179, 45,  4,   148, 108, 161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241,
    181, 190, 77,  225, 0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,  116, 184,
    160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84,
};

uint16_t RotateRight16(uint16_t value) {
    return static_cast<uint16_t>((value >> 1) | (value << 15));
}

// n must lie in 1 to 31, since 0 would shift right by 32, which is undefined; the rounds pass 11
// and 17.
uint32_t RotateLeft32(uint32_t value, int32_t n) {
    return (value << n) | (value >> (32 - n));
}

} // namespace

// The register starts at all ones, so an empty password gives the key words 0xFFFF, 0xFFFF, 0, 0.
void Rar15Cipher::SetKey(const uint8_t* password, int32_t length) {
    InitArchiveCrcTables();
    uint32_t reg = 0xFFFFFFFFu;
    for (int32_t i = 0; i < length; ++i) reg = Crc32Step(reg, password[i]);
    key[0] = static_cast<uint16_t>(reg);
    key[1] = static_cast<uint16_t>(reg >> 16);
    key[2] = 0;
    key[3] = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t p = password[i];
        const uint32_t t = g_Crc32Table[p];
        key[2] = static_cast<uint16_t>(key[2] ^ p ^ t);
        key[3] = static_cast<uint16_t>(key[3] + p + (t >> 16));
    }
}

void Rar15Cipher::Crypt(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Each line uses what the ones before it left, so their order is part of the cipher. The
        // state moves once per byte and takes in no data, so a member may be split into calls of
        // any size.
        key[0] = static_cast<uint16_t>(key[0] + kRar15KeyStep);
        const uint32_t t = g_Crc32Table[(key[0] >> 1) & 0xFF];
        key[1] = static_cast<uint16_t>(key[1] ^ t);
        key[2] = static_cast<uint16_t>(key[2] - (t >> 16));
        key[0] = static_cast<uint16_t>(key[0] ^ key[2]);
        key[3] = RotateRight16(static_cast<uint16_t>(RotateRight16(key[3]) ^ key[1]));
        key[0] = static_cast<uint16_t>(key[0] ^ key[3]);
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ (key[0] >> 8));
    }
}

namespace {

// The rounds only XOR the result into a word, so decryption uses the same table and needs no
// inverse of it.
uint32_t Substitute(const uint8_t* table, uint32_t word) {
    return static_cast<uint32_t>(table[word & 0xFF]) | static_cast<uint32_t>(table[(word >> 8) & 0xFF]) << 8 |
           static_cast<uint32_t>(table[(word >> 16) & 0xFF]) << 16 | static_cast<uint32_t>(table[word >> 24]) << 24;
}

// The rounds of one block, forward for encryption, backward for decryption;
// the key words are XORed in before and after.
void RunRar20Rounds(const uint32_t key[4], const uint8_t* substitution, uint8_t block[16], bool forward) {
    uint32_t a = ReadLe32(block) ^ key[0];
    uint32_t b = ReadLe32(block + 4) ^ key[1];
    uint32_t c = ReadLe32(block + 8) ^ key[2];
    uint32_t d = ReadLe32(block + 12) ^ key[3];
    for (int32_t n = 0; n < kRar20Rounds; ++n) {
        const int32_t i = forward ? n : kRar20Rounds - 1 - n;
        const uint32_t k = key[i & 3];
        // c and d pass through a round unchanged, which lets the backward run compute the same two
        // values again and cancel them.
        const uint32_t ta = a ^ Substitute(substitution, (c + RotateLeft32(d, 11)) ^ k);
        const uint32_t tb = b ^ Substitute(substitution, (d ^ RotateLeft32(c, 17)) + k);
        a = c;
        b = d;
        c = ta;
        d = tb;
    }
    // The pairs go out swapped, c and d first, so that a run with the key order reversed undoes
    // the last round first and ends with the original block.
    WriteLe32(block, c ^ key[0]);
    WriteLe32(block + 4, d ^ key[1]);
    WriteLe32(block + 8, a ^ key[2]);
    WriteLe32(block + 12, b ^ key[3]);
}

// Word w takes in bytes w, w + 4, w + 8 and w + 12. The block must be cipher text in both
// directions, or the keys of the two sides would differ from the second block on.
void UpdateRar20Key(uint32_t key[4], const uint8_t block[16]) {
    for (int32_t group = 0; group < kRar20BlockBytes; group += 4)
        for (int32_t w = 0; w < 4; ++w) key[w] ^= g_Crc32Table[block[group + w]];
}

} // namespace

void Rar20Cipher::SetKey(const uint8_t* password, int32_t length) {
    InitArchiveCrcTables();
    std::memcpy(key, kRar20InitialKeyWords, sizeof key);
    std::memcpy(substitution, kRar20InitialSubstitution, sizeof substitution);
    // The format's own tools never store a longer password; the bound keeps
    // the pairs below and the blocks of step four inside the buffer.
    uint8_t buffer[kRar20PasswordBuffer] = {};
    const int32_t n = length < 0 ? 0 : (length > kRarMaxPasswordBytes ? kRarMaxPasswordBytes : length);
    if (n > 0) std::memcpy(buffer, password, static_cast<size_t>(n));
    for (int32_t j = 0; j < kRar20SetupPasses; ++j) {
        for (int32_t i = 0; i < n; i += 2) {
            // Both are byte values, and a climbs by one modulo 256 until it meets b, so the loop
            // ends after at most 255 steps: a = 250 and b = 3 take nine. An odd n pairs the last
            // byte with a zero of the buffer.
            uint32_t a = g_Crc32Table[(buffer[i] - j) & 0xFF] & 0xFF;
            const uint32_t b = g_Crc32Table[(buffer[i + 1] + j) & 0xFF] & 0xFF;
            for (uint32_t k = 1; a != b; ++k) {
                const uint32_t other = (a + static_cast<uint32_t>(i) + k) & 0xFF;
                const uint8_t t = substitution[a];
                substitution[a] = substitution[other];
                substitution[other] = t;
                a = (a + 1) & 0xFF;
            }
        }
    }
    // Only the key change counts here; the encrypted buffer is dropped. With n = 20 two blocks
    // run, the second filled up with zeros.
    for (int32_t i = 0; i < n; i += kRar20BlockBytes) EncryptBlock(buffer + i);
}

void Rar20Cipher::EncryptBlock(uint8_t block[16]) {
    RunRar20Rounds(key, substitution, block, true);
    UpdateRar20Key(key, block);
}

void Rar20Cipher::DecryptBlock(uint8_t block[16]) {
    // The rounds overwrite the block in place, but the key update still needs its cipher text.
    uint8_t cipherText[kRar20BlockBytes];
    std::memcpy(cipherText, block, sizeof cipherText);
    RunRar20Rounds(key, substitution, block, false);
    UpdateRar20Key(key, cipherText);
}

void Rar20Cipher::DecryptPacked(uint8_t* bytes, int32_t count) {
    for (int32_t i = 0; i + kRar20BlockBytes <= count; i += kRar20BlockBytes) DecryptBlock(bytes + i);
}

PackedDecryptor* MakeRarDecryptor(RarMemberCipher& ciphers, int32_t unpackVersion, const uint8_t* password,
                                  int32_t length) {
    // Keying again for the same version overwrites the same object, so a pointer returned earlier
    // then sees the new key.
    if (unpackVersion == kRarUnpackVersion15) {
        ciphers.v15.SetKey(password, length);
        return &ciphers.v15;
    }
    ciphers.v20.SetKey(password, length);
    return &ciphers.v20;
}
