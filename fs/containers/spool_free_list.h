#pragma once
#include <cstdint>
// The free regions of the spool file: (offset, length) pairs sorted by
// offset, held in a ring of nodes of at most 64 pairs. Regions that touch
// are always merged into one; a full node splits in two when a pair joins
// it, and a node that shrinks joins a neighbour, so the list stays short.
// The list only does arithmetic on regions: it never touches the file, so
// the spool store decides what a region means.

// A stretch of the spool file. Offsets and lengths are 64-bit: one spool
// can hold an archive member of several GiB.
struct SpoolRegion {
    int64_t offset;
    int64_t length;
};

constexpr int32_t kSpoolFreeNodePairs = 64;
// A full node keeps this many pairs when it splits; the new node after it
// takes the rest, one more than this.
constexpr int32_t kSpoolFreeSplitKeep = 32;

struct SpoolFreeLink {
    SpoolFreeLink* next;
    SpoolFreeLink* previous;
};

struct SpoolFreeNode : SpoolFreeLink {
    int32_t count;
    SpoolRegion pairs[kSpoolFreeNodePairs];
};

// One pair of one node; node null stands for no pair (the file end).
struct SpoolFreeCursor {
    SpoolFreeNode* node;
    int32_t index;
};

class SpoolFreeList {
public:
    SpoolFreeList() = default;
    SpoolFreeList(const SpoolFreeList&) = delete;
    SpoolFreeList& operator=(const SpoolFreeList&) = delete;

    // Init makes the list empty; call it before any other member (a global
    // list is zero until then). Clear deletes every node.
    void Init();
    void Clear();

    bool IsEmpty() const { return head_.next == &head_; }
    // The nodes in offset order; null past the last.
    SpoolFreeNode* FirstNode() const;
    SpoolFreeNode* NextNode(const SpoolFreeNode* node) const;
    SpoolFreeNode* LastNode() const;
    int32_t NodeCount() const;
    int32_t RegionCount() const;

    // The lowest free pair, and the pair after a cursor; node null when
    // there is none.
    SpoolFreeCursor First() const;
    SpoolFreeCursor Next(SpoolFreeCursor cursor) const;

    // Gives a region back and merges it with the regions it touches.
    // 0 (nothing changed) for an empty or negative region or one that
    // overlaps a free region: freeing the same space twice would later hand
    // it to two spools.
    int FreeSpoolExtent(int64_t offset, int64_t length);

    // A spool has been written into the free pairs up to the cursor: the
    // pairs before it are used up, and the cursor's pair loses size bytes at
    // its start (all of it when size reaches its length).
    void ConsumeUpTo(SpoolFreeCursor cursor, int64_t size);

    // When the highest free region ends exactly at end it is removed and its
    // offset stored in *newEnd: 1. Else 0.
    int TakeRegionEndingAt(int64_t end, int64_t* newEnd);

private:
    SpoolFreeNode* NodeOf(SpoolFreeLink* link) const;
    SpoolFreeNode* NewNodeAfter(SpoolFreeLink* link);
    void DeleteNode(SpoolFreeNode* node);
    // Inserts a pair at index; a full node splits into 32 and 33 pairs.
    void InsertPair(SpoolFreeNode* node, int32_t index, SpoolRegion region);
    void RemovePair(SpoolFreeNode* node, int32_t index);
    // Moves every pair of from to the end of into and deletes from.
    void AppendNode(SpoolFreeNode* into, SpoolFreeNode* from);
    // A node that fell below 32 pairs joins its preceding node, else takes
    // in its following node, when the two hold at most 64 pairs together;
    // an empty node is deleted.
    void MergeSmallNode(SpoolFreeNode* node);

    SpoolFreeLink head_;
};
