// Writes a solid RAR archive (unpack version 15) whose members are packed
// with the compressor's state carried from member to member, as a solid
// stream is decoded, so that velfs and unar can be judged on it:
//   rar_solid_probe ARCHIVE [-damage N] ENTRY...
// An ENTRY is NAME=SOURCE (a file, SOURCE a host-visible path) or NAME/ (a
// directory member). -damage N flips a byte in the middle of the N-th file
// member's packed data (counted from 1). Exit code 0 when the archive was
// written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/archive/support/rar_test_archive.h"

namespace {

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
    std::vector<RarTestEntry> entries;
    for (int i = first; i < argc; ++i) {
        const std::string entry = argv[i];
        RarTestEntry member;
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            member.name = entry.substr(0, entry.size() - 1);
            member.directory = true;
            member.attributes = kDirectoryAttribute;
        } else {
            member.name = entry.substr(0, equals);
            if (!ReadFile(entry.substr(equals + 1), &member.data)) {
                fprintf(stderr, "cannot read %s\n", entry.c_str());
                return 1;
            }
        }
        entries.push_back(member);
    }
    const std::vector<uint8_t> out = MakeRarTestArchive(entries, kRarMainSolid, damaged);
    if (out.empty()) return 1;
    FILE* f = fopen(argv[1], "wb");
    if (f == nullptr || fwrite(out.data(), 1, out.size(), f) != out.size()) return 1;
    fclose(f);
    printf("written %u bytes\n", static_cast<unsigned>(out.size()));
    return 0;
}
