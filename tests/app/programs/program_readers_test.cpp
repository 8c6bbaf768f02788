// The readers of 16-bit executable headers and of version blocks, on bytes
// in memory: well-formed, short and damaged inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/programs/ne_module.h"
#include "app/programs/version_block.h"
#include "tests/app/programs/ne_image_writer.h"

namespace {

// The buffer is filled with 'x' first, so a reader that forgets the terminating zero, or writes
// nothing on a refusal, makes strlen disagree with the returned length.
std::string Describe(const std::vector<uint8_t>& image) {
    char description[kMaxModuleDescription + 1];
    std::memset(description, 'x', sizeof description);
    const size_t length = ReadNeModuleDescriptionFromMemory(image.data(), image.size(), description);
    EXPECT_EQ(std::strlen(description), length);
    return std::string(description, length);
}

TEST(NeModuleDescription, ReadsTheTextAfterTheEntryTable) {
    EXPECT_EQ("Clock for Windows", Describe(MakeNeImage("Clock for Windows")));
    // Moves each part away from its default place: the length byte lands at 0x400 + 0x1F0 + 0x22 =
    // 0x612, so a reader with fixed offsets would miss it.
    NeImageLayout far;
    far.newHeaderOffset = 0x400;
    far.entryTableOffset = 0x1F0;
    far.entryTableLength = 0x22;
    EXPECT_EQ("Far header", Describe(MakeNeImage("Far header", far)));
    // 255 is the longest description that a single length byte can state.
    EXPECT_EQ(std::string(255, 'd'), Describe(MakeNeImage(std::string(255, 'd'))));
}

struct RefusedImage {
    const char* what;
    std::vector<uint8_t> image;
};

// Takes the image by value, so the caller's good image stays intact for the next case.
std::vector<uint8_t> Damaged(std::vector<uint8_t> image, size_t at, uint8_t value) {
    image[at] = value;
    return image;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> image, size_t size) {
    image.resize(size);
    return image;
}

TEST(NeModuleDescription, GivesNothingForOtherOrDamagedFiles) {
    const std::vector<uint8_t> good = MakeNeImage("Good description");
    // Puts the relocation table at 28 instead of 64, the only difference from an image that is
    // read.
    NeImageLayout plainDos;
    plainDos.relocationOffset = 0x1C;
    NeImageLayout portable;
    portable.signature = "PE";
    // The description's place adds up to 64 + 65535 + 65535 = 131134, far beyond the 200 bytes
    // that the case below keeps.
    NeImageLayout outside;
    outside.entryTableOffset = 0xFFFF;
    outside.entryTableLength = 0xFFFF;
    std::vector<uint8_t> headerOutside = good;
    PutWord(headerOutside, 60, 0xFFF0);
    // The cuts sit right at the reader's limits. The good image has its length byte at 64 + 0x40 +
    // 6 = 134 and 16 characters after it, 151 bytes in all. Cutting at 61 halves the word at 60,
    // cutting at 71 halves the table length at 70, cutting at 135 keeps the length byte without
    // text, and cutting at 150 loses the last character.
    const RefusedImage cases[] = {
        {"empty file", {}},
        {"shorter than the DOS header", Cut(good, 61)},
        {"no MZ", Damaged(good, 0, 'Z')},
        {"plain DOS program", MakeNeImage("Dos", plainDos)},
        {"portable executable", MakeNeImage("Win32", portable)},
        {"new header past the end", headerOutside},
        {"new header cut short", Cut(good, 64 + 7)},
        {"description place past the end", Cut(MakeNeImage("", outside), 200)},
        {"length byte only", Cut(good, 64 + 0x46 + 1)},
        {"text cut short", Cut(good, good.size() - 1)},
        {"empty description", MakeNeImage("")},
    };
    for (const RefusedImage& c : cases) EXPECT_EQ("", Describe(c.image)) << c.what;
}

std::vector<uint8_t> BlockWithName(const std::string& name, size_t size) {
    std::vector<uint8_t> block(size, 0);
    // Characters that would fall past the block's end are dropped, which lets a case end in the
    // middle of the name.
    for (size_t i = 0; i < name.size() && kVersionTableNameOffset + i < size; ++i)
        block[kVersionTableNameOffset + i] = static_cast<uint8_t>(name[i]);
    return block;
}

// The wide layout: each character in two bytes, the high one zero.
std::vector<uint8_t> WideBlockWithName(const std::string& name, size_t size) {
    std::vector<uint8_t> block(size, 0);
    for (size_t i = 0; i < name.size() && kWideVersionTableNameOffset + 2 * i < size; ++i)
        block[kWideVersionTableNameOffset + 2 * i] = static_cast<uint8_t>(name[i]);
    return block;
}

// A block of 104 bytes is just enough for the 8-bit layout and 103 is one too few. The digits come
// back in the case they were written in.
TEST(VersionTableName, TakesEightHexDigitsAtTheirPlace) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        const char* expected;  // null: refused
    } cases[] = {
        {"upper-case digits", BlockWithName("040904E4", 200), "040904E4"},
        {"lower-case digits", BlockWithName("0c0a04b0", 104), "0c0a04b0"},
        {"block ends inside the name", BlockWithName("040904E4", 103), nullptr},
        {"block of a few bytes", BlockWithName("", 6), nullptr},
        {"empty block", {}, nullptr},
        {"not a digit", BlockWithName("0409G4E4", 200), nullptr},
        {"wide characters at the 8-bit place", BlockWithName(std::string("0\0" "4\0" "0\0" "9\0", 8), 200), nullptr},
        {"wide layout", WideBlockWithName("040904B0", 400), "040904B0"},
        {"wide layout ending inside the name", WideBlockWithName("040904B0", 149), nullptr},
        {"wide layout, a high byte set", [] {
             std::vector<uint8_t> block = WideBlockWithName("040904B0", 400);
             // Offset 5 is the high byte of the third character (2 * 2 + 1), so that character no
             // longer fits in one byte.
             block[kWideVersionTableNameOffset + 5] = 0x30;
             return block;
         }(), nullptr},
        {"wide layout, not a digit", WideBlockWithName("0409 4B0", 400), nullptr},
    };
    for (const Case& c : cases) {
        char name[kVersionTableNameLength + 1];
        // Filled with 'x' so that a refusal has to write an empty string itself to pass the
        // comparison below.
        std::memset(name, 'x', sizeof name);
        // An empty block is passed as a null pointer with size 0, which the reader must refuse
        // without reading.
        const bool read = ReadVersionTableName(c.block.empty() ? nullptr : c.block.data(), c.block.size(), name);
        EXPECT_EQ(c.expected != nullptr, read) << c.what;
        EXPECT_STREQ(c.expected ? c.expected : "", name) << c.what;
    }
}

}  // namespace
