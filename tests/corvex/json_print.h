#pragma once
// JSON output of the converter's test tools: strings with every byte that
// is not printable ASCII as \u00XX, and byte blocks as hex.
#include <cstdint>
#include <cstdio>
#include <cstring>

inline void PrintString(const uint8_t* text, uint32_t length) {
    putchar('"');
    for (uint32_t i = 0; i < length; ++i) {
        unsigned c = text[i];
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c < 0x20 || c >= 0x7F)
            printf("\\u%04x", c);
        else
            putchar(static_cast<int>(c));
    }
    putchar('"');
}

inline void PrintText(const char* text) {
    PrintString(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)));
}

inline void PrintHex(const uint8_t* data, uint32_t size) {
    putchar('"');
    for (uint32_t i = 0; i < size; ++i)
        printf("%02x", data[i]);
    putchar('"');
}
