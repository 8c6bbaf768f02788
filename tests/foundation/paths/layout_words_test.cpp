// The layout words: the default words round trip, damaged words come out
// as permutations with every good code in place, and the exchanges of the
// layout dialog keep them permutations.
#include "foundation/paths/layout_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaults a filter starts with (layout 1, layout 2).
constexpr LayoutWords kDefault1 = {0x17534201, {0x58743210, 0x07C00A96}, {1, 1, 0}};
constexpr LayoutWords kDefault2 = {0x76534201, {0x58743210, 0x07C0BA96}, {1, 1, 0}};

UnpackedLayout Unpack(int32_t layout, const LayoutWords& words, bool* repaired = nullptr) {
    UnpackedLayout unpacked{};
    UnpackLayout(layout, words, &unpacked, repaired);
    return unpacked;
}

LayoutWords Pack(const UnpackedLayout& layout) {
    LayoutWords words{};
    PackLayout(layout, &words);
    return words;
}

std::vector<int> Keys(const UnpackedLayout& layout) {
    std::vector<int> keys;
    for (int32_t i = 0; i < LayoutKeyCount(layout.layout); ++i) keys.push_back(layout.sortEntries[i] & 7);
    return keys;
}

std::vector<int> Columns(const UnpackedLayout& layout) {
    return std::vector<int>(layout.columns, layout.columns + LayoutColumnCount(layout.layout));
}

TEST(LayoutWordsTest, DefaultWordsUnpackAsReadOutAndPackUnchanged) {
    struct Case {
        int32_t layout;
        LayoutWords words;
        std::vector<int> keys;
        std::vector<int> columns;
    } cases[] = {
        {kDirectoryLayout, kDefault1, {1, 0, 2, 4, 3, 5, 7}, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10}},
        {kMultiDirectoryLayout, kDefault2, {1, 0, 2, 4, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        bool repaired = true;
        const UnpackedLayout layout = Unpack(c.layout, c.words, &repaired);
        EXPECT_FALSE(repaired) << c.layout;
        EXPECT_EQ(c.keys, Keys(layout)) << c.layout;
        EXPECT_EQ(c.columns, Columns(layout)) << c.layout;
        // Positions 6 to 10 hidden.
        EXPECT_EQ(0x07C0, layout.hidden) << c.layout;
        const LayoutWords packed = Pack(layout);
        EXPECT_EQ(c.words.sortWord, packed.sortWord) << c.layout;
        EXPECT_EQ(c.words.columnWords[0], packed.columnWords[0]) << c.layout;
        EXPECT_EQ(c.words.columnWords[1], packed.columnWords[1]) << c.layout;
        for (int i = 0; i < kLayoutSwitches; ++i) EXPECT_EQ(c.words.switches[i], packed.switches[i]);
    }
    // Layout 1's placement entry: directories first, containers like files.
    EXPECT_EQ(1, Unpack(kDirectoryLayout, kDefault1).sortEntries[kPlacementEntry]);
}

TEST(LayoutWordsTest, DamagedWordsGiveWayToTheMissingCodesInAscendingOrder) {
    struct Case {
        const char* what;
        int32_t layout;
        LayoutWords words;
        std::vector<int> keys;
        std::vector<int> columns;
        uint16_t hidden;
    } cases[] = {
        // Codes 12 to 15 would index the column names past their end.
        {"columns past the names", kMultiDirectoryLayout, {0x76534201, {0xFEDC3210, 0x0000BA98}, {}},
         {1, 0, 2, 4, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0},
        // Name three times and Path in layout 1: the first Name stays, the
        // later ones and Path give way to Icon, Extension and Size.
        {"path and a repeat in layout 1", kDirectoryLayout, {0x17534201, {0x5874B111, 0x07C00A96}, {}},
         {1, 0, 2, 4, 3, 5, 7}, {1, 0, 2, 3, 4, 7, 8, 5, 6, 9, 10}, 0x07C0},
        // Name three times: the later two give way to Extension and Size;
        // the descending bit stays at its entry.
        {"repeated key keeps its descending bit", kMultiDirectoryLayout, {0x76534800, {0x58743210, 0x07C0BA96}, {}},
         {0, 1, 2, 4, 3, 5, 6, 7}, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11}, 0x07C0},
        // Path among the keys of layout 1 (and every key repeated).
        {"all zero", kDirectoryLayout, {0x00000000, {0x00000000, 0xFFFF0000}, {}},
         {0, 1, 2, 3, 4, 5, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0xFFFF},
        {"path key in layout 1", kDirectoryLayout, {0x16534201, {0x58743210, 0x07C00A96}, {}},
         {1, 0, 2, 4, 3, 5, 7}, {0, 1, 2, 3, 4, 7, 8, 5, 6, 9, 10}, 0x07C0},
    };
    for (const Case& c : cases) {
        bool repaired = false;
        const UnpackedLayout layout = Unpack(c.layout, c.words, &repaired);
        EXPECT_TRUE(repaired) << c.what;
        EXPECT_EQ(c.keys, Keys(layout)) << c.what;
        EXPECT_EQ(c.columns, Columns(layout)) << c.what;
        EXPECT_EQ(c.hidden, layout.hidden) << c.what;
        // Normalised once, the words stay as they are.
        bool again = true;
        const UnpackedLayout twice = Unpack(c.layout, Pack(layout), &again);
        EXPECT_FALSE(again) << c.what;
        EXPECT_EQ(Columns(layout), Columns(twice)) << c.what;
    }
    // The descending bit of the repeated entry stayed with entry 2.
    const UnpackedLayout repeated = Unpack(kMultiDirectoryLayout, {0x76534800, {0x58743210, 0x07C0BA96}, {}});
    EXPECT_EQ(kSortEntryDescending | kSortKeySize, repeated.sortEntries[2]);
}

TEST(LayoutWordsTest, ChoosingAKeyExchangesWholeEntries) {
    UnpackedLayout layout = Unpack(kDirectoryLayout, kDefault1);
    ToggleDescending(&layout, 2);  // Size descending, third
    ASSERT_TRUE(ChooseSortKey(&layout, 0, kSortKeySize));
    EXPECT_EQ(kSortKeySize | kSortEntryDescending, layout.sortEntries[0]);
    EXPECT_EQ(kSortKeyExtension, layout.sortEntries[2]);
    EXPECT_EQ((std::vector<int>{2, 0, 1, 4, 3, 5, 7}), Keys(layout));
    // The key already there, Path in layout 1, an entry past the keys.
    EXPECT_FALSE(ChooseSortKey(&layout, 0, kSortKeySize));
    EXPECT_FALSE(ChooseSortKey(&layout, 1, kSortKeyPath));
    EXPECT_FALSE(ChooseSortKey(&layout, kPlacementEntry, kSortKeyName));
    EXPECT_EQ(1, layout.sortEntries[kPlacementEntry]);
    // Layout 2's eighth entry is a key of its own.
    UnpackedLayout multi = Unpack(kMultiDirectoryLayout, kDefault2);
    ASSERT_TRUE(ChooseSortKey(&multi, 7, kSortKeyName));
    EXPECT_EQ((std::vector<int>{1, 7, 2, 4, 3, 5, 6, 0}), Keys(multi));
}

TEST(LayoutWordsTest, ChoosingAColumnMovesItsHiddenFlagAlong) {
    UnpackedLayout layout = Unpack(kMultiDirectoryLayout, kDefault2);
    ToggleHidden(&layout, 3);  // Size hidden
    ASSERT_TRUE(ChooseColumn(&layout, 0, kColumnSize));
    EXPECT_EQ(kColumnSize, layout.columns[0]);
    EXPECT_EQ(kColumnIcon, layout.columns[3]);
    EXPECT_EQ(1, layout.hidden & 1);
    EXPECT_EQ(0, layout.hidden & (1 << 3));
    // Two hidden positions exchange without a flag changing.
    const uint16_t before = layout.hidden;
    ASSERT_TRUE(ChooseColumn(&layout, 6, kColumnLastAccessTime));
    EXPECT_EQ(before, layout.hidden);
    // The column already at the position, and Path in layout 1.
    EXPECT_FALSE(ChooseColumn(&layout, 0, kColumnSize));
    UnpackedLayout directory = Unpack(kDirectoryLayout, kDefault1);
    EXPECT_FALSE(ChooseColumn(&directory, 0, kColumnPath));
    EXPECT_FALSE(ChooseColumn(&directory, 11, kColumnIcon));
}

TEST(LayoutWordsTest, PlacementsAndSwitches) {
    UnpackedLayout layout = Unpack(kDirectoryLayout, kDefault1);
    EXPECT_TRUE(SetDirectoryPlacement(&layout, 3));
    EXPECT_FALSE(SetDirectoryPlacement(&layout, 3));
    EXPECT_FALSE(SetDirectoryPlacement(&layout, 4));
    EXPECT_TRUE(SetContainersLikeDirectories(&layout, true));
    EXPECT_EQ(3 | kPlacementContainersLikeDirectories, layout.sortEntries[kPlacementEntry]);
    EXPECT_EQ(0x77534201u, Pack(layout).sortWord);
    ToggleSwitch(&layout, 2);
    ToggleSwitch(&layout, 0);
    EXPECT_EQ(0, Pack(layout).switches[0]);
    EXPECT_EQ(1, Pack(layout).switches[2]);
    UnpackedLayout multi = Unpack(kMultiDirectoryLayout, kDefault2);
    EXPECT_FALSE(SetDirectoryPlacement(&multi, 0));
}

TEST(LayoutWordsTest, KeyPopupOfLayoutOneLeavesPathOut) {
    struct Case {
        int32_t layout;
        std::vector<int> keys;
    } cases[] = {
        {kDirectoryLayout, {0, 1, 2, 3, 4, 5, 7}},
        {kMultiDirectoryLayout, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        std::vector<int> offered;
        for (int32_t entry = 0; SortKeyOfPopupEntry(c.layout, entry) >= 0; ++entry) {
            offered.push_back(SortKeyOfPopupEntry(c.layout, entry));
            EXPECT_EQ(entry, PopupEntryOfSortKey(c.layout, offered.back()));
        }
        EXPECT_EQ(c.keys, offered) << c.layout;
    }
    EXPECT_EQ(-1, PopupEntryOfSortKey(kDirectoryLayout, kSortKeyPath));
}

}  // namespace
