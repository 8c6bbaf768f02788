// The rows the directory browser shows: a new read of the tree below a
// start path, and the narrowing of the rows read to the filter text.
#include <vector>

#include "foundation/paths/wildcards.h"
#include "foundation/tasks/tasks.h"
#include "windows/browser/browser_filter.h"
#include "windows/browser/browser_items.h"
#include "windows/browser/directory_browser_dialog.h"
#include "windows/browser/directory_tree_loader.h"

namespace {

// A prefix range smaller than the rows divided by this is sorted; a larger
// one is placed by rank.
constexpr int64_t kSortedRangeShare = 16;

// The rows of a vector indexed by rank, in that order, the empty places
// skipped.
void AppendPresent(const std::vector<void*>& byRank, SortedVector* shown) {
    for (void* item : byRank)
        if (item) shown->Append(item);
}

// The rows of allItems whose keys the wildcard pattern admits; every row
// for the pattern that shows all.
void ChooseMatchingRows(const SortedVector& allItems, const RcString& pattern, SortedVector* chosen) {
    const bool all = ShowsAllRows(pattern.CStr());
    std::vector<void*> byRank(size_t(allItems.count), nullptr);
    for (int32_t i = 0; i < allItems.count; ++i) {
        auto* item = static_cast<BrowserItem*>(allItems.items[i]);
        // Keys and pattern are both upper case already.
        if (all || MatchWildcardText(item->key.CStr(), item->key.GetLength(), pattern.CStr(), pattern.GetLength(),
                                     false))
            byRank[size_t(item->pathRank)] = item;
    }
    AppendPresent(byRank, chosen);
}

// The rows of a prefix range in path order. The ranks of all rows are the
// numbers 0 .. count - 1, so a large range is put in place by rank in one
// pass; a small one is sorted.
void TakeInPathOrder(const SortedVector& allItems, const PrefixRange& range, SortedVector* shown) {
    if (int64_t(range.count) * kSortedRangeShare < allItems.count) {
        for (int32_t i = 0; i < range.count; ++i) shown->Append(allItems.items[range.first + i]);
        shown->Sort();
        return;
    }
    std::vector<void*> byRank(size_t(allItems.count), nullptr);
    for (int32_t i = 0; i < range.count; ++i) {
        auto* item = static_cast<BrowserItem*>(allItems.items[range.first + i]);
        byRank[size_t(item->pathRank)] = item;
    }
    AppendPresent(byRank, shown);
}

}  // namespace

void BrowserList::ShowRowsFromTop(int32_t count) {
    // Every row is measured once; a keystroke then only compares widths.
    int32_t widest = 0;
    for (int32_t row = 0; row < count; ++row) {
        BrowserItem* item = dialog_->ShownItem(row);
        if (!item) break;
        if (item->rowWidth == 0) item->rowWidth = ItemWidth(row);
        if (item->rowWidth > widest) widest = item->rowWidth;
    }
    StoreCurrent(0);
    StoreTop(0);
    SetCountAndWidth(widest, count);
    RedrawAll();
    OnRowsRedrawn();
}

void DirectoryBrowserDialog::RestartBrowse(const RcString& path) {
    // The path may be the start path itself.
    AutoString start(RcString{});
    start->InitCopy(path);
    shownItems_.FreeArray();
    ClearBrowserItems(&allItems_);
    loaded_ = false;
    first_ = -1;
    shownCount_ = 0;
    directoryCount_ = 0;
    fileCount_ = 0;
    fileBytes_ = 0;
    ShowStatusLine();
    startPath_->Assign(start);
    if (loaderRestart_) {
        *loaderRestart_ = true;
    } else {
        CreateTask(DirectoryTreeLoader, this, kTaskOrdinary);
        handOverLock_.Lock();
    }
    startText_.Assign(start);
    if (FindControlById(kBrowserStartEditId)) SetEditTextById(kBrowserStartEditId, start);
    FocusControlById(kBrowserFilterEditId);
    if (list_) list_->ShowRowsFromTop(0);
}

void DirectoryBrowserDialog::ApplyFilter() {
    if (FindControlById(kBrowserFilterEditId)) {
        filterText_.Release();
        filterText_ = GetEditTextById(kBrowserFilterEditId);
    }
    AutoString text(RcString{});
    text->InitCopy(filterText_);
    text->ToUpper();
    if (HasWildcard(text->CStr())) {
        shownItems_.FreeArray();
        ChooseMatchingRows(allItems_, text, &shownItems_);
        first_ = -1;
        shownCount_ = shownItems_.count;
    } else {
        const PrefixRange range = FindItemPrefixRange(allItems_, text);
        if (range.first == first_ && range.count == shownCount_) return;
        first_ = range.first;
        shownCount_ = range.count;
        shownItems_.FreeArray();
        TakeInPathOrder(allItems_, range, &shownItems_);
    }
    const BrowserCounts counts = CountBrowserItems(shownItems_);
    directoryCount_ = counts.directories;
    fileCount_ = counts.files;
    fileBytes_ = counts.fileBytes;
    if (list_) list_->ShowRowsFromTop(shownCount_);
    ShowStatusLine();
}
