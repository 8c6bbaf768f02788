/*
 * Pins down the behaviour of a sorted pointer vector, the heap sort for pointer arrays and the
 * clean-up helpers for vectors that may own their elements. The first fixture gives a test a fresh
 * non-owning vector ordered by key, while serials and addresses show which of several equal items
 * was found or moved. The second fixture watches the reference count of one shared string, so a
 * missed or doubled release shows up as a wrong number. Both fixtures start the memory manager
 * before their first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/tasks.h"

namespace {

struct Item {
    int32_t key;
    int32_t serial;  // tells equal keys apart
};

// By key; descending when the mode is not 0.
int CompareItems(const void* a, const void* b, uint32_t mode) {
    // Comparing with < and > instead of subtracting keeps keys far apart, such as INT32_MIN and 1,
    // from overflowing.
    int32_t x = static_cast<const Item*>(a)->key, y = static_cast<const Item*>(b)->key;
    int result = x < y ? -1 : (x > y ? 1 : 0);
    return mode ? -result : result;
}

// The element comes first and the bare key second. There is no mode argument, so the sign fits a
// vector in ascending order only.
int CompareItemKey(const void* element, const void* key) {
    int32_t x = static_cast<const Item*>(element)->key, y = *static_cast<const int32_t*>(key);
    return x < y ? -1 : (x > y ? 1 : 0);
}

class SortedVectorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMemory(); }
    // Non-owning, because the tests insert addresses of local items that no clean-up may free.
    void SetUp() override { vector.Init(kVectorNotOwning, CompareItems); }
    // The items of the test body are out of scope by now, so nothing here may look at the
    // elements.
    void TearDown() override { vector.FreeArray(); }

    // An empty vector has LastIndex() -1, so the loop does not run and the result is empty.
    std::vector<int32_t> Keys() const {
        std::vector<int32_t> keys;
        for (int32_t i = 0; i <= vector.LastIndex(); ++i) keys.push_back(static_cast<Item*>(vector.GetAt(i))->key);
        return keys;
    }

    SortedVector vector;
};

TEST_F(SortedVectorTest, InitGivesEmptyVectorWithoutArray) {
    SortedVector v;
    v.Init(0);
    EXPECT_EQ(nullptr, v.items);
    EXPECT_EQ(0, v.count);
    EXPECT_EQ(0, v.capacity);
    EXPECT_EQ(0u, v.mode);
    EXPECT_EQ(-1, v.LastIndex());
    EXPECT_EQ(nullptr, v.GetAt(0));
    // Ownership is the default: mode 0 owns, and kVectorNotOwning opts out, as the fixture's
    // vector does.
    EXPECT_TRUE(v.OwnsElements());
    EXPECT_FALSE(vector.OwnsElements());
}

TEST_F(SortedVectorTest, InsertingSamePointerTwiceKeepsOneCopy) {
    Item a{5, 0}, b{3, 0}, c{5, 1};
    vector.Insert(&a);
    vector.Insert(&b);
    vector.Insert(&c);
    int32_t first = vector.IndexOf(&a);
    // The order is b, c, a, because c went in before its equal a. So a sits at 2, and the second
    // insert has to return that index and not the one of c.
    EXPECT_EQ(first, vector.Insert(&a));
    EXPECT_EQ(3, vector.count);
    EXPECT_EQ(&a, vector.GetAt(first));
}

TEST_F(SortedVectorTest, EqualElementsGoBeforeEarlierEqualOnes) {
    Item low{1, 0}, high{9, 0}, first{5, 1}, second{5, 2}, third{5, 3};
    vector.Insert(&high);
    vector.Insert(&low);
    // low holds index 0, so 1 is the front of the run of fives for all three inserts, and the run
    // ends up newest first.
    EXPECT_EQ(1, vector.Insert(&first));
    EXPECT_EQ(1, vector.Insert(&second));
    EXPECT_EQ(1, vector.Insert(&third));
    ASSERT_EQ(5, vector.count);
    EXPECT_EQ(&low, vector.GetAt(0));
    EXPECT_EQ(&third, vector.GetAt(1));
    EXPECT_EQ(&second, vector.GetAt(2));
    EXPECT_EQ(&first, vector.GetAt(3));
    EXPECT_EQ(&high, vector.GetAt(4));
}

TEST_F(SortedVectorTest, IndexOfReportsOwnIndexOrInsertionComplement) {
    Item probe{4, 0};
    EXPECT_EQ(-1, vector.IndexOf(&probe));  // empty: insertion index 0
    // Null gives -1 as well, which equals ~0, so the result alone does not tell null from an
    // element that belongs at the front.
    EXPECT_EQ(-1, vector.IndexOf(nullptr));

    Item items[] = {{2, 0}, {4, 1}, {4, 2}, {4, 3}, {8, 0}};
    for (Item& item : items) vector.Append(&item);
    // Appended in order, so the vector is sorted as it stands.
    EXPECT_EQ(-1, vector.IndexOf(nullptr));
    // Items 1 to 3 compare equal, so the search has to go on by address within the run to give
    // each its own index.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(i, vector.IndexOf(&items[i]));
    EXPECT_EQ(~1, vector.IndexOf(&probe));  // absent among equals: first equal
    Item before{1, 0}, between{6, 0}, after{9, 0};
    EXPECT_EQ(~0, vector.IndexOf(&before));
    // 6 belongs before the 8 at index 4, and ~4 is -5. A complement is negative for an index from
    // 0 up, and a second ~ gives the insertion index back.
    EXPECT_EQ(~4, vector.IndexOf(&between));
    EXPECT_EQ(~5, vector.IndexOf(&after));
}

TEST_F(SortedVectorTest, InsertRefusesNullElement) {
    EXPECT_EQ(-1, vector.Insert(nullptr));
    EXPECT_EQ(0, vector.count);
}

TEST_F(SortedVectorTest, CapacityGrowsAndShrinksByStep) {
    std::vector<Item> items(40);
    std::vector<int32_t> grewAt, capacities;
    for (int32_t i = 0; i < 40; ++i) {
        items[i] = {i, 0};
        int32_t before = vector.capacity;
        vector.Append(&items[i]);
        if (vector.capacity != before) {
            grewAt.push_back(i + 1);
            capacities.push_back(vector.capacity);
        }
    }
    // The array grows when the new count reaches the capacity, not when it passes it: the 8th
    // append takes 8 to 16. At least one slot therefore stays free after an append.
    EXPECT_EQ((std::vector<int32_t>{1, 8, 16, 24, 32, 40}), grewAt);
    EXPECT_EQ((std::vector<int32_t>{8, 16, 24, 32, 40, 49}), capacities);

    std::vector<int32_t> shrankAt;
    capacities.clear();
    while (vector.count > 0) {
        int32_t before = vector.capacity;
        vector.RemoveAt(vector.LastIndex());
        if (vector.capacity != before) {
            shrankAt.push_back(vector.count);
            capacities.push_back(vector.capacity);
        }
    }
    // A shrink takes 8 off once 16 slots are free: 49 - 33 = 16 gives 41, and 41 - 25 = 16 gives
    // 33. The slots left over keep alternating appends and removals from reallocating each time.
    EXPECT_EQ((std::vector<int32_t>{33, 25, 17, 9, 1}), shrankAt);
    EXPECT_EQ((std::vector<int32_t>{41, 33, 25, 17, 9}), capacities);
}

void* NoHeap(size_t) { return nullptr; }

TEST_F(SortedVectorTest, ShrinkKeepsOldArrayWhenMemoryIsShort) {
    std::vector<Item> items(40);
    for (int32_t i = 0; i < 40; ++i) {
        items[i] = {i, 0};
        vector.Append(&items[i]);
    }
    while (vector.count > 34) vector.RemoveAt(0);
    // 34 elements leave 15 free slots, one short of a shrink, so the next removal is the one that
    // asks for memory.
    ASSERT_EQ(49, vector.capacity);
    // Replaced for a single removal, so the appends above and the retry below still get memory.
    SetHeapAllocatorForTesting(NoHeap);
    vector.RemoveAt(0);  // 33 left: wants to shrink to 41
    SetHeapAllocatorForTesting(nullptr);
    EXPECT_EQ(49, vector.capacity);
    ASSERT_EQ(33, vector.count);
    // Seven items went from the front, 40 - 33, so the survivors start at items[7].
    for (int32_t i = 0; i < 33; ++i) EXPECT_EQ(&items[7 + i], vector.GetAt(i));
    // 32 are left and 17 slots are free, yet one removal takes one step: 49 to 41.
    vector.RemoveAt(0);  // memory is back: the shrink happens now
    EXPECT_EQ(41, vector.capacity);
}

TEST_F(SortedVectorTest, RemovalsKeepOrderAndIgnoreBadIndexes) {
    Item items[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (Item& item : items) vector.Insert(&item);
    vector.RemoveAt(-1);
    vector.RemoveAt(5);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), Keys());
    vector.RemoveAt(1);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 5}), Keys());
    // The last element fills the gap, so 1 3 4 5 becomes 5 3 4. That is cheaper than moving the
    // tail but gives up the sorted order.
    vector.RemoveAtUnordered(0);
    EXPECT_EQ((std::vector<int32_t>{5, 3, 4}), Keys());
    // The count is 3, so index 3 is just past the end and is ignored.
    vector.RemoveAtUnordered(3);
    vector.RemoveAtUnordered(2);  // the last one: nothing to move
    EXPECT_EQ((std::vector<int32_t>{5, 3}), Keys());
}

TEST_F(SortedVectorTest, RemoveTakesThatPointerOnlyAndReportsAbsence) {
    Item a{7, 1}, b{7, 2}, c{7, 3};
    vector.Insert(&a);
    vector.Insert(&b);
    EXPECT_LT(vector.Remove(&c), 0);  // equal but not present
    EXPECT_LT(vector.Remove(nullptr), 0);
    EXPECT_EQ(2, vector.count);
    EXPECT_GE(vector.Remove(&a), 0);
    ASSERT_EQ(1, vector.count);
    EXPECT_EQ(&b, vector.GetAt(0));
}

TEST_F(SortedVectorTest, FindEqualAndSearchGiveFirstOfEqualRun) {
    Item items[] = {{1, 0}, {3, 1}, {3, 2}, {3, 3}, {6, 0}};
    for (Item& item : items) vector.Append(&item);
    Item probe{3, 9};
    // The probe has its own address and serial 9, so the match rests on the key alone.
    EXPECT_EQ(&items[1], vector.FindEqual(&probe));
    int32_t key = 3;
    EXPECT_EQ(1, vector.SearchIndex(CompareItemKey, &key));
    EXPECT_EQ(&items[1], vector.Search(CompareItemKey, &key));

    struct Case {
        int32_t key;
        // Absence is a plain -1 here, not a complement as from IndexOf: key 2 would belong at
        // index 1 and still gives -1.
        int32_t index;
    } cases[] = {{0, -1}, {1, 0}, {2, -1}, {6, 4}, {7, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, vector.SearchIndex(CompareItemKey, &c.key)) << c.key;
        Item other{c.key, 0};
        EXPECT_EQ(c.index < 0 ? nullptr : &items[c.index], vector.FindEqual(&other)) << c.key;
    }
    SortedVector empty;
    empty.Init(0, CompareItems);
    EXPECT_EQ(-1, empty.SearchIndex(CompareItemKey, &key));
    EXPECT_EQ(nullptr, empty.Search(CompareItemKey, &key));
    EXPECT_EQ(nullptr, empty.FindEqual(&probe));
}

TEST_F(SortedVectorTest, SetModeResortsWithNewDirection) {
    Item items[] = {{4, 0}, {1, 0}, {9, 0}, {2, 0}};
    for (Item& item : items) vector.Append(&item);
    // Append leaves the order as it comes, so the vector must be sorted before its order counts
    // for anything.
    vector.Sort();
    EXPECT_EQ((std::vector<int32_t>{1, 2, 4, 9}), Keys());
    // No Sort call follows: the change of mode has to reorder the elements itself, or later
    // inserts would search in the wrong direction.
    vector.SetMode(1);
    EXPECT_EQ((std::vector<int32_t>{9, 4, 2, 1}), Keys());
    Item five{5, 0};
    EXPECT_EQ(1, vector.Insert(&five));  // 9 5 4 2 1
}

TEST_F(SortedVectorTest, GetVectorItemToleratesNullAndRange) {
    Item a{1, 0};
    vector.Append(&a);
    EXPECT_EQ(&a, GetVectorItem(&vector, 0));
    EXPECT_EQ(nullptr, GetVectorItem(&vector, 1));
    EXPECT_EQ(nullptr, GetVectorItem(&vector, -1));
    EXPECT_EQ(nullptr, GetVectorItem(nullptr, 0));
}

TEST(HeapSortPointersTest, SortsLikeStdSortForManySizes) {
    std::mt19937 random(12345);
    for (int32_t n = 0; n <= 70; ++n) {
        std::vector<Item> items(size_t(n) + 1);
        std::vector<void*> pointers;
        for (int32_t i = 0; i < n; ++i) {
            // Keys run from -5 to 4, so beyond ten items duplicates are certain.
            items[i] = {int32_t(random() % 10) - 5, i};  // many duplicates
            pointers.push_back(&items[i]);
        }
        // The second pass gets the pointers already sorted ascending by the first, so it also
        // covers sorted input.
        for (uint32_t mode : {0u, 1u}) {
            HeapSortPointers(pointers.data(), n, mode, CompareItems);
            std::vector<int32_t> keys, expected;
            std::vector<int32_t> serials;
            for (void* p : pointers) {
                keys.push_back(static_cast<Item*>(p)->key);
                serials.push_back(static_cast<Item*>(p)->serial);
            }
            for (int32_t i = 0; i < n; ++i) expected.push_back(items[i].key);
            std::sort(expected.begin(), expected.end());
            if (mode) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(expected, keys) << n << " mode " << mode;
            std::sort(serials.begin(), serials.end());  // a permutation
            // Serials must be exactly 0 to n - 1. A pointer lost and another doubled within a run
            // of equal keys would pass the key check but not this one.
            for (int32_t i = 0; i < n; ++i) ASSERT_EQ(i, serials[i]);
        }
    }
}

// Owning and non-owning vectors of strings and activities.
class VectorCleanupTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMemory(); }
    void SetUp() override { source.InitCStr("shared text"); }
    void TearDown() override { source.Release(); }
    RcString source;
};

int CompareStringPointers(const void* a, const void* b, uint32_t) {
    return static_cast<const RcString*>(a)->Compare(*static_cast<const RcString*>(b));
}

TEST_F(VectorCleanupTest, ClearReleasesOwnedStringsAndEmptiesVector) {
    SortedVector owning;
    owning.Init(0, CompareStringPointers);
    for (int i = 0; i < 20; ++i) owning.Append(NewStringCopy(source));
    owning.Append(nullptr);  // null elements are skipped
    // Twenty copies share the text of source, and source itself holds the last reference.
    EXPECT_EQ(21, source.RefCount());
    ClearStringVector(&owning);
    EXPECT_EQ(1, source.RefCount());
    EXPECT_EQ(nullptr, owning.items);
    EXPECT_EQ(0, owning.count);
    EXPECT_EQ(0, owning.capacity);
    ClearStringVector(&owning);  // no array: nothing happens
}

TEST_F(VectorCleanupTest, NonOwningVectorLeavesElementsAlone) {
    RcString* kept = NewStringCopy(source);
    SortedVector view;
    view.Init(kVectorNotOwning, CompareStringPointers);
    view.Append(kept);
    // The same pointer is in twice, so a clear that released elements would release it twice.
    view.Append(kept);
    ClearStringVector(&view);
    EXPECT_EQ(2, source.RefCount());
    view.Append(kept);
    RemoveStringAt(&view, 0);
    EXPECT_EQ(2, source.RefCount());
    EXPECT_EQ(0, view.count);
    ClearStringVector(&view);
    DeleteString(kept);
}

TEST_F(VectorCleanupTest, RemoveStringAtReleasesOnlyThatElement) {
    SortedVector owning;
    owning.Init(0, CompareStringPointers);
    RcString* a = NewStringFromCStr("a");
    RcString* b = NewStringCopy(source);
    owning.Insert(b);
    owning.Insert(a);
    RemoveStringAt(&owning, 2);  // out of range: ignored
    RemoveStringAt(&owning, -1);
    EXPECT_EQ(2, owning.count);
    // The count drops from 2 to 1 only if the copy in b is released along with its slot.
    RemoveStringAt(&owning, 1);  // "shared text" sorts after "a"
    EXPECT_EQ(1, source.RefCount());
    ASSERT_EQ(1, owning.count);
    EXPECT_EQ(a, owning.GetAt(0));
    ClearStringVector(&owning);
}

TEST_F(VectorCleanupTest, ActivityVectorReleasesNames) {
    SortedVector activities;
    activities.Init(0);
    for (int32_t owner = 0; owner < 3; ++owner) {
        ActivityRecord* record = new ActivityRecord;
        record->Init(owner, &source);
        activities.Append(record);
    }
    // Read after the records are set up, so the check below needs just the difference that one
    // record makes.
    int32_t held = source.RefCount();
    RemoveActivityAt(&activities, 1);
    EXPECT_EQ(held - 1, source.RefCount());
    ClearActivityVector(&activities);
    EXPECT_EQ(1, source.RefCount());
}

TEST_F(VectorCleanupTest, PlainVectorFreesBlocks) {
    SortedVector blocks;
    blocks.Init(0);
    // These are raw blocks with no inner resources, so the plain helpers have nothing to release
    // but the block.
    for (int i = 0; i < 10; ++i) blocks.Append(MemAlloc(24));
    RemovePlainAt(&blocks, 3);
    EXPECT_EQ(9, blocks.count);
    ClearPlainVector(&blocks);
    EXPECT_EQ(0, blocks.count);
}

}  // namespace
