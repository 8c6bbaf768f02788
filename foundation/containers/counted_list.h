#pragma once
#include <cstdint>
// A positional sequence of element pointers stored as a B-tree whose nodes
// count the elements below them: access, insertion and removal at a
// position take logarithmic time and never move the elements. Used for the
// long line lists of the editor, the viewer and the menus. The list never
// frees its elements; container_cleanup.h has the typed delete functions.

constexpr int32_t kCountedNodeSlots = 12;
// Every node other than the root keeps at least this many slots.
constexpr int32_t kCountedNodeMinSlots = 6;
// A full node taking one more slot keeps this many and gives the rest to a
// new right sibling.
constexpr int32_t kCountedNodeSplitKeep = 7;

struct CountedNode {
    int32_t count;       // elements in the subtree
    void* slots[kCountedNodeSlots];  // elements in a leaf, child nodes inside
    int32_t slotCount;
    // Kept explicitly: a root left with one small child must not pass for a
    // leaf even when its count happens to equal its slot count.
    bool leaf;

    void InitLeaf();
    // A new root over the two halves of a split.
    void InitRoot(CountedNode* left, CountedNode* right);

    bool IsLeaf() const { return leaf; }
    CountedNode* ChildAt(int32_t slot) const { return static_cast<CountedNode*>(slots[slot]); }

    // Null when the position is out of range.
    void* GetAt(int32_t position) const;
    int32_t LastIndex() const { return count - 1; }

    // The child slot holding position; *inner receives the position inside
    // that child. A position on a boundary lands at the start of the later
    // child; position count at the end of the last child.
    int32_t FindChild(int32_t position, int32_t* inner) const;

    // Inserts before position (0 .. count). Returns the new right sibling
    // when this node split, else null.
    CountedNode* InsertAt(void* element, int32_t position);
    // Removes the element at position (not freed). True when this node now
    // has fewer than kCountedNodeMinSlots slots. On the root an out-of-range
    // position is ignored (false).
    bool RemoveAt(int32_t position);

    // Frees all descendant nodes (not the elements), not this node.
    void FreeChildren();

    // Moves n slots from one node position to another (possibly the same
    // node); overlapping moves within one node are safe.
    static void MoveSlots(CountedNode* to, int32_t toSlot, CountedNode* from, int32_t fromSlot,
                          int32_t n);

private:
    // Fixes child slot after it fell below the minimum by borrowing from or
    // merging with a neighbour.
    void Rebalance(int32_t slot);
    // Moves the slots of child slot + 1 to the end of child slot and frees
    // the emptied node.
    void MergeWithNext(int32_t slot);
};

struct CountedList {
    CountedNode* root;

    // A new empty leaf as root.
    void Init();
    // Frees all nodes (not the elements); the list must be Init'ed again
    // before further use.
    void FreeNodes();

    // Inserts before position; position == count appends. Positions outside
    // 0 .. count are refused (nothing inserted, false).
    bool InsertAt(void* element, int32_t position);
    void* GetAt(int32_t position) const { return root->GetAt(position); }
    int32_t LastIndex() const { return root->LastIndex(); }
    int32_t Count() const { return root->count; }

    // Removes the element (not freed) and collapses the root; returns the
    // element, null when the position is out of range.
    void* RemoveAt(int32_t position);
    // Replaces a root of a single child by that child, as often as needed.
    void CollapseRoot();
    // Removes the element, collapses the root and frees the element as plain
    // memory (MemFree); out of range is ignored.
    void DeleteAt(int32_t position);
};

// Destroys and frees one element.
typedef void (*ElementDeleter)(void* element);

// A new list object (plain new) with an empty root.
CountedList* NewCountedList();
// Destroys every non-null element from the last position to the first,
// frees the nodes and the list object; null is ignored.
void DeleteListWith(CountedList* list, ElementDeleter destroy);
// Removes the element at position, collapses the root, then destroys the
// element; out of range and a null list are ignored.
void DeleteListItemWith(CountedList* list, int32_t position, ElementDeleter destroy);
// DeleteListWith for elements of plain memory (MemFree).
void DeletePlainList(CountedList* list);

// Checks the tree's shape for tests: all leaves at one depth, 6 to 12 slots
// in every node but the root, each count equal to its subtree's size. Returns
// null when sound, else a static text naming the first fault.
const char* CheckCountedList(const CountedList& list);
