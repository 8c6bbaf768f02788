// The free-region list of the spool file: sorting, merging, node splits and
// merges, consuming regions for a new spool and trimming at the file end.
#include "fs/containers/spool_free_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "foundation/memory/memory_manager.h"

namespace {

// A region as offset and length in bytes, in that order.
typedef std::pair<int64_t, int64_t> Pair;
typedef std::vector<Pair> Pairs;

// Each test gets a freshly initialised list, which is cleared again afterwards, while the memory
// manager is set up once for the whole suite. Tests free regions and then compare the list in two
// views: Regions() for what is free, NodeSizes() for how the pairs are spread over nodes.
class SpoolFreeListTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMemory(); }
    void SetUp() override { list_.Init(); }
    void TearDown() override { list_.Clear(); }

    // Flattens the nodes in list order, so a comparison checks offsets, lengths and sorting but
    // not where one node ends and the next begins.
    Pairs Regions() const {
        Pairs regions;
        for (SpoolFreeNode* node = list_.FirstNode(); node; node = list_.NextNode(node))
            for (int32_t i = 0; i < node->count; ++i)
                regions.emplace_back(node->pairs[i].offset, node->pairs[i].length);
        return regions;
    }
    std::vector<int32_t> NodeSizes() const {
        std::vector<int32_t> sizes;
        for (SpoolFreeNode* node = list_.FirstNode(); node; node = list_.NextNode(node))
            sizes.push_back(node->count);
        return sizes;
    }
    // Frees regions of 128 bytes at offsets 0, 256, 512, ... (gaps between).
    void FreeSpaced(int32_t count) {
        // A stride of 256 with a length of 128 leaves 128 bytes between neighbours, so nothing
        // merges and count frees give count pairs. With 65 the full first node splits into 32 and
        // 33.
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(list_.FreeSpoolExtent(int64_t(i) * 256, 128), 1);
    }
    // Links in both directions agree, nodes hold 1 to 64 pairs, regions are
    // sorted with a gap between neighbours (touching ones would be merged).
    void ExpectWellFormed() const {
        const SpoolFreeNode* previous = nullptr;
        // Starting at -1 lets a first region at offset 0 pass the strict comparison below. The
        // same comparison rejects touching regions: after one ending at 256 the next must start
        // beyond 256.
        int64_t lastEnd = -1;
        for (SpoolFreeNode* node = list_.FirstNode(); node; node = list_.NextNode(node)) {
            EXPECT_GE(node->count, 1);
            EXPECT_LE(node->count, kSpoolFreeNodePairs);
            if (previous) {
                EXPECT_EQ(node->previous, previous);
            }
            for (int32_t i = 0; i < node->count; ++i) {
                EXPECT_GT(node->pairs[i].length, 0);
                EXPECT_GT(node->pairs[i].offset, lastEnd);
                lastEnd = node->pairs[i].offset + node->pairs[i].length;
            }
            previous = node;
        }
    }

    SpoolFreeList list_;
};

struct MergeCase {
    const char* what;
    Pairs frees;
    Pairs expected;
};

TEST_F(SpoolFreeListTest, RegionsStaySortedAndTouchingOnesBecomeOne) {
    // Regions are freed in the order listed. In "closing a gap" the last one, 128 to 256, touches
    // both neighbours, so three frees leave the single pair 0+384. The casts to int64_t come
    // before the shift, as shifting a 32-bit int by 32 is undefined.
    const MergeCase cases[] = {
        {"below a gap", {{256, 128}, {0, 128}}, {{0, 128}, {256, 128}}},
        {"touching the one above", {{128, 128}, {0, 128}}, {{0, 256}}},
        {"touching the one below", {{0, 128}, {128, 128}}, {{0, 256}}},
        {"closing a gap", {{0, 128}, {256, 128}, {128, 128}}, {{0, 384}}},
        {"between two, touching neither", {{0, 128}, {1024, 128}, {512, 128}}, {{0, 128}, {512, 128}, {1024, 128}}},
        {"four spools: first, third, second", {{0, 256}, {512, 256}, {256, 256}}, {{0, 768}}},
        {"beyond 4 GiB", {{int64_t(5) << 32, 256}, {(int64_t(5) << 32) - 128, 128}}, {{(int64_t(5) << 32) - 128, 384}}},
    };
    for (const MergeCase& c : cases) {
        list_.Clear();
        for (const Pair& region : c.frees) EXPECT_EQ(list_.FreeSpoolExtent(region.first, region.second), 1) << c.what;
        EXPECT_EQ(Regions(), c.expected) << c.what;
        ExpectWellFormed();
    }
}

TEST_F(SpoolFreeListTest, RegionOverlappingFreeSpaceOrEmptyIsRefused) {
    ASSERT_EQ(list_.FreeSpoolExtent(256, 256), 1);
    ASSERT_EQ(list_.FreeSpoolExtent(1024, 128), 1);
    const Pairs before = Regions();
    // Against free space at 256 to 512 and 1024 to 1152 these are: an exact repeat, an overlap at
    // the front, one at the back, a run covering both, a single byte inside, an empty region, a
    // negative offset and a negative length. The region -128+128 overlaps nothing and is refused
    // for its offset alone.
    const Pair refused[] = {{256, 256}, {128, 256}, {384, 256}, {0, 2048}, {1024, 1}, {0, 0}, {-128, 128}, {0, -128}};
    for (const Pair& region : refused) {
        EXPECT_EQ(list_.FreeSpoolExtent(region.first, region.second), 0) << region.first << "+" << region.second;
        // Compared after each refusal, because a refused call must not leave a half-made change
        // such as a shortened or merged pair.
        EXPECT_EQ(Regions(), before);
    }
}

TEST_F(SpoolFreeListTest, FullNodeReceivingOneMoreSplitsInto32And33) {
    struct SplitCase {
        const char* what;
        // Relative to 512, the start of the first region. A negative value stands for absolute
        // offset 0. The other case gives 512 + 16384 = 16896, one stride after the last region at
        // 16640.
        int64_t offset;
    };
    const SplitCase cases[] = {{"appended after the last", 64 * 256}, {"inserted before the first", -1}};
    for (const SplitCase& c : cases) {
        list_.Clear();
        // One unit above zero so that a region fits before the first one.
        for (int32_t i = 0; i < kSpoolFreeNodePairs; ++i) ASSERT_EQ(list_.FreeSpoolExtent(512 + int64_t(i) * 256, 128), 1);
        ASSERT_EQ(NodeSizes(), std::vector<int32_t>({64}));
        const int64_t offset = c.offset < 0 ? 0 : 512 + c.offset;
        ASSERT_EQ(list_.FreeSpoolExtent(offset, 128), 1) << c.what;
        // The split counts the new pair: of the 65 pairs in sorted order the first 32 stay and 33
        // move on. That is why appending and prepending end with the same sizes.
        EXPECT_EQ(NodeSizes(), std::vector<int32_t>({32, 33})) << c.what;
        EXPECT_EQ(list_.RegionCount(), 65);
        ExpectWellFormed();
    }
}

TEST_F(SpoolFreeListTest, SplitKeepsTheNewPairInTheFirstNodeWhenItBelongsThere) {
    // The wide stride of 1024 leaves room for a region in the middle of a gap that touches neither
    // neighbour.
    for (int32_t i = 0; i < kSpoolFreeNodePairs; ++i) ASSERT_EQ(list_.FreeSpoolExtent(int64_t(i) * 1024, 128), 1);
    ASSERT_EQ(list_.FreeSpoolExtent(10 * 1024 + 512, 128), 1);
    ASSERT_EQ(NodeSizes(), std::vector<int32_t>({32, 33}));
    const SpoolFreeNode* first = list_.FirstNode();
    // Old pairs 0 to 10 fill slots 0 to 10, the new one takes slot 11 and old pairs 11 to 30 take
    // slots 12 to 31. Old pair 31 is therefore the first of the second node.
    EXPECT_EQ(first->pairs[11].offset, 10 * 1024 + 512);
    EXPECT_EQ(first->pairs[31].offset, 30 * 1024);
    EXPECT_EQ(list_.NextNode(first)->pairs[0].offset, 31 * 1024);
}

TEST_F(SpoolFreeListTest, ShrunkNodeJoinsItsPrecedingNode) {
    FreeSpaced(65);  // nodes of 32 and 33
    // Two gaps in the second node close: 33 -> 32 -> 31 pairs, then 32 + 31 fit one node.
    ASSERT_EQ(list_.FreeSpoolExtent(40 * 256 + 128, 128), 1);
    // Together 32 + 32 pairs would just fit one node of 64, yet the nodes stay apart. The join
    // comes with the next free, when the shrunk node is down to 31.
    EXPECT_EQ(NodeSizes(), std::vector<int32_t>({32, 32}));
    ASSERT_EQ(list_.FreeSpoolExtent(50 * 256 + 128, 128), 1);
    EXPECT_EQ(NodeSizes(), std::vector<int32_t>({63}));
    ExpectWellFormed();
    // Pairs 0 to 39 are untouched, so the merged one is still at index 40: region 40, the closed
    // gap and region 41 make 3 * 128 = 384 bytes.
    EXPECT_EQ(Regions()[40], Pair(40 * 256, 384));
}

TEST_F(SpoolFreeListTest, ShrunkFirstNodeTakesInItsFollowingNode) {
    FreeSpaced(65);
    // Closes the gap between regions 5 and 6, which takes the first node from 32 to 31 pairs. With
    // the 33 of its follower that fills one node exactly.
    ASSERT_EQ(list_.FreeSpoolExtent(5 * 256 + 128, 128), 1);
    EXPECT_EQ(NodeSizes(), std::vector<int32_t>({64}));
    ExpectWellFormed();
}

TEST_F(SpoolFreeListTest, GapClosedAcrossNodesRemovesThePairOfTheLaterNode) {
    FreeSpaced(65);
    ASSERT_EQ(NodeSizes(), std::vector<int32_t>({32, 33}));
    // This gap lies between the last pair of the first node and the first pair of the second. The
    // earlier pair grows to 384 bytes and the later one goes, so the second node shrinks from 33
    // to 32.
    ASSERT_EQ(list_.FreeSpoolExtent(31 * 256 + 128, 128), 1);
    EXPECT_EQ(NodeSizes(), std::vector<int32_t>({32, 32}));
    EXPECT_EQ(list_.FirstNode()->pairs[31].offset, 31 * 256);
    EXPECT_EQ(list_.FirstNode()->pairs[31].length, 384);
    ExpectWellFormed();
}

TEST_F(SpoolFreeListTest, ConsumingTakesThePairsBeforeTheCursorAndShrinksItsPair) {
    FreeSpaced(65);
    SpoolFreeCursor cursor = list_.First();
    for (int i = 0; i < 34; ++i) cursor = list_.Next(cursor);  // the third pair of the second node
    ASSERT_EQ(cursor.node, list_.NextNode(list_.FirstNode()));
    ASSERT_EQ(cursor.index, 2);
    // The second argument is the number of bytes used from the cursor's own pair. With 0 that pair
    // stays whole and only the 34 before it go, leaving 65 - 34 = 31.
    list_.ConsumeUpTo(cursor, 0);
    EXPECT_EQ(Regions().front(), Pair(34 * 256, 128));
    EXPECT_EQ(list_.RegionCount(), 31);

    // A region of 384 bytes, used partly and then wholly.
    list_.Clear();
    ASSERT_EQ(list_.FreeSpoolExtent(0, 384), 1);
    ASSERT_EQ(list_.FreeSpoolExtent(1024, 128), 1);
    // Using 256 of 384 bytes moves the pair's start up to 256 and leaves 128. The next call uses
    // exactly those 128, so the pair is removed instead of staying with length 0.
    list_.ConsumeUpTo(list_.First(), 256);
    EXPECT_EQ(Regions(), Pairs({{256, 128}, {1024, 128}}));
    list_.ConsumeUpTo(list_.First(), 128);
    EXPECT_EQ(Regions(), Pairs({{1024, 128}}));
    list_.ConsumeUpTo(list_.First(), 128);
    EXPECT_TRUE(list_.IsEmpty());
}

TEST_F(SpoolFreeListTest, ConsumedNodeJoinsItsFollowingNodeWhenBothFit) {
    FreeSpaced(65);
    SpoolFreeCursor cursor = list_.First();
    for (int i = 0; i < 3; ++i) cursor = list_.Next(cursor);
    list_.ConsumeUpTo(cursor, 128);  // four pairs gone: 28 + 33 fit one node
    EXPECT_EQ(NodeSizes(), std::vector<int32_t>({61}));
    ExpectWellFormed();
}

TEST_F(SpoolFreeListTest, ConsumingAtTheFileEndEmptiesTheList) {
    FreeSpaced(100);
    // A cursor without a node stands behind the last pair, so every pair lies before it. There is
    // no pair of its own from which the 128 bytes could be taken.
    list_.ConsumeUpTo(SpoolFreeCursor{nullptr, 0}, 128);
    EXPECT_TRUE(list_.IsEmpty());
    EXPECT_EQ(list_.NodeCount(), 0);
}

TEST_F(SpoolFreeListTest, OnlyARegionEndingAtTheFileEndIsTaken) {
    ASSERT_EQ(list_.FreeSpoolExtent(0, 128), 1);
    ASSERT_EQ(list_.FreeSpoolExtent(512, 256), 1);
    int64_t newEnd = -1;
    // No region ends at 1024, so the call returns 0 and must leave newEnd as it was.
    EXPECT_EQ(list_.TakeRegionEndingAt(1024, &newEnd), 0);
    EXPECT_EQ(newEnd, -1);
    // The region 512+256 ends at 768. It leaves the list and its start is reported as the new file
    // end.
    EXPECT_EQ(list_.TakeRegionEndingAt(768, &newEnd), 1);
    EXPECT_EQ(newEnd, 512);
    EXPECT_EQ(Regions(), Pairs({{0, 128}}));
    EXPECT_EQ(list_.TakeRegionEndingAt(128, &newEnd), 1);
    EXPECT_TRUE(list_.IsEmpty());
    EXPECT_EQ(list_.TakeRegionEndingAt(0, &newEnd), 0);
}

// Random frees of unit-sized runs against a bitmap of free units: the list
// must describe exactly the free units, merged, in well-formed nodes.
TEST_F(SpoolFreeListTest, RandomFreesMatchABitmapOfFreeUnits) {
    const int32_t units = 3000;
    // A fixed seed makes a failing round repeat exactly.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        list_.Clear();
        std::vector<bool> isFree(units, false);
        for (int step = 0; step < 1500; ++step) {
            const int32_t start = int32_t(random() % units);
            int32_t length = 1 + int32_t(random() % 4);
            if (start + length > units) length = units - start;
            bool overlaps = false;
            // One free unit in the run is enough for the whole run to be refused.
            for (int32_t u = start; u < start + length; ++u) overlaps = overlaps || isFree[u];
            const int result = list_.FreeSpoolExtent(int64_t(start) * 128, int64_t(length) * 128);
            ASSERT_EQ(result, overlaps ? 0 : 1);
            if (result)
                for (int32_t u = start; u < start + length; ++u) isFree[u] = true;
        }
        Pairs expected;
        for (int32_t u = 0; u < static_cast<int32_t>(isFree.size()); ++u) {
            if (!isFree[u]) continue;
            // A free unit that starts where the last expected region ends extends it, so units 4,
            // 5 and 6 become the one pair 512+384.
            if (!expected.empty() && expected.back().first + expected.back().second == int64_t(u) * 128)
                expected.back().second += 128;
            else
                expected.emplace_back(int64_t(u) * 128, 128);
        }
        EXPECT_EQ(Regions(), expected);
        ExpectWellFormed();
    }
}

}  // namespace
