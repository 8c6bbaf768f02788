#pragma once
#include <cstdint>

#include "ui/lists/tree_list.h"
// The outline control of a menu tree: its rows are the tree's visible rows,
// folders open and close in place, and the tree's editing operations tell
// it what they changed. The menu editor's derivative also takes drops.

class MenuTree;
struct DragItem;
struct MenuNode;
struct CountedList;

// Icons of folder rows.
constexpr int32_t kIconOpenFolder = 9038;
constexpr int32_t kIconClosedFolder = 9037;

// MenuTree::NewFolder's modes: the command palette, or a named folder.
constexpr int32_t kNewFolderPalette = 0;
constexpr int32_t kNewFolderNamed = 1;

class MenuTreeList : public TreeListBox {
public:
    MenuTreeList(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                 int32_t helpContext);
    ~MenuTreeList() override;

    // Shows a tree (null: none): the tree's view becomes this control.
    void Attach(MenuTree* tree);
    MenuTree* GetTree() const { return tree_; }

    bool WantsKey(int32_t key) override;
    void GetItem(int32_t item, ListItem* out) override;
    void DrawItem(int32_t item, int32_t y) override;
    int32_t GetLevel(int32_t item) override;
    intptr_t BeginAncestorWalk(int32_t item, int32_t* expandState) override;
    bool NextAncestor(intptr_t cursor, intptr_t* parent) override;
    bool IsExpanded(int32_t item) override;
    void Collapse() override;
    void Expand() override;
    void ExpandAll() override;
    // The row under a point of the control's drop area (y from its top),
    // counted from the top row.
    virtual int32_t RowAtPoint(int32_t y) = 0;

    // What the tree's editing operations report.
    void RowInserted(int32_t row);
    // rows rows from row went; widest is the widest of them.
    void RowsRemoved(int32_t row, int32_t rows, int32_t widest, int32_t level);
    // The rows changed all over: count, widths and every row anew.
    void ResetRows();
    void RedrawRow(int32_t row) { RedrawItem(row); }
    // The widest of rows first .. end - 1.
    int32_t WidestOfRows(int32_t first, int32_t end);

    // Drags the entry or folder subtree of a row (kDragCommands for a
    // folder, kDragOneCommand for a command); the item is taken over and
    // the input loop goes on once the drag has ended.
    void DragRow(DragItem* item, int32_t row, bool lock);
    // The drop half of a row drag that ended with a drop at the item's
    // screen point: moved within this tree, copied into another window, or
    // handed to the taskbar. The item is taken over.
    void FinishRowDrag(DragItem* item, int32_t row, bool lock);

private:
    void MoveRowsTo(int32_t row, int32_t targetRow, bool lock);

    MenuTree* tree_;
};

// The drop area of the menu editor's tree and the kinds it takes: files,
// directories, menu entries and file lists.
constexpr int32_t kTreeDropArea = 2;
constexpr uint32_t kTreeDropKinds = 43;

class MenuEditorTree : public MenuTreeList {
public:
    MenuEditorTree(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                   int32_t helpContext);
    int32_t RowAtPoint(int32_t y) override;
    void OnRowsRedrawn() override;
    void OnLayoutChanged() override;
    // The row a drop at y (from the drop area's top) lands on: below the
    // last row the folder of the last rows.
    int32_t DropRow(int32_t y);
    // Inserts a dropped node list (taken over) at the row under y, under
    // the menu-definition lock.
    void DropNodes(CountedList* nodes, int32_t y);

private:
    void RegisterDropArea();
};
