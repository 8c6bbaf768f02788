/*
 * Walks a B-tree held whole in memory and hands its leaf pages to a caller's visitor in link
 * order. The header supplies the root page and, when the caller passes 0, the page size. One loop
 * goes down to the first leaf and a second follows the chain; both fetch pages through PageRange
 * and mark them in one shared VisitedPages record. The visitor gets pointers into the caller's
 * data, not copies.
 */
#include "corvex/reader/help_btree.h"

#include "corvex/reader/help_bytes.h"
#include "foundation/system/byte_order.h"

namespace {

struct PageRange {
    const uint8_t* data;
    uint32_t size;
    uint32_t pageSize;

    // The page's bytes, or null when it does not lie inside the data.
    const uint8_t* Page(int32_t number) const {
        if (number < 0 || pageSize < kBtreePageHeaderSize)
            return nullptr;
        // Computed in 64 bits so that a large page number cannot wrap past the check below. With
        // 1024-byte pages, page 2 starts at 38 + 2 * 1024 = 2086.
        uint64_t start = kBtreeHeaderSize + static_cast<uint64_t>(number) * pageSize;
        if (start + pageSize > size)
            return nullptr;
        return data + start;
    }
    uint32_t PageCount() const { return size <= kBtreeHeaderSize ? 0 : (size - kBtreeHeaderSize) / pageSize; }
};

class VisitedPages {
public:
    bool Start(uint32_t pages) { return seen_.Allocate(pages); }
    // False when the page was seen before.
    bool Mark(int32_t page) {
        // No range check here: the page must first have passed PageRange::Page, which keeps it
        // below the count given to Start.
        uint8_t* seen = seen_.Data() + page;
        if (*seen)
            return false;
        *seen = 1;
        return true;
    }

private:
    HelpBytes seen_;
};

int16_t PageField(const uint8_t* page, uint32_t at) {
    return static_cast<int16_t>(ReadLe16(page + at));
}

constexpr uint32_t kEntryCountField = 2;
constexpr uint32_t kFirstChildField = 4;
constexpr uint32_t kNextPageField = 6;

}  // namespace

bool ReadBtreeHeader(const uint8_t* data, uint32_t size, BtreeHeader* header) {
    if (size < kBtreeHeaderSize)
        return false;
    header->magic = ReadLe16(data);
    header->flags = ReadLe16(data + 2);
    header->pageSize = ReadLe16(data + 4);
    header->rootPage = static_cast<int16_t>(ReadLe16(data + 26));
    header->totalPages = ReadLe16(data + 30);
    header->levels = ReadLe16(data + 32);
    header->totalEntries = static_cast<int32_t>(ReadLe32(data + 34));
    return true;
}

bool WalkBtreeLeaves(const uint8_t* data, uint32_t size, uint16_t pageSize, BtreeLeafVisitor visit, void* state) {
    BtreeHeader header;
    if (!ReadBtreeHeader(data, size, &header))
        return false;
    PageRange pages = {data, size, pageSize ? pageSize : header.pageSize};
    if (pages.pageSize < kBtreePageHeaderSize)
        return false;
    VisitedPages visited;
    // PageCount divides by the page size, so the check above has to come first.
    if (!visited.Start(pages.PageCount()))
        return false;
    // Down the first-child links: the page whose third field is negative is
    // the first leaf.
    int32_t page = header.rootPage;
    const uint8_t* bytes;
    for (;;) {
        bytes = pages.Page(page);
        if (!bytes || !visited.Mark(page))
            return false;
        int16_t child = PageField(bytes, kFirstChildField);
        if (child < 0)
            break;
        page = child;
    }
    // The first leaf is already marked, so a next link back to it, or to a page passed on the way
    // down, fails.
    for (;;) {
        int16_t count = PageField(bytes, kEntryCountField);
        if (count < 0)
            return false;
        if (!visit(state, bytes + kBtreePageHeaderSize, pages.pageSize - kBtreePageHeaderSize,
                   static_cast<uint32_t>(count)))
            return false;
        int16_t next = PageField(bytes, kNextPageField);
        if (next < 0)
            return true;
        bytes = pages.Page(next);
        if (!bytes || !visited.Mark(next))
            return false;
    }
}
