/*
 * Builds section and key names from prefixes and numbers, and reads numbers and booleans from the
 * store. StoreName appends to a fixed buffer and refuses a part that does not fit instead of
 * cutting it. The Read functions chain lookup and parser, so a missing value and a malformed one
 * look the same to the caller.
 */
#include "menus/trees/menu_store_source.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' '; }

bool SameWord(StoreText value, const char* word) {
    // The lengths are compared first, so memcmp stays within both texts; a null word matches
    // nothing.
    return word && size_t(value.length) == strlen(word) && memcmp(value.text, word, size_t(value.length)) == 0;
}

}  // namespace

bool StoreName::Append(const char* part) {
    const size_t length = strlen(part);
    // Equality is refused too, which leaves room for the final NUL: at most 159 characters fit.
    if (length_ + int64_t(length) >= kCapacity) return false;
    memcpy(text_ + length_, part, length);
    length_ += int32_t(length);
    text_[length_] = '\0';
    return true;
}

bool StoreName::AppendNumber(int64_t number) {
    char digits[24];
    int32_t count = 0;
    const bool negative = number < 0;
    // Negating as unsigned also works for INT64_MIN, whose magnitude int64_t cannot hold.
    uint64_t rest = negative ? uint64_t(0) - uint64_t(number) : uint64_t(number);
    do {
        // Digits come out last first, 307 as 7, 0, 3, and are turned round below; the do loop
        // still writes one digit for 0.
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) digits[count++] = '-';
    char text[24];
    for (int32_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    text[count] = '\0';
    return Append(text);
}

bool StoreName::Compose(const char* prefix, int64_t number) {
    length_ = 0;
    text_[0] = '\0';
    return Append(prefix) && AppendNumber(number);
}

bool StoreName::Compose(const char* prefix, int64_t first, const char* joiner, int64_t second) {
    // A failure leaves the parts already appended in the buffer, so the text counts only when true
    // is returned.
    return Compose(prefix, first) && Append(joiner) && AppendNumber(second);
}

bool ParseStoreNumber(StoreText value, int32_t min, int32_t max, int32_t* number) {
    int32_t at = 0;
    int32_t end = value.length;
    while (at < end && IsBlank(value.text[at])) ++at;
    while (end > at && IsBlank(value.text[end - 1])) --end;
    const bool negative = at < end && value.text[at] == '-';
    if (negative) ++at;
    // Refuses empty and all-blank values as well as a lone '-'.
    if (at == end) return false;
    int64_t result = 0;
    for (; at < end; ++at) {
        const char c = value.text[at];
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
        // Testing after each digit keeps result from overflowing. The limit is one above INT32_MAX
        // so that -2147483648 can pass; the positive 2147483648 fails the range test below.
        if (result > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) result = -result;
    if (result < min || result > max) return false;
    *number = int32_t(result);
    return true;
}

bool ParseStoreBool(StoreText value, const MenuStoreNames& names, bool* flag) {
    if (SameWord(value, names.trueWord)) {
        *flag = true;
        return true;
    }
    if (SameWord(value, names.falseWord)) {
        *flag = false;
        return true;
    }
    // The flag is left untouched, so a value the caller set beforehand survives.
    return false;
}

bool ReadStoreNumber(MenuStoreSource& source, const char* section, const char* key, int32_t min, int32_t max,
                     int32_t* number) {
    StoreText value;
    // The value is unset when the lookup fails, so parsing must come second.
    return source.FindValue(section, key, &value) && ParseStoreNumber(value, min, max, number);
}

bool ReadStoreBool(MenuStoreSource& source, const MenuStoreNames& names, const char* section, const char* key,
                   bool* flag) {
    StoreText value;
    return source.FindValue(section, key, &value) && ParseStoreBool(value, names, flag);
}
