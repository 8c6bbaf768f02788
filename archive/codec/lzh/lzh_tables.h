#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/decode_machine.h"
#include "archive/codec/deflate/deflate_trees.h"
// The static-Huffman block format shared by the LHA methods -lh4- to -lh7-
// and by ARJ (and RAR's bit writer): the readers of a block's three code
// tables (the pre-tree, the literal/length lengths coded through it, the
// position codes) and the encoder's back end that tallies symbols, builds
// length-limited trees and writes whole blocks MSB-first.
//
// A table count of 0 sends a single symbol that decodes without bits; that
// symbol is checked against the table's code count like any other, so a
// damaged count can never name a length above 16, a match length past 256
// or a distance past the window.

constexpr int32_t kLzhLiteralCodes = 510; // 256 literals and 254 match lengths
constexpr int32_t kLzhPreTreeCodes = 19;
constexpr int32_t kLzhPreTreeCountBits = 5;
constexpr int32_t kLzhLiteralCountBits = 9;
// The pre-tree sends a 2-bit run of zero lengths after its third length.
constexpr int32_t kLzhPreTreeSpecial = 3;
constexpr int32_t kLzhNoSpecial = -1;
constexpr int32_t kLzhMaxPositionCodes = 17;
constexpr int32_t kLzhMinMatch = 3;
constexpr int32_t kLzhMaxMatch = 256;
constexpr int32_t kLzhBlockCountBits = 16;
// First-level bits of the decode tables: the pre-tree's and the position
// codes', and the literal/length codes'.
constexpr int32_t kLzhPtTableBits = 7;
constexpr int32_t kLzhLiteralTableBits = 9;

// Reads the pre-tree or the position-code lengths (n codes, the count in
// countBits bits; special: index after which a 2-bit zero run follows, or
// kLzhNoSpecial) and builds their table into the machine's pool. Returns
// kCodecRunning, or the code the run ended with.
int32_t ReadPtLengths(DecodeMachine& m, int32_t n, int32_t countBits, int32_t special, HuffTable* out);

// Reads the 510 literal/length lengths through the pre-tree and builds
// their table. Returns kCodecRunning, or the code the run ended with.
int32_t ReadCLengths(DecodeMachine& m, const HuffTable& preTree, HuffTable* out);

// The position code of a match distance - 1: its bit length (0 for 0).
int32_t LzhPositionCode(uint32_t distanceMinusOne);

constexpr int32_t kLzhMaxBlockSymbols = 32767;
constexpr int32_t kLzhBlockChunkSymbols = 2048;
constexpr int32_t kLzhOutBufferBytes = 1024;

// The encoder's back end: the caller's match finder tallies literals and
// matches; when a tally asks for it the caller sends the block, and at the
// end every block still held. Packed bytes go to the sink in pieces of
// kLzhOutBufferBytes.
//
// Blocks end where new trees pay: after each run of kLzhBlockChunkSymbols
// symbols the writer estimates (by the entropy of the counts, and a header
// price per code used) whether that run coded with trees of its own costs
// less than with the block's; then the block before the run is ready and
// the run starts the next one.
class LzhBlockWriter {
public:
    LzhBlockWriter();

    // Starts a new packed stream: empty bit writer and block, kCodecRunning.
    void ResetBitWriter(PackedSink* sink);
    // Both return true when a block is ready to be sent.
    bool TallyLiteral(uint8_t literal);
    bool TallyMatch(uint32_t distance, int32_t length);
    // Writes the block that is ready, else every symbol tallied, as one
    // block (nothing when none are tallied); the symbols behind a ready
    // block stay for the next. positionCodes: 14 for -lh5-, 17 for ARJ.
    void SendBlock(int32_t positionCodes, int32_t positionCountBits);
    // Writes the bits still held, zero-filled so that 16 bits follow the
    // start of the last field (and to a whole byte), and the buffer.
    void FinishBitWriter();
    void PutBits(uint32_t value, int32_t n);

    int32_t Symbols() const { return symbols_; }
    // Code lengths of the block sent last (0: a code it did not use).
    int32_t LiteralCodeLength(int32_t code) const { return literalTree_[code].parentOrLength; }
    int32_t PositionCodeLength(int32_t code) const { return positionTree_[code].parentOrLength; }
    int64_t PackedBytes() const { return packedBytes_ + outUsed_; }
    // kCodecRunning, or kCodecWriteFailed once the sink refused bytes.
    int32_t Result() const { return result_; }

private:
    bool CheckBlockEnd();
    bool NewTreesPay() const;
    void InitBlockFrequencies();
    void KeepChunkForNextBlock(int32_t sent);
    int32_t BuildTree(TreeEntry* tree, int32_t codes);
    void CountPreTreeFrequencies(int32_t largest);
    void WriteTrees(int32_t preLargest, int32_t literalLargest, int32_t positionLargest, int32_t positionCountBits);
    void WritePtLength(uint32_t length);
    void WriteCLengths(int32_t largest);
    void CLengthRuns(int32_t largest, bool send);
    void WriteSymbols(int32_t count);
    void FlushBitWriter();

    PackedSink* sink_ = nullptr;
    int32_t result_ = kCodecRunning;
    int64_t packedBytes_ = 0;
    uint64_t bits_ = 0;
    int32_t bitCount_ = 0;
    int32_t outUsed_ = 0;
    uint8_t out_[kLzhOutBufferBytes + 8];

    int32_t symbols_ = 0;
    int32_t chunkStart_ = 0; // first symbol of the run not yet judged
    int32_t readySymbols_ = 0; // symbols of the block ready to be sent (0: none)
    uint16_t chunkLiteralFreq_[kLzhLiteralCodes];
    uint16_t chunkPositionFreq_[kLzhMaxPositionCodes];
    uint16_t codes_[kLzhMaxBlockSymbols];     // literal, or 256 + length - 3
    uint16_t distances_[kLzhMaxBlockSymbols]; // distance - 1 of a match

    TreeBuilder trees_;
    TreeEntry literalTree_[2 * kLzhLiteralCodes + 1];
    TreeEntry positionTree_[2 * kLzhMaxPositionCodes + 1];
    TreeEntry preTree_[2 * kLzhPreTreeCodes + 1];
};
