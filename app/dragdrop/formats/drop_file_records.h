#pragma once
#include <cstddef>
#include <cstdint>
// The byte layout of a drop-file block (the CF_HDROP form other programs and
// the shell hand over), read without trusting it: the list must start after
// the header and inside the block, and every name must end inside it. Names
// of a wide list are converted through the caller's converter, so this unit
// needs no system header and can be tested and fuzzed on its own.

// The header: where the list starts, a point, and two flags.
struct DropFilesHeader {
    uint32_t listOffset;
    int32_t x, y;
    uint32_t nonClient;  // the point is in screen coordinates
    uint32_t wide;       // non-zero: the names are UTF-16
};
static_assert(sizeof(DropFilesHeader) == 20, "the drop-file header is a fixed record");

enum DropFilesVerdict {
    kDropFilesRead,           // every name was handed to the sink
    kDropFilesShortHeader,    // the block cannot hold the header
    kDropFilesListOutside,    // the list starts inside the header or past the block
    kDropFilesNameUnended,    // a name runs to the end of the block
    kDropFilesNoNames,        // the list is empty
    kDropFilesUnconvertible,  // a wide name the converter refused
    kDropFilesSinkRefused,    // the sink stopped the reading
};

struct DropFileNameSink {
    void* context;
    // One ANSI name of length bytes (never empty, no NUL inside); false
    // stops the reading.
    bool (*takeName)(void* context, const char* name, size_t length);
    // Converts count UTF-16 units (no 0 among them) to ANSI into out, which
    // holds outSize bytes: the length written, or -1 when the name has a
    // character the ANSI code page cannot hold or does not fit.
    int64_t (*wideToAnsi)(void* context, const uint16_t* units, size_t count, char* out, size_t outSize);
};

// Reads the names of the block of size bytes in order. A verdict other than
// kDropFilesRead means the block does not apply; names handed over before
// it are the sink's to discard.
DropFilesVerdict ReadDropFileNames(const void* block, size_t size, const DropFileNameSink& sink);

// The largest ANSI form of count UTF-16 units: a double-byte code page
// needs two bytes for a unit.
constexpr size_t AnsiSizeOfWideName(size_t count) { return count * 2; }
