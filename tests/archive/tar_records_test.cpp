// The TAR header fields: octal fields as other writers fill them, the
// layouts this program writes, both checksum sums, and the stored path with
// its ustar prefix and a name field without its zero.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/tar/tar_records.h"

namespace {

struct OctalCase {
    const char* field;  // width bytes (zero bytes written as \0)
    int32_t width;
    int valid;
    uint64_t value;
};

TEST(TarRecords, ParsesOctalFieldsOfEveryWriter) {
    const OctalCase cases[] = {
        {"0000644\0", 8, 1, 0644},
        {"  644 \0\0", 8, 1, 0644},
        {"000644 \0", 8, 1, 0644},
        {"\t\n\v\f\r644", 8, 1, 0644},
        {"00000000644", 11, 1, 0644},            // digits fill the field
        {"\0\0\0\0\0\0\0\0", 8, 1, 0},           // zero bytes only
        {"\0\0\0\0\0\00016", 8, 1, 0},           // zero bytes before the digits
        {"        ", 8, 0, 0},                   // blanks only
        {"0000x44\0", 8, 0, 0},                  // not a digit
        {"00006448", 8, 0, 0},                   // 8 is no octal digit
        {"0644 5\0\0", 8, 1, 0644},              // ends at the blank
        {"77777777777 ", 12, 1, 077777777777ULL},
    };
    for (const OctalCase& c : cases) {
        uint64_t value = 12345;
        EXPECT_EQ(c.valid, ParseTarOctal(reinterpret_cast<const uint8_t*>(c.field), c.width, &value))
            << std::string(c.field, c.width);
        if (c.valid) EXPECT_EQ(c.value, value) << std::string(c.field, c.width);
    }
}

TEST(TarRecords, FormatsTheLayoutsItWrites) {
    uint8_t mode[8];
    ASSERT_EQ(1, FormatTarOctal(0666, mode, 8, 1));
    EXPECT_EQ(0, memcmp(mode, "   666 \0", 8));
    uint8_t size[12];
    ASSERT_EQ(1, FormatTarOctal(1000, size, 12, 0));
    EXPECT_EQ(0, memcmp(size, "       1750 ", 12));
    ASSERT_EQ(1, FormatTarOctal(077777777777ULL, size, 12, 0));
    EXPECT_EQ(0, memcmp(size, "77777777777 ", 12));
    // 8 GiB needs a twelfth digit: refused, not cut.
    EXPECT_EQ(0, FormatTarOctal(0100000000000ULL, size, 12, 0));
}

TEST(TarRecords, AcceptsEitherChecksumSum) {
    uint8_t block[kTarBlockSize] = {};
    memcpy(block, "caf\xe9.txt", 8);
    memcpy(block + kTarSizeOffset, "00000000005\0", 12);
    StoreTarChecksum(block);
    EXPECT_EQ(0, memcmp(block + kTarChecksumOffset + 6, "\0 ", 2));
    EXPECT_EQ(1, TarChecksumMatches(block));
    // The same header summed over signed bytes (as old writers did).
    uint32_t plain = 0;
    int32_t withSign = 0;
    TarHeaderChecksums(block, &plain, &withSign);
    ASSERT_NE(static_cast<int64_t>(plain), withSign);
    char field[9];
    snprintf(field, sizeof field, "%06o", static_cast<unsigned>(withSign));
    memcpy(block + kTarChecksumOffset, field, 6);
    EXPECT_EQ(1, TarChecksumMatches(block));
    block[kTarChecksumOffset + 5] ^= 1;
    EXPECT_EQ(0, TarChecksumMatches(block));
}

TEST(TarRecords, ReadsTheWholeNameFieldAndTheUstarPrefix) {
    struct PathCase {
        std::string name;    // name field (up to 100 bytes)
        const char* magic;   // 6 bytes at 257
        std::string prefix;
        std::string path;
    };
    const std::string hundred(100, 'n');
    const PathCase cases[] = {
        {hundred, "\0\0\0\0\0\0", "", hundred},                        // no zero behind 100 bytes
        {"file.txt", "ustar\0", "dir/sub", "dir/sub/file.txt"},
        {"file.txt", "ustar ", "dir/sub", "file.txt"},                 // GNU layout: no prefix field
        {"file.txt", "\0\0\0\0\0\0", "dir", "file.txt"},               // old layout
        {hundred, "ustar\0", std::string(155, 'p'), std::string(155, 'p') + "/" + hundred},
    };
    for (const PathCase& c : cases) {
        uint8_t block[kTarBlockSize] = {};
        memcpy(block, c.name.data(), c.name.size());
        memcpy(block + kTarMagicOffset, c.magic, 6);
        memcpy(block + kTarPrefixOffset, c.prefix.data(), c.prefix.size());
        uint8_t path[kTarMaxPath];
        const int32_t length = ReadTarPath(block, path);
        EXPECT_EQ(c.path, std::string(reinterpret_cast<char*>(path), length));
    }
}

}  // namespace
