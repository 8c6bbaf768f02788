// The B-tree walk on hand-built trees: it reaches the first leaf through
// the first-child links, follows the leaves' next-page chain, and ends
// with a refusal instead of a loop or a read outside the data whatever
// the page links say.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corvex/reader/help_btree.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint16_t kPage = 32;
constexpr int kNone = -1;

struct Page {
    int count;
    int third;  // first child (index page) or previous page (leaf)
    int next;
    uint8_t tag;  // the first entry byte, to see which leaves were visited
};

std::vector<uint8_t> Tree(int root, const std::vector<Page>& pages) {
    std::vector<uint8_t> data(kBtreeHeaderSize + pages.size() * kPage, 0);
    WriteLe16(&data[0], 0x293B);
    WriteLe16(&data[4], kPage);
    WriteLe16(&data[26], static_cast<uint32_t>(root));
    WriteLe16(&data[30], static_cast<uint32_t>(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        uint8_t* page = &data[kBtreeHeaderSize + i * kPage];
        WriteLe16(page + 2, static_cast<uint32_t>(pages[i].count));
        WriteLe16(page + 4, static_cast<uint32_t>(pages[i].third));
        WriteLe16(page + 6, static_cast<uint32_t>(pages[i].next));
        page[8] = pages[i].tag;
    }
    return data;
}

bool Collect(void* state, const uint8_t* entries, uint32_t bytes, uint32_t count) {
    std::vector<int>* seen = static_cast<std::vector<int>*>(state);
    EXPECT_EQ(kPage - kBtreePageHeaderSize, bytes);
    seen->push_back(entries[0] * 100 + static_cast<int>(count));
    return true;
}

TEST(HelpBtreeWalk, VisitsEachLeafOnceOrRefuses) {
    struct Case {
        const char* what;
        int root;
        std::vector<Page> pages;
        bool ok;
        std::vector<int> leaves;  // tag * 100 + entry count, in walk order
    } cases[] = {
        {"a root that is a leaf", 0, {{3, kNone, kNone, 1}}, true, {103}},
        {"two levels, leaves chained", 2, {{2, kNone, 1, 1}, {4, 0, kNone, 2}, {1, 0, kNone, 9}}, true, {102, 204}},
        {"three levels", 3,
         {{1, kNone, 1, 1}, {1, 0, kNone, 2}, {1, 0, kNone, 9}, {0, 2, kNone, 9}}, true, {101, 201}},
        {"a leaf whose next page is itself", 0, {{1, kNone, 0, 1}}, false, {101}},
        {"leaves that point at each other", 0, {{1, kNone, 1, 1}, {1, 0, 0, 2}}, false, {101, 201}},
        {"a next page past the data", 0, {{1, kNone, 7, 1}}, false, {101}},
        {"a root past the data", 5, {{1, kNone, kNone, 1}}, false, {}},
        {"an index page that is its own child", 1, {{1, kNone, kNone, 1}, {1, 1, kNone, 9}}, false, {}},
        {"a negative entry count", 0, {{-2, kNone, kNone, 1}}, false, {}},
        {"a negative root", -3, {{1, kNone, kNone, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Tree(c.root, c.pages);
        std::vector<int> seen;
        EXPECT_EQ(c.ok, WalkBtreeLeaves(data.data(), static_cast<uint32_t>(data.size()), 0, Collect, &seen))
            << c.what;
        EXPECT_EQ(c.leaves, seen) << c.what;
    }
}

TEST(HelpBtreeWalk, RefusesPagesSmallerThanTheirHeaderOrAShortFile) {
    std::vector<uint8_t> data = Tree(0, {{1, kNone, kNone, 1}});
    std::vector<int> seen;
    WriteLe16(&data[4], 4);
    EXPECT_FALSE(WalkBtreeLeaves(data.data(), static_cast<uint32_t>(data.size()), 0, Collect, &seen));
    EXPECT_FALSE(WalkBtreeLeaves(data.data(), kBtreeHeaderSize - 1, 0, Collect, &seen));
    // The directory's own page size overrides the header's.
    data = Tree(0, {{1, kNone, kNone, 1}});
    EXPECT_FALSE(WalkBtreeLeaves(data.data(), static_cast<uint32_t>(data.size()), 1024, Collect, &seen))
        << "a 1024-byte page does not fit 32 bytes of pages";
    EXPECT_TRUE(seen.empty());
}

}  // namespace
