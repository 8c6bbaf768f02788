#include "archive/tar/tar_records.h"

#include <cstring>

namespace {

bool IsTarSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr char kTarMagic[] = "ustar";
constexpr int32_t kTarMagicLength = 5;

}  // namespace

int ParseTarOctal(const uint8_t* field, int32_t width, uint64_t* value) {
    int32_t at = 0;
    while (at < width && IsTarSpace(field[at])) ++at;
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
    if (at < width && field[at] != 0 && !IsTarSpace(field[at])) return 0;
    *value = result;
    return 1;
}

int FormatTarOctal(uint64_t value, uint8_t* field, int32_t width, int withZero) {
    memset(field, ' ', static_cast<size_t>(width));
    int32_t at = width - 1;
    if (withZero) {
        field[at] = 0;
        --at;
    }
    field[at--] = ' ';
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
        field[at] = rest != 0 || at == kTarChecksumSize - 3 ? static_cast<uint8_t>('0' + (rest & 7)) : ' ';
        rest >>= 3;
    }
    field[kTarChecksumSize - 2] = 0;
    field[kTarChecksumSize - 1] = ' ';
}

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
        if (length > 0) out[length++] = '/';
    }
    const uint8_t* name = block + kTarNameOffset;
    for (int32_t i = 0; i < kTarNameSize && name[i] != 0; ++i) out[length++] = name[i];
    return length;
}
