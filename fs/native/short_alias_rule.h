#pragma once
#include <cstdint>

#include "foundation/text/char_tables.h"
// The 8.3 alias tried for a long name when an entry that answers to a new
// name only through its alias must make way for that name. Free of Windows
// and of the C runtime, so that the self-extracting stubs apply the same
// rule as the file-system layer's short-name guard.

constexpr int32_t kMaxShortAliasNumber = 9999999;
// An alias with its NUL: eight characters, '.', three, NUL.
constexpr int32_t kShortAliasBytes = 13;

// Writes into alias (kShortAliasBytes) the alias of longName with number (2
// to kMaxShortAliasNumber): leading blanks and dots skipped; up to six
// characters of the base (before the last '.') other than blanks and dots,
// upper-cased by upper, characters not allowed in short names as '_'; '~'
// and the number; '.' and up to three extension characters treated alike;
// trailing blanks and dots cut. The base gives up characters so that base,
// '~' and number stay within 8. Returns the alias's length.
template <typename Upper>
int32_t BuildShortAliasText(const char* longName, int32_t number, Upper upper, char* alias) {
    auto aliasChar = [&upper](char c) {
        const uint8_t up = upper(static_cast<uint8_t>(c));
        return IsShortNameChar(up) ? static_cast<char>(up) : '_';
    };
    const char* name = longName;
    while (*name == ' ' || *name == '.') ++name;
    const char* lastDot = nullptr;
    const char* end = name;
    for (; *end != '\0'; ++end) {
        if (*end == '.') lastDot = end;
    }
    const char* baseEnd = lastDot != nullptr ? lastDot : end;

    char digits[12];
    int32_t digitCount = 0;
    for (uint32_t value = number > 0 ? static_cast<uint32_t>(number) : 0u;;) {
        digits[digitCount++] = static_cast<char>('0' + value % 10);
        value /= 10;
        if (value == 0) break;
    }
    int32_t baseLimit = 8 - 1 - digitCount;
    if (baseLimit > 6) baseLimit = 6;
    if (baseLimit < 0) baseLimit = 0;

    int32_t length = 0;
    for (const char* p = name; p < baseEnd && length < baseLimit; ++p) {
        if (*p == ' ' || *p == '.') continue;
        alias[length++] = aliasChar(*p);
    }
    alias[length++] = '~';
    while (digitCount > 0) alias[length++] = digits[--digitCount];
    alias[length++] = '.';
    if (lastDot != nullptr) {
        for (int32_t i = 1; i <= 3 && lastDot[i] != '\0'; ++i) alias[length++] = aliasChar(lastDot[i]);
    }
    while (length > 0 && (alias[length - 1] == ' ' || alias[length - 1] == '.')) --length;
    alias[length] = '\0';
    return length;
}
