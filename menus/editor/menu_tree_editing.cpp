// The editing operations of a menu tree on the row its view shows as
// current: inserting node lists, new folders, names and properties,
// dissolving folders, copying to the menu clipboard and deleting.
#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/dialogs/entry_dialogs.h"
#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/menu_tree_list.h"
#include "menus/editor/name_input.h"
#include "menus/editor/tree_rows.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_name_rules.h"

namespace {

// The folder question is this text, a name and the question end. The other two deletion texts are
// used alone.
constexpr int kTextDeleteFolderStart = 1250;
constexpr int kTextDeleteAllEntries = 1251;
constexpr int kTextDeleteEntry = 1252;
constexpr int kTextQuestionEnd = 128;

// Takes the menu-definition lock for the scope when asked.
class DefinitionLock {
public:
    // The flag is kept so that the destructor unlocks exactly when the constructor locked, on
    // early returns too.
    explicit DefinitionLock(bool take) : taken_(take) {
        if (taken_) LockMenuDefinitions();
    }
    ~DefinitionLock() {
        if (taken_) UnlockMenuDefinitions();
    }
    // A copy would release the same lock a second time.
    DefinitionLock(const DefinitionLock&) = delete;
    DefinitionLock& operator=(const DefinitionLock&) = delete;

private:
    bool taken_;
};

WindowBase* ViewOwner(const MenuTree& tree) { return tree.view ? tree.view->GetOwner() : nullptr; }

// The current row of the tree's view, -1 without a view or rows.
int32_t CurrentRow(const MenuTree& tree) {
    if (!tree.view) return -1;
    const int32_t row = tree.view->GetCurrent();
    // The view's row is checked against the tree's own row count, so callers may pass any result
    // but -1 to RowAt.
    return row >= 0 && row < tree.RowCount() ? row : -1;
}

// Inserts the list as the first children of the folder f at row r; the
// row the first node became, or -1 when f is closed.
int32_t InsertAsFirstChildren(MenuTree& tree, CountedList* list, MenuNode* f, int32_t r) {
    const int32_t fIndex = tree.IndexOfNode(f, 0);
    MenuNode* first = static_cast<MenuNode*>(list->GetAt(0));
    // Read before the nodes go in, because lastChild is changed below on the strength of it.
    const bool wasEmpty = IsEmptyFolder(f);
    const bool open = IsOpenRow(tree, r);
    // Shifts the whole list so its first node lies one level below f. With f at depth 2 and first
    // at depth 0 the shift is 3, and a child of first goes from 1 to 4.
    const int32_t raise = f->depth - first->depth + 1;
    first->parent = f;
    // Going backwards while inserting at one fixed index keeps the order: C, B, A placed in turn
    // at the same spot read A, B, C.
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
        auto* node = static_cast<MenuNode*>(list->GetAt(i));
        node->depth += raise;
        tree.nodes.InsertAt(node, fIndex + 1);
    }
    // If f already had children, its last child stays the last, as the new nodes go in front.
    if (wasEmpty) f->lastChild = first;
    if (!open) return -1;
    // Just the first node gets a row, so a folder inserted with contents appears closed.
    tree.visibleRows->InsertAt(first, r + 1);
    return r + 1;
}

// Inserts the list after the subtree of q at row r; the row the first
// node became.
int32_t InsertAfterSubtree(MenuTree& tree, CountedList* list, MenuNode* q, int32_t r) {
    // The nodes lie in depth-first order, so the end of q's subtree is where its next sibling
    // belongs.
    const int32_t position = SubtreeEnd(tree.nodes, tree.IndexOfNode(q, 0));
    MenuNode* first = static_cast<MenuNode*>(list->GetAt(0));
    MenuNode* parent = q->parent;
    // If q was the last child, the inserted node takes over that place.
    if (parent && parent->lastChild == q) parent->lastChild = first;
    first->parent = parent;
    const int32_t raise = q->depth - first->depth;
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto* node = static_cast<MenuNode*>(list->GetAt(i));
        node->depth += raise;
        tree.nodes.InsertAt(node, position + i);
    }
    // Skips the visible descendants of q; for a closed q this is the row right below it.
    const int32_t row = RowSubtreeEnd(tree, r);
    tree.visibleRows->InsertAt(first, row);
    return row;
}

// The row of the last direct child of the open folder at row.
int32_t LastChildRow(const MenuTree& tree, int32_t row) {
    // The folder must have a visible child, because the row below it is taken as the starting
    // answer. For a folder at row 2, depth 1, followed by depths 2, 3, 3, 2, 1, the result is row
    // 6.
    const int32_t childDepth = tree.RowAt(row)->depth + 1;
    int32_t last = row + 1;
    for (int32_t at = row + 1; at < tree.RowCount() && tree.RowAt(at)->depth >= childDepth; ++at)
        if (tree.RowAt(at)->depth == childDepth) last = at;
    return last;
}

// Frees the list but not the menu nodes it held, which belong to the tree by now.
// DeleteMenuNodeList is for lists that were not inserted.
void FreeListObject(CountedList* list) {
    list->FreeNodes();
    delete list;
}

}  // namespace

// Takes over the list on every path. On an open folder the nodes become its last entry; on another
// row below the root they go directly before the current entry, found through its parent or its
// previous sibling.
void MenuTree::InsertNodes(CountedList* list, int32_t row) {
    if (!list) return;
    // Nothing can be inserted, so the nodes are freed together with the list.
    if (list->Count() == 0 || row < 0 || row >= RowCount()) {
        DeleteMenuNodeList(list);
        return;
    }
    MenuNode* p = RowAt(row);
    int32_t shown;
    if (IsOpenRow(*this, row)) {
        if (IsEmptyFolder(p)) {
            shown = InsertAsFirstChildren(*this, list, p, row);
        } else {
            const int32_t last = LastChildRow(*this, row);
            shown = InsertAfterSubtree(*this, list, RowAt(last), last);
        }
    } else if (row == 0) {
        // A closed root: its children are hidden, the new ones with them.
        shown = InsertAsFirstChildren(*this, list, p, row);
    } else if (RowAt(row - 1) == p->parent) {
        // The current entry is its parent's first child, so there is no sibling to insert after.
        shown = InsertAsFirstChildren(*this, list, p->parent, row - 1);
    } else {
        // Passes over deeper rows up to the previous sibling. With row depths 0, 1, 2, 2, 1 and
        // row 4 current, it stops at row 1, and the new row becomes row 4.
        int32_t sibling = row - 1;
        while (sibling > 0 && RowAt(sibling)->depth != p->depth) --sibling;
        shown = InsertAfterSubtree(*this, list, RowAt(sibling), sibling);
    }
    FreeListObject(list);
    MarkTreeModified(*this);
    // A negative row means the nodes went into a closed folder, where no row appears.
    if (view && shown >= 0) view->RowInserted(shown);
}

void MenuTree::NewFolder(int32_t mode, bool lock, const RcString& folderName) {
    WindowBase* owner = ViewOwner(*this);
    if (mode == kNewFolderPalette) {
        g_MenuEditorNeighbours.showPalette(owner);
        return;
    }
    if (CurrentRow(*this) < 0) return;
    AutoString chosen(RcString{});
    chosen->InitCopy(folderName);
    TrimBlanks(chosen.Get());
    // A name passed in skips the dialog; a blank one asks for it.
    if (chosen->IsEmpty()) {
        g_MenuEditorNeighbours.askName(&chosen.Get(), name, owner);
        if (IsCancelMarker(chosen)) return;
    }
    if (!AcceptFolderName(&chosen.Get())) return;
    CountedList* list = NewCountedList();
    list->InsertAt(NewFolderNode(nullptr, chosen, kNoNodeIcon), 0);
    // Locked after the dialog, so the lock isn't held while waiting for the user.
    DefinitionLock held(lock);
    // The row is read again because the tree may have changed during the dialog. If none is left,
    // the unused list has to be freed here.
    const int32_t row = CurrentRow(*this);
    if (row < 0) {
        DeleteMenuNodeList(list);
        return;
    }
    InsertNodes(list, row);
}

void MenuTree::EditEntry(bool lock) {
    const int32_t row = CurrentRow(*this);
    if (row < 0) return;
    WindowBase* owner = ViewOwner(*this);
    MenuNode* node = RowAt(row);
    if (IsFolderNode(node)) {
        AutoString chosen(RcString{});
        chosen->InitCopy(*node->name);
        g_MenuEditorNeighbours.askName(&chosen.Get(), name, owner);
        if (IsCancelMarker(chosen)) return;
        if (!AcceptFolderName(&chosen.Get())) return;
        DefinitionLock held(lock);
        // The node may have been deleted while the dialog was open; it is searched by pointer
        // before its name is touched.
        if (IndexOfNode(node, 0) < 0) return;
        node->name->Assign(chosen);
    } else {
        // The dialog works on a copy, so the tree's Command stays as it is until a change is
        // reported and the node is found to be still there.
        Command* copy = Command::NewCopy(*node->command);
        const bool changed = g_MenuEditorNeighbours.editProperties(owner, *copy) == kPropertiesChanged;
        if (changed) {
            DefinitionLock held(lock);
            if (IndexOfNode(node, 0) >= 0) node->command->Assign(*copy);
        }
        delete copy;
        if (!changed) return;
    }
    MarkTreeModified(*this);
    if (view) {
        const int32_t shown = CurrentRow(*this);
        if (shown >= 0) view->ResetRows();
    }
}

void MenuTree::DissolveFolder(bool lock) {
    const int32_t row = CurrentRow(*this);
    // Excludes the root along with a missing row, as the root has no parent to take its children.
    if (row <= 0) return;
    MenuNode* p = RowAt(row);
    if (!IsFolderNode(p)) return;
    DefinitionLock held(lock);
    const int32_t index = IndexOfNode(p, 0);
    const int32_t end = SubtreeEnd(nodes, index);
    // No visible rows below the folder. An empty folder counts as closed too, and the loop then
    // adds nothing.
    const bool closed = RowSubtreeEnd(*this, row) == row + 1;
    visibleRows->RemoveAt(row);
    if (closed) {
        // Direct children take the folder's place in order. When it was open their rows are
        // already there.
        int32_t at = row;
        for (int32_t i = index + 1; i < end; ++i)
            if (NodeAt(i)->parent == p) visibleRows->InsertAt(NodeAt(i), at++);
    }
    MenuNode* parent = p->parent;
    for (int32_t i = index + 1; i < end; ++i) {
        MenuNode* node = NodeAt(i);
        // All descendants move up one level, but just the direct children get a new parent: a
        // child goes from depth 2 to 1, a grandchild from 3 to 2.
        --node->depth;
        if (node->parent == p) node->parent = parent;
    }
    if (parent->lastChild == p) {
        if (!IsEmptyFolder(p)) {
            // The folder's own last child now ends the parent's list; an empty folder has none to
            // hand over and is unlinked instead.
            parent->lastChild = p->lastChild;
        } else {
            UnlinkFromParent(*this, index);
        }
    }
    // Removes the folder's node alone. Its descendants follow it in the list and so already stand
    // in the right place.
    nodes.RemoveAt(index);
    DeleteMenuNode(p);
    MarkTreeModified(*this);
    if (view) view->ResetRows();
}

bool MenuTree::CopyToClipboard() {
    const int32_t row = CurrentRow(*this);
    if (row < 0) return false;
    CountedList* copy = CopyMenuSubtree(nodes, IndexOfNode(RowAt(row), 0), true);
    // A failed copy never reaches the clipboard and gives false.
    return copy && PutListInMenuClipboard(copy);
}

// On the root row the root itself stays and everything below it goes; on other rows the entry goes
// with its whole subtree.
void MenuTree::DeleteEntry(bool ask, bool lock) {
    const int32_t row = CurrentRow(*this);
    if (row < 0) return;
    MenuNode* p = RowAt(row);
    if (row == 0) {
        if (ask && !g_MenuEditorNeighbours.askQuestion(kTextDeleteAllEntries, GetText(kTextDeleteAllEntries))) return;
        DefinitionLock held(lock);
        while (RowCount() > 1) visibleRows->RemoveAt(RowCount() - 1);
        while (NodeCount() > 1) DeleteMenuNode(static_cast<MenuNode*>(nodes.RemoveAt(NodeCount() - 1)));
        // A folder without children points to itself. Left alone, lastChild would refer to a node
        // just freed.
        p->lastChild = p;
        MarkTreeModified(*this);
        if (view) view->ResetRows();
        return;
    }
    if (ask) {
        if (IsFolderNode(p)) {
            RcString question = ConcatStr(GetText(kTextDeleteFolderStart), name);
            AppendStr(question, GetText(kTextQuestionEnd));
            AutoString held(question);
            if (!g_MenuEditorNeighbours.askQuestion(kTextDeleteFolderStart, held)) return;
        } else if (!g_MenuEditorNeighbours.askQuestion(kTextDeleteEntry, GetText(kTextDeleteEntry))) {
            return;
        }
    }
    DefinitionLock held(lock);
    const int32_t index = IndexOfNode(p, 0);
    // The entry may have gone while the question was open.
    if (index < 0) return;
    // Row end, width and depth are taken now, since the rows and the node they come from are gone
    // when the view is told.
    const int32_t rowEnd = RowSubtreeEnd(*this, row);
    const int32_t widest = view ? view->WidestOfRows(row, rowEnd) : 0;
    const int32_t level = p->depth;
    for (int32_t at = rowEnd - 1; at >= row; --at) visibleRows->RemoveAt(at);
    // Done while the node is still in the list, because the call finds it by index.
    UnlinkFromParent(*this, index);
    const int32_t end = SubtreeEnd(nodes, index);
    for (int32_t at = end - 1; at >= index; --at) DeleteMenuNode(static_cast<MenuNode*>(nodes.RemoveAt(at)));
    MarkTreeModified(*this);
    // With row 3 and two visible descendants, rowEnd is 6 and the view is told of three removed
    // rows.
    if (view) view->RowsRemoved(row, rowEnd - row, widest, level);
}
