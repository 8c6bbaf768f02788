// The span's stored disk-size choice (the last two kept swapped) and the
// labels it gives its disks.
#include <gtest/gtest.h>

#include "archive/ziptools/span/span_zip_run.h"
#include "foundation/text/text_table.h"

namespace {

TEST(SpanZipOptions, TheLastTwoChoicesAreStoredSwappedAndReadBack) {
    // Choices 0 to 3 are stored as themselves, while choice 4 is stored as 5 and choice 5 as 4, so
    // code that took the stored number for the choice would mix up the last two.
    const int32_t stored[kSpanChoiceCount] = {0, 1, 2, 3, 5, 4};
    for (int32_t choice = 0; choice < kSpanChoiceCount; ++choice) {
        EXPECT_EQ(SpanStoredFromChoice(choice), stored[choice]) << choice;
        EXPECT_EQ(SpanChoiceFromStored(stored[choice]), choice) << choice;
    }
    // kSpanChoiceCount is the first value past the range; both directions answer -1 for it.
    for (int32_t wrong : {-1, kSpanChoiceCount, 100}) {
        EXPECT_EQ(SpanChoiceFromStored(wrong), -1) << wrong;
        EXPECT_EQ(SpanStoredFromChoice(wrong), -1) << wrong;
    }
}

TEST(SpanZipOptions, OnlyTheLastChoiceHasNoLimitAndNoImageSize) {
    for (int32_t choice = 0; choice < kSpanChoiceCount; ++choice) {
        const bool noLimit = choice == kSpanChoiceNoLimit;
        EXPECT_EQ(kSpanDiskSizes[choice].createValue == 0, noLimit) << choice;
        // Choice 0 has no predecessor to compare with, so the strictly rising order is checked
        // from choice 1.
        if (choice > 0) {
            EXPECT_GT(kSpanDiskSizes[choice].capacity, kSpanDiskSizes[choice - 1].capacity) << choice;
        }
    }
}

TEST(SpanZipOptions, DisksAreLabelledWithTheLastThreeDigitsOfTheirCount) {
    const struct {
        // Disks count from zero and labels from one, modulo 1000: disk 998 gives 999, disk 999
        // gives 000 and disk 1000 gives 001 again.
        int32_t disk;
        const char* label;
    } cases[] = {{0, "001"}, {8, "009"}, {98, "099"}, {998, "999"}, {999, "000"}, {1000, "001"}};
    for (const auto& c : cases) {
        AutoString label(SpanDiskLabel(c.disk));
        AutoString expected(ConcatStrCStr(GetText(1391), c.label));
        EXPECT_STREQ(label.CStr(), expected.CStr()) << c.disk;
    }
    AutoString first(SpanDiskLabel(0));
    EXPECT_STREQ(first.CStr(), "ZIPDISK001");
}

}  // namespace
