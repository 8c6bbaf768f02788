// The tree lets go of a path that an operation is about to take away.
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "fs/file_system.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"

namespace {

bool BeginsWith(const RcString& text, const RcString& prefix) {
    if (prefix.GetLength() > text.GetLength()) return false;
    // The length test above guarantees that this takes exactly as many characters as the prefix
    // has.
    AutoString head(text.Mid(0, prefix.GetLength()));
    return CompareNamesNoCase(head.CStr(), prefix.CStr(), false) == 0;
}

// The widest row of a node's subtree (the node itself not counted).
int32_t WidestBelow(TreePart& tree, int32_t index) {
    int32_t widest = 0;
    const int32_t level = tree.NodeAt(index)->level;
    // A subtree is the unbroken run of deeper rows after its node: for a level 1 node at row 3
    // followed by levels 2, 3, 2, 1, rows 4 to 6 are measured and row 7 ends the loop.
    for (int32_t row = index + 1; row < tree.NodeCount() && tree.NodeAt(row)->level > level; ++row) {
        const int32_t width = tree.list ? tree.list->ItemWidth(row) : 0;
        if (width > widest) widest = width;
    }
    return widest;
}

}  // namespace

void TreePart::OnTreePathGone(const RcString& path) {
    if (closed || NodeCount() == 0) return;
    FileSystem* rootSystem = NodeAt(0)->listingFileSystem;
    if (rootSystem && BeginsWith(rootSystem->RootPath(), path)) {
        // The host may delete its window here, so nothing of the tree is touched afterwards.
        host->CloseView();
        return;
    }
    TreeNode* node = FindNodeByPath(path);
    if (!node || node->IsRoot() || !node->IsOpen()) return;
    // Index and width are taken while the rows still exist; CloseNode removes them, and the list
    // needs both figures afterwards.
    const int32_t index = IndexOfNode(node);
    const int32_t widest = WidestBelow(*this, index);
    CountedList* drops = NewCountedList();
    const int32_t removed = CloseNode(node, drops);
    CreateTask(DropListingsTask, drops, kTaskOrdinary);
    if (list) list->OnCollapsed(index, removed, widest, false);
}
