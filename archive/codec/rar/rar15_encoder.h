#pragma once
#include <cstdint>

#include "archive/codec/codec_result.h"
#include "archive/codec/codec_streams.h"
#include "archive/codec/rar/rar15_state.h"
// The RAR 1.5 compressor, the mirror of rar15_decoder: it runs the same
// adaptive state and writes, for each literal or match it chooses, the
// codes the decoder reads, in the decoder's order. The decoder reads a flag
// byte before the items whose first flag bit it holds, so an item's codes
// wait in a pending list until the flag byte that announces them is out.
//
// Matches come from a hash-chain search with one step of lazy matching over
// a 96 KB input window that slides by 32 KB; two-byte matches up to 256
// bytes back come from a table of the last place of each byte pair.

class Rar15Cipher;

constexpr int32_t kRar15InputWindow = 0x18000;
constexpr int32_t kRar15SlideAt = 0x17600;
constexpr int32_t kRar15SlideBy = 0x8000;
constexpr int32_t kRar15HashEntries = 0x8000;
constexpr int32_t kRar15ChainEntries = 0x10000;
constexpr int32_t kRar15MaxMatch = 258;
constexpr int32_t kRar15MaxDistance = 0xF600;
constexpr int32_t kRar15OutBuffer = 0x1000;
constexpr int32_t kRar15PendingCodes = 96;

class Rar15Encoder {
public:
    // solid: the state of the previous run goes on.
    int32_t Encode(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor, bool solid);
    int64_t PackedBytes() const { return written_ + outCount_; }
    uint32_t SourceCrc() const { return ~crc_; }

private:
    struct Pending {
        uint16_t bits;
        uint8_t count;
    };

    // Bit output.
    void PutBits(uint32_t value, int32_t count);
    void PutCode(int32_t table, int32_t symbol);
    void FlushOut();
    void FinishBits();
    void AddPending(uint32_t value, int32_t count);
    void AddPendingCode(int32_t table, int32_t symbol);
    void FlushPending();

    // Items.
    bool AddFlagBits(uint32_t value, int32_t count);
    void EncodeFlagByte(uint32_t byte);
    void EncodeLiteralPlace(int32_t place);
    void EncodeLiteral(uint8_t byte);
    void RepeatBitRule();
    void EncodeShortSymbol(int32_t symbol);
    void EncodeShortMatch(uint32_t distance, uint32_t length);
    void EncodeLongMatch(uint32_t distance, uint32_t length);
    void EncodeSwitchItem();
    bool EncodeRingMatch(uint32_t distance, uint32_t length);
    bool Encodable(uint32_t distance, uint32_t length) const;
    void EncodeLiteralItem(uint8_t byte);
    void EncodeMatchItem(uint32_t distance, uint32_t length);
    void EncodeStep(int32_t position, uint32_t distance, uint32_t length);

    // Match search.
    bool ReadMore();
    void Insert(int32_t position);
    int32_t FindMatch(int32_t position, int32_t candidate, int32_t best, int32_t* matchPosition) const;
    int32_t TwoByteDistance(int32_t position) const;
    void Slide();
    void Run();
    bool Stopped() const { return result_ != kCodecRunning; }

    Rar15State state_;
    Rar15State before_;
    bool stateValid_ = false;
    // Flag bits collected for the next flag byte, and their number.
    uint32_t flagBits_ = 0;
    int32_t flagCount_ = 0;
    Pending pending_[kRar15PendingCodes];
    int32_t pendingCount_ = 0;

    uint64_t bitBuffer_ = 0;
    int32_t bitCount_ = 0;
    uint8_t out_[kRar15OutBuffer];
    int32_t outCount_ = 0;
    int64_t written_ = 0;

    UnpackedSource* source_ = nullptr;
    PackedSink* sink_ = nullptr;
    Rar15Cipher* encryptor_ = nullptr;
    int64_t size_ = 0;
    int64_t sourceLeft_ = 0;
    uint32_t crc_ = 0;
    int32_t result_ = kCodecRunning;
    int32_t items_ = 0;

    // Input window, with zeros behind it so comparisons may overrun.
    uint8_t window_[kRar15InputWindow + kRar15MaxMatch + 8];
    int32_t available_ = 0;
    int64_t base_ = 0; // stream offset of window_[0]
    uint32_t hash_ = 0;
    int32_t heads_[kRar15HashEntries];
    uint16_t chain_[kRar15ChainEntries];
    uint8_t pairs_[0x10000];
};
