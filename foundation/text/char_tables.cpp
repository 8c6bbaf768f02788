/*
 * Builds 256-entry byte tables for OEM/ANSI conversion and case folding from the Windows
 * conversions of the running code pages, and classifies single bytes. BuildCharTables works as a
 * chain: lower case is the inverse of the finished upper case, and OEM upper case needs the other
 * four tables. The tables are shared globals that the header's inline helpers index directly.
 */
#include "foundation/text/char_tables.h"

#include <windows.h>

#include <cstring>

namespace {

// The tables start as identity, so that code run before BuildCharTables
// folds nothing rather than mapping everything to 0.
#define VEL_ID4(n) n, n + 1, n + 2, n + 3
// The argument goes in without parentheses, which holds because VEL_ID4 only adds to it.
#define VEL_ID16(n) VEL_ID4(n), VEL_ID4(n + 4), VEL_ID4(n + 8), VEL_ID4(n + 12)
#define VEL_ID64(n) VEL_ID16(n), VEL_ID16(n + 16), VEL_ID16(n + 32), VEL_ID16(n + 48)
#define VEL_IDENTITY {VEL_ID64(0), VEL_ID64(64), VEL_ID64(128), VEL_ID64(192)}

// Codes up to the blank keep themselves in every table.
constexpr int kLastFixedCode = 32;

void SetIdentity(uint8_t* table) {
    for (int c = 0; c < 256; ++c) table[c] = uint8_t(c);
}

}  // namespace

uint8_t g_OemToAnsi[256] = VEL_IDENTITY;
uint8_t g_AnsiToOem[256] = VEL_IDENTITY;
uint8_t g_UpperCase[256] = VEL_IDENTITY;
uint8_t g_LowerCase[256] = VEL_IDENTITY;
uint8_t g_OemUpperCase[256] = VEL_IDENTITY;

#undef VEL_IDENTITY
#undef VEL_ID64
#undef VEL_ID16
#undef VEL_ID4

void BuildCharTables() {
    SetIdentity(g_OemToAnsi);
    SetIdentity(g_AnsiToOem);
    SetIdentity(g_UpperCase);
    for (int c = kLastFixedCode + 1; c < 256; ++c) {
        char in = char(c);
        char out = in;
        OemToCharBuffA(&in, &out, 1);
        g_OemToAnsi[c] = uint8_t(out);
    }
    for (int c = kLastFixedCode + 1; c < 256; ++c) {
        char in = char(c);
        char out = in;
        CharToOemBuffA(&in, &out, 1);
        g_AnsiToOem[c] = uint8_t(out);
    }
    for (int c = kLastFixedCode + 1; c < 256; ++c) {
        if (c == '.' || !IsLongNameChar(uint8_t(c))) continue;
        char one = char(c);
        CharUpperBuffA(&one, 1);
        g_UpperCase[c] = uint8_t(one);
    }
    // Reset right before the inversion, because the loop takes an entry that still equals its
    // index as free. The lowest code wins: x = 97 with u = 65 sets entry 65 to 97, and a later
    // code folding to 65 leaves it alone.
    SetIdentity(g_LowerCase);
    for (int x = 0; x < 256; ++x) {
        uint8_t u = g_UpperCase[x];
        if (u != x && g_LowerCase[u] == u) g_LowerCase[u] = uint8_t(x);
    }
    // Only OEM letters whose ANSI round trip is exact get an upper case.
    for (int i = 0; i < 256; ++i) {
        uint8_t a = g_OemToAnsi[i];
        uint8_t u = g_UpperCase[a];
        // With code pages 437 and 1252, OEM 132 gives a = 228 and u = 196, which returns as OEM
        // 142. A code that is already the upper case of another fails the g_LowerCase test and
        // keeps itself.
        bool exact = g_AnsiToOem[a] == i && g_LowerCase[u] == a &&
                     g_OemToAnsi[g_AnsiToOem[u]] == u;
        g_OemUpperCase[i] = exact ? g_AnsiToOem[u] : uint8_t(i);
    }
}

bool IsWordSeparator(uint8_t c) {
    if (c >= 128) return false;
    bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return !letterOrDigit;
}

int ClassifyHighChar(uint8_t c) {
    switch (c) {
        // The code page 437 umlauts and sharp s.
        case 129: case 132: case 142: case 148: case 153: case 154: case 225:
            return 1;
        case 214: case 223: case 224:
            return 2;
        default:
            break;
    }
    // The cases above must come first: 225 would otherwise fall into the ANSI range below.
    if (c >= 176 && c <= 222) return 1;  // box drawing (214 handled above)
    if (c >= 160) return 2;
    return 0;
}

char PrintableChar(uint8_t c) { return c < 32 ? '.' : char(c); }

char HexDigitChar(int n) { return n < 10 ? char('0' + n) : char('A' + (n - 10)); }
