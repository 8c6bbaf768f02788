#pragma once
#include <cstdint>

#include "archive/codec/decode_machine.h"
// Decoder of -lh1- members: an adaptive Huffman code over 256 literals and 58
// match lengths (3-60) whose tree follows the symbol counts as it decodes,
// and 12-bit positions into a 4 KB history whose upper six bits have a fixed
// code of 3 to 8 bits.

constexpr int32_t kLh1Symbols = 314;
constexpr int32_t kLh1Nodes = 2 * kLh1Symbols - 1; // leaves and internal nodes
constexpr int32_t kLh1Root = kLh1Nodes - 1;

// The adaptive tree, allocated by the caller and reusable. Nodes are kept in
// order of frequency; a child at or above kLh1Nodes is a leaf (symbol =
// child - kLh1Nodes), any other child is the left one of two adjacent nodes.
struct AdaptiveHuffman {
    uint16_t freq[kLh1Nodes + 1]; // the entry behind the root is a sentinel
    uint16_t child[kLh1Nodes];
    uint16_t parent[kLh1Nodes + kLh1Symbols]; // leaves' parents behind the nodes'
};

// Every symbol with count 1, internal nodes paired from the left.
void StartAdaptiveHuffman(AdaptiveHuffman& tree);
// Halves every leaf count (rounding up) and rebuilds the nodes from them.
void RebuildAdaptiveHuffman(AdaptiveHuffman& tree);
// Counts one more `symbol`, moving nodes so the order by count holds.
void UpdateAdaptiveHuffman(AdaptiveHuffman& tree, int32_t symbol);
// The next symbol (0-313) from the machine's bits; the tree is updated.
int32_t DecodeAdaptiveSymbol(DecodeMachine& m, AdaptiveHuffman& tree);
// The next 12-bit match position (distance - 1).
uint32_t DecodeLh1Position(DecodeMachine& m);

// Decodes an -lh1- member of `size` bytes from the machine's current input
// (just after BeginInput; the reader is switched to MSB-first) to sink. The
// window is cleared and its last 4036 bytes hold spaces before the member
// starts. The packed data must end with the output (fewer than 9 bits
// left). Returns kCodecComplete, kCodecDamaged or kCodecWriteFailed.
int32_t DecodeLh1(DecodeMachine& m, AdaptiveHuffman& tree, int64_t size, DecodedSink* sink);
