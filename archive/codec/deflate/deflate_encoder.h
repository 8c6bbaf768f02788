#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/crc.h"
#include "archive/codec/deflate/deflate_trees.h"
// The deflate compressor: lazy LZ77 matching over a 64 KB window (two halves
// of 32 KB that slide), a 15-bit hash of three bytes with chained previous
// positions, and blocks that are stored, fixed or dynamic, whichever is the
// smallest. One configuration only.
//
// The encoder object holds everything a run works in: the window, the hash
// chains, the tallied symbols, the trees, the heap, the bit buffer and the
// match search's own indexes (about 720 KB in all). It is allocated once and
// reused, so a run allocates nothing.

constexpr int32_t kDeflateWindowBytes = 0x10000;
constexpr int32_t kDeflateHashEntries = 0x8000;
constexpr int32_t kDeflateSymbolEntries = 0x8000;
constexpr int32_t kDeflateLiteralBytes = 0x10000;
// Packed bytes collected before each write to the sink.
constexpr int32_t kDeflateOutBufferBytes = 1024;

// Builds the fixed literal/length and distance trees (idempotent and
// thread-safe; Deflate calls it as well).
void InitStaticDeflateTrees();

class DeflateEncoder {
public:
    DeflateEncoder();

    // Compresses `size` bytes read from source into one deflate stream
    // written to sink (whole, including the last partial byte). Returns
    // kCodecComplete, kCodecWriteFailed (the sink refused bytes) or
    // kCodecDamaged (the source failed or ended before `size` bytes).
    // sink->YieldPoint() is called every 1024 symbols.
    int32_t Deflate(UnpackedSource* source, int64_t size, PackedSink* sink);

    // Packed bytes written by the last run.
    int64_t PackedBytes() const { return packedBytes_; }
    // CRC-32 of the source bytes read by the last run.
    uint32_t SourceCrc() const { return crc_.Get(); }

private:
    // Match finding and the main loop.
    void Run();
    uint32_t InsertString(int32_t pos);
    int32_t LongestMatch(uint32_t candidate, int32_t best);
    int32_t FirstTripleMatch(uint32_t candidate, int32_t best, int32_t chain, uint32_t limit);
    void SlideWindow();
    void ClearWindowTail(int32_t from);
    int32_t ReadSource(uint8_t* into, int32_t count);
    bool TallyLiteral(uint8_t literal);
    bool TallyMatch(uint32_t distance, int32_t length);
    bool CheckBlockEnd();
    bool CheckBlockEndAtYield();

    // Blocks.
    void InitBlock();
    void FlushBlock(int32_t blockStart, int32_t storedLength, bool last);
    void CompressBlock(const TreeEntry* literalTree, const TreeEntry* distanceTree);
    int32_t BuildBitLengthTree(int32_t maxLiteral, int32_t maxDistance);
    void CodeLengthRuns(const TreeEntry* tree, int32_t maxCode, bool send);
    void EmitCodeLength(int32_t code, uint32_t repeat, bool send);
    void SendAllTrees(int32_t literalCodes, int32_t distanceCodes, int32_t bitLengthCodes);

    // Bit output.
    void SendBits(uint32_t value, int32_t count);
    void AlignToByte();
    void WriteAligned(const uint8_t* bytes, int32_t count);
    void FinishOutput();
    void WriteOut();

    // The buffers of a run; their contents from an earlier run never matter.
    struct Buffers {
        uint8_t window[kDeflateWindowBytes];      // the input, two halves of 0x8000
        uint16_t chain[kDeflateHashEntries];      // previous-position links
        uint16_t heads[kDeflateHashEntries];      // hash heads
        uint16_t distances[kDeflateSymbolEntries]; // tallied distances - 1 (0xFFFF: a literal)
        uint8_t literals[kDeflateLiteralBytes];   // tallied literals or match lengths - 3
    };
    Buffers buf_;
    UnpackedSource* source_ = nullptr;
    PackedSink* sink_ = nullptr;
    int32_t result_ = kCodecRunning;
    Crc32 crc_;
    int64_t sourceRemaining_ = 0;
    int64_t packedBytes_ = 0;

    // Window state.
    int32_t cur_ = 0;
    int32_t lookahead_ = 0;
    uint32_t hash_ = 0;
    int32_t matchStart_ = 0;

    // Two more indexes over the window let the match search skip the
    // candidates that cannot beat the best match so far: chains of the
    // positions whose next four bytes hash alike, chains of those whose
    // next six bytes hash alike, and each position's rank in its three-byte
    // chain, from which the search tells whether a candidate lies within
    // the part of that chain it may walk. Positions follow the rules of
    // heads and chain (0: none; lowered when the window slides).
    struct PositionLinks {
        uint16_t quad; // previous position with the same four-byte hash
        uint16_t wide; // previous position with the same six-byte hash
        uint16_t rank; // insertions into the position's three-byte chain
    };
    PositionLinks links_[kDeflateHashEntries];
    uint16_t quadHeads_[kDeflateHashEntries];
    uint16_t wideHeads_[kDeflateHashEntries];
    uint16_t tripleCounts_[kDeflateHashEntries];

    // Tallied symbols of the current block.
    int32_t symbols_ = 0;
    int32_t matches_ = 0;
    int64_t matchBytes_ = 0;

    // Trees and their construction state.
    TreeBuilder trees_;
    TreeEntry literalTree_[2 * kDeflateLiteralTreeCodes + 1];
    TreeEntry distanceTree_[2 * kDeflateDistanceTreeCodes + 1];
    TreeEntry bitLengthTree_[2 * kDeflateBitLengthTreeCodes + 1];
    int64_t optimalBits_ = 0;
    int64_t fixedBits_ = 0;

    // Bit output: whole bytes collect in out_, bits not yet a byte in bits_.
    uint64_t bits_ = 0;
    int32_t bitCount_ = 0;
    int32_t outUsed_ = 0;
    uint8_t out_[kDeflateOutBufferBytes + 16];
};
