/*
 * Compares a positional list, kept as a tree of counted nodes, with a std::vector that receives
 * the same edits. Insert and Remove change both sides, and ExpectMatchesModel then checks the
 * tree's shape and reads back the elements. Tests that edit the list directly have to adjust the
 * model themselves. Later tests cover the cleanup functions, using a recording callback and string
 * reference counts to show what is destroyed, when and how often.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"

namespace {

// Elements are fake pointers made from numbers; the list never looks at them.
void* Element(intptr_t n) { return reinterpret_cast<void*>((n << 4) | 8); }

class CountedListTest : public testing::Test {
protected:
    static void SetUpTestSuite() { InitMemory(); }
    void SetUp() override { list.Init(); }
    // Frees nodes only: the elements are made-up addresses and must not be freed.
    void TearDown() override { list.FreeNodes(); }

    void Insert(int32_t position, intptr_t n) {
        // A refused insert leaves the helper here, so the model stays unchanged.
        ASSERT_TRUE(list.InsertAt(Element(n), position));
        model.insert(model.begin() + position, Element(n));
    }
    void Remove(int32_t position) {
        EXPECT_EQ(model[position], list.RemoveAt(position));
        model.erase(model.begin() + position);
    }
    // Tree shape and contents against the model.
    void ExpectMatchesModel() {
        // The shape comes first, so a broken tree is reported by its fault text before GetAt walks
        // it. Null means no fault.
        const char* fault = CheckCountedList(list);
        ASSERT_EQ(nullptr, fault) << fault;
        ASSERT_EQ(int32_t(model.size()), list.Count());
        ASSERT_EQ(int32_t(model.size()) - 1, list.LastIndex());
        for (size_t i = 0; i < model.size(); ++i) {
            if (model[i] != list.GetAt(int32_t(i))) FAIL() << "element " << i << " differs";
        }
    }
    // Expects an empty list, as element i goes to position i.
    void Fill(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Insert(i, i);
    }

    CountedList list;
    std::vector<void*> model;
};

TEST_F(CountedListTest, EmptyListHasNothingAtAnyPosition) {
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(-1, list.LastIndex());
    EXPECT_EQ(-1, list.root->LastIndex());
    EXPECT_EQ(nullptr, list.GetAt(0));
    EXPECT_EQ(nullptr, list.GetAt(-1));
    EXPECT_EQ(nullptr, list.RemoveAt(0));
    EXPECT_TRUE(list.root->IsLeaf());
}

TEST_F(CountedListTest, InsertAtCountAppendsAndGetAtCountIsNull) {
    // Forty elements outgrow the 12 slots of a leaf, so the position equal to the count is also
    // tried on inner nodes.
    for (int32_t i = 0; i < 40; ++i) {
        Insert(list.Count(), i);
        EXPECT_EQ(nullptr, list.GetAt(list.Count()));
        EXPECT_EQ(nullptr, list.root->GetAt(list.Count()));
    }
    ExpectMatchesModel();
}

TEST_F(CountedListTest, InsertOutsideRangeIsRefused) {
    Fill(20);
    // With 20 elements, position 20 would still append; 21 is the first one refused.
    EXPECT_FALSE(list.InsertAt(Element(99), 21));
    EXPECT_FALSE(list.InsertAt(Element(99), -1));
    ExpectMatchesModel();
}

TEST_F(CountedListTest, RemoveOutsideRangeIsIgnored) {
    Fill(30);
    EXPECT_EQ(nullptr, list.RemoveAt(30));
    EXPECT_EQ(nullptr, list.RemoveAt(-1));
    EXPECT_FALSE(list.root->RemoveAt(30));
    list.DeleteAt(30);
    ExpectMatchesModel();
}

// The 13th element splits the full root leaf into 7 and 6, wherever it goes.
TEST_F(CountedListTest, ThirteenthInsertSplitsRootIntoSevenAndSix) {
    // Positions up to 6 land in the left half and the others in the right; 6 and 7 test both sides
    // of the cut.
    for (int32_t position : {0, 3, 6, 7, 9, 12}) {
        SCOPED_TRACE(position);
        list.FreeNodes();
        list.Init();
        model.clear();
        Fill(12);
        ASSERT_TRUE(list.root->IsLeaf());
        ASSERT_EQ(12, list.root->slotCount);
        Insert(position, 100);
        ASSERT_FALSE(list.root->IsLeaf());
        ASSERT_EQ(2, list.root->slotCount);
        EXPECT_EQ(7, list.root->ChildAt(0)->slotCount);
        EXPECT_EQ(6, list.root->ChildAt(1)->slotCount);
        EXPECT_EQ(7, list.root->ChildAt(0)->count);
        EXPECT_EQ(6, list.root->ChildAt(1)->count);
        ExpectMatchesModel();
    }
}

// Down from 13 the two leaves borrow, then merge at 11 and the root collapses.
TEST_F(CountedListTest, RemovingToElevenMergesLeavesAndCollapsesRoot) {
    // From 7 and 6, a removal at the front leaves 6 and 6 at once. At the back it leaves 7 and 5,
    // and the right leaf has to borrow one. The next removal brings a leaf to 5 beside one of 6,
    // nothing can be lent, and they merge into 11.
    for (bool fromFront : {true, false}) {
        SCOPED_TRACE(fromFront);
        list.FreeNodes();
        list.Init();
        model.clear();
        Fill(13);
        Remove(fromFront ? 0 : list.LastIndex());
        ASSERT_FALSE(list.root->IsLeaf());
        EXPECT_EQ(6, list.root->ChildAt(0)->slotCount);
        EXPECT_EQ(6, list.root->ChildAt(1)->slotCount);
        ExpectMatchesModel();
        Remove(fromFront ? 0 : list.LastIndex());
        ASSERT_TRUE(list.root->IsLeaf());
        EXPECT_EQ(11, list.root->slotCount);
        ExpectMatchesModel();
    }
}

// Callers may remove on the root node and collapse later; a root with one
// child must keep working until then.
TEST_F(CountedListTest, RootWithSingleChildWorksUntilCollapsed) {
    Fill(13);
    // RemoveAt on the node bypasses the list, which would collapse the root. After two removals
    // the leaves have merged to 11 and the root is left with one child.
    list.root->RemoveAt(0);
    model.erase(model.begin());
    list.root->RemoveAt(0);
    model.erase(model.begin());
    ASSERT_FALSE(list.root->IsLeaf());
    ASSERT_EQ(1, list.root->slotCount);
    while (model.size() > 1) {
        list.root->RemoveAt(1);
        model.erase(model.begin() + 1);
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(model[i], list.GetAt(int32_t(i)));
    }
    // One element under an inner root: count equals slot count here.
    EXPECT_EQ(model[0], list.GetAt(0));
    list.CollapseRoot();
    EXPECT_TRUE(list.root->IsLeaf());
    ExpectMatchesModel();
}

TEST_F(CountedListTest, FindChildPutsBoundariesAtStartOfLaterChild) {
    Fill(13);  // children of 7 and 6
    int32_t inner = -1;
    EXPECT_EQ(0, list.root->FindChild(6, &inner));
    EXPECT_EQ(6, inner);
    EXPECT_EQ(1, list.root->FindChild(7, &inner));
    EXPECT_EQ(0, inner);
    // The end position belongs to the last child, at 6, its own count, so an append finds its
    // leaf.
    EXPECT_EQ(1, list.root->FindChild(13, &inner));
    EXPECT_EQ(6, inner);
}

// Following first children is enough as long as the leaves lie at one depth. A lone leaf has
// height 0.
int32_t Height(const CountedNode* node) {
    int32_t height = 0;
    for (; !node->IsLeaf(); node = node->ChildAt(0)) ++height;
    return height;
}

// Random inserts and removals against a std::vector, with the tree's shape
// checked after every step. Phases of growth and shrinkage take the tree
// through several levels and back to an empty leaf.
TEST_F(CountedListTest, RandomEditsMatchVectorModel) {
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        list.FreeNodes();
        list.Init();
        model.clear();
        std::mt19937 random(seed);
        intptr_t next = 0;
        int32_t tallest = 0;
        for (int phase = 0; phase < 4; ++phase) {
            // Even phases grow to between 900 and 1499 elements, odd ones shrink to between 0 and
            // 29.
            int32_t target = phase % 2 == 0 ? 900 + int32_t(random() % 600) : int32_t(random() % 30);
            int steps = 0;
            // The step limit ends the phase if the size never reaches its target.
            while (steps < 100000 && (phase % 2 == 0 ? int32_t(model.size()) < target
                                                     : int32_t(model.size()) > target)) {
                ++steps;
                // Three moves toward the target for each one away from it.
                bool grow = (random() % 4 != 0) == (phase % 2 == 0);
                if (grow || model.empty()) {
                    Insert(int32_t(random() % (model.size() + 1)), next++);
                } else {
                    Remove(int32_t(random() % model.size()));
                }
                ExpectMatchesModel();
                // A failed ASSERT in a helper returns only from that helper; without this the loop
                // would go on with a list that differs from the model.
                if (HasFatalFailure()) return;
                tallest = std::max(tallest, Height(list.root));
            }
        }
        EXPECT_GE(tallest, 3);  // inner nodes split and merged too
        while (!model.empty()) Remove(int32_t(random() % model.size()));
        ExpectMatchesModel();
        EXPECT_TRUE(list.root->IsLeaf());
    }
}

// Deletion order and removal before destruction.
std::vector<void*> g_Destroyed;
CountedList* g_Watched = nullptr;

void RecordDestroy(void* element) {
    // With a list to watch, the element must already be out of it by the time the callback runs.
    if (g_Watched) {
        for (int32_t i = 0; i <= g_Watched->LastIndex(); ++i) EXPECT_NE(element, g_Watched->GetAt(i));
    }
    g_Destroyed.push_back(element);
}

TEST_F(CountedListTest, DeleteListDestroysFromLastToFirstSkippingNulls) {
    CountedList* owned = NewCountedList();
    // The null at position 5 must not reach the callback, hence 29 calls for 30 elements.
    for (intptr_t i = 0; i < 30; ++i) owned->InsertAt(i == 5 ? nullptr : Element(i), int32_t(i));
    g_Destroyed.clear();
    DeleteListWith(owned, RecordDestroy);
    ASSERT_EQ(29u, g_Destroyed.size());
    EXPECT_EQ(Element(29), g_Destroyed.front());
    EXPECT_EQ(Element(0), g_Destroyed.back());
    DeleteListWith(nullptr, RecordDestroy);
}

TEST_F(CountedListTest, DeleteItemRemovesBeforeDestroying) {
    Fill(20);
    g_Destroyed.clear();
    g_Watched = &list;
    DeleteListItemWith(&list, 4, RecordDestroy);
    // Nineteen elements remain, at 0 to 18, so nothing is destroyed here.
    DeleteListItemWith(&list, 19, RecordDestroy);  // out of range now
    g_Watched = nullptr;
    ASSERT_EQ(1u, g_Destroyed.size());
    EXPECT_EQ(Element(4), g_Destroyed[0]);
    model.erase(model.begin() + 4);
    ExpectMatchesModel();
}

TEST(CountedListCleanupTest, PlainAndStringListsFreeTheirElements) {
    InitMemory();
    CountedList* plain = NewCountedList();
    for (int32_t i = 0; i < 50; ++i) plain->InsertAt(MemAlloc(16), i);
    plain->DeleteAt(10);
    plain->DeleteAt(50);  // out of range: ignored
    EXPECT_EQ(49, plain->Count());
    DeletePlainList(plain);

    RcString source;
    source.InitCStr("line");
    CountedList* lines = NewCountedList();
    // Copies share the source's text: each adds one reference, so 40 copies and the source make
    // 41.
    for (int32_t i = 0; i < 40; ++i) lines->InsertAt(NewStringCopy(source), 0);
    EXPECT_EQ(41, source.RefCount());
    DeleteLineAt(lines, 39);
    EXPECT_EQ(40, source.RefCount());
    EXPECT_EQ(39, lines->Count());
    DeleteStringList(lines);
    EXPECT_EQ(1, source.RefCount());

    lines = NewCountedList();
    lines->InsertAt(NewStringCopy(source), 0);
    DeleteLineListTask(lines);
    EXPECT_EQ(1, source.RefCount());
    DeleteLineListIfAny(nullptr);
    source.Release();
}

}  // namespace
