/*
 * Checks the arithmetic that turns an amount of work into a drawn progress bar. Its steps are
 * tested apart: the share in percent, the last column to fill for that share, and the columns to
 * paint when the fill moves. Columns are inclusive, and an empty bar is given as the column just
 * left of its first one.
 */
#include <gtest/gtest.h>

#include "operations/frame/progress_figures.h"

namespace {

constexpr int64_t kGiB = 1024LL * 1024 * 1024;

struct PercentageCase {
    const char* name;
    int64_t done;
    int64_t size;
    int32_t percentage;
};

// Sizes of zero or less and amounts outside the size read 100, so a caller gets no division by
// zero and no value out of range. For five GiB less one byte the sum is 5,368,709,119 /
// 53,687,091, which already gives 100.
const PercentageCase kPercentageCases[] = {
    {"nothing done", 0, 1000, 0},
    {"all done", 1000, 1000, 100},
    {"one third rounds down", 1, 3, 33},
    {"below ten million rounds exactly", 9999999, 20000000, 49},
    {"above the size shows all", 1001, 1000, 100},
    {"negative done shows all", -1, 1000, 100},
    {"size 0 shows all", 0, 0, 100},
    {"negative size shows all", 0, -5, 100},
    {"five GiB halfway", 5 * kGiB / 2, 5 * kGiB, 50},
    // The divisor rounded down reads 100 just before the end.
    {"five GiB one byte short", 5 * kGiB - 1, 5 * kGiB, 100},
    {"five GiB a hundredth short", 5 * kGiB - 5 * kGiB / 50, 5 * kGiB, 98},
    {"five GiB done", 5 * kGiB, 5 * kGiB, 100},
};

class ProgressPercentageTest : public testing::TestWithParam<PercentageCase> {};

TEST_P(ProgressPercentageTest, GivesTheShareThatIsDrawn) {
    const PercentageCase& c = GetParam();
    EXPECT_EQ(c.percentage, ProgressPercentage(c.done, c.size)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressPercentageTest, testing::ValuesIn(kPercentageCases));

TEST(ProgressPercentage, TheTwoFormulasMeetAtTheLimit) {
    // Of 10,000,099 bytes, 10,000,000 done is 99.99%: multiplied first it
    // reads 99; one byte more divides the size first, 10,000,001 / 100,000,
    // and reads 100.
    EXPECT_EQ(99, ProgressPercentage(10000000, 10000099));
    EXPECT_EQ(100, ProgressPercentage(10000001, 10000099));
}

// A total of 0 is raised to 1, so 0 of 0 reads 0 here, while ProgressPercentage(0, 0) reads 100.
TEST(CountPercentage, ATotalBelowOneCountsAsOne) {
    EXPECT_EQ(0, CountPercentage(0, 0));
    EXPECT_EQ(50, CountPercentage(1, 2));
    EXPECT_EQ(100, CountPercentage(7, 7));
}

struct FillCase {
    const char* name;
    int32_t percentage;
    int32_t left;
    int32_t right;
    int32_t fill;
};

// The fill is left + columns * percentage / 100 - 1, at most right - 1. Half of columns 10 to 109
// is 10 + 50 - 1 = 59; half of the three columns 0 to 2 is 1 after rounding down, so column 0.
const FillCase kFillCases[] = {
    {"nothing filled lies left of the bar", 0, 10, 109, 9},
    {"one percent of 100 columns is the first", 1, 10, 109, 10},
    {"half of 100 columns", 50, 10, 109, 59},
    {"full stops before the last column", 100, 10, 109, 108},
    {"a narrow bar rounds down", 50, 0, 2, 0},
    {"a percentage above 100 stays inside", 250, 0, 99, 98},
};

class BarFillTest : public testing::TestWithParam<FillCase> {};

TEST_P(BarFillTest, FillsUpToTheColumnOfThePercentage) {
    const FillCase& c = GetParam();
    EXPECT_EQ(c.fill, BarFill(c.percentage, c.left, c.right)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BarFillTest, testing::ValuesIn(kFillCases));

struct PaintCase {
    const char* name;
    int32_t drawn;
    int32_t fill;
    bool clearFirst;
    int32_t from;
    int32_t to;  // below from: nothing painted
};

// A bar from column 10; 9 is "nothing filled".
const PaintCase kPaintCases[] = {
    {"a growing bar paints only the new columns", 40, 59, false, 41, 59},
    {"an unchanged bar paints nothing", 59, 59, false, 60, 59},
    {"a smaller fill clears the bar and paints from the start", 80, 30, true, 10, 30},
    {"an emptied bar is cleared and nothing painted", 80, 9, true, 10, 9},
    {"the first fill of an empty bar paints from the start", 9, 20, false, 10, 20},
};

class PlanBarPaintTest : public testing::TestWithParam<PaintCase> {};

TEST_P(PlanBarPaintTest, PaintsOnlyWhatChanged) {
    const PaintCase& c = GetParam();
    // The bar starts at column 10. Growing from 40 to 59 paints 41 to 59 over nothing old, but
    // shrinking from 80 to 30 has to clear first, because columns 31 to 80 would stay filled
    // otherwise.
    const BarPaint paint = PlanBarPaint(10, c.drawn, c.fill);
    EXPECT_EQ(c.clearFirst, paint.clearFirst) << c.name;
    EXPECT_EQ(c.from, paint.fromColumn) << c.name;
    EXPECT_EQ(c.to, paint.toColumn) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanBarPaintTest, testing::ValuesIn(kPaintCases));

}  // namespace
