#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// Decoder of shrunk ZIP members (method 1): LZW with codes of 9 to 13 bits,
// a control code 256 that widens the codes or frees the codes no other code
// builds on (a partial clear), and freed codes handed out again from 257 up.

constexpr int32_t kUnshrinkCodes = 8193; // codes 0-8191 and a sentinel

// Work storage of one decode; the caller allocates it once (about 75 KB) and
// may reuse it for any number of members.
struct UnshrinkWork {
    uint16_t prefix[kUnshrinkCodes]; // 0xFFFF: a free code
    uint8_t suffix[kUnshrinkCodes];
    uint8_t stack[kUnshrinkCodes]; // a code's string, built from its end
    // What a partial clear needs without looking at every code: how many
    // codes in use build on each code, the codes that may have become leaves
    // since the last clear (each listed once), and a bit per free code.
    uint16_t children[kUnshrinkCodes];
    uint16_t leaves[kUnshrinkCodes];
    uint8_t listed[kUnshrinkCodes];
    int32_t leafCount;
    uint64_t freeBits[(kUnshrinkCodes + 63) / 64];
};

// Decodes a member of `size` bytes from the machine's current input (after
// BeginInput and any decryption set-up) to sink. Returns kCodecComplete,
// kCodecDamaged (also for code sizes above 13 and strings that do not fit
// the tables) or kCodecWriteFailed.
int32_t Unshrink(DecodeMachine& m, UnshrinkWork& work, int64_t size, DecodedSink* sink);
