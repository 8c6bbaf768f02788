#pragma once
#include <cstdint>
#include <cstring>
// The program's own OEM/ANSI conversion and case folding of file names,
// built once at start (BuildTextTable) from the system's conversions of the
// running code pages. Case-insensitive name comparison uses g_UpperCase
// alone, with no locale rules.

// Codes 0-32 map to themselves in all five tables.
extern uint8_t g_OemToAnsi[256];
extern uint8_t g_AnsiToOem[256];
// Upper case of characters allowed in long file names ('.' excluded).
extern uint8_t g_UpperCase[256];
// Each upper-case form back to the lowest code that folds to it.
extern uint8_t g_LowerCase[256];
// Upper case of OEM codes whose ANSI round trip is exact, else identity.
extern uint8_t g_OemUpperCase[256];

// Builds the five tables in the order above (called by BuildTextTable).
void BuildCharTables();

inline uint8_t ToUpperChar(uint8_t c) { return g_UpperCase[c]; }
inline uint8_t ToLowerChar(uint8_t c) { return g_LowerCase[c]; }

// Allowed in a long file name: not below 32 and none of " * / : < > ? \ |.
inline bool IsLongNameChar(uint8_t c) { return c >= 32 && !strchr("\"*/:<>?\\|", c); }
// Allowed in an 8.3 name: not below 32 and none of " * + , / : ; < = > ? [ \ ] |.
inline bool IsShortNameChar(uint8_t c) { return c >= 32 && !strchr("\"*+,/:;<=>?[\\]|", c); }
// The whole-word rule of the pattern search: ASCII 0-47, 58-64, 91-96 and
// 123-127 separate words; letters, digits and bytes 128-255 do not.
bool IsWordSeparator(uint8_t c);
// 0 neutral, 1 typical of OEM (code page 437) text, 2 typical of ANSI text.
int ClassifyHighChar(uint8_t c);
// '.' for bytes below 32, else the byte.
char PrintableChar(uint8_t c);
// A decimal digit '0'-'9' (no locale digits).
inline bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// '0'-'9' for 0-9, 'A' + (n - 10) from 10 on.
char HexDigitChar(int n);
