#pragma once
#include <cstdint>

#include "ui/lists/tree_list.h"
// The outline list of every tree window: row i is node i of its tree, row 0
// the root with the shortened root path. It draws the rows' names, icons
// and boxes, opens and closes nodes, marks a subtree for the background
// expansion, shows the caption band above the rows and reports a new
// current row to its window, once per run of arrow keys.

class TreePart;
struct TreeNode;

// Further Up or Down keys within this many input time units keep a run of
// arrow keys going; its new current row is reported when the run ends.
constexpr uint32_t kArrowRunUnits = 8;
// Texts of the caption band: the label before the free space, its tool tip.
constexpr int kTextTreeFreeSpaceLabel = 576;
constexpr int kTextTreeCaptionTip = 577;

class TreeListControl : public TreeListBox {
public:
    TreeListControl(int32_t left, int32_t top, int32_t right, int32_t bottom, TreePart* tree, int32_t controlId,
                    int32_t currentRow, int32_t topRow, int32_t horizontalOffset, int32_t helpContext);

    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    void GetItem(int32_t item, ListItem* out) override;
    void DrawItem(int32_t item, int32_t y) override;
    int32_t MeasureWidest() override;
    void OnCurrentChanged() override { OnCurrentRowChanged(); }
    void OnRowsRedrawn() override;
    void OnLayoutChanged() override { RebuildCaptionBand(); }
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
    // The caption band's text for a list of this width: the label and the
    // free-space text, the free-space text alone when both do not fit, or
    // nothing without a free-space text. New string.
    [[nodiscard]] static RcString CaptionText(const RcString& freeSpace, int32_t listWidth);

    TreePart* tree;
    // Above 0 while the current row moves without reports: during a run of
    // arrow keys, or while the window sets the row itself.
    int32_t suppressCurrentReport = 0;

private:
    TreeNode* NodeOfRow(int32_t item) const;
    void GetRootItem(ListItem* out);
    // Up or Down and the further arrow keys that follow within the run.
    void MoveThroughArrowRun(int32_t key);
    // Tab and Shift+Tab of a tree window of its own; false when the key
    // belongs to the base (focus between the window's controls).
    bool CycleWindowsByTab(int32_t key);
    void CollapseRoot();
    // Attaches the pane's listing of a tree with directory; false when the
    // window holds none.
    bool AttachHolderListing(TreeNode* node, int32_t row);
    void ReadAndOpen(TreeNode* node);
    int32_t WidestOfSubtree(int32_t row);
};
