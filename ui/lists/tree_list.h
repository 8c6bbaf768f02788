#pragma once
#include <cstdint>

#include "ui/lists/list_box.h"
// An outline list: items indented 19 pixels per level with dotted connector
// lines and expand boxes, expanded and collapsed by keys (Right and Left
// among them), by a click on a box and by dragging (down expands the whole
// subtree, up collapses). The derived class keeps
// the tree; it answers the level and ancestor walk, expands and collapses
// the current item and reports with OnExpanded, OnCollapsed, OnItemInserted
// and OnItemRemoved. The first item is the root: typing never finds it.

struct CountedList;

// Pixels of indent per level.
constexpr int32_t kTreeIndent = 19;

// An item's expand state, as its box shows it.
enum TreeExpandState : int32_t {
    kTreeNoChildren = 0,
    kTreeCollapsed = 1,
    kTreeExpanded = 2,
    kTreeUnknown = 3,
};

// Texts of the connector pieces of BuildTextLines, of equal widths.
constexpr int kTextTreeLastChild = 1924;
constexpr int kTextTreeChild = 1925;
constexpr int kTextTreeAfterLast = 1926;
constexpr int kTextTreeBeside = 1927;

class TreeListBox : public ListBox {
public:
    TreeListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                int32_t helpContext);

    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    void DrawItem(int32_t item, int32_t y) override;
    int32_t ItemWidth(int32_t item) override;
    void DrawRows(int32_t firstRow, int32_t lastRow) override;

    // 0 for the root.
    virtual int32_t GetLevel(int32_t item) = 0;
    // A cursor on the item for NextAncestor, and its TreeExpandState.
    virtual intptr_t BeginAncestorWalk(int32_t item, int32_t* expandState) = 0;
    // Whether the cursor's item is the last child of its parent; the
    // parent's cursor goes to parent.
    virtual bool NextAncestor(intptr_t cursor, intptr_t* parent) = 0;
    virtual bool IsExpanded(int32_t item) = 0;
    // Act on the current item.
    virtual void Collapse() = 0;
    virtual void Expand() = 0;
    virtual void ExpandAll() = 0;

    // shownRows rows now show below item.
    void OnExpanded(int32_t item, int32_t shownRows, bool force);
    void OnCollapsed(int32_t item, int32_t removedRows, int32_t widestRemoved, bool force);
    void OnItemInserted(int32_t position, int32_t descendants, bool force);
    void OnItemRemoved(int32_t position, int32_t descendants, int32_t widestRemoved, int32_t level, bool force);

    // The outline as text lines with connector pieces, items in the OEM
    // character set, and one empty line at the end; the caller frees it
    // with DeleteStringList.
    CountedList* BuildTextLines();

private:
    bool IsLastChild(int32_t item);
    int32_t ExpandStateOf(int32_t item);
    // Whether a pane x (the list's own) lies on the item's expand box.
    bool OnExpandBox(int32_t item, int32_t x);
    // Opens the current item when closed, else closes it.
    void ToggleCurrent();
    // The rows from item down (nothing below the view), or every row.
    void RedrawRowsFrom(int32_t item, bool all);
    // Brings the current item into view; false when that set a task error.
    bool ShowCurrent();
    void DrawConnectors(int32_t item, int32_t y, int32_t level);

    int32_t anchor_;
};
