/*
 * Presents a menu tree as an outline and edits it by folding and dragging. The tree holds its
 * nodes in tree order, with a folder's subtree directly behind it, and a second list of the
 * visible rows. Folding changes the visible rows alone, while a move takes nodes out of both lists
 * and puts them back through the tree. After the lists change, the base list control is told which
 * rows came or went, and widths are measured before rows leave, because a removed row can no
 * longer be measured. The editor's derivative supplies the pitch arithmetic and keeps its drop
 * area at the control's bounds.
 */
#include "menus/editor/menu_tree_list.h"

#include "app/commands/command.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_error.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/tree_rows.h"
#include "menus/trees/menu_definition.h"
#include "ui/controls/drop_areas.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_delivery.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"

namespace {

// The shown text of a name: '\b' marks become '&', a single '&' goes and
// "&&" becomes '&'; *accel receives the shown position of the first single
// '&' (-1 without).
RcString ShownName(const RcString& name, int32_t* accel) {
    // Positions are counted on the marked text, before the ampersands go. "Save && E&xit" shows as
    // "Save & Exit" with *accel 8: the pair counts as one character at 5, and the single '&'
    // stands where the x will be shown.
    RcString marked;
    marked.InitCopy(name);
    marked.AccelMarkToAmpersand();
    *accel = -1;
    int32_t shown = 0;
    for (int32_t at = 0; at < marked.GetLength(); ++at, ++shown) {
        if (marked.CStr()[at] != '&') continue;
        if (at + 1 < marked.GetLength() && marked.CStr()[at + 1] == '&') {
            // Skips the second '&' of the pair; the loop still advances shown by one for the '&'
            // that stays.
            ++at;
            continue;
        }
        if (*accel < 0) *accel = shown;
        // A single '&' takes up no shown position, so this cancels the loop's increment.
        --shown;
    }
    marked.RemoveAmpersands();
    return marked;
}

}  // namespace

MenuTreeList::MenuTreeList(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                           int32_t helpContext)
    : TreeListBox(left, top, right, bottom, owner, id, helpContext), tree_(nullptr) {}

MenuTreeList::~MenuTreeList() {
    // The tree may show in another control by now, and that control's link must stay.
    if (tree_ && tree_->view == this) tree_->view = nullptr;
}

void MenuTreeList::Attach(MenuTree* tree) {
    // The old tree is let go before the new one is linked, so attaching the same tree again ends
    // with its view set.
    if (tree_ && tree_->view == this) tree_->view = nullptr;
    tree_ = tree;
    if (tree_) tree_->view = this;
    SetItemCount(tree_ ? tree_->RowCount() : 0);
}

bool MenuTreeList::WantsKey(int32_t key) { return key == kKeyEnter || TreeListBox::WantsKey(key); }

void MenuTreeList::GetItem(int32_t item, ListItem* out) {
    out->icon = 0;
    out->accelPosition = -1;
    if (!tree_ || item < 0 || item >= tree_->RowCount()) {
        out->text.InitCopy(SharedEmptyText());
        return;
    }
    const MenuNode* node = tree_->RowAt(item);
    if (IsFolderNode(node)) {
        out->icon = IsExpanded(item) ? kIconOpenFolder : kIconClosedFolder;
        // A folder may have no name string and then shows the empty text; a node that is no folder
        // must have a command.
        out->text = ShownName(node->name ? *node->name : SharedEmptyText(), &out->accelPosition);
    } else {
        out->icon = node->command->iconId;
        out->text = ShownName(node->command->name, &out->accelPosition);
    }
}

// An empty folder counts as expanded and so keeps the normal colour. The colours have to be set
// before the base class draws the text.
void MenuTreeList::DrawItem(int32_t item, int32_t y) {
    // A closed folder is drawn in the dimmed text colour.
    if (tree_ && item < tree_->RowCount() && IsFolderNode(tree_->RowAt(item)) && !IsExpanded(item))
        GetOwner()->SetColors(kNoColour, kColourDisabledText, GetPane());
    TreeListBox::DrawItem(item, y);
}

int32_t MenuTreeList::GetLevel(int32_t item) { return tree_ ? tree_->RowAt(item)->depth : 0; }

// The node's address serves as the cursor that NextAncestor follows upwards, so the tree must be
// attached and the node must outlive the walk.
intptr_t MenuTreeList::BeginAncestorWalk(int32_t item, int32_t* expandState) {
    const MenuNode* node = tree_->RowAt(item);
    if (!IsFolderNode(node) || IsEmptyFolder(node)) {
        *expandState = kTreeNoChildren;
    } else {
        // A folder's first visible child stands directly below it, so one look at the next row
        // tells open from closed.
        const bool open = item + 1 < tree_->RowCount() && tree_->RowAt(item + 1)->parent == node;
        *expandState = open ? kTreeExpanded : kTreeCollapsed;
    }
    return reinterpret_cast<intptr_t>(node);
}

bool MenuTreeList::NextAncestor(intptr_t cursor, intptr_t* parent) {
    const auto* node = reinterpret_cast<const MenuNode*>(cursor);
    *parent = reinterpret_cast<intptr_t>(node->parent);
    // True when the node is the last of its siblings; a node without a parent counts as last too.
    return !node->parent || node->parent->lastChild == node;
}

bool MenuTreeList::IsExpanded(int32_t item) { return tree_ && IsOpenRow(*tree_, item); }

int32_t MenuTreeList::WidestOfRows(int32_t first, int32_t end) {
    int32_t widest = 0;
    for (int32_t row = first; row < end; ++row) {
        const int32_t width = ItemWidth(row);
        if (width > widest) widest = width;
    }
    return widest;
}

// A folder's descendant rows go, but the root is never closed: its rows are rebuilt from its
// direct children, which closes the folders below it.
void MenuTreeList::Collapse() {
    if (!tree_) return;
    const int32_t current = GetCurrent();
    if (current < 0 || current >= tree_->RowCount()) return;
    if (current == 0) {
        // The root shows its first level again.
        MenuNode* root = tree_->RowAt(0);
        while (tree_->RowCount() > 1) tree_->visibleRows->RemoveAt(tree_->RowCount() - 1);
        for (int32_t i = 1; i < tree_->NodeCount(); ++i) {
            MenuNode* node = tree_->NodeAt(i);
            if (node->parent == root) tree_->visibleRows->InsertAt(node, tree_->RowCount());
        }
        ResetRows();
        return;
    }
    // An empty folder passes as expanded but has no rows to take away.
    if (!IsExpanded(current) || IsEmptyFolder(tree_->RowAt(current))) return;
    const int32_t end = RowSubtreeEnd(*tree_, current);
    const int32_t widest = WidestOfRows(current + 1, end);
    // Removing from the end keeps the indexes of the rows still to go. With current 2 and end 6,
    // rows 5, 4 and 3 go and 3 is reported.
    for (int32_t row = end - 1; row > current; --row) tree_->visibleRows->RemoveAt(row);
    OnCollapsed(current, end - current - 1, widest, false);
}

void MenuTreeList::Expand() {
    if (!tree_) return;
    const int32_t current = GetCurrent();
    if (current < 0 || current >= tree_->RowCount()) return;
    MenuNode* folder = tree_->RowAt(current);
    if (!IsFolderNode(folder) || IsEmptyFolder(folder) || IsExpanded(current)) return;
    const int32_t index = tree_->IndexOfNode(folder, 0), end = SubtreeEnd(tree_->nodes, index);
    int32_t row = current + 1;
    // Direct children only, so folders inside come up closed. From current 4, three children take
    // rows 5, 6 and 7, row ends at 8, and 8 - 4 - 1 = 3 is reported.
    for (int32_t i = index + 1; i < end; ++i)
        if (tree_->NodeAt(i)->parent == folder) tree_->visibleRows->InsertAt(tree_->NodeAt(i), row++);
    OnExpanded(current, row - current - 1, false);
}

void MenuTreeList::ExpandAll() {
    if (!tree_) return;
    const int32_t current = GetCurrent();
    if (current < 0 || current >= tree_->RowCount()) return;
    MenuNode* folder = tree_->RowAt(current);
    if (!IsFolderNode(folder) || IsEmptyFolder(folder)) return;
    const int32_t rowEnd = RowSubtreeEnd(*tree_, current);
    // Rows already showing are taken out first, or the loop below would insert them a second time.
    if (rowEnd > current + 1) {
        const int32_t widest = WidestOfRows(current + 1, rowEnd);
        for (int32_t row = rowEnd - 1; row > current; --row) tree_->visibleRows->RemoveAt(row);
        OnCollapsed(current, rowEnd - current - 1, widest, false);
    }
    const int32_t index = tree_->IndexOfNode(folder, 0), end = SubtreeEnd(tree_->nodes, index);
    // Nodes and rows run in step here: with current 2, index 5 and end 9, nodes 6, 7 and 8 become
    // rows 3, 4 and 5.
    for (int32_t i = index + 1; i < end; ++i) tree_->visibleRows->InsertAt(tree_->NodeAt(i), current + i - index);
    OnExpanded(current, end - index - 1, false);
}

void MenuTreeList::RowInserted(int32_t row) { OnItemInserted(row, 0, false); }

void MenuTreeList::RowsRemoved(int32_t row, int32_t rows, int32_t widest, int32_t level) {
    // rows includes the row itself while the base class gets the count beyond it: a folder with 3
    // visible descendants comes in as 4 and goes on as 3.
    OnItemRemoved(row, rows - 1, widest, level, false);
}

void MenuTreeList::ResetRows() {
    const int32_t count = tree_ ? tree_->RowCount() : 0;
    // A current row past the new end moves to the last row, or to -1 when no rows are left.
    if (GetCurrent() >= count) StoreCurrent(count - 1);
    SetCountAndWidth(-1, count);
    RedrawFrom(0, true);
}

void MenuTreeList::DragRow(DragItem* item, int32_t row, bool lock) {
    if (!tree_ || row < 0 || row >= tree_->RowCount()) {
        FreeDragItem(item);
        return;
    }
    item->kind = IsFolderNode(tree_->RowAt(row)) ? kDragCommands : kDragOneCommand;
    // The data stays null while dragging; FinishRowDrag makes a copy only when a drop elsewhere is
    // accepted.
    item->data = nullptr;
    item->mode = GetOwner()->GetId();
    if (!g_MenuEditorNeighbours.runRowDrag(item, GetOwner())) {
        // Freeing a folder's drag lets the input loop go on, a command's
        // does not.
        const bool heldLoop = item->kind != kDragCommands;
        // The kind was read beforehand, because the item is gone after this.
        FreeDragItem(item);
        if (heldLoop) ReleaseInputLoop();
        return;
    }
    FinishRowDrag(item, row, lock);
}

void MenuTreeList::FinishRowDrag(DragItem* item, int32_t row, bool lock) {
    WindowBase* source = GetOwner();
    WindowBase* window = nullptr;
    HitArea* area = nullptr;
    // The row is checked again, since the drag has run in between.
    if (!tree_ || row < 0 || row >= tree_->RowCount() || !FindDropTarget(item, source, &window, &area)) {
        FreeDragItem(item);
        return;
    }
    const bool folder = IsFolderNode(tree_->RowAt(row));
    const uint32_t kinds = area ? area->GetDropKinds() : 0;
    // Without a drop area the window or the taskbar decides for itself. An area that takes only
    // bare commands refuses a folder.
    const bool accepted = !area || (kinds & kDropCommands) || (!folder && (kinds & kDropBareCommand));
    if (accepted) {
        if (area) {
            int32_t x = item->x, y = item->y;
            // RowAtPoint needs y from the area's top, so the conversion comes before the move.
            area->ToLocal(&x, &y);
            item->x = x, item->y = y;
            item->target = area->GetId();
        }
        if (window == source && area && area->GetId() == kTreeDropArea) {
            MoveRowsTo(row, RowAtPoint(item->y) + GetTopItem(), lock);
        } else if (CountedList* copy = CopyMenuSubtree(tree_->nodes, tree_->IndexOfNode(tree_->RowAt(row), 0), true)) {
            // The receiver gets a copy of the subtree, and the original stays in this tree.
            item->data = copy;
            if (window) {
                window->OnDrop(item);
            } else {
                g_UiUpcalls.dropOnTaskbarIcon(item);
            }
            SetTaskError(0);
        }
    }
    if (window && window != source) UnlockWindowBySerial(window->GetId());
    const bool heldLoop = item->kind != kDragCommands;
    FreeDragItem(item);
    // A drag of one command held the input loop too.
    if (heldLoop) ReleaseInputLoop();
}

void MenuTreeList::MoveRowsTo(int32_t row, int32_t target, bool lock) {
    const int32_t end = RowSubtreeEnd(*tree_, row);
    const int32_t count = tree_->RowCount();
    // Rows cannot land inside their own subtree, and dropping the last rows below themselves would
    // change nothing.
    if (target >= row && target < end) return;
    if (end >= count && target >= end) return;
    if (lock) LockMenuDefinitions();
    MenuNode* top = tree_->RowAt(row);
    const int32_t widest = WidestOfRows(row, end);
    for (int32_t at = end - 1; at >= row; --at) tree_->visibleRows->RemoveAt(at);
    const int32_t index = tree_->IndexOfNode(top, 0);
    // Must run while the node is still in the list, because it looks for the previous sibling in
    // front of it.
    UnlinkFromParent(*tree_, index);
    const int32_t nodeEnd = SubtreeEnd(tree_->nodes, index);
    CountedList* moved = NewCountedList();
    // Each removal pulls the next node down to index, so the same index is taken again and the
    // order is kept.
    for (int32_t i = index; i < nodeEnd; ++i) moved->InsertAt(tree_->nodes.RemoveAt(index), moved->Count());
    top->parent = nullptr;
    RowsRemoved(row, end - row, widest, top->depth);
    // Rows below the dragged ones moved up.
    if (target > row) target -= end - row;
    // Dragging rows 2 to 4 onto row 8 has by now made target 8 - 3 = 5. A target past the
    // remaining rows becomes the folder that holds the last ones.
    if (target >= tree_->RowCount()) target = LastRunParentRow(*tree_);
    tree_->InsertNodes(moved, target);
    if (lock) UnlockMenuDefinitions();
}

MenuEditorTree::MenuEditorTree(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                               int32_t helpContext)
    : MenuTreeList(left, top, right, bottom, owner, id, helpContext) {}

// At a pitch of 18, y 40 gives row 2; a point above the area counts as row 0.
int32_t MenuEditorTree::RowAtPoint(int32_t y) { return y < 0 ? 0 : y / GetPitch(); }

void MenuEditorTree::OnRowsRedrawn() { RegisterDropArea(); }

void MenuEditorTree::OnLayoutChanged() { RegisterDropArea(); }

void MenuEditorTree::RegisterDropArea() {
    WindowBase* owner = GetOwner();
    // The area is added again under the same id, so the old one has to go first.
    owner->RemoveDropArea(kTreeDropArea);
    owner->AddDropArea(kTreeDropArea, kTreeDropKinds, GetLeft(), GetTop(), GetRight(), GetBottom());
}

int32_t MenuEditorTree::DropRow(int32_t y) {
    MenuTree* tree = GetTree();
    if (!tree) return -1;
    const int32_t row = RowAtPoint(y) + GetTopItem();
    return row < tree->RowCount() ? row : LastRunParentRow(*tree);
}

void MenuEditorTree::DropNodes(CountedList* nodes, int32_t y) {
    MenuTree* tree = GetTree();
    if (!tree) {
        DeleteMenuNodeList(nodes);
        return;
    }
    LockMenuDefinitions();
    // The row is worked out inside the lock, so that it fits the tree the nodes go into.
    tree->InsertNodes(nodes, DropRow(y));
    UnlockMenuDefinitions();
}
