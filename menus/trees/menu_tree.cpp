/*
 * Keeps two lists over one set of nodes: nodes frees them, while visibleRows refers to the same
 * objects in the same order. Construction, Reset and Assign rebuild both lists together, the last
 * two after FreeAll, so no row outlives its node.
 */
#include "menus/trees/menu_tree.h"

#include "foundation/text/text_table.h"

MenuTree::MenuTree(int32_t* modified, const RcString& treeName)
    : view(nullptr), modifiedFlag(modified), visibleRows(nullptr) {
    name.InitCopy(treeName);
    InitRootOnly();
}

MenuTree::~MenuTree() {
    FreeAll();
    name.Release();
}

void MenuTree::InitRootOnly() {
    nodes.Init();
    visibleRows = NewCountedList();
    MenuNode* root = NewRootNode();
    nodes.InsertAt(root, 0);
    visibleRows->InsertAt(root, 0);
}

void MenuTree::FreeAll() {
    FreeMenuNodes(&nodes);
    if (visibleRows) {
        visibleRows->FreeNodes();
        delete visibleRows;
        visibleRows = nullptr;
    }
}

void MenuTree::Reset() {
    FreeAll();
    InitRootOnly();
}

int32_t MenuTree::IndexOfNode(const MenuNode* node, int32_t from) const {
    for (int32_t i = from < 0 ? 0 : from; i < nodes.Count(); ++i) {
        if (nodes.GetAt(i) == node) return i;
    }
    return -1;
}

void MenuTree::AppendNode(MenuNode* node, bool visible) {
    nodes.InsertAt(node, nodes.Count());
    if (visible) visibleRows->InsertAt(node, visibleRows->Count());
}

void MenuTree::Assign(const MenuTree& other) {
    FreeAll();
    nodes.Init();
    visibleRows = NewCountedList();
    int32_t nextRow = 0;
    for (int32_t j = 0; j < other.nodes.Count(); ++j) {
        const MenuNode* source = other.NodeAt(j);
        MenuNode* copy = NewNodeCopy(*source);
        nodes.InsertAt(copy, j);
        // Rows follow node order, so one forward cursor pairs them; it moves on only when the
        // source node is the next shown row.
        if (nextRow < other.RowCount() && other.RowAt(nextRow) == source) {
            visibleRows->InsertAt(copy, visibleRows->Count());
            ++nextRow;
        }
        if (copy->name) copy->lastChild = copy;
        if (source->parent) {
            // In pre-order a parent precedes its child, so its copy already stands at the same
            // index as the original. Later children overwrite lastChild, leaving the last one.
            MenuNode* parent = NodeAt(FindParentIndex(other.nodes, source->parent, j - 1));
            copy->parent = parent;
            parent->lastChild = copy;
        }
    }
}
