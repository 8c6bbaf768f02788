/*
 * Turns the octal fields and names of a header block, and the records of a pax header, into
 * numbers, paths and pointers, and writes octal numbers and the checksum back. No state is kept
 * between calls; results go to the caller's variables and buffers. Storing and testing the
 * checksum share one summing function, so StoreTarChecksum must run after the other bytes of the
 * block are final. Paths come back as a length, with no zero byte behind them.
 */
#include "archive/tar/tar_records.h"

#include <cstring>

namespace {

bool IsTarSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr char kTarMagic[] = "ustar";
// Leaves out the zero that ends the literal; HasTarPrefix adds 1 to compare that byte too.
constexpr int32_t kTarMagicLength = 5;

}  // namespace

int ParseTarOctal(const uint8_t* field, int32_t width, uint64_t* value) {
    int32_t at = 0;
    while (at < width && IsTarSpace(field[at])) ++at;
    // Blanks alone are invalid, unlike a field of zero bytes, which gives 0 below.
    if (at == width) return 0;
    // A zero byte where the digits begin ends an empty number: 0, as other
    // TAR readers take it (fields of zero bytes, digits behind zero bytes).
    if (field[at] == 0) {
        *value = 0;
        return 1;
    }
    uint64_t result = 0;
    int32_t digits = 0;
    while (at < width && field[at] >= '0' && field[at] <= '7') {
        // 21 octal digits hold 63 bits; more would wrap.
        if (digits == 21) return 0;
        result = result * 8 + static_cast<uint64_t>(field[at] - '0');
        ++digits;
        ++at;
    }
    if (digits == 0) return 0;
    // Only a zero byte or white space may end the digits early: "644" and a zero byte reads as
    // 420, while "648" fails at the 8.
    if (at < width && field[at] != 0 && !IsTarSpace(field[at])) return 0;
    *value = result;
    return 1;
}

// Digits are laid down from the right, lowest first. Value 8 in a width of 8 with withZero gives
// four blanks, "10", a blank and a zero byte.
int FormatTarOctal(uint64_t value, uint8_t* field, int32_t width, int withZero) {
    memset(field, ' ', static_cast<size_t>(width));
    int32_t at = width - 1;
    if (withZero) {
        field[at] = 0;
        --at;
    }
    field[at--] = ' ';
    // The test comes last so that a value of 0 still writes one digit.
    do {
        if (at < 0) {
            memset(field, ' ', static_cast<size_t>(width));
            return 0;
        }
        field[at--] = static_cast<uint8_t>('0' + (value & 7));
        value >>= 3;
    } while (value != 0);
    return 1;
}

void TarHeaderChecksums(const uint8_t* block, uint32_t* unsignedSum, int32_t* signedSum) {
    uint32_t plain = 0;
    int32_t withSign = 0;
    for (int32_t i = 0; i < kTarBlockSize; ++i) {
        const bool inField = i >= kTarChecksumOffset && i < kTarChecksumOffset + kTarChecksumSize;
        const uint8_t byte = inField ? static_cast<uint8_t>(' ') : block[i];
        plain += byte;
        // A byte of 0xC3 adds 195 to the plain sum and -61 here; the two sums agree as long as no
        // byte is above 127.
        withSign += static_cast<int8_t>(byte);
    }
    *unsignedSum = plain;
    *signedSum = withSign;
}

int TarChecksumMatches(const uint8_t* block) {
    uint64_t stored = 0;
    if (!ParseTarOctal(block + kTarChecksumOffset, kTarChecksumSize, &stored)) return 0;
    uint32_t plain = 0;
    int32_t withSign = 0;
    TarHeaderChecksums(block, &plain, &withSign);
    // Some old tar programs summed signed bytes, so either sum counts.
    return stored == plain || static_cast<int64_t>(stored) == withSign ? 1 : 0;
}

void StoreTarChecksum(uint8_t* block) {
    uint32_t plain = 0;
    int32_t withSign = 0;
    TarHeaderChecksums(block, &plain, &withSign);
    // Six digits (the largest sum, 512 * 255, needs them), a zero byte, a blank.
    uint8_t* field = block + kTarChecksumOffset;
    uint32_t rest = plain;
    for (int32_t at = kTarChecksumSize - 3; at >= 0; --at) {
        // Places above the highest digit become blanks, but the last place gets a digit even for
        // 0. A sum of 256 is stored as three blanks and "400".
        field[at] = rest != 0 || at == kTarChecksumSize - 3 ? static_cast<uint8_t>('0' + (rest & 7)) : ' ';
        rest >>= 3;
    }
    field[kTarChecksumSize - 2] = 0;
    field[kTarChecksumSize - 1] = ' ';
}

// Callers test for this before the checksum: a zero block stores 0, but its sum is 8 * 32 = 256,
// so TarChecksumMatches turns it down.
int IsTarZeroBlock(const uint8_t* block) {
    for (int32_t i = 0; i < kTarBlockSize; ++i) {
        if (block[i] != 0) return 0;
    }
    return 1;
}

int HasTarPrefix(const uint8_t* block) {
    // "ustar" and its zero: the POSIX layout. GNU tar's own layout ("ustar  ")
    // keeps other fields where the prefix would be.
    return memcmp(block + kTarMagicOffset, kTarMagic, kTarMagicLength + 1) == 0 ? 1 : 0;
}

int32_t ReadTarPath(const uint8_t* block, uint8_t* out) {
    int32_t length = 0;
    if (HasTarPrefix(block)) {
        const uint8_t* prefix = block + kTarPrefixOffset;
        while (length < kTarPrefixSize && prefix[length] != 0) {
            out[length] = prefix[length];
            ++length;
        }
        // An empty prefix adds no '/', which would make the path absolute. Prefix "usr/share" and
        // name "doc" give "usr/share/doc", length 13.
        if (length > 0) out[length++] = '/';
    }
    const uint8_t* name = block + kTarNameOffset;
    for (int32_t i = 0; i < kTarNameSize && name[i] != 0; ++i) out[length++] = name[i];
    return length;
}

int32_t ReadTarLinkName(const uint8_t* block, uint8_t* out) {
    int32_t length = 0;
    while (length < kTarLinkSize && block[kTarLinkOffset + length] != 0) {
        out[length] = block[kTarLinkOffset + length];
        ++length;
    }
    return length;
}

namespace {

// The key has no zero behind it, so the lengths are compared first and memcmp stays inside the
// key.
bool KeyIs(const uint8_t* key, int32_t length, const char* name) {
    const size_t nameLength = strlen(name);
    return static_cast<size_t>(length) == nameLength && memcmp(key, name, nameLength) == 0;
}

// Decimal digits up to the end or a '.' (the fraction of a time); 0 when
// there are none or they do not fit.
int ParseDecimal(const uint8_t* text, int32_t length, uint64_t* value) {
    uint64_t result = 0;
    int32_t at = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Tested before multiplying, so that neither the product nor the added digit can wrap; the
        // largest number taken is 18446744073709551609.
        if (result > (0xFFFFFFFFFFFFFFFFull - 9) / 10) return 0;
        result = result * 10 + static_cast<uint64_t>(text[at] - '0');
    }
    if (at == 0 || (at < length && text[at] != '.')) return 0;
    *value = result;
    return 1;
}

}  // namespace

int ParseTarPaxRecords(const uint8_t* data, int32_t count, TarPaxRecords* out) {
    memset(out, 0, sizeof *out);
    int32_t at = 0;
    while (at < count) {
        // Zero bytes after the last record pad the data.
        if (data[at] == 0) return 1;
        int64_t length = 0;
        int32_t digits = at;
        // Stopping once length exceeds count keeps a long run of digits from overflowing it; the
        // checks below then refuse the record.
        while (digits < count && data[digits] >= '0' && data[digits] <= '9' && length <= count) {
            length = length * 10 + (data[digits] - '0');
            ++digits;
        }
        // The length must be known to fit the data and to reach past the blank before the record's
        // last byte is read. In "12 path=a/b\n" at offset 0, digits is 2, the key is bytes 3 to 6
        // and the value bytes 8 to 10.
        if (digits == at || digits >= count || data[digits] != ' ' || length > count - at ||
            length <= digits - at + 1 || data[at + length - 1] != '\n') {
            return 0;
        }
        const uint8_t* key = data + digits + 1;
        const uint8_t* end = data + at + length - 1;
        const uint8_t* equals = key;
        while (equals < end && *equals != '=') ++equals;
        if (equals == end) return 0;
        const int32_t keyLength = static_cast<int32_t>(equals - key);
        const uint8_t* value = equals + 1;
        const int32_t valueLength = static_cast<int32_t>(end - value);
        // A repeated key replaces the earlier value. An empty value still gives a non-null
        // pointer, with length 0.
        if (KeyIs(key, keyLength, "path")) {
            out->path = value;
            out->pathLength = valueLength;
        } else if (KeyIs(key, keyLength, "linkpath")) {
            out->linkPath = value;
            out->linkPathLength = valueLength;
        } else if (KeyIs(key, keyLength, "size")) {
            out->hasSize = ParseDecimal(value, valueLength, &out->size) != 0;
            // A size that cannot be read ends the parse, whereas a bad mtime just leaves hasMtime
            // false.
            if (!out->hasSize) return 0;
        } else if (KeyIs(key, keyLength, "mtime")) {
            // A time before 1970 ("-5.25") reads as 0.
            out->mtime = 0;
            out->hasMtime = (valueLength > 0 && value[0] == '-') || ParseDecimal(value, valueLength, &out->mtime);
        } else if (keyLength > 11 && memcmp(key, "GNU.sparse.", 11) == 0) {
            out->sparse = true;
            if (KeyIs(key, keyLength, "GNU.sparse.name")) {
                out->sparseName = value;
                out->sparseNameLength = valueLength;
            } else if (KeyIs(key, keyLength, "GNU.sparse.size") || KeyIs(key, keyLength, "GNU.sparse.realsize")) {
                out->hasRealSize = ParseDecimal(value, valueLength, &out->realSize) != 0;
            }
        }
        at += static_cast<int32_t>(length);
    }
    return 1;
}
