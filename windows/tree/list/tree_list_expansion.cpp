// Opening and closing the tree list's current node: the pane's listing or
// a listing read behind a wait notice, the root's collapse to its first
// level, and the marks of the background expansion.
#include <algorithm>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/boxes/info_window.h"
#include "windows/filewindow/file_window.h"
#include "windows/holder/directory_holder.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_listing_reads.h"
#include "windows/tree/model/tree_part.h"

namespace {

constexpr int kTextReadingDirectory = 565;

// The listings of closed nodes go in a task of their own, so that the file
// systems' locks are not taken while the window holds its own.
void StartDroppingListings(CountedList* drops) { CreateTask(DropListingsTask, drops, kTaskOrdinary); }

}  // namespace

int32_t TreeListControl::WidestOfSubtree(int32_t row) {
    const int32_t level = GetLevel(row);
    int32_t widest = 0;
    for (int32_t item = row + 1; item < GetCount() && GetLevel(item) > level; ++item)
        widest = std::max(widest, ItemWidth(item));
    return widest;
}

void TreeListControl::Collapse() {
    const int32_t row = GetCurrent();
    TreeNode* node = NodeOfRow(row);
    if (!node) return;
    if (node->IsRoot()) {
        CollapseRoot();
        return;
    }
    if (!node->IsOpen()) return;
    const int32_t widest = WidestOfSubtree(row);
    CountedList* drops = NewCountedList();
    const int32_t removed = tree->CloseNode(node, drops);
    StartDroppingListings(drops);
    OnCollapsed(row, removed, widest, false);
}

void TreeListControl::CollapseRoot() {
    CountedList* drops = NewCountedList();
    for (int32_t row = tree->NodeCount() - 1; row > 0; --row) {
        TreeNode* node = tree->NodeAt(row);
        if (node->level == 1 && node->IsOpen()) tree->CloseNode(node, drops);
    }
    StartDroppingListings(drops);
    // What is left is the root and its closed first level: no mark may
    // stay behind for the background expansion.
    for (int32_t row = 0; row < tree->NodeCount(); ++row) {
        tree->NodeAt(row)->expandPending = 0;
        tree->NodeAt(row)->expandDepth = 0;
    }
    tree->pendingCount = 0;
    SetItemCount(tree->NodeCount());
}

bool TreeListControl::AttachHolderListing(TreeNode* node, int32_t row) {
    DirectoryHolder& holder = tree->host->HostHolder();
    if (!holder.listing || !holder.fileSystem) return false;
    // The pane shows the current node: its listing serves the tree too.
    holder.fileSystem->AddRef();
    const int32_t added = tree->OpenNode(node, holder.fileSystem, holder.listing, true);
    OnExpanded(row, added, false);
    return true;
}

void TreeListControl::ReadAndOpen(TreeNode* node) {
    TreeHost* host = tree->host;
    AutoString path(node->GetPath());
    auto* notice = new InfoWindow(GetText(kTextReadingDirectory), &host->HostWindow(), false);
    FileSystem* fileSystem = nullptr;
    DirListingCache* listing = ReadTreeListing(path, &fileSystem, false);
    notice->Delete(1);
    bool attached = false;
    if (listing && !tree->closed) {
        // The node may have moved or gone while the listing was read.
        TreeNode* again = tree->FindNodeByPath(path);
        if (again && !again->IsOpen()) {
            const int32_t row = tree->IndexOfNode(again);
            const int32_t added = tree->OpenNode(again, fileSystem, listing, false);
            attached = true;
            OnExpanded(row, added, false);
        }
    }
    if (!attached) DropTreeListing(fileSystem, listing);
    // A window whose tree was closed meanwhile goes here.
    host->AfterNestedDialog(0);
}

void TreeListControl::Expand() {
    const int32_t row = GetCurrent();
    TreeNode* node = NodeOfRow(row);
    if (!node || node->IsRoot() || node->IsOpen()) return;
    if (AttachHolderListing(node, row)) return;
    ReadAndOpen(node);
}

void TreeListControl::ExpandAll() {
    // The background task opens what is marked, one directory per step.
    if (GetCount() > 0) tree->MarkForExpansion(GetCurrent());
}
