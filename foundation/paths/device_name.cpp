/*
 * Decides whether a file name would open a Windows device: the part before the first dot loses its
 * trailing blanks and is then compared with the fixed device names and the numbered ports.
 */
#include "foundation/paths/device_name.h"

namespace {

uint8_t AsciiUpper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Folds only text, so word must be upper case. Both must end together, which keeps "CONX" from
// matching "CON".
bool EqualsNoCase(const char* text, int32_t length, const char* word) {
    int32_t i = 0;
    for (; i < length && word[i] != '\0'; ++i) {
        if (AsciiUpper(static_cast<uint8_t>(text[i])) != static_cast<uint8_t>(word[i])) return false;
    }
    return i == length && word[i] == '\0';
}

// Superscript one, two and three in code page 1252: Windows takes "COM\xB9"
// for the port as it takes "COM1".
constexpr uint8_t kSuperscriptOne = 0xB9;
constexpr uint8_t kSuperscriptTwo = 0xB2;
constexpr uint8_t kSuperscriptThree = 0xB3;

bool IsPortDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || c == kSuperscriptOne || c == kSuperscriptTwo || c == kSuperscriptThree;
}

}  // namespace

bool IsReservedDeviceName(const char* text, int32_t length) {
    int32_t base = 0;
    while (base < length && text[base] != '.') ++base;
    while (base > 0 && text[base - 1] == ' ') --base;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (EqualsNoCase(text, base, device)) return true;
    }
    // "com1 .log" leaves the base "com1" and matches; "COM10" has a base of 5 and does not.
    return base == 4 && (EqualsNoCase(text, 3, "COM") || EqualsNoCase(text, 3, "LPT")) &&
           IsPortDigit(static_cast<uint8_t>(text[3]));
}
