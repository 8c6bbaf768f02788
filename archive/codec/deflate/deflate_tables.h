#pragma once
#include <cstdint>
// The constant tables of the deflate format, shared by the decoder and the
// encoder: base values and extra bits of the length and distance codes, the
// order in which a dynamic block sends its code-length code lengths, the
// fixed code lengths, and the maps from a match length or distance to its
// code.

// Literal/length symbols 0-287: 0-255 literals, 256 end of block, 257-285
// lengths; 286 and 287 exist only in the fixed code and never occur in data.
constexpr int32_t kDeflateEndOfBlock = 256;
constexpr int32_t kDeflateFirstLengthSymbol = 257;
constexpr int32_t kDeflateLengthCodes = 29;         // symbols 257-285
constexpr int32_t kDeflateLiteralLengthCodes = 286; // symbols an encoder uses
constexpr int32_t kDeflateFixedLiteralCodes = 288;  // symbols of the fixed code
// Distance codes 0-29; a dynamic header may declare 30 and 31, which never
// occur in data.
constexpr int32_t kDeflateDistanceCodes = 30;
constexpr int32_t kDeflateMaxDistanceCodes = 32;
constexpr int32_t kDeflateCodeLengthCodes = 19;
constexpr int32_t kDeflateMinMatch = 3;
constexpr int32_t kDeflateMaxMatch = 258;
constexpr int32_t kDeflateMaxBits = 15;       // longest literal/length or distance code
constexpr int32_t kDeflateMaxLengthBits = 7;  // longest code-length code

// Extra-bit count that marks a symbol no valid stream uses (the table
// builder turns it into an invalid entry).
constexpr uint8_t kDeflateInvalidExtra = 99;

// Length symbols 257-287 (index symbol - 257): base length and extra bits;
// 286 and 287 carry kDeflateInvalidExtra.
extern const uint16_t kDeflateLengthBase[kDeflateFixedLiteralCodes - kDeflateFirstLengthSymbol];
extern const uint8_t kDeflateLengthExtra[kDeflateFixedLiteralCodes - kDeflateFirstLengthSymbol];

// Distance codes 0-31: base distance and extra bits; 30 and 31 carry
// kDeflateInvalidExtra.
extern const uint16_t kDeflateDistanceBase[kDeflateMaxDistanceCodes];
extern const uint8_t kDeflateDistanceExtra[kDeflateMaxDistanceCodes];

// Order in which a dynamic block sends the code-length code lengths.
extern const uint8_t kDeflateCodeLengthOrder[kDeflateCodeLengthCodes];
// Extra bits of the code-length codes 16, 17, 18 (index code - 16), and the
// smallest repeat count each gives.
extern const uint8_t kDeflateRepeatExtra[3];
extern const uint8_t kDeflateRepeatBase[3];

// length - 3 (0-255) -> length code 0-28 (the symbol is 257 + code).
extern const uint8_t (&kDeflateLengthCode)[256];
// Distance code map: entries 0-255 by distance - 1, entries 256-511 by
// 256 + ((distance - 1) >> 7); use DeflateDistanceCode.
extern const uint8_t (&kDeflateDistanceCode)[512];

// Length code 0-28 of a match length 3-258.
inline int32_t DeflateLengthCode(int32_t length) { return kDeflateLengthCode[length - kDeflateMinMatch]; }

// Distance code 0-29 of (distance - 1), distance 1-32768.
inline int32_t DeflateDistanceCode(uint32_t distanceMinusOne) {
    return distanceMinusOne < 256 ? kDeflateDistanceCode[distanceMinusOne]
                                  : kDeflateDistanceCode[256 + (distanceMinusOne >> 7)];
}

// Code length of a literal/length symbol 0-287 in the fixed code.
constexpr int32_t DeflateFixedLiteralLength(int32_t symbol) {
    return symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
}
// Every distance code of the fixed code is 5 bits long.
constexpr int32_t kDeflateFixedDistanceLength = 5;
