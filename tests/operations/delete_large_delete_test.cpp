/*
 * Checks which question, if any, a delete of many entries or many bytes has to ask. A table of
 * file, directory and byte counts runs against the default thresholds, and a further test raises
 * the thresholds to 100000. Reaching a threshold is enough to ask, and when both the count and the
 * size reach theirs, the count question wins.
 */
#include <gtest/gtest.h>

#include "operations/delete/large_delete.h"

namespace {

constexpr int64_t kKB = 1024;

struct LargeDeleteCase {
    const char* name;
    int32_t files;
    int32_t directories;
    int64_t bytes;
    LargeDeleteQuestion question;
};

const LargeDeleteCase kCases[] = {
    // 49 files of 100 KB hold 4,900 KB, far above 256 KB: the size question.
    {"49 files of 100 KB ask for their size", 49, 0, 49 * 100 * kKB, LargeDeleteQuestion::kManyBytes},
    {"49 empty files ask nothing", 49, 1, 0, LargeDeleteQuestion::kNone},
    {"50 files ask for their count", 50, 0, 0, LargeDeleteQuestion::kManyEntries},
    {"50 files of 100 KB name the count first", 50, 0, 50 * 100 * kKB, LargeDeleteQuestion::kManyEntries},
    {"2 directories ask for their count", 1, 2, 0, LargeDeleteQuestion::kManyEntries},
    {"1 directory asks nothing", 1, 1, 10, LargeDeleteQuestion::kNone},
    {"256 KB ask for their size", 1, 0, 256 * kKB, LargeDeleteQuestion::kManyBytes},
    {"one byte under 256 KB asks nothing", 1, 0, 256 * kKB - 1, LargeDeleteQuestion::kNone},
    {"nothing asks nothing", 0, 0, 0, LargeDeleteQuestion::kNone},
    {"a negative count is below the threshold", -1, -1, 0, LargeDeleteQuestion::kNone},
};

class LargeDeleteTest : public testing::TestWithParam<LargeDeleteCase> {};

TEST_P(LargeDeleteTest, AsksOnlyAtTheDefaultThresholds) {
    const LargeDeleteCase& c = GetParam();
    EXPECT_EQ(c.question, LargeDeleteQuestionFor(c.files, c.directories, c.bytes, kDefaultLargeDeleteThresholds))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeDeleteTest, testing::ValuesIn(kCases));

TEST(LargeDelete, TheLargestKilobyteThresholdDoesNotOverflow) {
    // Both counts stay one below their limit, and 100000 * 1024 - 1 = 102,399,999 bytes stay one
    // below theirs, so nothing is asked. The last check has one byte more and no entries, which
    // shows that the size alone asks and that equality counts.
    const LargeDeleteThresholds most = {100000, 100000, 100000};
    EXPECT_EQ(LargeDeleteQuestion::kNone, LargeDeleteQuestionFor(99999, 99999, 100000 * kKB - 1, most));
    EXPECT_EQ(LargeDeleteQuestion::kManyBytes, LargeDeleteQuestionFor(0, 0, 100000 * kKB, most));
}

}  // namespace
