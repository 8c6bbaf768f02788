#pragma once
#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
// One entry of a menu tree: a folder (with a name and an icon) or a command
// entry (with its Command; a separator is a Command of kind 0). Trees keep
// their nodes in pre-order with a depth per node; a folder's lastChild names
// its last direct child, or the folder itself while it has none, and is null
// for command entries (which is how the two are told apart). Nodes are
// allocated singly and owned by the list that holds them.

struct Command;

struct MenuNode {
    MenuNode* parent;     // null for the root and for nodes not yet linked
    MenuNode* lastChild;  // folders only
    int32_t depth;        // 0 for the root, parent's + 1 otherwise
    int32_t iconId;       // a folder's icon in the icon store; -1 for none
    RcString* name;       // a folder's name (owned); null for command entries
    Command* command;     // a command entry's Command (owned); null for folders

    // A folder under parent (depth from the parent, 0 without one).
    void InitFolder(MenuNode* folderParent, const RcString& folderName, int32_t icon);
    // A command entry under parent; takes over the Command.
    void InitCommand(MenuNode* entryParent, Command* entryCommand);
    // Depth, icon, a copy of the name and of the Command; parent and last
    // child null (a copied folder is made its own last child by the caller).
    void InitCopy(const MenuNode& other);
    // Frees the name and the Command; the node itself is freed by its list.
    void FreePayload();

    bool IsFolder() const { return lastChild != nullptr; }
};

constexpr int32_t kNoNodeIcon = -1;
// The text naming a new tree's root: a single backslash.
constexpr int kTextRootFolderName = 9;
// The deepest depth a stored tree may use.
constexpr int32_t kMaxMenuTreeDepth = 1000;

// New nodes (plain new) made as the Init functions above.
[[nodiscard]] MenuNode* NewFolderNode(MenuNode* parent, const RcString& name, int32_t iconId);
[[nodiscard]] MenuNode* NewCommandNode(MenuNode* parent, Command* command);
[[nodiscard]] MenuNode* NewNodeCopy(const MenuNode& other);
// The root of a new tree or menu: a folder named with a backslash, icon -1.
[[nodiscard]] MenuNode* NewRootNode();
// FreePayload and delete; null is ignored.
void DeleteMenuNode(MenuNode* node);

// The node at a position of a node list, null when out of range.
inline MenuNode* MenuNodeAt(const CountedList* list, int32_t index) {
    return static_cast<MenuNode*>(list->GetAt(index));
}
// A new node list holding only a new root (NewRootNode).
[[nodiscard]] CountedList* NewRootNodeList();
// Frees every node of a list (payload and node) and the list; null is
// ignored.
void DeleteMenuNodeList(CountedList* list);
// Removes the node at a position and frees it; out of range is ignored.
void DeleteMenuNodeAt(CountedList* list, int32_t index);
// Frees every node of an embedded list (payload and node) and its B-tree
// nodes; the list must be Init'ed again before further use.
void FreeMenuNodes(CountedList* nodes);

// The index of the node's parent in the list, searching backwards from
// before down to 1 for the very pointer; 0 when the search ends (the root).
int32_t FindParentIndex(const CountedList& nodes, const MenuNode* parent, int32_t before);

// A copy of the node at top without parent and of every following node
// deeper than it, each linked to the copy of its parent and set as that
// parent's last child. renumber: depths from 0 (the top's), else as in the
// source. Null when memory ran low during the copy (after the message of
// text 99 with OK; the partial copy is freed).
[[nodiscard]] CountedList* CopyMenuSubtree(const CountedList& nodes, int32_t top, bool renumber);
// The index after the subtree of the node at top: the first following node
// that is not deeper than it, or the count.
int32_t SubtreeEnd(const CountedList& nodes, int32_t top);
// A new list holding one command entry at depth 0 (a clipboard list).
[[nodiscard]] CountedList* NewSingleCommandList(Command* command);

// Sets every parent and last-child link from the depths, level by level: a
// node of depth L gets the nearest preceding folder of depth L - 1. The
// depths must obey the tree rule.
void LinkMenuNodes(CountedList* nodes);
