#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// Decoder of reduced ZIP members (methods 2-5, compression factor 1-4): bytes
// coded through per-byte follower sets, then an escape byte 0x90 that
// introduces back-references whose length and distance bits depend on the
// factor.

// Work storage of one decode, allocated by the caller and reusable.
struct UnreduceWork {
    uint8_t count[256];         // followers of each byte value, 0-63
    uint8_t followers[256][64]; // a 6-bit count never needs more
};

// Decodes a member of `size` bytes with compression factor 1-4 (method - 1)
// from the machine's current input to sink. Returns kCodecComplete,
// kCodecDamaged (also for a bad factor or a follower index beyond its set)
// or kCodecWriteFailed.
int32_t Unreduce(DecodeMachine& m, UnreduceWork& work, int32_t factor, int64_t size, DecodedSink* sink);
