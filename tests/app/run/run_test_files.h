#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/programs/ne_image_writer.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/stored_zip.h"
// Files the run tests start or read: the header of a 16-bit program, and a
// copy of the running test program (a real 32-bit program that never runs,
// since the shell's start is recorded).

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
