// Writes a solid RAR archive (unpack version 15) whose members are packed
// with the compressor's state carried from member to member, as a solid
// stream is decoded, so that velfs and unar can be judged on it:
//   rar_solid_probe ARCHIVE [-damage N] ENTRY...
// An ENTRY is NAME=SOURCE (a file, SOURCE a host-visible path) or NAME/ (a
// directory member). -damage N flips a byte in the middle of the N-th file
// member's packed data (counted from 1). Exit code 0 when the archive was
// written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar_codec.h"
#include "archive/rar/rar_records.h"
#include "foundation/system/byte_order.h"
#include "tests/codec/support/memory_streams.h"

namespace {

constexpr uint32_t kFixedDosTime = 0x5A6E5021;
constexpr uint32_t kArchiveAttribute = 0x20;
constexpr uint32_t kDirectoryAttribute = 0x10;

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
    fclose(f);
    return true;
}

void AppendHeader(std::vector<uint8_t>* out, const RarFileFields& fields) {
    static uint8_t header[kRarMaxHeaderBytes];
    const int32_t length = BuildRarFileHeader(fields, header);
    out->insert(out->end(), header, header + length);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    InitArchiveCrcTables();
    int damaged = 0;
    int first = 2;
    if (argc > 4 && strcmp(argv[2], "-damage") == 0) {
        damaged = atoi(argv[3]);
        first = 4;
    }
    std::vector<uint8_t> out(kRarMarker, kRarMarker + kRarMarkerBytes);
    uint8_t main[kRarMainBytes] = {};
    main[2] = kRarBlockMain;
    WriteLe16(main + 3, kRarMainSolid);
    WriteLe16(main + 5, kRarMainBytes);
    WriteLe16(main, RarHeaderCrc(main, kRarMainBytes, kRarMainBytes, kRarCrcFixedFields));
    out.insert(out.end(), main, main + kRarMainBytes);

    RarEncoder encoder;
    int files = 0;
    for (int i = first; i < argc; ++i) {
        const std::string entry = argv[i];
        RarFileFields fields = {};
        fields.host = kRarHostDos;
        fields.dosTime = kFixedDosTime;
        fields.version = kRarUnpackVersion15;
        fields.crcForm = kRarCrcFixedFields;
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            const std::string name = entry.substr(0, entry.size() - 1);
            // As the format's tools write directories: method "3" with the
            // solid flag, or readers start a new stream there.
            fields.flags = files > 0 ? kRarFileSolid : 0;
            fields.method = kRarMethodNormal;
            fields.attributes = kDirectoryAttribute;
            fields.name = reinterpret_cast<const uint8_t*>(name.data());
            fields.nameLength = static_cast<int32_t>(name.size());
            AppendHeader(&out, fields);
            continue;
        }
        const std::string name = entry.substr(0, equals);
        std::vector<uint8_t> data;
        if (!ReadFile(entry.substr(equals + 1), &data)) {
            fprintf(stderr, "cannot read %s\n", entry.c_str());
            return 1;
        }
        MemoryUnpacked source(data, 0);
        MemoryPacked packed;
        // Every member after the first continues the stream.
        const int32_t code =
            encoder.EncodeMember(&source, static_cast<int64_t>(data.size()), &packed, nullptr, files > 0);
        if (code != kCodecComplete) {
            fprintf(stderr, "%s: encoder result %d\n", name.c_str(), code);
            return 1;
        }
        ++files;
        if (files == damaged && !packed.packed.empty()) packed.packed[packed.packed.size() / 2] ^= 0x55;
        fields.flags = files > 1 ? kRarFileSolid : 0;
        fields.method = kRarMethodNormal;
        fields.attributes = kArchiveAttribute;
        fields.packedSize = static_cast<uint32_t>(packed.packed.size());
        fields.unpackedSize = static_cast<uint32_t>(data.size());
        fields.dataCrc = ComputeCrc32(data.data(), data.size());
        fields.name = reinterpret_cast<const uint8_t*>(name.data());
        fields.nameLength = static_cast<int32_t>(name.size());
        AppendHeader(&out, fields);
        out.insert(out.end(), packed.packed.begin(), packed.packed.end());
    }
    FILE* f = fopen(argv[1], "wb");
    if (f == nullptr || fwrite(out.data(), 1, out.size(), f) != out.size()) return 1;
    fclose(f);
    printf("written %u bytes\n", static_cast<unsigned>(out.size()));
    return 0;
}
