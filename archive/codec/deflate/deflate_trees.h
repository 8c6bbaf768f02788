#pragma once
#include <cstdint>

#include "archive/codec/huffman_table.h"
// Length-limited Huffman trees for the encoders: a heap of the used symbols
// ordered by frequency (the shallower subtree first on equal frequencies),
// combined pairwise; lengths above the limit are repaired by moving leaves
// down from the deepest non-full level; codes are canonical. Built for up to
// 510 symbols, so the LZH-family encoders can share it.

constexpr int32_t kDeflateLiteralTreeCodes = 286;
constexpr int32_t kDeflateDistanceTreeCodes = 30;
constexpr int32_t kDeflateBitLengthTreeCodes = 19;
constexpr int32_t kTreeMaxSymbols = 510;
constexpr int32_t kTreeHeapEntries = 2 * kTreeMaxSymbols + 1;
constexpr int32_t kTreeMaxLength = 16;

// The fixed trees of deflate (codes already bit-reversed), built by
// InitStaticDeflateTrees (deflate_encoder.h).
extern TreeEntry g_StaticLiteralTree[288];
extern TreeEntry g_StaticDistanceTree[30];

// What a tree is built from. tree[0..elements) holds the frequencies on
// entry and the codes and lengths on return; the tree array needs
// 2 * elements + 1 entries (internal nodes follow the leaves).
struct TreeParams {
    const TreeEntry* fixedTree; // lengths of the fixed code, or null
    const uint8_t* extras;      // extra bits of symbols extraBase.., or null
    int32_t extraBase;
    int32_t elements;
    int32_t maxLength; // at most kTreeMaxLength
};

class TreeBuilder {
public:
    // Builds the lengths and canonical codes (bit-reversed when reverse) of
    // tree. A tree always gets at least two codes: missing ones are added
    // with frequency 1. Adds frequency * (length + extra bits) to
    // *optimalBits and, with a fixed tree, to *fixedBits (the added codes do
    // not count). Returns the largest symbol with a non-zero frequency (or
    // an added one).
    int32_t Build(TreeEntry* tree, const TreeParams& params, bool reverse, int64_t* optimalBits, int64_t* fixedBits);

private:
    bool Smaller(const TreeEntry* tree, int32_t a, int32_t b) const;
    void SiftDown(const TreeEntry* tree, int32_t k);
    void GenerateBitLengths(TreeEntry* tree, const TreeParams& params, int64_t* optimalBits, int64_t* fixedBits);

    int32_t heap_[kTreeHeapEntries];
    int32_t heapLen_ = 0;
    int32_t heapMax_ = 0;
    uint8_t depth_[kTreeHeapEntries];
    uint16_t lengthCounts_[kTreeMaxLength + 1];
};
