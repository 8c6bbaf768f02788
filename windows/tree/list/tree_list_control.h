#pragma once
#include <cstdint>

#include "ui/lists/tree_list.h"
// The outline list of every tree window: row i is node i of its tree, row 0
// the root with the shortened root path. It draws the rows' names, icons
// and boxes, opens and closes nodes, marks a subtree for the background
// expansion, shows the caption band above the rows and reports a new
// current row to its window, once per run of arrow keys.

class TreePart;

class TreeListControl : public TreeListBox {
public:
    TreeListControl(int32_t left, int32_t top, int32_t right, int32_t bottom, TreePart* tree, int32_t controlId,
                    int32_t currentRow, int32_t topRow, int32_t horizontalOffset, int32_t helpContext);

    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    int32_t GetLevel(int32_t item) override;
    intptr_t BeginAncestorWalk(int32_t item, int32_t* expandState) override;
    bool NextAncestor(intptr_t cursor, intptr_t* parent) override;
    bool IsExpanded(int32_t item) override;
    void Collapse() override;
    void Expand() override;
    void ExpandAll() override;

    // The report of a new current row: the window's OpenPath of its node.
    void OnCurrentRowChanged();
    // Rebuilds the caption band (the free-space text changed or the list
    // was laid out).
    void RebuildCaptionBand();

    TreePart* tree;
    int32_t suppressCurrentReport = 0;
};
