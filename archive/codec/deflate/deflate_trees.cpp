#include "archive/codec/deflate/deflate_trees.h"

#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/codec/deflate/deflate_tables.h"

TreeEntry g_StaticLiteralTree[288];
TreeEntry g_StaticDistanceTree[30];

namespace {

bool BuildStaticTrees() {
    uint16_t counts[kTreeMaxLength + 1] = {};
    for (int32_t s = 0; s < kDeflateFixedLiteralCodes; ++s) {
        int32_t length = DeflateFixedLiteralLength(s);
        g_StaticLiteralTree[s].parentOrLength = static_cast<uint16_t>(length);
        ++counts[length];
    }
    AssignCanonicalCodes(g_StaticLiteralTree, kDeflateFixedLiteralCodes - 1, counts, true);
    for (int32_t d = 0; d < kDeflateDistanceTreeCodes; ++d) {
        g_StaticDistanceTree[d].parentOrLength = kDeflateFixedDistanceLength;
        g_StaticDistanceTree[d].freqOrCode =
            static_cast<uint16_t>(ReverseBits(static_cast<uint32_t>(d), kDeflateFixedDistanceLength));
    }
    return true;
}

} // namespace

void InitStaticDeflateTrees() {
    // A function-local static is initialised once, even when threads race.
    static const bool built = BuildStaticTrees();
    (void)built;
}

bool TreeBuilder::Smaller(const TreeEntry* tree, int32_t a, int32_t b) const {
    return tree[a].freqOrCode < tree[b].freqOrCode ||
           (tree[a].freqOrCode == tree[b].freqOrCode && depth_[a] <= depth_[b]);
}

void TreeBuilder::SiftDown(const TreeEntry* tree, int32_t k) {
    int32_t v = heap_[k];
    int32_t j = k << 1;
    while (j <= heapLen_) {
        if (j < heapLen_ && Smaller(tree, heap_[j + 1], heap_[j])) ++j;
        if (Smaller(tree, v, heap_[j])) break;
        heap_[k] = heap_[j];
        k = j;
        j <<= 1;
    }
    heap_[k] = v;
}

int32_t TreeBuilder::Build(TreeEntry* tree, const TreeParams& params, bool reverse, int64_t* optimalBits,
                           int64_t* fixedBits) {
    const int32_t elements = params.elements;
    heapLen_ = 0;
    heapMax_ = kTreeHeapEntries;
    int32_t maxCode = -1;
    for (int32_t s = 0; s < elements; ++s) {
        if (tree[s].freqOrCode != 0) {
            heap_[++heapLen_] = s;
            maxCode = s;
            depth_[s] = 0;
        } else {
            tree[s].parentOrLength = 0;
        }
    }
    // A decoder needs at least two codes, so a tree of one (or no) symbol
    // gets dummies that cost nothing in the size estimates.
    while (heapLen_ < 2) {
        int32_t node = maxCode < 2 ? ++maxCode : 0;
        heap_[++heapLen_] = node;
        tree[node].freqOrCode = 1;
        depth_[node] = 0;
        *optimalBits -= 1;
        if (params.fixedTree != nullptr) *fixedBits -= params.fixedTree[node].parentOrLength;
    }
    for (int32_t k = heapLen_ / 2; k >= 1; --k) SiftDown(tree, k);

    // Combine the two rarest nodes until one is left; the order of the
    // combined nodes is kept at the top of heap_ for the length repair.
    int32_t node = elements;
    do {
        int32_t n = heap_[1];
        heap_[1] = heap_[heapLen_--];
        SiftDown(tree, 1);
        int32_t m = heap_[1];
        heap_[--heapMax_] = n;
        heap_[--heapMax_] = m;
        tree[node].freqOrCode = static_cast<uint16_t>(tree[n].freqOrCode + tree[m].freqOrCode);
        depth_[node] = static_cast<uint8_t>((depth_[n] >= depth_[m] ? depth_[n] : depth_[m]) + 1);
        tree[n].parentOrLength = tree[m].parentOrLength = static_cast<uint16_t>(node);
        heap_[1] = node++;
        SiftDown(tree, 1);
    } while (heapLen_ >= 2);
    heap_[--heapMax_] = heap_[1];

    GenerateBitLengths(tree, params, optimalBits, fixedBits);
    AssignCanonicalCodes(tree, maxCode, lengthCounts_, reverse);
    return maxCode;
}

void TreeBuilder::GenerateBitLengths(TreeEntry* tree, const TreeParams& params, int64_t* optimalBits,
                                     int64_t* fixedBits) {
    const int32_t limit = params.maxLength;
    for (int32_t bits = 0; bits <= kTreeMaxLength; ++bits) lengthCounts_[bits] = 0;

    // Parents come before their children in the recorded order, so each
    // node's length is its parent's plus one; the parent link is replaced
    // by the length as it is read.
    tree[heap_[heapMax_]].parentOrLength = 0;
    int32_t overflow = 0;
    for (int32_t h = heapMax_ + 1; h < kTreeHeapEntries; ++h) {
        int32_t n = heap_[h];
        int32_t bits = tree[tree[n].parentOrLength].parentOrLength + 1;
        if (bits > limit) {
            bits = limit;
            ++overflow;
        }
        tree[n].parentOrLength = static_cast<uint16_t>(bits);
        if (n >= params.elements) continue; // an internal node
        ++lengthCounts_[bits];
        int32_t extra = (params.extras != nullptr && n >= params.extraBase) ? params.extras[n - params.extraBase] : 0;
        int64_t freq = tree[n].freqOrCode;
        *optimalBits += freq * (bits + extra);
        if (params.fixedTree != nullptr) *fixedBits += freq * (params.fixedTree[n].parentOrLength + extra);
    }
    if (overflow == 0) return;

    // Each step moves a leaf from the deepest level that has room below the
    // limit one level down, pairing it with an overflowing leaf: two
    // overflows fewer.
    do {
        int32_t bits = limit - 1;
        while (lengthCounts_[bits] == 0) --bits;
        --lengthCounts_[bits];
        lengthCounts_[bits + 1] = static_cast<uint16_t>(lengthCounts_[bits + 1] + 2);
        --lengthCounts_[limit];
        overflow -= 2;
    } while (overflow > 0);

    // Hand the corrected lengths out again, the longest to the rarest leaves
    // (the ones combined first).
    int32_t h = kTreeHeapEntries;
    for (int32_t bits = limit; bits != 0; --bits) {
        int32_t n = lengthCounts_[bits];
        while (n != 0) {
            int32_t m = heap_[--h];
            if (m >= params.elements) continue;
            if (tree[m].parentOrLength != bits) {
                *optimalBits += (static_cast<int64_t>(bits) - tree[m].parentOrLength) * tree[m].freqOrCode;
                tree[m].parentOrLength = static_cast<uint16_t>(bits);
            }
            --n;
        }
    }
}
