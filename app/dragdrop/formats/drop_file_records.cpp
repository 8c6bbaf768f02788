/*
 * Walks the name list of a drop-file block and hands each name to the caller's sink.
 * ReadDropFileNames checks the header and where the list starts, then chooses the ANSI or the wide
 * reader. Both keep their position within the block's size and stop at an empty name or the
 * block's end. The wide reader also converts each name through the sink before passing it on.
 */
#include "app/dragdrop/formats/drop_file_records.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kWideUnitSize = 2;

// Built from single bytes, so neither the block's alignment nor the machine's byte order matters:
// 14 00 00 00 in hex gives 20.
uint32_t ReadLe32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t ReadLe16(const unsigned char* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// The names of an ANSI list, from at to the empty name or the block's end.
DropFilesVerdict ReadAnsiNames(const unsigned char* bytes, size_t at, size_t size, const DropFileNameSink& sink) {
    bool any = false;
    // A list that stops exactly at the block's end is accepted without the final empty name.
    while (at < size && bytes[at] != 0) {
        const void* end = memchr(bytes + at, 0, size - at);
        if (!end) return kDropFilesNameUnended;
        const size_t length = size_t(static_cast<const unsigned char*>(end) - (bytes + at));
        if (!sink.takeName(sink.context, reinterpret_cast<const char*>(bytes + at), length)) {
            return kDropFilesSinkRefused;
        }
        any = true;
        // For "a.txt", "b" and an empty name starting at 20, the lengths are 5 and 1, at moves to
        // 26 and then 28, and the zero there ends the loop.
        at += length + 1;
    }
    return any ? kDropFilesRead : kDropFilesNoNames;
}

// The units of a wide name starting at at, up to its 0 unit (which must lie
// wholly inside the block): their count, or -1 for an unended name.
int64_t WideNameUnits(const unsigned char* bytes, size_t at, size_t size) {
    size_t count = 0;
    // p starts at or below size and moves only when two bytes remain, so the unsigned difference
    // cannot wrap. A single odd byte at the end is not read.
    for (size_t p = at; size - p >= kWideUnitSize; p += kWideUnitSize, ++count) {
        if (ReadLe16(bytes + p) == 0) return int64_t(count);
    }
    return -1;
}

DropFilesVerdict ReadWideNames(const unsigned char* bytes, size_t at, size_t size, const DropFileNameSink& sink) {
    bool any = false;
    for (;;) {
        // at cannot pass size, because the name before it was found to end inside the block
        // together with its 0 unit.
        if (size - at < kWideUnitSize) break;  // the list ends with the block
        const int64_t found = WideNameUnits(bytes, at, size);
        if (found < 0) return kDropFilesNameUnended;
        const size_t count = size_t(found);
        if (count == 0) break;
        // The list may start at any byte: the units are copied out aligned.
        auto* units = static_cast<uint16_t*>(malloc(count * sizeof(uint16_t)));
        // Room for two bytes per unit and a terminator: a name of 5 units gets 11 bytes.
        auto* ansi = static_cast<char*>(malloc(AnsiSizeOfWideName(count) + 1));
        DropFilesVerdict verdict = kDropFilesRead;
        if (!units || !ansi) {
            verdict = kDropFilesSinkRefused;
        } else {
            for (size_t i = 0; i < count; ++i) units[i] = ReadLe16(bytes + at + i * kWideUnitSize);
            const int64_t length =
                sink.wideToAnsi(sink.context, units, count, ansi, AnsiSizeOfWideName(count) + 1);
            // The converter's answer is checked before use: it must be positive, fit the buffer
            // without the spare byte and hold no zero, as takeName is promised.
            if (length <= 0 || size_t(length) > AnsiSizeOfWideName(count) || memchr(ansi, 0, size_t(length))) {
                verdict = kDropFilesUnconvertible;
            } else if (!sink.takeName(sink.context, ansi, size_t(length))) {
                verdict = kDropFilesSinkRefused;
            }
        }
        // Both buffers are freed before the verdict is looked at, so each way out of the loop
        // passes here; free accepts null if one allocation failed.
        free(units);
        free(ansi);
        if (verdict != kDropFilesRead) return verdict;
        any = true;
        at += (count + 1) * kWideUnitSize;
    }
    return any ? kDropFilesRead : kDropFilesNoNames;
}

}  // namespace

DropFilesVerdict ReadDropFileNames(const void* block, size_t size, const DropFileNameSink& sink) {
    if (!block || size < sizeof(DropFilesHeader)) return kDropFilesShortHeader;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const size_t listOffset = ReadLe32(bytes + offsetof(DropFilesHeader, listOffset));
    const bool wide = ReadLe32(bytes + offsetof(DropFilesHeader, wide)) != 0;
    // An offset equal to size is refused as well, so the readers start with at least one byte:
    // offset 20 fails in a block of 20 bytes and passes in one of 21.
    if (listOffset < sizeof(DropFilesHeader) || listOffset >= size) return kDropFilesListOutside;
    return wide ? ReadWideNames(bytes, listOffset, size, sink) : ReadAnsiNames(bytes, listOffset, size, sink);
}
