#include "companions/common/text_order.h"

#include <cstdint>

namespace {

// A character's place in the first pass; 0 leaves it for the second pass.
constexpr uint16_t kIgnoredAtFirst = 0;
constexpr uint16_t kPunctuationBase = 0x100;
constexpr uint16_t kDigitBase = 0x200;
constexpr uint16_t kLetterBase = 0x300;
constexpr uint16_t kUpperBase = 0x400;

bool IsLower(uint8_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Primary weight: case folded; hyphen and apostrophe wait for the second pass.
uint16_t FirstWeight(uint8_t c) {
    if (c == '-' || c == '\'') return kIgnoredAtFirst;
    if (IsLower(c)) return static_cast<uint16_t>(kLetterBase + (c - 'a') * 2);
    if (IsUpper(c)) return static_cast<uint16_t>(kLetterBase + (c - 'A') * 2);
    if (c >= '0' && c <= '9') return static_cast<uint16_t>(kDigitBase + c);
    if (c >= 0x80) return static_cast<uint16_t>(kUpperBase + c);
    return static_cast<uint16_t>(kPunctuationBase + c);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Compares the texts' weights, skipping the characters the pass ignores.
int ComparePass(const uint8_t* a, const uint8_t* b, uint16_t (*weight)(uint8_t)) {
    for (;;) {
        while (*a != 0 && weight(*a) == kIgnoredAtFirst) ++a;
        while (*b != 0 && weight(*b) == kIgnoredAtFirst) ++b;
        if (*a == 0 || *b == 0) return Sign((*a != 0) - (*b != 0));
        const int difference = weight(*a) - weight(*b);
        if (difference != 0) return Sign(difference);
        ++a;
        ++b;
    }
}

// Second pass: of texts alike but for hyphens and apostrophes, the one with
// fewer sorts first ("coop" before "co-op").
int32_t IgnoredCount(const uint8_t* text) {
    int32_t count = 0;
    for (; *text != 0; ++text) count += FirstWeight(*text) == kIgnoredAtFirst ? 1 : 0;
    return count;
}

// Third pass: lower case before upper case.
uint16_t CaseWeight(uint8_t c) { return static_cast<uint16_t>(IsUpper(c) ? 2 : 1); }

}  // namespace

int CompareSystemOrder(const char* a, const char* b) {
    const uint8_t* left = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* right = reinterpret_cast<const uint8_t*>(b);
    int result = ComparePass(left, right, FirstWeight);
    if (result == 0) result = Sign(IgnoredCount(left) - IgnoredCount(right));
    if (result == 0) result = ComparePass(left, right, CaseWeight);
    for (; result == 0 && (*left != 0 || *right != 0); ++left, ++right) result = Sign(*left - *right);
    return result;
}
