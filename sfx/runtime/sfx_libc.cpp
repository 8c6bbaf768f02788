// The few library routines the compiler and the codecs call, for programs
// linked without a C runtime. Built with -fno-builtin and without loop
// pattern distribution so that these loops never turn into calls to
// themselves.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    while (count-- > 0) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    if (d < s) {
        while (count-- > 0) *d++ = *s++;
    } else {
        while (count-- > 0) d[count] = s[count];
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(to);
    while (count-- > 0) *d++ = static_cast<uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// The compiler recognises a counting loop as this.
size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// IsShortNameChar of the character tables looks its character up this way.
char* strchr(const char* text, int c) {
    for (;; ++text) {
        if (*text == static_cast<char>(c)) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

// A pure virtual function called through a half-built object: nothing sane
// can go on.
void __cxa_pure_virtual() {
    for (;;) {
    }
}

}  // extern "C"
