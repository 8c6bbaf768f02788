/*
 * Creates, copies, frees and links the nodes of menu trees, which are kept as flat lists in
 * pre-order, so a subtree is a node plus the run of deeper ones right after it. The New functions
 * pair an allocation with the matching Init, and DeleteMenuNode undoes both, which is why the list
 * functions free their elements through it. CopyMenuSubtree sets the links while it copies,
 * whereas LinkMenuNodes rebuilds them from the depths alone.
 */
#include "menus/trees/menu_node.h"

#include "app/commands/command.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextMemoryLow = 99;

int32_t DepthUnder(const MenuNode* parent) { return parent ? parent->depth + 1 : 0; }

void DeleteNodeElement(void* element) { DeleteMenuNode(static_cast<MenuNode*>(element)); }

}  // namespace

void MenuNode::InitFolder(MenuNode* folderParent, const RcString& folderName, int32_t icon) {
    parent = folderParent;
    lastChild = this;
    depth = DepthUnder(folderParent);
    iconId = icon;
    name = NewStringCopy(folderName);
    command = nullptr;
}

void MenuNode::InitCommand(MenuNode* entryParent, Command* entryCommand) {
    parent = entryParent;
    lastChild = nullptr;
    depth = DepthUnder(entryParent);
    iconId = kNoNodeIcon;
    name = nullptr;
    command = entryCommand;
}

void MenuNode::InitCopy(const MenuNode& other) {
    // The links are not copied because they point into the source's tree.
    parent = nullptr;
    lastChild = nullptr;
    depth = other.depth;
    iconId = other.iconId;
    name = other.name ? NewStringCopy(*other.name) : nullptr;
    command = other.command ? Command::NewCopy(*other.command) : nullptr;
}

void MenuNode::FreePayload() {
    DeleteString(name);
    name = nullptr;
    delete command;
    command = nullptr;
}

MenuNode* NewFolderNode(MenuNode* parent, const RcString& name, int32_t iconId) {
    auto* node = new MenuNode;
    node->InitFolder(parent, name, iconId);
    return node;
}

MenuNode* NewCommandNode(MenuNode* parent, Command* command) {
    auto* node = new MenuNode;
    node->InitCommand(parent, command);
    return node;
}

MenuNode* NewNodeCopy(const MenuNode& other) {
    auto* node = new MenuNode;
    node->InitCopy(other);
    return node;
}

MenuNode* NewRootNode() { return NewFolderNode(nullptr, GetText(kTextRootFolderName), kNoNodeIcon); }

void DeleteMenuNode(MenuNode* node) {
    if (!node) return;
    node->FreePayload();
    delete node;
}

CountedList* NewRootNodeList() {
    CountedList* list = NewCountedList();
    list->InsertAt(NewRootNode(), 0);
    return list;
}

void DeleteMenuNodeList(CountedList* list) { DeleteListWith(list, DeleteNodeElement); }

void DeleteMenuNodeAt(CountedList* list, int32_t index) { DeleteListItemWith(list, index, DeleteNodeElement); }

void FreeMenuNodes(CountedList* nodes) {
    // Going from the end keeps the positions of the nodes still to be removed unchanged.
    for (int32_t i = nodes->LastIndex(); i >= 0; --i) {
        DeleteMenuNode(static_cast<MenuNode*>(nodes->RemoveAt(i)));
    }
    nodes->FreeNodes();
}

int32_t FindParentIndex(const CountedList& nodes, const MenuNode* parent, int32_t before) {
    // Index 0 is not compared, so a result of 0 can mean the root or simply that no node matched.
    for (int32_t i = before; i >= 1; --i) {
        if (nodes.GetAt(i) == parent) return i;
    }
    return 0;
}

int32_t SubtreeEnd(const CountedList& nodes, int32_t top) {
    const MenuNode* topNode = MenuNodeAt(&nodes, top);
    // With depths 0 1 2 2 1 and top 1, end moves over the two nodes of depth 2 and stops at 4.
    int32_t end = top + 1;
    while (end < nodes.Count() && MenuNodeAt(&nodes, end)->depth > topNode->depth) ++end;
    return end;
}

CountedList* CopyMenuSubtree(const CountedList& nodes, int32_t top, bool renumber) {
    const int32_t end = SubtreeEnd(nodes, top);
    CountedList* copy = NewCountedList();
    for (int32_t i = top; i < end; ++i) {
        const MenuNode* source = MenuNodeAt(&nodes, i);
        MenuNode* node = NewNodeCopy(*source);
        // NewNodeCopy leaves lastChild null, so the name is what still marks a folder here;
        // without this step the copy would count as a command entry.
        if (node->name) node->lastChild = node;
        if (i > top) {
            // The source parent lies inside the subtree; its copy sits at the
            // same offset from the top.
            const int32_t parentIndex = FindParentIndex(nodes, source->parent, i - 1);
            // With top 3, a source parent at index 5 has its copy at 2; a search result at or
            // before top stands for the copied top at 0.
            MenuNode* parent = MenuNodeAt(copy, parentIndex > top ? parentIndex - top : 0);
            node->parent = parent;
            // Later siblings overwrite this, which leaves the last direct child in place.
            parent->lastChild = node;
            // Pre-order puts the parent first, so its depth is already renumbered: a top of depth
            // 4 becomes 0 and its children 1.
            if (renumber) node->depth = parent->depth + 1;
        } else if (renumber) {
            node->depth = 0;
        }
        copy->InsertAt(node, i - top);
        // Tested after the insertion, so that the node just made is freed together with the
        // partial copy.
        if (IsMemoryLow()) {
            DeleteMenuNodeList(copy);
            ShowMessage1(GetText(kTextMemoryLow), GetText(kTextOk), DefaultBoxPlace());
            return nullptr;
        }
    }
    return copy;
}

CountedList* NewSingleCommandList(Command* command) {
    CountedList* list = NewCountedList();
    list->InsertAt(NewCommandNode(nullptr, command), 0);
    return list;
}

void LinkMenuNodes(CountedList* nodes) {
    const int32_t count = nodes->Count();
    // Old links are cleared for the whole list first, so a folder that gets no child below ends up
    // as its own last child. IsFolder reads lastChild, so folders must arrive here with it set.
    for (int32_t i = 0; i < count; ++i) {
        MenuNode* node = MenuNodeAt(nodes, i);
        node->parent = nullptr;
        if (node->IsFolder()) node->lastChild = node;
    }
    // One pass suffices: walking in order, the folder last seen at each depth
    // is the nearest preceding one.
    MenuNode* lastFolderAt[kMaxMenuTreeDepth + 2] = {};
    for (int32_t i = 0; i < count; ++i) {
        MenuNode* node = MenuNodeAt(nodes, i);
        // The upper limit keeps the lookup within the array: depth 1001 reads slot 1000, and
        // deeper nodes stay without a parent.
        if (node->depth > 0 && node->depth <= kMaxMenuTreeDepth + 1) {
            MenuNode* folder = lastFolderAt[node->depth - 1];
            if (folder) {
                node->parent = folder;
                folder->lastChild = node;
            }
        }
        // Stored after the node's own lookup, replacing the earlier folder of that depth. For
        // folders with depths 0 1 2 1 2, the last node finds the folder at index 3 in slot 1, not
        // the one at index 1.
        if (node->IsFolder() && node->depth <= kMaxMenuTreeDepth + 1) lastFolderAt[node->depth] = node;
    }
}
