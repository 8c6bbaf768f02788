#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_records.h"
#include "foundation/system/byte_order.h"
#include "tests/codec/support/memory_streams.h"
// RAR archives laid out for the tests: a main header with the given flags,
// then the members, files stored or packed as unpack version 15 with the
// compressor's state carried from member to member when the archive is
// solid (as a solid stream is decoded), directories as headers of their
// own. Header only, so that the test programs and the probes share it.

struct RarTestEntry {
    std::string name;
    std::vector<uint8_t> data;
    bool directory = false;
    uint8_t host = kRarHostDos;
    uint32_t attributes = 0x20;
    std::vector<uint8_t> extra;  // behind the name
    uint16_t flags = 0;          // file header flags beside the solid flag
    bool stored = false;         // method 0: the data as they are
    // A stored member of unpack version 20 encrypted with the RAR 2.0
    // cipher under this password (its data padded to whole blocks).
    std::string password;
};

constexpr uint32_t kRarTestDosTime = 0x5A6E5021;

inline void AppendRarTestHeader(std::vector<uint8_t>* out, const RarFileFields& fields) {
    static uint8_t header[kRarMaxHeaderBytes];
    const int32_t length = BuildRarFileHeader(fields, header);
    out->insert(out->end(), header, header + length);
}

// The archive; damaged (counted from 1) flips a byte in the middle of that
// file member's packed data. Empty when the compressor fails.
inline std::vector<uint8_t> MakeRarTestArchive(const std::vector<RarTestEntry>& entries, uint16_t mainFlags,
                                               int damaged = 0) {
    std::vector<uint8_t> out(kRarMarker, kRarMarker + kRarMarkerBytes);
    uint8_t main[kRarMainBytes] = {};
    main[2] = kRarBlockMain;
    WriteLe16(main + 3, mainFlags);
    WriteLe16(main + 5, kRarMainBytes);
    WriteLe16(main, RarHeaderCrc(main, kRarMainBytes, kRarMainBytes, kRarCrcFixedFields));
    out.insert(out.end(), main, main + kRarMainBytes);
    const bool solid = (mainFlags & kRarMainSolid) != 0;
    RarEncoder encoder;
    int files = 0;
    for (const RarTestEntry& entry : entries) {
        RarFileFields fields = {};
        fields.host = entry.host;
        fields.dosTime = kRarTestDosTime;
        fields.version = kRarUnpackVersion15;
        fields.crcForm = kRarCrcFixedFields;
        fields.attributes = entry.attributes;
        fields.name = reinterpret_cast<const uint8_t*>(entry.name.data());
        fields.nameLength = static_cast<int32_t>(entry.name.size());
        fields.extra = entry.extra.data();
        fields.extraLength = static_cast<int32_t>(entry.extra.size());
        // Headers behind the first carry the solid flag, directories too
        // (as the format's tools write them: readers take a header without
        // it for the start of a new stream).
        fields.flags = static_cast<uint16_t>(entry.flags | (solid && files > 0 ? kRarFileSolid : 0));
        fields.method = kRarMethodNormal;
        if (entry.directory) {
            AppendRarTestHeader(&out, fields);
            continue;
        }
        MemoryUnpacked source(entry.data, 0);
        MemoryPacked packed;
        if (entry.stored) {
            fields.method = kRarMethodStored;
            packed.packed = entry.data;
            if (!entry.password.empty()) {
                fields.version = kRarUnpackVersion20;
                fields.flags = static_cast<uint16_t>(fields.flags | kRarFileEncrypted);
                packed.packed.resize((entry.data.size() + 15) / 16 * 16, 0);
                Rar20Cipher cipher;
                cipher.SetKey(reinterpret_cast<const uint8_t*>(entry.password.data()),
                              static_cast<int32_t>(entry.password.size()));
                for (size_t at = 0; at < packed.packed.size(); at += 16) cipher.EncryptBlock(&packed.packed[at]);
            }
        } else {
            const int32_t code = encoder.EncodeMember(&source, static_cast<int64_t>(entry.data.size()), &packed,
                                                      nullptr, solid && files > 0);
            if (code != kCodecComplete) return {};
        }
        ++files;
        if (files == damaged && !packed.packed.empty()) packed.packed[packed.packed.size() / 2] ^= 0x55;
        fields.packedSize = static_cast<uint32_t>(packed.packed.size());
        fields.unpackedSize = static_cast<uint32_t>(entry.data.size());
        fields.dataCrc = ComputeCrc32(entry.data.data(), entry.data.size());
        AppendRarTestHeader(&out, fields);
        out.insert(out.end(), packed.packed.begin(), packed.packed.end());
    }
    return out;
}
