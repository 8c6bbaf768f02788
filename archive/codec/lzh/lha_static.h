#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// The static-Huffman LHA methods -lh4- to -lh7-: blocks of a 16-bit item
// count and three code tables, then literals and matches of 3 to 256 bytes.
// The methods differ in the position table (14 codes counted in 4 bits, or
// 17 in 5) and in how much of the window is filled with spaces before the
// member starts, which early matches may reach into.

enum class LhaStaticMethod { kLh4, kLh5, kLh6, kLh7 };

// What tells one user of the block format from another: the position table
// (codes, and the bits of its count), the bytes of the window filled with
// spaces before the output starts, and whether packed bits left over once
// the output is complete make the data damaged.
struct LzhBlockShape {
    int32_t positionCodes;
    int32_t positionCountBits;
    int32_t prefill;
    bool checkEnd;
};

// Decodes `size` bytes of blocks of the given shape from the machine's
// input (started by the caller; switched to MSB-first here). Returns
// kCodecComplete, kCodecDamaged or kCodecWriteFailed.
int32_t DecodeLzhBlocks(DecodeMachine& m, const LzhBlockShape& shape, int64_t size, DecodedSink* sink);

// Decodes a member of `size` bytes from the machine's input, which the
// caller has started (BeginInput); the reader is switched to MSB-first here.
// The decode stops by itself once the output is complete: packed bytes left
// over are not looked at. Returns kCodecComplete, kCodecDamaged or
// kCodecWriteFailed.
int32_t DecodeLh5(DecodeMachine& m, LhaStaticMethod method, int64_t size, DecodedSink* sink);
