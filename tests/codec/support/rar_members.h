#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/system/byte_order.h"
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
        if (headSize < kBlockHead) break;
        size_t added = 0;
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
