#pragma once
#include <cstdint>

#include "menus/trees/menu_tree.h"
// The editing code's walks over a tree's visible rows beside what the tree
// itself answers.

inline bool IsFolderNode(const MenuNode* node) { return node->lastChild != nullptr; }
inline bool IsEmptyFolder(const MenuNode* node) { return node->lastChild == node; }

// The first row after the row's visible descendant rows.
int32_t RowSubtreeEnd(const MenuTree& tree, int32_t row);
// Whether a folder row shows its children (an empty folder counts as open).
bool IsOpenRow(const MenuTree& tree, int32_t row);
// The folder whose children the last rows are: the last row's nearest
// shallower row above it (the root for a tree of one row).
int32_t LastRunParentRow(const MenuTree& tree);
// Before the node at index leaves: when it is its parent's last child, the
// parent's last child becomes its previous sibling, or the parent itself.
void UnlinkFromParent(const MenuTree& tree, int32_t index);
// Sets the shared modified flag.
inline void MarkTreeModified(MenuTree& tree) { tree.SetModified(); }
