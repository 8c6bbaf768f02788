#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// Decoder of imploded ZIP members (method 6): sliding-window matches of a
// 4 KB or 8 KB dictionary with Shannon-Fano coded lengths and distances and
// optionally Shannon-Fano coded literals. The trees go to the machine's pool,
// so no further work storage is needed.

// General-purpose flag bits of the member that choose the variant.
constexpr uint16_t kExplodeFlag8kDictionary = 0x02;
constexpr uint16_t kExplodeFlagLiteralTree = 0x04;

// Decodes a member of `size` bytes from the machine's current input to sink.
// Returns kCodecComplete, kCodecDamaged or kCodecWriteFailed.
int32_t Explode(DecodeMachine& m, uint16_t flags, int64_t size, DecodedSink* sink);
