#include "windows/browser/browser_filter.h"

#include <cstring>

namespace {

constexpr unsigned char kHighestByte = 0xFF;

// Byte order with unsigned bytes; a text before every longer text that
// begins with it.
int CompareKeyBytes(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) ++x, ++y;
    return *x == *y ? 0 : (*x < *y ? -1 : 1);
}

// The first row whose key is not before text (rowCount when none).
int32_t LowerBound(const void* rows, int32_t rowCount, RowKeyAt keyAt, const char* text) {
    int32_t low = 0;
    int32_t high = rowCount;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (CompareKeyBytes(keyAt(rows, middle), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

size_t PrefixSuccessor(const char* prefix, size_t length, char* out) {
    while (length > 0 && static_cast<unsigned char>(prefix[length - 1]) == kHighestByte) --length;
    if (length == 0) {
        out[0] = 0;
        return 0;
    }
    memcpy(out, prefix, length);
    out[length - 1] = static_cast<char>(static_cast<unsigned char>(prefix[length - 1]) + 1);
    out[length] = 0;
    return length;
}

PrefixRange FindPrefixRange(const void* rows, int32_t rowCount, RowKeyAt keyAt, const char* prefix) {
    PrefixRange range;
    const size_t length = strlen(prefix);
    range.first = LowerBound(rows, rowCount, keyAt, prefix);
    if (length == 0) {
        range.count = rowCount - range.first;
        return range;
    }
    // The successor never needs more room than the prefix; short ones stay
    // on the stack.
    char shortBuffer[64];
    char* successor = length < sizeof(shortBuffer) ? shortBuffer : new char[length + 1];
    const int32_t end = PrefixSuccessor(prefix, length, successor) == 0
                            ? rowCount
                            : LowerBound(rows, rowCount, keyAt, successor);
    if (successor != shortBuffer) delete[] successor;
    range.count = end - range.first;
    return range;
}

bool HasWildcard(const char* text) { return strpbrk(text, "*?") != nullptr; }

bool ShowsAllRows(const char* text) { return strcmp(text, "*") == 0; }
