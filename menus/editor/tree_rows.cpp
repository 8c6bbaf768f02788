/*
 * Finds subtree ends and parents by comparing depths of neighbouring rows or nodes, which works
 * because descendants directly follow their folder.
 */
#include "menus/editor/tree_rows.h"

#include "foundation/containers/counted_list.h"

int32_t RowSubtreeEnd(const MenuTree& tree, int32_t row) {
    const int32_t depth = tree.RowAt(row)->depth, count = tree.RowCount();
    int32_t end = row + 1;
    while (end < count && tree.RowAt(end)->depth > depth) ++end;
    return end;
}

bool IsOpenRow(const MenuTree& tree, int32_t row) {
    const MenuNode* node = tree.RowAt(row);
    if (!IsFolderNode(node)) return false;
    if (IsEmptyFolder(node)) return true;
    return row + 1 < tree.RowCount() && tree.RowAt(row + 1)->depth > node->depth;
}

int32_t LastRunParentRow(const MenuTree& tree) {
    const int32_t last = tree.RowCount() - 1;
    // With depths 0, 1, 2, 2 the walk starts at row 2, passes it as equally deep and stops at row
    // 1. One row or none gives 0.
    if (last <= 0) return 0;
    const int32_t depth = tree.RowAt(last)->depth;
    int32_t row = last - 1;
    while (row > 0 && tree.RowAt(row)->depth >= depth) --row;
    return row;
}

void UnlinkFromParent(const MenuTree& tree, int32_t index) {
    MenuNode* node = tree.NodeAt(index);
    MenuNode* parent = node->parent;
    if (!parent || parent->lastChild != node) return;
    // The previous node not deeper than this one: its previous sibling, or
    // the parent itself for a first child.
    int32_t before = index - 1;
    while (before > 0 && tree.NodeAt(before)->depth > node->depth) --before;
    // For an only child this is the parent itself, which is exactly the mark of an empty folder.
    parent->lastChild = tree.NodeAt(before);
}
