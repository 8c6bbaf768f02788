#include "corvex/program/message_format.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxSpecification = 16;

bool IsConversion(char c) {
    return c != '\0' && strchr("diouxXcs", c) != nullptr;
}

// Flags, width, precision and length modifiers between '%' and the conversion.
bool IsSpecificationPart(char c) {
    return c != '\0' && strchr("-+ #0123456789.lh", c) != nullptr;
}

// Appends text, cut at the capacity; the output stays NUL-terminated.
void Append(const char* text, char* out, size_t capacity, size_t* used) {
    size_t length = strlen(text);
    size_t room = capacity - 1 - *used;
    if (length > room) length = room;
    memcpy(out + *used, text, length);
    *used += length;
    out[*used] = '\0';
}

// One conversion ("%08lX") filled with its value: a length modifier is
// dropped and the number passed as a long, so the types always agree.
void FormatOne(const char* spec, size_t specLength, const HelpMessage& message, int* numbers, char* piece,
               size_t capacity) {
    char plain[kMaxSpecification];
    size_t n = 0;
    for (size_t i = 0; i < specLength && n + 2 < sizeof plain; ++i)
        if (spec[i] != 'l' && spec[i] != 'h') plain[n++] = spec[i];
    char conversion = spec[specLength - 1];
    if (conversion == 's') {
        plain[n] = '\0';
        snprintf(piece, capacity, plain, message.detail ? message.detail : "");
        return;
    }
    long value = *numbers == 0 ? message.first : message.second;
    ++*numbers;
    if (conversion == 'c') {
        plain[n] = '\0';
        snprintf(piece, capacity, plain, static_cast<int>(static_cast<unsigned char>(value)));
        return;
    }
    plain[n - 1] = 'l';
    plain[n] = conversion;
    plain[n + 1] = '\0';
    snprintf(piece, capacity, plain, value);
}

}  // namespace

void FormatMessageText(const char* format, const HelpMessage& message, char* out, size_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    size_t used = 0;
    int numbers = 0;
    char piece[64];
    for (const char* p = format; *p;) {
        if (*p != '%') {
            char one[2] = {*p++, '\0'};
            Append(one, out, capacity, &used);
            continue;
        }
        if (p[1] == '%') {
            Append("%", out, capacity, &used);
            p += 2;
            continue;
        }
        size_t length = 1;
        while (IsSpecificationPart(p[length]) && length + 1 < kMaxSpecification) ++length;
        if (!IsConversion(p[length])) {
            // Not a conversion this formatter knows: the text as it stands.
            Append("%", out, capacity, &used);
            ++p;
            continue;
        }
        if (p[length] == 's' && message.detail && strlen(message.detail) >= sizeof piece) {
            Append(message.detail, out, capacity, &used);
        } else {
            FormatOne(p, length + 1, message, &numbers, piece, sizeof piece);
            Append(piece, out, capacity, &used);
        }
        p += length + 1;
    }
}
