#pragma once
#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "menus/trees/menu_node.h"
// A menu tree: its nodes in pre-order with depths (element 0 the root
// folder, depth 0), and the rows a tree list control shows of it (a
// sub-list of the nodes in the same order, root first, not owning). Every
// configurable menu is one: the menus bound to file masks, the built-in
// menus, the main menu window's tree, the taskbar entries.

class MenuTreeList;

class MenuTree {
public:
    CountedList nodes;          // owns its MenuNodes
    MenuTreeList* view;         // the control showing this tree, or null
    int32_t* modifiedFlag;      // shared by the trees edited together; edits set it to 1
    RcString name;              // the tree's name (questions of the editing operations)
    CountedList* visibleRows;   // the shown rows, element 0 the root

    // The root alone (a backslash, icon -1), in both lists.
    MenuTree(int32_t* modified, const RcString& treeName);
    ~MenuTree();
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    // Replaces every node by copies of the other tree's nodes, its visible
    // rows by the copies of the other's visible rows.
    void Assign(const MenuTree& other);

    // Reads the tree stored in section (and the entry sections it names,
    // which are deleted as they are read). What can be read is kept:
    // unreadable entries are left out and the shape is repaired (see
    // menu_tree_loader.h); *repaired (when given) is set when anything was
    // left out or changed. False when the section holds no readable tree
    // number or entry count: the tree is then the root alone.
    bool Load(const RcString& section, bool* repaired);
    // Writes the tree under a new tree number (g_SaveGeneration, shared with
    // the main menu tree) into section and one entry section per node.
    void Save(const RcString& section);

    MenuNode* Root() const { return MenuNodeAt(&nodes, 0); }
    MenuNode* NodeAt(int32_t index) const { return MenuNodeAt(&nodes, index); }
    MenuNode* RowAt(int32_t row) const { return MenuNodeAt(visibleRows, row); }
    int32_t NodeCount() const { return nodes.Count(); }
    int32_t RowCount() const { return visibleRows->Count(); }
    // The node's index in the list (searching from the given one on), -1
    // when absent.
    int32_t IndexOfNode(const MenuNode* node, int32_t from) const;
    // Appends a node as the last row-less node (the caller links it).
    void AppendNode(MenuNode* node, bool visible);
    // Frees every node and leaves the root alone in both lists.
    void Reset();
    // Marks the tree changed through its modified flag.
    void SetModified() const {
        if (modifiedFlag) *modifiedFlag = 1;
    }

    // Editing of the shown tree at the current row of its view (the editor
    // module implements them). lock: take the menu-definition lock around
    // the change.
    void InsertNodes(CountedList* list, int32_t row);
    void NewFolder(int32_t mode, bool lock, const RcString& name);
    void EditEntry(bool lock);
    void DissolveFolder(bool lock);
    bool CopyToClipboard();
    void DeleteEntry(bool ask, bool lock);

private:
    // Frees all nodes and the visible-row list object.
    void FreeAll();
    void InitRootOnly();
};
