// The criteria in their order, the result texts and offsets, the
// percentage, the copy search's totals and the show button's viewer ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/compare/compare_criteria.h"
#include "operations/compare/compare_result.h"
#include "operations/compare/compare_viewers.h"

namespace {

// Feeds the compare operation's functions tables of inputs with their expected results, and checks
// the show button's calls against a host that records them. In the criteria test one operand holds
// fixed facts and the other is the same with chosen fields changed, so a row names just its
// differences. The viewer test replays one sequence with a living and a closed window and compares
// the recorded calls as text.
constexpr CompareEntryFacts kBase{100, 200, 300, 0x20, 5000};

// Each bit of the argument changes one field by a small step: 4 | 16 gives a last access of 301
// and a size of 5001, the rest as in kBase.
CompareEntryFacts With(int field) {
    CompareEntryFacts facts = kBase;
    if (field & 1) facts.creationTime += 1;  // 100 ns: dates compare exactly
    if (field & 2) facts.lastWriteTime += 1;
    if (field & 4) facts.lastAccessTime += 1;
    if (field & 8) facts.attributes |= 0x01;
    if (field & 16) facts.size += 1;
    return facts;
}

constexpr int kAllFields = 31;
constexpr int32_t kAllTimesAndAttributes =
    kCompareCreationTimes | kCompareLastWriteTimes | kCompareLastAccessTimes | kCompareAttributes;

struct CriteriaCase {
    int32_t flags;
    int differing;  // fields of With()
    CompareKind expected;
};

TEST(CompareEntryCriteria, TheFirstChosenDifferenceInOrderWins) {
    // The first rows drop the winning field one at a time. With kAllFields & ~1, which is 30,
    // creation is equal and the last write is reported although three later fields differ too.
    const CriteriaCase cases[] = {
        {kAllTimesAndAttributes, 0, CompareKind::kNoDifference},
        {kAllTimesAndAttributes | kCompareContents, kAllFields, CompareKind::kCreationDiffers},
        {kAllTimesAndAttributes, kAllFields & ~1, CompareKind::kLastWriteDiffers},
        {kAllTimesAndAttributes, 4 | 8 | 16, CompareKind::kLastAccessDiffers},
        {kAllTimesAndAttributes, 8 | 16, CompareKind::kAttributesDiffer},
        {kAllTimesAndAttributes, 16, CompareKind::kSizesDiffer},
        // Unchosen criteria are not looked at.
        {kCompareLastWriteTimes | kCompareAttributes, 1 | 4, CompareKind::kNoDifference},
        {kCompareAttributes, 1 | 2 | 4 | 8, CompareKind::kAttributesDiffer},
        // With the contents compared the size is not a criterion of its own.
        {kCompareContents, 16, CompareKind::kNoDifference},
        {0, 16, CompareKind::kSizesDiffer},
    };
    for (const CriteriaCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " differing " << c.differing);
        EXPECT_EQ(CompareEntryCriteria(c.flags, kBase, With(c.differing)), c.expected);
        // Swapping the operands must not change the kind, since these kinds say what differs and
        // not which side is newer or larger.
        EXPECT_EQ(CompareEntryCriteria(c.flags, With(c.differing), kBase), c.expected);
    }
}

TEST(CompareResultTexts, HeadingAndLineByKind) {
    struct Row {
        CompareKind kind;
        int heading;
        int line;
    };
    // Three headings cover the twelve kinds: 425 for pairs present on both sides, 433 for an entry
    // on one side, 436 for a directory on one side.
    const Row rows[] = {
        {CompareKind::kContentsDiffer, 425, 439},       {CompareKind::kNoDifference, 425, 426},
        {CompareKind::kCreationDiffers, 425, 427},      {CompareKind::kLastWriteDiffers, 425, 428},
        {CompareKind::kLastAccessDiffers, 425, 429},    {CompareKind::kAttributesDiffer, 425, 430},
        {CompareKind::kSizesDiffer, 425, 431},          {CompareKind::kReadCancelled, 425, 432},
        {CompareKind::kOnlyInSecond, 433, 434},         {CompareKind::kOnlyInFirst, 433, 435},
        {CompareKind::kDirectoryOnlyInSecond, 436, 437}, {CompareKind::kDirectoryOnlyInFirst, 436, 438},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CompareResultHeadingText(row.kind), row.heading) << static_cast<int>(row.kind);
        EXPECT_EQ(CompareResultLineText(row.kind), row.line) << static_cast<int>(row.kind);
    }
}

TEST(CompareResultTexts, OffsetsPrintInFullDecimal) {
    // 2147483648 is one more than a signed 32-bit number holds and 3221225477 is 3 GiB plus 5; cut
    // to such a number both would print negative.
    const std::pair<uint64_t, const char*> rows[] = {
        {0, "0"},
        {3, "3"},
        {2147483648ull, "2147483648"},
        {(3ull << 30) + 5, "3221225477"},
        {UINT64_MAX, "18446744073709551615"},
    };
    for (const auto& row : rows) {
        // The twenty digits of UINT64_MAX and the terminator fill the 21 characters exactly.
        char text[21];
        const int length = FormatCompareOffset(row.first, text);
        EXPECT_STREQ(text, row.second);
        EXPECT_EQ(length, static_cast<int>(std::string(row.second).size()));
    }
}

TEST(ComparePercentDone, ByBytesWithContentsElseByEntries) {
    struct Row {
        int32_t flags;
        uint64_t bytesDone, bytesTotal, entriesDone, entriesTotal;
        int32_t expected;
    };
    // 20000099 / 100 truncates to 200000, and 10000001 / 200000 is 50, while multiplying first
    // would give 49. In the last row a zero entry total acts like a total of one, so 3 entries
    // give 300.
    const Row rows[] = {
        {kCompareContents, 0, 0, 0, 0, 0},
        {kCompareContents, 10000000, 20000000, 9, 10, 50},
        // Above 10,000,000 bytes done the total is divided first.
        {kCompareContents, 10000001, 20000099, 9, 10, 50},
        {kCompareContents, 3ull << 31, 6ull << 31, 1, 4, 50},
        {kCompareContents, 5, 10, 0, 0, 50},
        {0, 5, 10, 3, 4, 75},
        {0, 5, 10, 3, 0, 300},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ComparePercentDone(row.flags, row.bytesDone, row.bytesTotal, row.entriesDone, row.entriesTotal),
                  row.expected)
            << row.bytesDone << " of " << row.bytesTotal;
    }
}

TEST(SelectCompareMode, ByTheOperandKinds) {
    EXPECT_EQ(SelectCompareMode(kCompareFirstIsFile | kCompareSecondIsFile), CompareMode::kFileWithFile);
    EXPECT_EQ(SelectCompareMode(kCompareFirstIsFile | kCompareSecondIsDirectory), CompareMode::kFileWithTree);
    EXPECT_EQ(SelectCompareMode(kCompareFirstIsDirectory | kCompareSecondIsDirectory), CompareMode::kTreeWithTree);
    // The order of the operands matters: a file may come before a tree, but a directory before a
    // file is refused.
    EXPECT_EQ(SelectCompareMode(kCompareFirstIsDirectory | kCompareSecondIsFile), CompareMode::kRefused);
}

// One file against a tree of three: three comparisons of two entries each.
TEST(CopySearchTotals, TwiceTheFilesLessTwoAndTwiceTheTreesBytes) {
    const CompareTotals totals = CopySearchTotals(1 + 3, 7000);
    EXPECT_EQ(totals.entries, 6u);
    EXPECT_EQ(totals.bytes, 14000u);
    EXPECT_EQ(CopySearchTotals(1, 0).entries, 0u);
}

// Records each call as one text in a shared list, so a single comparison checks arguments and
// order. The ids returned for the halves differ, 71 and 72, which would show a swap when they are
// stored.
class RecordingViewerHost : public CompareViewerHost {
public:
    bool windowLives = true;
    CompareViewerIds windowIds{kNoViewer, kNoViewer};
    std::vector<std::string> calls;

    int32_t ShowFileAt(const char* path, int32_t viewerId, int64_t offset, int half) override {
        calls.push_back(std::string("show ") + path + " " + std::to_string(viewerId) + " " + std::to_string(offset) +
                        " " + std::to_string(half));
        return half == kLeftHalf ? 71 : 72;
    }
    void ClearTaskError() override { calls.push_back("clear"); }
    void UnlockWindow() override { calls.push_back("unlock"); }
    CompareViewerIds* RelockWindow() override {
        calls.push_back("relock");
        // Null stands for a window closed while it was unlocked.
        return windowLives ? &windowIds : nullptr;
    }
};

TEST(ShowDifferenceInViewers, KeepsTheViewerIdsWhileTheWindowLives) {
    // 4294967305 needs more than 32 bits; cut to 32 it would arrive as 9.
    const int64_t past4GiB = (int64_t(4) << 30) + 9;
    for (bool lives : {true, false}) {
        RecordingViewerHost host;
        host.windowLives = lives;
        EXPECT_EQ(ShowDifferenceInViewers(host, "C:\\A", "D:\\B", past4GiB, CompareViewerIds{5, kNoViewer}), lives);
        // The window is unlocked before the first viewer call and locked again after the last. The
        // clear between the two keeps an error of the first from reaching the second.
        const std::vector<std::string> expected = {
            "unlock", "show C:\\A 5 4294967305 0", "clear", "show D:\\B -1 4294967305 1", "relock"};
        EXPECT_EQ(host.calls, expected);
        // Without a window the ids keep their starting kNoViewer, as there is no relocked place to
        // write them to.
        EXPECT_EQ(host.windowIds.first, lives ? 71 : kNoViewer);
        EXPECT_EQ(host.windowIds.second, lives ? 72 : kNoViewer);
    }
}

}  // namespace
