#pragma once
// The B-trees of a help file (the directory, |CONTEXT, |KWBTREE): a 38-byte
// header and pages of a fixed size. The walk goes from the root down the
// first-child links to the first leaf, then along the leaves' next-page
// links; every page it takes must lie inside the file, and it visits each
// page at most once, so a damaged chain ends the walk instead of looping.

#include <cstdint>

constexpr uint32_t kBtreeHeaderSize = 38;
constexpr uint32_t kBtreePageHeaderSize = 8;

struct BtreeHeader {
    uint16_t magic;
    uint16_t flags;
    uint16_t pageSize;
    int16_t rootPage;
    uint16_t totalPages;
    uint16_t levels;
    int32_t totalEntries;
};

// One leaf page: its entry count from the page header and its entry bytes
// (the rest of the page). Answers false when the entries are damaged.
typedef bool (*BtreeLeafVisitor)(void* state, const uint8_t* entries, uint32_t bytes, uint32_t count);

// False when the header does not fit the data.
bool ReadBtreeHeader(const uint8_t* data, uint32_t size, BtreeHeader* header);

// Walks the leaves of the tree in `data` (the internal file's data, header
// first). pageSize 0 takes the header's page size. False on any damage: a
// page outside the data, a page met twice, a negative entry count, or a
// visitor that refused its page.
bool WalkBtreeLeaves(const uint8_t* data, uint32_t size, uint16_t pageSize, BtreeLeafVisitor visit, void* state);
