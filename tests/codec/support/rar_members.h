/*
 * Splits a RAR fixture into its file members and runs one member at a time through a RarDecoder in
 * memory. A test loads the fixture with ReadWholeFile, cuts it up with ReadRarTestMembers and
 * passes the members to DecodeTestMember; MakeTestMember fills the same struct from bytes the test
 * packed itself. The caller owns the decoder and passes it in each time, so solid members have to
 * be decoded in archive order with the same one.
 */
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/rar/rar_codec.h"
#include "foundation/system/byte_order.h"
#include "tests/codec/support/memory_streams.h"
// The members of a RAR file read by the fixed header layout, for the codec
// tests: enough to hand a member's packed bytes to a decoder and compare its
// output with the stored CRC. No checks beyond staying inside the file.

struct RarTestMember {
    std::string name;
    uint16_t flags = 0;
    uint8_t unpackVersion = 0;
    uint8_t method = 0;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    std::vector<uint8_t> packed;
};

constexpr uint16_t kRarTestFileEncrypted = 0x04;
constexpr uint16_t kRarTestFileSolid = 0x10;

inline std::string RarFixturePath(const char* name) {
    return std::string(VEL_FIXTURES_DIR) + "/rar/" + name;
}

// Appends to bytes without clearing it, so the caller starts with an empty vector. False means the
// file could not be opened.
inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// The file headers (type 0x74) after the 7-byte marker and main header.
inline std::vector<RarTestMember> ReadRarTestMembers(const std::vector<uint8_t>& file) {
    constexpr size_t kMarker = 7;
    constexpr size_t kBlockHead = 7;
    constexpr size_t kFileFixed = 32;
    constexpr uint8_t kFileBlock = 0x74;
    constexpr uint16_t kLongBlock = 0x8000;
    std::vector<RarTestMember> members;
    size_t at = kMarker;
    while (at + kBlockHead <= file.size()) {
        const uint8_t* h = file.data() + at;
        const uint8_t type = h[2];
        const uint16_t flags = ReadLe16(h + 3);
        const size_t headSize = ReadLe16(h + 5);
        // A block has to move the walk forward: with a head size of 0 and no added data, the loop
        // would read the same block for ever.
        if (headSize < kBlockHead) break;
        size_t added = 0;
        // The added size is the four bytes behind the 7-byte block head, hence 11. Without the
        // long-block flag those bytes mean something else, and the walk skips the head alone.
        if ((flags & kLongBlock) != 0 && at + 11 <= file.size()) added = ReadLe32(h + 7);
        if (type == kFileBlock && at + kFileFixed <= file.size()) {
            RarTestMember m;
            m.flags = flags;
            m.unpackedSize = ReadLe32(h + 11);
            m.crc = ReadLe32(h + 16);
            m.unpackVersion = h[24];
            m.method = h[25];
            const size_t nameSize = ReadLe16(h + 26);
            if (at + kFileFixed + nameSize <= file.size())
                m.name.assign(reinterpret_cast<const char*>(h + kFileFixed), nameSize);
            // The data starts at the head size, not behind the name, so extra header bytes are
            // skipped: a 10-byte name needs 42, but a head size of 46 puts the data at 46. Data
            // running past the end leaves packed empty, and the member is still listed.
            const size_t data = at + headSize;
            if (data + added <= file.size())
                m.packed.assign(file.begin() + static_cast<std::ptrdiff_t>(data),
                                file.begin() + static_cast<std::ptrdiff_t>(data + added));
            members.push_back(m);
        }
        at += headSize + added;
    }
    return members;
}

// Decodes one member as an archive would: a fresh key per encrypted member.
inline int32_t DecodeTestMember(RarDecoder& decoder, const RarTestMember& member, const char* password,
                                std::vector<uint8_t>* out) {
    // Declared outside the if so that it lives until DecodeMember has returned, as the decryptor
    // made from it is used there. With a null password the decryptor stays null even for an
    // encrypted member.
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

// A member of packed data made by a test (method 0x33).
inline RarTestMember MakeTestMember(int32_t version, const std::vector<uint8_t>& packed, size_t size, bool solid,
                                    bool encrypted) {
    RarTestMember member;
    member.unpackVersion = static_cast<uint8_t>(version);
    member.method = kRarMethodNormal;
    // The crc stays 0 and the name empty, so output is compared with the test's own data.
    member.flags = static_cast<uint16_t>((solid ? kRarTestFileSolid : 0) | (encrypted ? kRarTestFileEncrypted : 0));
    member.unpackedSize = static_cast<uint32_t>(size);
    member.packed = packed;
    return member;
}
