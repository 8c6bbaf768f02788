/*
 * Keeps the sorted free regions on a circular doubly linked list whose head is a bare link without
 * pairs, so linking and unlinking need no special case at either end. Freeing a region finds its
 * place, rejects overlap, and then extends a neighbour, closes a gap or inserts a pair. Consuming
 * trims the list from its low end, and taking the tail trims it from its high end. Between public
 * calls no node stays empty, and the searches rely on this when they read a node's last pair. Any
 * change may delete or refill nodes, so a cursor or node pointer obtained earlier may no longer be
 * valid.
 */
#include "fs/containers/spool_free_list.h"

#include <cstdint>
#include <cstring>

namespace {

int64_t EndOf(const SpoolRegion& region) { return region.offset + region.length; }

}  // namespace

void SpoolFreeList::Init() {
    head_.next = &head_;
    head_.previous = &head_;
}

void SpoolFreeList::Clear() {
    while (!IsEmpty()) DeleteNode(NodeOf(head_.next));
}

// The head has no pairs, so reaching it in either direction must become null before anything casts
// it to a node.
SpoolFreeNode* SpoolFreeList::NodeOf(SpoolFreeLink* link) const {
    return link == &head_ ? nullptr : static_cast<SpoolFreeNode*>(link);
}

SpoolFreeNode* SpoolFreeList::FirstNode() const { return NodeOf(head_.next); }

SpoolFreeNode* SpoolFreeList::NextNode(const SpoolFreeNode* node) const { return NodeOf(node->next); }

SpoolFreeNode* SpoolFreeList::LastNode() const { return NodeOf(head_.previous); }

int32_t SpoolFreeList::NodeCount() const {
    int32_t count = 0;
    for (SpoolFreeNode* node = FirstNode(); node; node = NextNode(node)) ++count;
    return count;
}

int32_t SpoolFreeList::RegionCount() const {
    int32_t count = 0;
    for (SpoolFreeNode* node = FirstNode(); node; node = NextNode(node)) count += node->count;
    return count;
}

SpoolFreeCursor SpoolFreeList::First() const { return SpoolFreeCursor{FirstNode(), 0}; }

SpoolFreeCursor SpoolFreeList::Next(SpoolFreeCursor cursor) const {
    if (!cursor.node) return cursor;
    if (cursor.index + 1 < cursor.node->count) return SpoolFreeCursor{cursor.node, cursor.index + 1};
    return SpoolFreeCursor{NextNode(cursor.node), 0};
}

SpoolFreeNode* SpoolFreeList::NewNodeAfter(SpoolFreeLink* link) {
    SpoolFreeNode* node = new SpoolFreeNode;
    node->count = 0;
    node->previous = link;
    node->next = link->next;
    link->next->previous = node;
    link->next = node;
    return node;
}

// The caller must have read the node's links beforehand, since the node is gone on return.
void SpoolFreeList::DeleteNode(SpoolFreeNode* node) {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    delete node;
}

// The caller picks an index from 0 to count that keeps the offsets sorted; nothing is checked or
// merged here.
void SpoolFreeList::InsertPair(SpoolFreeNode* node, int32_t index, SpoolRegion region) {
    if (node->count < kSpoolFreeNodePairs) {
        std::memmove(&node->pairs[index + 1], &node->pairs[index],
                     sizeof(SpoolRegion) * static_cast<size_t>(node->count - index));
        node->pairs[index] = region;
        ++node->count;
        return;
    }
    // The 65 pairs in order: the first 32 stay, the other 33 go to a new node.
    SpoolRegion all[kSpoolFreeNodePairs + 1];
    // With index 40, old pairs 0 to 39 keep their places, the new one becomes 40 and old 40 to 63
    // become 41 to 64. The new node starts at 32, so the new pair lands there at index 8.
    std::memcpy(all, node->pairs, sizeof(SpoolRegion) * static_cast<size_t>(index));
    all[index] = region;
    std::memcpy(&all[index + 1], &node->pairs[index],
                sizeof(SpoolRegion) * static_cast<size_t>(kSpoolFreeNodePairs - index));
    SpoolFreeNode* after = NewNodeAfter(node);
    const int32_t moved = kSpoolFreeNodePairs + 1 - kSpoolFreeSplitKeep;
    std::memcpy(node->pairs, all, sizeof(SpoolRegion) * kSpoolFreeSplitKeep);
    node->count = kSpoolFreeSplitKeep;
    std::memcpy(after->pairs, &all[kSpoolFreeSplitKeep], sizeof(SpoolRegion) * static_cast<size_t>(moved));
    after->count = moved;
}

void SpoolFreeList::RemovePair(SpoolFreeNode* node, int32_t index) {
    std::memmove(&node->pairs[index], &node->pairs[index + 1],
                 sizeof(SpoolRegion) * static_cast<size_t>(node->count - index - 1));
    --node->count;
}

// The pairs of from must all lie above those of into, and the counts must total at most 64, as
// neither is checked here.
void SpoolFreeList::AppendNode(SpoolFreeNode* into, SpoolFreeNode* from) {
    std::memcpy(&into->pairs[into->count], from->pairs, sizeof(SpoolRegion) * static_cast<size_t>(from->count));
    into->count += from->count;
    DeleteNode(from);
}

// The node may be deleted here, so callers must not use it afterwards. For example, 31 pairs join
// a neighbour of 33, but not one of 34.
void SpoolFreeList::MergeSmallNode(SpoolFreeNode* node) {
    if (node->count >= kSpoolFreeSplitKeep) return;
    if (node->count == 0) {
        DeleteNode(node);
        return;
    }
    SpoolFreeNode* before = NodeOf(node->previous);
    if (before && before->count + node->count <= kSpoolFreeNodePairs) {
        AppendNode(before, node);
        return;
    }
    SpoolFreeNode* after = NextNode(node);
    if (after && node->count + after->count <= kSpoolFreeNodePairs) AppendNode(node, after);
}

int SpoolFreeList::FreeSpoolExtent(int64_t offset, int64_t length) {
    // The last test compares without adding, so the sum below cannot overflow.
    if (offset < 0 || length <= 0 || offset > INT64_MAX - length) return 0;
    const int64_t end = offset + length;
    // Nodes whose last pair starts at or below the region lie wholly before it.
    SpoolFreeNode* node = FirstNode();
    while (node && node->pairs[node->count - 1].offset <= offset) node = NextNode(node);

    // Every free region starts at or below the new one, so only the highest can touch or overlap
    // it.
    if (!node) {
        SpoolFreeNode* last = LastNode();
        if (!last) {
            InsertPair(NewNodeAfter(&head_), 0, SpoolRegion{offset, length});
            return 1;
        }
        SpoolRegion& tail = last->pairs[last->count - 1];
        if (EndOf(tail) > offset) return 0;
        if (EndOf(tail) == offset) {
            tail.length += length;
        } else {
            InsertPair(last, last->count, SpoolRegion{offset, length});
        }
        return 1;
    }

    int32_t index = 0;
    while (node->pairs[index].offset <= offset) ++index;
    // As the list is sorted and free of overlaps, checking the two nearest pairs is enough; the
    // lower one may be in the preceding node.
    SpoolRegion& above = node->pairs[index];
    SpoolRegion* below = nullptr;
    if (index > 0) {
        below = &node->pairs[index - 1];
    } else if (SpoolFreeNode* before = NodeOf(node->previous)) {
        below = &before->pairs[before->count - 1];
    }
    if (end > above.offset || (below && EndOf(*below) > offset)) return 0;

    const bool touchesBelow = below && EndOf(*below) == offset;
    // With (0,10) and (20,10) free, freeing (10,10) touches both: the lower pair becomes (0,30)
    // and the upper one is removed.
    if (end == above.offset) {
        if (touchesBelow) {
            // The region closes the gap: the lower pair takes both.
            below->length += length + above.length;
            RemovePair(node, index);
            MergeSmallNode(node);
        } else {
            // Moving the start down keeps the order, because the pair below ends before the new
            // offset.
            above.offset = offset;
            above.length += length;
        }
    } else if (touchesBelow) {
        below->length += length;
    } else {
        InsertPair(node, index, SpoolRegion{offset, length});
    }
    return 1;
}

void SpoolFreeList::ConsumeUpTo(SpoolFreeCursor cursor, int64_t size) {
    if (!cursor.node) {
        Clear();
        return;
    }
    while (FirstNode() && FirstNode() != cursor.node) DeleteNode(FirstNode());
    SpoolFreeNode* node = cursor.node;
    SpoolRegion& pair = node->pairs[cursor.index];
    int32_t used = cursor.index;
    // With the cursor on (100,50), size 20 leaves (120,30), while size 50 drops the pair too. A
    // size of zero or less leaves it whole.
    if (size >= pair.length) {
        ++used;
    } else if (size > 0) {
        pair.offset += size;
        pair.length -= size;
    }
    std::memmove(&node->pairs[0], &node->pairs[used], sizeof(SpoolRegion) * static_cast<size_t>(node->count - used));
    node->count -= used;
    if (node->count == 0) {
        DeleteNode(node);
        return;
    }
    // This node is now the first, so only the following one can be joined.
    SpoolFreeNode* after = NextNode(node);
    if (after && node->count + after->count <= kSpoolFreeNodePairs) AppendNode(node, after);
}

int SpoolFreeList::TakeRegionEndingAt(int64_t end, int64_t* newEnd) {
    SpoolFreeNode* last = LastNode();
    if (!last) return 0;
    const SpoolRegion& tail = last->pairs[last->count - 1];
    if (EndOf(tail) != end) return 0;
    *newEnd = tail.offset;
    // Touching regions are already merged, so the next highest cannot end at the new end and one
    // call is enough.
    RemovePair(last, last->count - 1);
    MergeSmallNode(last);
    return 1;
}
