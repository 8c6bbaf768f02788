// The texts of an entry-list row that need no window: the size column in
// full and compact form with the packing ratio (members stored, grown by
// encryption, empty), where a name splits into name and extension, the
// attribute cells and which mark bytes show a row marked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "windows/entrylist/entry_row_texts.h"

namespace {

// A packed size of -1 means that none is known, so the compact text carries no ratio. Zero is a
// real packed size and does get one: 1000 bytes packed to 0 read "1000 (99%)".
constexpr int64_t kNotPacked = -1;
constexpr int64_t kGiB = int64_t(1) << 30;
constexpr char kUntouched = '~';

// Runs the formatter on a buffer 8 bytes longer than its stated maximum and prefilled with '~'.
// Each byte from the returned length on must still be '~', so a terminating zero counts as a stray
// write too. The text is built from the returned length alone.
std::string SizeText(int64_t size, int64_t packed, bool compact, bool grouping) {
    char buffer[kEntrySizeTextMax + 8];
    std::memset(buffer, kUntouched, sizeof buffer);
    const int32_t length = FormatEntrySizeText(size, packed, compact, grouping, buffer);
    EXPECT_GE(length, 0);
    EXPECT_LE(length, kEntrySizeTextMax);
    for (size_t i = size_t(length); i < sizeof buffer; ++i) EXPECT_EQ(kUntouched, buffer[i]) << "written past " << length;
    return std::string(buffer, size_t(length));
}

// Megabytes are cut, not rounded: 123456789 / 1048576 is 117.7 and shows 117, and 10,000,000 gives
// 9.5 and shows 9. The ratio is the share saved, held between 0 and 99: 950 of 1000 shows 5%,
// growth from 5000 to 5012 shows 0%, and packing to nothing stops at 99%. An empty member must
// give 0% without a division by its size. INT64_MAX times 100 does not fit in 64 bits, so the
// largest size checks the ratio's arithmetic as well.
TEST(EntryRowTexts, SizeColumnShowsFullAndCompactSizesWithTheSavingRatio) {
    const struct Case {
        const char* name;
        int64_t size, packed;
        bool compact, grouping;
        const char* text;
    } cases[] = {
        {"grouped in full", 123456789, kNotPacked, false, true, "123,456,789"},
        {"in full without grouping", 123456789, kNotPacked, false, false, "123456789"},
        {"a full size ignores the packed size", 123456789, 1000, false, true, "123,456,789"},
        {"compact from 10,000,000 in MB", 123456789, kNotPacked, true, false, "117 MB"},
        {"compact just below 10,000,000, grouped", 9999999, kNotPacked, true, true, "9,999,999"},
        {"compact just below 10,000,000, plain", 9999999, kNotPacked, true, false, "9999999"},
        {"compact at 10,000,000", 10000000, kNotPacked, true, false, "9 MB"},
        {"megabytes are always grouped", 5 * kGiB, kNotPacked, true, false, "5,120 MB"},
        {"a member packed to about half", 123456789, 61700000, true, true, "117 MB (50%)"},
        {"a stored member saves nothing", 5000, 5000, true, false, "5000 (0%)"},
        {"an encrypted stored member grew by 12 bytes", 5000, 5012, true, false, "5000 (0%)"},
        {"an empty member deflated to 2 bytes", 0, 2, true, false, "0 (0%)"},
        {"an empty member packed to nothing", 0, 0, true, false, "0 (0%)"},
        {"packed to nothing saves 99%", 1000, 0, true, false, "1000 (99%)"},
        {"a one-digit ratio", 1000, 950, true, false, "1000 (5%)"},
        {"the largest size, grouped", INT64_MAX, kNotPacked, false, true, "9,223,372,036,854,775,807"},
        {"the largest size, compact with a ratio", INT64_MAX, INT64_MAX / 2, true, true,
         "8,796,093,022,207 MB (49%)"},
        {"a placeholder an operation creates", -1, kNotPacked, false, true, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, SizeText(c.size, c.packed, c.compact, c.grouping)) << c.name;
}

// The switch is necessary but not enough: either the member has a packed size or its file system
// shows packed sizes. A packed size of 0 counts as present, and only -1 counts as absent.
TEST(EntryRowTexts, CompactFormNeedsTheRatioSwitchAndPackedSizes) {
    const struct Case {
        bool ratioSwitch;
        int64_t packed;
        bool fileSystemShowsPacked;
        bool compact;
    } cases[] = {
        {false, 10, true, false},
        {true, kNotPacked, false, false},
        {true, kNotPacked, true, true},
        {true, 0, false, true},
        {true, 10, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.compact, UsesCompactSize(c.ratioSwitch, c.packed, c.fileSystemShowsPacked))
            << c.ratioSwitch << " " << c.packed << " " << c.fileSystemShowsPacked;
    }
}

// For "README.TXT" the dot is at 6, so the name has 6 characters and the extension starts at 7.
// "TRAIL." gives an extension start of 6, equal to its full length: an empty extension, which
// differs from kNoExtension. A leading dot leaves a name of length 0.
TEST(EntryRowTexts, NamesSplitAtTheirLastDotUnlessDirectoriesOrKeptWhole) {
    const struct Case {
        const char* name;
        bool directory, keepWhole;
        int32_t nameLength, extensionStart;
    } cases[] = {
        {"README.TXT", false, false, 6, 7},
        {"ARCHIVE.TAR.GZ", false, false, 11, 12},
        {"NOEXT", false, false, 5, kNoExtension},
        {"TRAIL.", false, false, 5, 6},
        {".PROFILE", false, false, 0, 1},
        {"SUB.DIR", true, false, 7, kNoExtension},
        {"README.TXT", false, true, 10, kNoExtension},
        {"", false, false, 0, kNoExtension},
    };
    for (const Case& c : cases) {
        const EntryNameParts parts = SplitEntryName(c.name, int32_t(std::strlen(c.name)), c.directory, c.keepWhole);
        EXPECT_EQ(c.nameLength, parts.nameLength) << c.name << " " << c.directory << c.keepWhole;
        EXPECT_EQ(c.extensionStart, parts.extensionStart) << c.name << " " << c.directory << c.keepWhole;
    }
}

TEST(EntryRowTexts, AttributeCellsShowLettersOfTheSetAttributes) {
    // The cells run read-only, hidden, system, archive. The text ids do not follow that order
    // without a gap, since the id for an absent attribute lies between the first two.
    constexpr int32_t kAbsent = 337, kReadOnly = 336, kHidden = 338, kSystem = 339, kArchive = 340;
    const struct Case {
        int32_t attributes;
        int32_t ids[kAttributeCellCount];
    } cases[] = {
        {0x00, {kAbsent, kAbsent, kAbsent, kAbsent}},
        {0x27, {kReadOnly, kHidden, kSystem, kArchive}},
        {0x10, {kAbsent, kAbsent, kAbsent, kAbsent}},  // the directory bit has no cell
        {0x21, {kReadOnly, kAbsent, kAbsent, kArchive}},
        {0x06, {kAbsent, kHidden, kSystem, kAbsent}},
    };
    for (const Case& c : cases) {
        // Zeroed for each case: no expected id is 0, so a cell the function leaves unwritten fails
        // the comparison.
        int32_t ids[kAttributeCellCount] = {};
        AttributeCellTextIds(c.attributes, ids);
        for (int32_t cell = 0; cell < kAttributeCellCount; ++cell)
            EXPECT_EQ(c.ids[cell], ids[cell]) << "attributes " << c.attributes << " cell " << cell;
    }
}

TEST(EntryRowTexts, RowsShowMarkedWithBitZeroOrTwoAndNoPendingUnmark) {
    // Indexed by the mark bits. States 1, 4 and 5 have bit 0 or bit 2 set and bit 1 clear; 3, 6
    // and 7 have bit 1 set as well, which hides the mark.
    const bool shown[8] = {false, true, false, false, true, true, false, false};
    for (int state = 0; state < 8; ++state) EXPECT_EQ(shown[state], IsShownMarked(uint8_t(state))) << state;
}

}  // namespace
