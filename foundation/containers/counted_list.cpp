/*
 * Keeps a sequence of element pointers in a balanced tree addressed by position. A node's count is
 * the number of elements below it, and FindChild uses the counts to turn a position into a child
 * and a position inside that child. Insertion splits full nodes on the way back up, removal
 * refills thin ones from a neighbour, and CountedList adds or drops root levels. Init has to run
 * before elements are inserted or removed, as both read the root. The nodes never free elements;
 * that is left to the destroy callbacks.
 */
#include "foundation/containers/counted_list.h"

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"

void CountedNode::InitLeaf() {
    count = 0;
    slotCount = 0;
    leaf = true;
}

void CountedNode::InitRoot(CountedNode* left, CountedNode* right) {
    slots[0] = left;
    slots[1] = right;
    slotCount = 2;
    count = left->count + right->count;
    leaf = false;
}

void CountedNode::MoveSlots(CountedNode* to, int32_t toSlot, CountedNode* from, int32_t fromSlot,
                            int32_t n) {
    if (n <= 0) return;
    // An upward shift within one node overlaps its source, so it copies from the last slot down;
    // going up, slot 3 would overwrite slot 4 before that one had moved.
    if (to == from && toSlot > fromSlot) {
        for (int32_t i = n - 1; i >= 0; --i) to->slots[toSlot + i] = from->slots[fromSlot + i];
    } else {
        for (int32_t i = 0; i < n; ++i) to->slots[toSlot + i] = from->slots[fromSlot + i];
    }
}

int32_t CountedNode::FindChild(int32_t position, int32_t* inner) const {
    // Walks back from the last child, with remainder as the number of elements before the current
    // slot. With children of 7, 6 and 6, position 12 gives 13 and then 7, so slot 1 with inner 5.
    // Position 13 gives slot 2 with inner 0, and position 19, an append, gives slot 2 with inner
    // 6.
    int32_t remainder = count;
    int32_t slot = slotCount - 1;
    for (; slot > 0; --slot) {
        remainder -= ChildAt(slot)->count;
        if (remainder <= position) break;
    }
    // The loop ends without subtracting the first child, which starts at 0.
    if (slot == 0) remainder = 0;
    *inner = position - remainder;
    return slot;
}

void* CountedNode::GetAt(int32_t position) const {
    if (position < 0 || position >= count) return nullptr;
    const CountedNode* node = this;
    while (!node->leaf) {
        int32_t inner;
        int32_t slot = node->FindChild(position, &inner);
        node = node->ChildAt(slot);
        position = inner;
    }
    return node->slots[position];
}

namespace {

// Takes a 13th slot at index at into the full node: the node keeps the first
// 7 of the 13, a new right sibling the last 6. Counts are the caller's.
CountedNode* SplitWithSlot(CountedNode* node, int32_t at, void* slot) {
    CountedNode* right = new CountedNode;
    right->leaf = node->leaf;
    right->slotCount = kCountedNodeSlots + 1 - kCountedNodeSplitKeep;
    // With a new slot at 9, slots 7 and 8 move to 0 and 1 of the right node, the new one takes 2,
    // and 9 to 11 follow at 3 to 5.
    if (at >= kCountedNodeSplitKeep) {
        int32_t before = at - kCountedNodeSplitKeep;
        CountedNode::MoveSlots(right, 0, node, kCountedNodeSplitKeep, before);
        right->slots[before] = slot;
        CountedNode::MoveSlots(right, before + 1, node, at, kCountedNodeSlots - at);
    } else {
        // The upper six slots leave before the left part shifts, which would overwrite slot 6.
        // With a new slot at 3, slots 6 to 11 go right, 3 to 5 move to 4 to 6, and the new one
        // takes 3.
        CountedNode::MoveSlots(right, 0, node, kCountedNodeSplitKeep - 1, right->slotCount);
        CountedNode::MoveSlots(node, at + 1, node, at, kCountedNodeSplitKeep - 1 - at);
        node->slots[at] = slot;
    }
    node->slotCount = kCountedNodeSplitKeep;
    return right;
}

// Stores slot at index at, shifting the rest up; splits a full node.
CountedNode* PutSlot(CountedNode* node, int32_t at, void* slot) {
    if (node->slotCount < kCountedNodeSlots) {
        CountedNode::MoveSlots(node, at + 1, node, at, node->slotCount - at);
        node->slots[at] = slot;
        ++node->slotCount;
        return nullptr;
    }
    return SplitWithSlot(node, at, slot);
}

// Elements in the subtree of one slot of the node.
int32_t SlotWeight(const CountedNode* node, int32_t slot) {
    return node->leaf ? 1 : node->ChildAt(slot)->count;
}

void DropSlot(CountedNode* node, int32_t at) {
    CountedNode::MoveSlots(node, at, node, at + 1, node->slotCount - at - 1);
    --node->slotCount;
}

}  // namespace

CountedNode* CountedNode::InsertAt(void* element, int32_t position) {
    if (leaf) {
        ++count;
        CountedNode* right = PutSlot(this, position, element);
        // A leaf slot is one element, so after a split both counts are simply the slot counts.
        if (right) {
            right->count = right->slotCount;
            count = slotCount;
        }
        return right;
    }
    int32_t inner;
    int32_t slot = FindChild(position, &inner);
    // Raised only after FindChild, which subtracts the children's counts from this one and needs
    // them to agree.
    ++count;
    CountedNode* sibling = ChildAt(slot)->InsertAt(element, inner);
    if (!sibling) return nullptr;
    CountedNode* right = PutSlot(this, slot + 1, sibling);
    if (right) {
        // This node's count already includes the new element, so subtracting the sum of the
        // children that moved leaves the right number for those that stayed.
        right->count = 0;
        for (int32_t i = 0; i < right->slotCount; ++i) right->count += right->ChildAt(i)->count;
        count -= right->count;
    }
    return right;
}

bool CountedNode::RemoveAt(int32_t position) {
    if (position < 0 || position >= count) return false;
    if (leaf) {
        DropSlot(this, position);
        --count;
        return slotCount < kCountedNodeMinSlots;
    }
    int32_t inner;
    int32_t slot = FindChild(position, &inner);
    --count;
    // True means the child fell below the minimum. Rebalancing may merge two children and cost
    // this node a slot, so its own check comes afterwards.
    if (ChildAt(slot)->RemoveAt(inner)) Rebalance(slot);
    return slotCount < kCountedNodeMinSlots;
}

void CountedNode::Rebalance(int32_t slot) {
    // A root that was not collapsed may have a single child: nothing to
    // borrow from or merge with.
    if (slotCount < 2) return;
    CountedNode* child = ChildAt(slot);
    if (slot == 0) {
        CountedNode* right = ChildAt(1);
        if (right->slotCount > kCountedNodeMinSlots) {
            // Weighed before the slot moves: 1 for an element of a leaf, the whole subtree's count
            // for a child node.
            int32_t moved = SlotWeight(right, 0);
            child->slots[child->slotCount++] = right->slots[0];
            DropSlot(right, 0);
            child->count += moved;
            right->count -= moved;
        } else {
            MergeWithNext(0);
        }
        return;
    }
    CountedNode* left = ChildAt(slot - 1);
    if (left->slotCount > kCountedNodeMinSlots) {
        int32_t moved = SlotWeight(left, left->slotCount - 1);
        MoveSlots(child, 1, child, 0, child->slotCount);
        child->slots[0] = left->slots[left->slotCount - 1];
        ++child->slotCount;
        --left->slotCount;
        child->count += moved;
        left->count -= moved;
    } else {
        MergeWithNext(slot - 1);
    }
}

void CountedNode::MergeWithNext(int32_t slot) {
    CountedNode* left = ChildAt(slot);
    CountedNode* right = ChildAt(slot + 1);
    MoveSlots(left, left->slotCount, right, 0, right->slotCount);
    left->slotCount += right->slotCount;
    left->count += right->count;
    DropSlot(this, slot + 1);
    // Only the emptied node is freed; what its slots pointed to now hangs below left.
    delete right;
}

void CountedNode::FreeChildren() {
    if (leaf) return;
    for (int32_t i = 0; i < slotCount; ++i) {
        CountedNode* child = ChildAt(i);
        child->FreeChildren();
        delete child;
    }
    slotCount = 0;
    count = 0;
}

void CountedList::Init() {
    root = new CountedNode;
    root->InitLeaf();
}

void CountedList::FreeNodes() {
    if (!root) return;
    root->FreeChildren();
    delete root;
    root = nullptr;
}

bool CountedList::InsertAt(void* element, int32_t position) {
    // A position past the end would be stored beyond the last slot.
    if (position < 0 || position > root->count) return false;
    // Node allocations are switch points; no other task may find the tree
    // half split.
    EnterNoSwitch();
    CountedNode* right = root->InsertAt(element, position);
    if (right) {
        // The tree grows deeper only here, above both halves of the old root, so the leaves stay
        // at equal depth.
        CountedNode* newRoot = new CountedNode;
        newRoot->InitRoot(root, right);
        root = newRoot;
    }
    LeaveNoSwitch();
    return true;
}

void* CountedList::RemoveAt(int32_t position) {
    if (position < 0 || position >= root->count) return nullptr;
    // Freeing merged nodes is a switch point; the tree is rebalanced first.
    EnterNoSwitch();
    // Fetched first, because the node's RemoveAt reports only whether it fell below the minimum.
    void* element = root->GetAt(position);
    root->RemoveAt(position);
    CollapseRoot();
    LeaveNoSwitch();
    return element;
}

void CountedList::CollapseRoot() {
    // A root with a single child adds a level and nothing else, so the child takes its place. A
    // leaf root stays, even when empty.
    while (!root->leaf && root->slotCount == 1) {
        CountedNode* old = root;
        root = old->ChildAt(0);
        delete old;
    }
}

void CountedList::DeleteAt(int32_t position) {
    DeleteListItemWith(this, position, MemFree);
}

CountedList* NewCountedList() {
    CountedList* list = new CountedList;
    list->Init();
    return list;
}

void DeleteListWith(CountedList* list, ElementDeleter destroy) {
    if (!list) return;
    // Destroying an element does not change the tree, so the positions stay valid until FreeNodes
    // takes the nodes.
    for (int32_t position = list->LastIndex(); position >= 0; --position) {
        void* element = list->GetAt(position);
        if (element) destroy(element);
    }
    list->FreeNodes();
    delete list;
}

void DeleteListItemWith(CountedList* list, int32_t position, ElementDeleter destroy) {
    if (!list || position < 0 || position >= list->Count()) return;
    void* element = list->RemoveAt(position);
    if (element) destroy(element);
}

void DeletePlainList(CountedList* list) {
    DeleteListWith(list, MemFree);
}

namespace {

// Depth of the subtree's leaves, or -1 with *fault set.
int32_t CheckNode(const CountedNode* node, bool isRoot, const char** fault) {
    if (node->slotCount < 0 || node->slotCount > kCountedNodeSlots) {
        *fault = "slot count out of range";
        return -1;
    }
    // The root is exempt, since a short list is a single leaf that may even be empty.
    if (!isRoot && node->slotCount < kCountedNodeMinSlots) {
        *fault = "non-root node below the minimum";
        return -1;
    }
    if (node->leaf) {
        if (node->count != node->slotCount) {
            *fault = "leaf count differs from its slots";
            return -1;
        }
        return 0;
    }
    if (node->slotCount < 2) {
        *fault = "inner node with fewer than two children";
        return -1;
    }
    int32_t sum = 0, depth = -1;
    for (int32_t i = 0; i < node->slotCount; ++i) {
        const CountedNode* child = node->ChildAt(i);
        int32_t childDepth = CheckNode(child, false, fault);
        if (childDepth < 0) return -1;
        // Leaves return 0 and each level above adds 1, so children of one node must agree. A fault
        // comes back as -1 and ends the walk, which keeps the first message.
        if (depth >= 0 && childDepth != depth) {
            *fault = "leaves at different depths";
            return -1;
        }
        depth = childDepth;
        sum += child->count;
    }
    if (sum != node->count) {
        *fault = "count differs from the subtree size";
        return -1;
    }
    return depth + 1;
}

}  // namespace

const char* CheckCountedList(const CountedList& list) {
    if (!list.root) return "no root";
    const char* fault = nullptr;
    CheckNode(list.root, true, &fault);
    return fault;
}
