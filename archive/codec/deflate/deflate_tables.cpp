/*
 * Holds the constant tables that turn deflate symbols into lengths and distances, and works out
 * the reverse maps at compile time. A decoder adds a symbol's extra bits to its base, while an
 * encoder looks up the code through the two maps. Both maps come from one constexpr object, so
 * they need no initialisation call.
 */
#include "archive/codec/deflate/deflate_tables.h"

// Symbol 269 is index 12: base 19 with 2 extra bits covers lengths 19-22.
const uint16_t kDeflateLengthBase[kDeflateFixedLiteralCodes - kDeflateFirstLengthSymbol] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,   0};
const uint8_t kDeflateLengthExtra[kDeflateFixedLiteralCodes - kDeflateFirstLengthSymbol] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, kDeflateInvalidExtra, kDeflateInvalidExtra};

const uint16_t kDeflateDistanceBase[kDeflateMaxDistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0, 0};
const uint8_t kDeflateDistanceExtra[kDeflateMaxDistanceCodes] = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, kDeflateInvalidExtra, kDeflateInvalidExtra};

// Lengths beyond the sent count stay 0 in the decoder, so trailing zeros here can be omitted.
const uint8_t kDeflateCodeLengthOrder[kDeflateCodeLengthCodes] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
const uint8_t kDeflateRepeatExtra[3] = {2, 3, 7};
// Code 18 thus repeats 11 to 138 times (11 + 127).
const uint8_t kDeflateRepeatBase[3] = {3, 3, 11};

namespace {

// The two maps are derived from the base tables at compile time, so they
// cannot disagree with them.
struct CodeMaps {
    uint8_t length[256];
    uint8_t distance[512];
};

constexpr CodeMaps MakeCodeMaps() {
    CodeMaps maps{};
    // Must match the first 29 entries of kDeflateLengthBase, since the map is computed from this
    // copy.
    const uint16_t lengthBase[kDeflateLengthCodes] = {
        3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
        35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    const uint16_t distanceBase[kDeflateDistanceCodes] = {
        1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
        257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Length 258 has its own code although code 27's range would reach it.
    for (int32_t length = 3; length <= 258; ++length) {
        int32_t code = 0;
        while (code + 1 < kDeflateLengthCodes - 1 && lengthBase[code + 1] <= length) ++code;
        maps.length[length - 3] = static_cast<uint8_t>(length == 258 ? kDeflateLengthCodes - 1 : code);
    }
    for (int32_t i = 0; i < 512; ++i) {
        // The distance (minus one) that stands for this entry: entries from
        // 256 on cover 128 distances each.
        const int32_t d = i < 256 ? i : (i - 256) << 7;
        // Entry 258 gives d = 256 (distance 257), hence code 16; from there on, no 128-distance
        // step straddles two codes.
        int32_t code = 0;
        while (code + 1 < kDeflateDistanceCodes && distanceBase[code + 1] - 1 <= d) ++code;
        maps.distance[i] = static_cast<uint8_t>(code);
    }
    return maps;
}

constexpr CodeMaps kCodeMaps = MakeCodeMaps();

} // namespace

// Binds to static storage, so the reference stays valid throughout the program.
const uint8_t (&kDeflateLengthCode)[256] = kCodeMaps.length;
const uint8_t (&kDeflateDistanceCode)[512] = kCodeMaps.distance;
