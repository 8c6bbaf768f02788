#pragma once
// Fixed character tables for the matcher's tests and fuzzer: upper case of
// code page 1252, of code page 437, and 1252 to 437 for the letters the
// tests use; and the word-separator rule of the pattern search.
#include <cstdint>

#include "editor/text/find_matcher.h"

struct FindTestTables {
    uint8_t ansiUpper[256];
    uint8_t oemUpper[256];
    uint8_t ansiToOem[256];

    FindTestTables() {
        for (int c = 0; c < 256; ++c) ansiUpper[c] = oemUpper[c] = ansiToOem[c] = uint8_t(c);
        for (int c = 'a'; c <= 'z'; ++c) ansiUpper[c] = oemUpper[c] = uint8_t(c - 32);
        // 1252: a-grave .. thorn fold by -32 (not the division sign), and
        // s-caron, oe, z-caron, y-diaeresis.
        for (int c = 0xE0; c <= 0xFE; ++c) {
            if (c != 0xF7) ansiUpper[c] = uint8_t(c - 32);
        }
        ansiUpper[0x9A] = 0x8A;
        ansiUpper[0x9C] = 0x8C;
        ansiUpper[0x9E] = 0x8E;
        ansiUpper[0xFF] = 0x9F;
        // 437: u-, a-, o-diaeresis, e-acute, a-ring, ae, c-cedilla, n-tilde.
        const uint8_t oemPairs[][2] = {{0x81, 0x9A}, {0x84, 0x8E}, {0x94, 0x99}, {0x82, 0x90},
                                       {0x86, 0x8F}, {0x91, 0x92}, {0x87, 0x80}, {0xA4, 0xA5}};
        for (const auto& pair : oemPairs) oemUpper[pair[0]] = pair[1];
        const uint8_t ansiOemPairs[][2] = {{0xE4, 0x84}, {0xC4, 0x8E}, {0xFC, 0x81}, {0xDC, 0x9A},
                                           {0xF6, 0x94}, {0xD6, 0x99}, {0xE9, 0x82}, {0xC9, 0x90}};
        for (const auto& pair : ansiOemPairs) ansiToOem[pair[0]] = pair[1];
    }

    static bool IsSeparator(uint8_t c) {
        return c < 48 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 127);
    }

    FindCharTables Tables() const { return {ansiUpper, oemUpper, ansiToOem, IsSeparator}; }
};
