#pragma once
#include <cstddef>
#include <cstdint>
// The module description of a 16-bit (NE) executable, read from its headers
// through a callback, so that large files are never read whole and the
// reader stays free of windows.h. Every read is checked: a short or damaged
// file gives no description.

// Reads count bytes at offset into buffer; true only when all of them came.
struct ExecutableBytes {
    bool (*read)(void* context, uint32_t offset, uint8_t* buffer, uint32_t count);
    void* context;
};

// The description is a length byte and at most that many characters.
constexpr size_t kMaxModuleDescription = 255;

// Header layout the reader relies on.
constexpr uint32_t kDosHeaderBytes = 62;
constexpr uint16_t kDosSignature = 0x5A4D;      // "MZ"
constexpr uint32_t kRelocationOffsetAt = 24;    // word: offset of the relocation table
constexpr uint16_t kMinRelocationOffset = 64;   // below: a plain DOS program
constexpr uint32_t kNewHeaderOffsetAt = 60;     // word: where the new header starts
constexpr uint32_t kNewHeaderBytes = 8;
constexpr uint32_t kEntryTableOffsetAt = 4;     // word, relative to the new header
constexpr uint32_t kEntryTableLengthAt = 6;     // word

// Copies the module description into description (room for
// kMaxModuleDescription + 1 bytes, NUL-terminated) and returns its length;
// 0 (and an empty text) when the file is no 16-bit executable, a read fails
// or the description is empty.
size_t ReadNeModuleDescription(const ExecutableBytes& bytes, char* description);

// The same over bytes in memory (tests and the fuzzer).
size_t ReadNeModuleDescriptionFromMemory(const uint8_t* data, size_t size, char* description);
