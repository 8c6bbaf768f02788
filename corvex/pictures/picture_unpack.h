#pragma once
// The packings of a help file's pictures: none, run-length, LZ77 (the
// reader's one decoder) and LZ77 then run-length. Everything happens in
// memory with the output's capacity given: data that would unpack to more
// is damaged, so a hostile picture can neither write past a buffer nor
// make one grow without end, and no temporary file is needed.

#include <cstdint>

#include "corvex/reader/help_bytes.h"

enum PicturePacking : uint8_t {
    kPackNone = 0,
    kPackRunLength = 1,
    kPackLz77 = 2,
    kPackLz77RunLength = 3,
};

// The most a picture may unpack to (a 24-bit 4096 x 4096 bitmap fits).
constexpr uint32_t kMaxPictureBytes = 64u << 20;

// Control bytes n: with bit 7 the next n & 0x7F bytes are copied, else the
// next byte is written n times; it stops when fewer than two input bytes
// remain. False when a copy runs past the input or the output would pass
// `capacity`; *produced gets the bytes written.
bool UnpackRunLength(const uint8_t* in, uint32_t size, uint8_t* out, uint32_t capacity, uint32_t* produced);

// Unpacks `size` bytes by `packing` into `out`, a zero-filled block of
// `capacity` bytes that keeps its size; *produced gets the bytes
// unpacked. False for an unknown packing or damaged data, or when memory
// for the intermediate LZ77 output runs out (then *noMemory is true).
bool UnpackPicture(uint8_t packing, const uint8_t* in, uint32_t size, uint32_t capacity, HelpBytes* out,
                   uint32_t* produced, bool* noMemory);
