#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// Decoders of the two sliding-dictionary methods without Huffman codes:
// -lz5- (a 4 KB ring, items in groups of eight behind a flag byte, a match
// names a ring position and 3-18 bytes) and -lzs- (a 2 KB ring, a flag bit
// per item, a match names a ring position and 2-17 bytes). Both rings start
// pre-filled, so early matches may copy from them.
//
// A match whose ring position lies exactly one ring behind the output copies
// from a full ring back (4096 or 2048 bytes), as the archivers that wrote
// these methods do.

// Each decodes a member of `size` bytes from the machine's current input
// (just after BeginInput; the reader is switched to MSB-first) to sink. The
// window is cleared before the ring is pre-filled. The packed data must end
// with the output (fewer than 9 bits left). Return kCodecComplete,
// kCodecDamaged or kCodecWriteFailed.
int32_t DecodeLz5(DecodeMachine& m, int64_t size, DecodedSink* sink);
int32_t DecodeLzs(DecodeMachine& m, int64_t size, DecodedSink* sink);
