#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/codec/crc.h"
#include "tests/app/programs/ne_image_writer.h"
#include "tests/fs/support/host_files.h"
// Files the run tests start or read: archives of stored members, the header
// of a 16-bit program, and a copy of the running test program (a real
// 32-bit program that never runs, since the shell's start is recorded).

namespace run_test_files {

inline void Put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace run_test_files

// An archive whose members (name with '/' between directories, content)
// are stored as they are.
inline std::string StoredArchive(const std::vector<std::pair<std::string, std::string>>& members) {
    using run_test_files::Put16;
    using run_test_files::Put32;
    std::string out, central;
    for (const auto& member : members) {
        const std::string& name = member.first;
        const std::string& data = member.second;
        std::string fixed;
        Put16(fixed, 10);      // version needed
        Put16(fixed, 0);       // flags
        Put16(fixed, 0);       // stored
        Put16(fixed, 0x6000);  // 12:00:00
        Put16(fixed, 0x5021);  // 2020-01-01
        Put32(fixed, ComputeCrc32(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
        Put32(fixed, uint32_t(data.size()));
        Put32(fixed, uint32_t(data.size()));
        Put16(fixed, uint32_t(name.size()));
        Put16(fixed, 0);
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034B50u);
        out += fixed + name + data;
        Put32(central, 0x02014B50u);
        Put16(central, 20);
        central += fixed;
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0x20);
        Put32(central, offset);
        central += name;
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054B50u);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(members.size()));
    Put16(out, uint32_t(members.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// The headers of a 16-bit Windows program made for the Windows version in
// expectedVersion (0x030A for 3.10): the headers the description reader
// walks, marked as a Windows program with its expected version.
inline std::string SixteenBitProgram(uint16_t expectedVersion) {
    constexpr size_t kTargetSystemOffset = 0x36;
    constexpr uint8_t kTargetWindows = 2;
    constexpr size_t kExpectedVersionOffset = 0x3E;
    const NeImageLayout layout;
    std::vector<uint8_t> image = MakeNeImage("", layout);
    image[layout.newHeaderOffset + kTargetSystemOffset] = kTargetWindows;
    PutWord(image, layout.newHeaderOffset + kExpectedVersionOffset, expectedVersion);
    return std::string(image.begin(), image.end());
}

// The running test program copied to path: a 32-bit program file.
inline bool CopyOfThisProgram(const std::string& path) {
    char self[MAX_PATH] = "";
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return false;
    return CopyFileA(self, path.c_str(), FALSE) != FALSE;
}

// The system's short form of an existing path, "" when it has none.
inline std::string ShortFormOf(const std::string& path) {
    char buffer[MAX_PATH] = "";
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}
