// The main menu tree's node list and its edits. Every edit marks the
// configuration changed, so that the tree is written back at exit.
#include "menus/main_menu/tree/main_menu_tree.h"

#include "foundation/config/config_store.h"

MainMenuTree* g_MainMenuTree = nullptr;

namespace {

// The edits call this only after their arguments pass the checks, so a rejected call leaves the
// flag as it was.
void MarkChanged() { g_ConfigModified = 1; }

// Frees a node list object whose nodes were taken over.
void FreeEmptiedList(CountedList* list) {
    list->FreeNodes();
    delete list;
}

}  // namespace

MainMenuTree::MainMenuTree() {
    nodes.Init();
    nodes.InsertAt(NewRootNode(), 0);
    lock.Init(0);
}

MainMenuTree::~MainMenuTree() { FreeMenuNodes(&nodes); }

// A non-null subtree is used up whatever the outcome: a bad index, an entry that is no folder or
// an empty list gets it deleted, so the caller must not touch it afterwards.
void MainMenuTree::InsertAsChildren(CountedList* subtree, int32_t folder) {
    if (!subtree) return;
    MenuNode* parent = At(folder);
    if (subtree->Count() == 0 || !parent || !parent->IsFolder()) {
        DeleteMenuNodeList(subtree);
        return;
    }
    MarkChanged();
    MenuNode* top = MenuNodeAt(subtree, 0);
    // Brings the top to one level below the folder: a folder at depth 1 and a top at depth 0 give
    // a shift of 2, so the top lands at 2 and its children at 3.
    const int32_t shift = parent->depth - top->depth + 1;
    top->parent = parent;
    // Each insertion at the same index pushes the earlier ones back, so going from the last node
    // to the first keeps the pre-order.
    for (int32_t i = subtree->Count() - 1; i >= 0; --i) {
        MenuNode* node = MenuNodeAt(subtree, i);
        node->depth += shift;
        nodes.InsertAt(node, folder + 1);
    }
    // A lastChild that points to the folder itself means no children. Otherwise the old last child
    // stays last, as the new entries go in front.
    if (parent->lastChild == parent) parent->lastChild = top;
    FreeEmptiedList(subtree);
}

void MainMenuTree::InsertAfter(CountedList* subtree, int32_t entry) {
    if (!subtree) return;
    MenuNode* sibling = At(entry);
    if (subtree->Count() == 0 || !sibling) {
        DeleteMenuNodeList(subtree);
        return;
    }
    if (entry == 0) {
        // The root has no siblings: the subtree becomes its last child.
        const int32_t lastChild = IndexOf(sibling->lastChild);
        if (lastChild == 0) {
            InsertAsChildren(subtree, 0);
            return;
        }
        InsertAfter(subtree, lastChild);
        return;
    }
    MarkChanged();
    MenuNode* top = MenuNodeAt(subtree, 0);
    MenuNode* parent = sibling->parent;
    // Past the sibling's whole subtree, so that its descendants are not cut off from it.
    const int32_t position = SubtreeEnd(nodes, entry);
    const int32_t shift = sibling->depth - top->depth;
    top->parent = parent;
    if (parent && parent->lastChild == sibling) parent->lastChild = top;
    for (int32_t i = subtree->Count() - 1; i >= 0; --i) {
        MenuNode* node = MenuNodeAt(subtree, i);
        node->depth += shift;
        nodes.InsertAt(node, position);
    }
    FreeEmptiedList(subtree);
}

CountedList* MainMenuTree::CopyEntry(int32_t index) const {
    if (!At(index)) return nullptr;
    return CopyMenuSubtree(nodes, index, true);
}

namespace {

// Before the entry at index leaves its parent: when it is the parent's last
// child, that becomes its previous sibling, or the parent itself.
void UnlinkLastChild(const CountedList& nodes, int32_t index) {
    MenuNode* node = MenuNodeAt(&nodes, index);
    MenuNode* parent = node->parent;
    if (!parent || parent->lastChild != node) return;
    MenuNode* previous = parent;
    for (int32_t i = index - 1; i >= 0; --i) {
        MenuNode* before = MenuNodeAt(&nodes, i);
        if (before == parent) break;
        // Deeper nodes met on the way belong to earlier siblings. With the parent at 2, its
        // children at 3 and 5 and a grandchild at 4, unlinking 5 skips 4 and takes 3.
        if (before->depth == node->depth) {
            previous = before;
            break;
        }
    }
    parent->lastChild = previous;
}

}  // namespace

void MainMenuTree::RemoveEntry(int32_t index) {
    MenuNode* node = At(index);
    if (!node) return;
    MarkChanged();
    const int32_t end = SubtreeEnd(nodes, index);
    // The root stays, emptied.
    const int32_t first = index == 0 ? 1 : index;
    if (index == 0)
        node->lastChild = node;
    else
        UnlinkLastChild(nodes, index);
    // From the back, so that the indexes still to be deleted do not shift.
    for (int32_t i = end - 1; i >= first; --i) DeleteMenuNodeAt(&nodes, i);
}

void MainMenuTree::DissolveFolder(int32_t index) {
    MenuNode* folder = At(index);
    if (index <= 0 || !folder || !folder->IsFolder()) return;
    MarkChanged();
    MenuNode* parent = folder->parent;
    const int32_t end = SubtreeEnd(nodes, index);
    for (int32_t i = index + 1; i < end; ++i) {
        MenuNode* node = At(i);
        --node->depth;
        // Only direct children pointed to the folder; deeper entries keep their parents and just
        // lose a level.
        if (node->parent == folder) node->parent = parent;
    }
    if (parent && parent->lastChild == folder) {
        // The folder's last child takes over as the parent's last; an empty folder leaves that
        // place to its previous sibling.
        if (folder->lastChild != folder)
            parent->lastChild = folder->lastChild;
        else
            UnlinkLastChild(nodes, index);
    }
    DeleteMenuNodeAt(&nodes, index);
}

int32_t MainMenuTree::IndexOf(const MenuNode* node) const {
    if (!node) return -1;
    for (int32_t i = 0; i < nodes.Count(); ++i)
        if (At(i) == node) return i;
    return -1;
}

bool MainMenuTree::IsInSubtree(int32_t top, int32_t index) const {
    if (!At(top) || !At(index)) return false;
    return index >= top && index < SubtreeEnd(nodes, top);
}

int32_t MainMenuTree::ParentIndex(int32_t index) const {
    const MenuNode* node = At(index);
    if (!node || index == 0 || !node->parent) return 0;
    // In pre-order a parent stands before its children, so the search can start just before the
    // entry.
    return FindParentIndex(nodes, node->parent, index - 1);
}
