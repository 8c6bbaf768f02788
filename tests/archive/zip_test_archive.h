#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/zip_methods/zip_cipher.h"
#include "archive/zip/zip_records.h"
// Small ZIP files written byte by byte for the tests: members with any
// method bytes, flags, extra fields and comments, optionally encrypted or
// followed by a data descriptor; a stub in front, garbage between members,
// offsets counted from the archive start, and end records that lie.

// Text that deflates well, and bytes that do not deflate at all.
inline std::string Compressible(size_t size) {
    std::string text;
    while (text.size() < size) text += "the same words again and again, ";
    text.resize(size);
    return text;
}

inline std::string Random(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 16);
    }
    return bytes;
}

struct TestMember {
    std::string name;
    std::string data;            // the member's content (for the CRC)
    std::string packed;          // packed bytes; empty: data, stored
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t time = 0x6000;      // 12:00:00
    uint16_t date = 0x5A21;      // 2025-01-01
    uint16_t madeBy = 20;
    uint32_t external = 0x20;
    std::string localExtra;
    std::string centralExtra;
    std::string comment;
    bool descriptorSignature = true;  // with flag bit 3
    std::string garbageAfter;         // bytes between this member and the next
    // Values written instead of the true ones (-1: the true one).
    int64_t localPackedSize = -1;
    int64_t localSize = -1;
    std::string password;             // encrypt with the traditional cipher
};

// A stored member of these bytes.
inline TestMember Stored(const std::string& name, const std::string& data) {
    TestMember m;
    m.name = name;
    m.data = data;
    return m;
}

struct TestZip {
    std::string stub;
    std::vector<TestMember> members;
    bool offsetsFromArchiveStart = false;
    std::string comment;
    std::string trailing;             // after the comment
    int64_t totalEntries = -1;        // end record's count (-1: true)
    int64_t centralOffset = -1;       // end record's offset (-1: true)

    static void Put16(std::string& out, uint16_t value) {
        out.push_back(char(value & 0xFF));
        out.push_back(char(value >> 8));
    }
    static void Put32(std::string& out, uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
    }
    static uint32_t Crc(const std::string& bytes) {
        return ComputeCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    // The packed bytes of a member, encrypted when it has a password (the
    // check byte follows the member's kind, as other writers make it).
    static std::string PackedOf(const TestMember& m) {
        std::string packed = m.packed.empty() && m.method == 0 ? m.data : m.packed;
        if (m.password.empty()) return packed;
        ZipCipher cipher;
        cipher.Init(reinterpret_cast<const uint8_t*>(m.password.data()), int32_t(m.password.size()));
        uint8_t header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
        const uint32_t crc = Crc(m.data);
        header[10] = uint8_t(crc >> 16);
        header[11] = (m.flags & kZipFlagDescriptor) ? uint8_t(m.time >> 8) : uint8_t(crc >> 24);
        cipher.Encrypt(header, 12);
        std::string out(reinterpret_cast<const char*>(header), 12);
        std::string body = packed;
        if (!body.empty()) cipher.Encrypt(reinterpret_cast<uint8_t*>(&body[0]), int32_t(body.size()));
        return out + body;
    }

    std::string Build() const {
        std::string out = stub;
        const size_t base = offsetsFromArchiveStart ? stub.size() : 0;
        std::vector<size_t> offsets;
        std::vector<std::string> packeds;
        for (const TestMember& m : members) {
            const std::string packed = PackedOf(m);
            packeds.push_back(packed);
            offsets.push_back(out.size() - base);
            const bool descriptor = (m.flags & kZipFlagDescriptor) != 0;
            const uint32_t crc = Crc(m.data);
            Put32(out, kZipLocalSignature);
            Put16(out, m.method == 8 ? 20 : 10);
            Put16(out, uint16_t(m.flags | (m.password.empty() ? 0 : kZipFlagEncrypted)));
            Put16(out, m.method);
            Put16(out, m.time);
            Put16(out, m.date);
            Put32(out, descriptor ? 0 : crc);
            Put32(out, descriptor ? 0 : uint32_t(m.localPackedSize >= 0 ? m.localPackedSize : packed.size()));
            Put32(out, descriptor ? 0 : uint32_t(m.localSize >= 0 ? m.localSize : m.data.size()));
            Put16(out, uint16_t(m.name.size()));
            Put16(out, uint16_t(m.localExtra.size()));
            out += m.name + m.localExtra + packed;
            if (descriptor) {
                if (m.descriptorSignature) Put32(out, kZipDescriptorSignature);
                Put32(out, crc);
                Put32(out, uint32_t(packed.size()));
                Put32(out, uint32_t(m.data.size()));
            }
            out += m.garbageAfter;
        }
        const size_t centralStart = out.size();
        for (size_t i = 0; i < members.size(); ++i) {
            const TestMember& m = members[i];
            Put32(out, kZipCentralSignature);
            Put16(out, m.madeBy);
            Put16(out, m.method == 8 ? 20 : 10);
            Put16(out, uint16_t(m.flags | (m.password.empty() ? 0 : kZipFlagEncrypted)));
            Put16(out, m.method);
            Put16(out, m.time);
            Put16(out, m.date);
            Put32(out, Crc(m.data));
            Put32(out, uint32_t(packeds[i].size()));
            Put32(out, uint32_t(m.localSize >= 0 ? m.localSize : m.data.size()));
            Put16(out, uint16_t(m.name.size()));
            Put16(out, uint16_t(m.centralExtra.size()));
            Put16(out, uint16_t(m.comment.size()));
            Put16(out, 0);
            Put16(out, 0);
            Put32(out, m.external);
            Put32(out, uint32_t(offsets[i]));
            out += m.name + m.centralExtra + m.comment;
        }
        const size_t centralSize = out.size() - centralStart;
        const uint16_t count = uint16_t(totalEntries >= 0 ? totalEntries : int64_t(members.size()));
        Put32(out, kZipEndSignature);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, count);
        Put16(out, count);
        Put32(out, uint32_t(centralSize));
        Put32(out, uint32_t(centralOffset >= 0 ? centralOffset : int64_t(centralStart - base)));
        Put16(out, uint16_t(comment.size()));
        return out + comment + trailing;
    }
};

// One record of a written ZIP file, found by walking it like a reader.
struct WrittenMember {
    ZipLocalHeader local;
    ZipCentralHeader central;
    std::string name;
    int64_t localOffset;
    bool hasDescriptor;
};

// Walks the central directory of bytes (found through the end record) and
// reads each member's local header; false when the file does not hold
// together.
inline bool ParseWrittenZip(const std::string& bytes, std::vector<WrittenMember>* out) {
    out->clear();
    if (bytes.size() < size_t(kZipEndRecordSize)) return false;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t end = int64_t(bytes.size()) - kZipEndRecordSize;
    while (end >= 0 && ReadLe32(b + end) != kZipEndSignature) --end;
    ZipEndRecord record;
    if (end < 0 || !ParseZipEndRecord(b + end, kZipEndRecordSize, &record)) return false;
    int64_t at = record.centralOffset;
    for (int i = 0; i < record.totalEntries; ++i) {
        WrittenMember m;
        if (at + kZipCentralHeaderSize > end || !ParseZipCentralHeader(b + at, kZipCentralHeaderSize, &m.central)) {
            return false;
        }
        m.name.assign(bytes, size_t(at + kZipCentralHeaderSize), m.central.nameLength);
        m.localOffset = m.central.localOffset;
        if (m.localOffset + kZipLocalHeaderSize > end ||
            !ParseZipLocalHeader(b + m.localOffset, kZipLocalHeaderSize, &m.local)) {
            return false;
        }
        const int64_t dataEnd = m.localOffset + kZipLocalHeaderSize + m.local.nameLength + m.local.extraLength +
                                m.central.packedSize;
        m.hasDescriptor = dataEnd + 4 <= end && ReadLe32(b + dataEnd) == kZipDescriptorSignature;
        out->push_back(m);
        at += kZipCentralHeaderSize + m.central.nameLength + m.central.extraLength + m.central.commentLength;
    }
    return at == end;
}
