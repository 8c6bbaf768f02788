#include "archive/codec/lzh/lha_lh1.h"

#include <cstring>

namespace {

// The root's count at which the tree is rebuilt with halved counts, so that
// counts (and their sums) stay far below the sentinel.
constexpr uint32_t kRebuildCount = 0x8000;
constexpr uint16_t kSentinelCount = 0xFFFF;
// A match of symbol s copies s - kLengthBias bytes (3 to 60).
constexpr int32_t kLengthBias = 253;
constexpr int32_t kLiteralSymbols = 256;
// The history the coder saw before the member: spaces just in front of the
// first output byte (the rest of its 4 KB ring was zeros).
constexpr int32_t kPresetSpaces = 4036;
constexpr int32_t kPeekBits = 16;

// The fixed code of a position's upper six bits, indexed by the next eight
// bits: the code's length and the upper bits it stands for.
struct PositionCodes {
    uint8_t upper[256];
    uint8_t length[256];
};

constexpr PositionCodes MakePositionCodes() {
    // For each code length, how many upper values have it (64 values, in
    // ascending order, filling the 256 entries exactly).
    constexpr int32_t kLengthCounts[][2] = {{3, 1}, {4, 3}, {5, 8}, {6, 12}, {7, 24}, {8, 16}};
    PositionCodes codes{};
    int32_t index = 0;
    int32_t upper = 0;
    for (const auto& entry : kLengthCounts) {
        for (int32_t value = 0; value < entry[1]; ++value, ++upper) {
            for (int32_t repeat = 0; repeat < (1 << (8 - entry[0])); ++repeat, ++index) {
                codes.upper[index] = static_cast<uint8_t>(upper);
                codes.length[index] = static_cast<uint8_t>(entry[0]);
            }
        }
    }
    return codes;
}

constexpr PositionCodes kPositionCodes = MakePositionCodes();
static_assert(kPositionCodes.upper[255] == 63 && kPositionCodes.length[255] == 8, "position codes fill 256 entries");
static_assert(kPositionCodes.length[31] == 3 && kPositionCodes.length[32] == 4, "one 3-bit code");

// Points both children of the node at `node` (a leaf's one child) back to it.
void LinkChildren(AdaptiveHuffman& tree, int32_t node) {
    int32_t child = tree.child[node];
    tree.parent[child] = static_cast<uint16_t>(node);
    if (child < kLh1Nodes) tree.parent[child + 1] = static_cast<uint16_t>(node);
}

}  // namespace

void StartAdaptiveHuffman(AdaptiveHuffman& tree) {
    for (int32_t i = 0; i < kLh1Symbols; ++i) {
        tree.freq[i] = 1;
        tree.child[i] = static_cast<uint16_t>(i + kLh1Nodes);
        tree.parent[i + kLh1Nodes] = static_cast<uint16_t>(i);
    }
    for (int32_t left = 0, node = kLh1Symbols; node <= kLh1Root; left += 2, ++node) {
        tree.freq[node] = static_cast<uint16_t>(tree.freq[left] + tree.freq[left + 1]);
        tree.child[node] = static_cast<uint16_t>(left);
        tree.parent[left] = tree.parent[left + 1] = static_cast<uint16_t>(node);
    }
    tree.freq[kLh1Nodes] = kSentinelCount;
    tree.parent[kLh1Root] = 0;
}

void RebuildAdaptiveHuffman(AdaptiveHuffman& tree) {
    // The leaves, in their order, move to the front with halved counts.
    int32_t leaves = 0;
    for (int32_t node = 0; node < kLh1Nodes; ++node) {
        if (tree.child[node] >= kLh1Nodes) {
            tree.freq[leaves] = static_cast<uint16_t>((tree.freq[node] + 1u) / 2u);
            tree.child[leaves] = tree.child[node];
            ++leaves;
        }
    }
    // Each new node joins the next two and goes behind every node whose
    // count is not greater, which keeps the order by count.
    for (int32_t left = 0, node = kLh1Symbols; node < kLh1Nodes; left += 2, ++node) {
        uint16_t count = static_cast<uint16_t>(tree.freq[left] + tree.freq[left + 1]);
        int32_t at = node - 1;
        while (count < tree.freq[at]) --at;
        ++at;
        size_t moved = static_cast<size_t>(node - at);
        std::memmove(&tree.freq[at + 1], &tree.freq[at], moved * sizeof tree.freq[0]);
        std::memmove(&tree.child[at + 1], &tree.child[at], moved * sizeof tree.child[0]);
        tree.freq[at] = count;
        tree.child[at] = static_cast<uint16_t>(left);
    }
    for (int32_t node = 0; node < kLh1Nodes; ++node) LinkChildren(tree, node);
}

void UpdateAdaptiveHuffman(AdaptiveHuffman& tree, int32_t symbol) {
    if (tree.freq[kLh1Root] >= kRebuildCount) RebuildAdaptiveHuffman(tree);
    int32_t node = tree.parent[symbol + kLh1Nodes];
    do {
        uint32_t count = ++tree.freq[node];
        if (count > tree.freq[node + 1]) {
            // The last node still counted below the new count takes this
            // node's place; the sentinel ends the walk.
            int32_t swap = node + 1;
            while (count > tree.freq[++swap]) {
            }
            --swap;
            tree.freq[node] = tree.freq[swap];
            tree.freq[swap] = static_cast<uint16_t>(count);
            uint16_t mine = tree.child[node];
            tree.child[node] = tree.child[swap];
            tree.child[swap] = mine;
            LinkChildren(tree, node);
            LinkChildren(tree, swap);
            node = swap;
        }
        node = tree.parent[node];
    } while (node != 0);
}

int32_t DecodeAdaptiveSymbol(DecodeMachine& m, AdaptiveHuffman& tree) {
    // Walks up to 16 levels per peek; a deeper leaf takes another peek.
    int32_t node = tree.child[kLh1Root];
    while (node < kLh1Nodes) {
        uint32_t bits = m.PeekBits(kPeekBits);
        int32_t used = 0;
        while (node < kLh1Nodes && used < kPeekBits) {
            node = tree.child[node + ((bits >> (kPeekBits - 1 - used)) & 1u)];
            ++used;
        }
        m.SkipBits(used);
        if (!m.Running()) return 0;
    }
    int32_t symbol = node - kLh1Nodes;
    UpdateAdaptiveHuffman(tree, symbol);
    return symbol;
}

uint32_t DecodeLh1Position(DecodeMachine& m) {
    uint32_t first = m.GetBits(8);
    int32_t more = kPositionCodes.length[first] - 2;
    uint32_t low = ((first << more) | m.GetBits(more)) & 0x3Fu;
    return static_cast<uint32_t>(kPositionCodes.upper[first]) << 6 | low;
}

int32_t DecodeLh1(DecodeMachine& m, AdaptiveHuffman& tree, int64_t size, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();
    m.ClearWindow();
    std::memset(m.Window() + kDecodeWindowSize - kPresetSpaces, ' ', kPresetSpaces);
    StartAdaptiveHuffman(tree);
    while (m.Running()) {
        int32_t symbol = DecodeAdaptiveSymbol(m, tree);
        if (!m.Running()) break;
        if (symbol < kLiteralSymbols) {
            m.PutByte(static_cast<uint8_t>(symbol));
            continue;
        }
        uint32_t position = DecodeLh1Position(m);
        if (m.Running()) m.CopyMatch(position + 1, static_cast<uint32_t>(symbol - kLengthBias));
    }
    return m.Result();
}
