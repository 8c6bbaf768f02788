/*
 * Creates, frees, orders and counts the browser's rows. Once the walk has filled the vector,
 * RankAndSortBrowserItems gives each row its rank from its path text and leaves the vector sorted
 * by key. The prefix search depends on that key order, and the key and path orders depend on the
 * ranks, so neither means anything for rows not yet ranked.
 */
#include "windows/browser/browser_items.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/paths/paths.h"
#include "ui/input/drag_item.h"
#include "windows/browser/browser_filter.h"

namespace {

const BrowserItem& ItemOf(const void* element) { return *static_cast<const BrowserItem*>(element); }

// The row's path below the start directory as the tree orders paths: each
// component with its leading '\'; the start row has none.
std::string PathText(const BrowserItem& item) {
    std::string text;
    // A file "c.txt" in "a\b" gives "\a\b\c.txt"; a directory row "a\b" gives "\a\b". Container
    // rows take the name branch too, as their isDirectory is 0.
    if (!item.relativePath.IsEmpty()) {
        text += '\\';
        text.append(item.relativePath.CStr(), size_t(item.relativePath.GetLength()));
    }
    if (!item.isDirectory) {
        text += '\\';
        text.append(item.name.CStr(), size_t(item.name.GetLength()));
    }
    return text;
}

// Rows not yet ranked all hold -1 and so compare equal.
int CompareRanks(const BrowserItem& a, const BrowserItem& b) {
    return a.pathRank == b.pathRank ? 0 : (a.pathRank < b.pathRank ? -1 : 1);
}

const char* ItemKeyAt(const void* rows, int32_t index) {
    return ItemOf(static_cast<const SortedVector*>(rows)->items[index]).key.CStr();
}

bool EndsWithBackslash(const RcString& text) {
    return text.GetLength() > 0 && text.CStr()[text.GetLength() - 1] == '\\';
}

}  // namespace

BrowserItem* NewBrowserItem() {
    auto* item = new BrowserItem;
    item->key.InitCopy(SharedEmptyText());
    item->relativePath.InitCopy(SharedEmptyText());
    item->name.InitCStr("", kCaseInsensitive);
    return item;
}

void DeleteBrowserItem(BrowserItem* item) {
    if (!item) return;
    item->key.Release();
    item->relativePath.Release();
    item->name.Release();
    delete item;
}

// A vector that does not own its rows loses just its array, and the rows live on. Owned rows go
// first, because the loop reads their pointers from that array.
void ClearBrowserItems(SortedVector* items) {
    if (items->OwnsElements())
        for (int32_t i = 0; i < items->count; ++i) DeleteBrowserItem(static_cast<BrowserItem*>(items->items[i]));
    items->FreeArray();
}

int CompareBrowserItems(const void* a, const void* b, uint32_t mode) {
    const BrowserItem& x = ItemOf(a);
    const BrowserItem& y = ItemOf(b);
    switch (mode) {
        case kBrowserItemsByKey: {
            const int byKey = x.key.Compare(y.key);
            // Files of the same name in different directories share a key, so the rank decides and
            // they stay in path order.
            return byKey != 0 ? byKey : CompareRanks(x, y);
        }
        case kBrowserItemsByPath:
            return CompareRanks(x, y);
        // Builds both texts anew for each comparison, which is why the ranking below prepares them
        // once per row instead.
        default: {
            const int order = ComparePathTexts(PathText(x).c_str(), PathText(y).c_str());
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
    }
}

void RankAndSortBrowserItems(SortedVector* items) {
    const int32_t count = items->count;
    // Each row's text once, then the order of the texts.
    std::vector<std::string> texts(size_t(count > 0 ? count : 0));
    std::vector<int32_t> order(texts.size());
    for (int32_t i = 0; i < count; ++i) {
        texts[size_t(i)] = PathText(ItemOf(items->items[i]));
        order[size_t(i)] = i;
    }
    std::sort(order.begin(), order.end(), [&texts](int32_t a, int32_t b) {
        return ComparePathTexts(texts[size_t(a)].c_str(), texts[size_t(b)].c_str()) < 0;
    });
    // With order {2, 0, 1}, items[2] gets rank 0, items[0] rank 1 and items[1] rank 2. This has to
    // precede the sort by key, which settles equal keys by rank.
    for (int32_t rank = 0; rank < count; ++rank)
        static_cast<BrowserItem*>(items->items[order[size_t(rank)]])->pathRank = rank;
    items->comparator = CompareBrowserItems;
    items->SetMode(kBrowserItemsByKey);
}

RcString BrowserItemPath(const BrowserItem& item, const RcString& startPath) {
    RcString path;
    path.InitCopy(startPath);
    const RcString* parts[2] = {&item.relativePath, item.isDirectory ? nullptr : &item.name};
    for (const RcString* part : parts) {
        if (!part || part->IsEmpty()) continue;
        // A start path such as "C:\" already ends in a backslash and gets no second one: "C:\",
        // "a" and "f.txt" give "C:\a\f.txt".
        if (!EndsWithBackslash(path)) AppendCStr(path, "\\");
        AppendStr(path, *part);
    }
    return path;
}

int32_t BrowserItemPathKind(const BrowserItem& item) {
    const bool endsInColon = item.name.GetLength() > 0 && item.name.CStr()[item.name.GetLength() - 1] == ':';
    return item.isDirectory || endsInColon ? kPathIsDirectory : kPathIsFile;
}

// The bytes are compared as they are, so a prefix in lower case would miss the upper-case keys.
PrefixRange FindItemPrefixRange(const SortedVector& allItems, const RcString& prefix) {
    return FindPrefixRange(&allItems, allItems.count, ItemKeyAt, prefix.CStr());
}

BrowserCounts CountBrowserItems(const SortedVector& shownItems) {
    BrowserCounts counts;
    for (int32_t i = 0; i < shownItems.count; ++i) {
        const BrowserItem& item = ItemOf(shownItems.items[i]);
        if (item.isDirectory) {
            ++counts.directories;
        } else if (BrowserItemPathKind(item) == kPathIsFile) {
            // A container row reaches this test but has the directory kind, so neither its number
            // nor its size is added.
            ++counts.files;
            counts.fileBytes += item.size;
        }
    }
    return counts;
}
