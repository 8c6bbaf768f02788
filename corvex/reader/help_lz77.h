#pragma once
// The one LZ77 decoder of help files: topic blocks, phrase text and
// pictures. Output stops at the caller's capacity; data that would write
// more is damaged and the call fails. A reference that reaches before the
// start of the output reads zeros.

#include <cstdint>

// Decodes `size` bytes at `in` into `out` (capacity bytes); *produced gets
// the bytes written. False when the output would exceed the capacity.
bool LzDecompress(const uint8_t* in, uint32_t size, uint8_t* out, uint32_t capacity, uint32_t* produced);
