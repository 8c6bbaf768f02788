#include "archive/codec/deflate/inflate.h"

#include "archive/codec/deflate/deflate_tables.h"

namespace {

// First-level bits of the decode tables: small for the fixed code, whose
// tables are rebuilt for every fixed block, larger for dynamic blocks.
constexpr int32_t kFixedLiteralBits = 7;
constexpr int32_t kFixedDistanceBits = 5;
constexpr int32_t kDynamicLiteralBits = 9;
constexpr int32_t kDynamicDistanceBits = 6;
constexpr int32_t kCodeLengthBits = 7;

// Every code is at most 15 bits long, so one 16-bit peek holds a whole code
// and often its extra bits as well.
constexpr int32_t kPeekBits = 16;

constexpr uint32_t Mask(int32_t bits) { return (1u << bits) - 1; }

// The entry of the code at the front of `bits` (the next kPeekBits input
// bits) and in *codeBits the number of bits the code spans over all table
// levels; null for a code that no symbol has.
inline const HuffEntry* FindEntry(const HuffEntry* pool, HuffTable table, uint32_t bits, int32_t* codeBits) {
    const HuffEntry* entry = pool + table.first + (bits & Mask(table.bits));
    int32_t used = 0;
    while (entry->op > kHuffOpSubtable) {
        if (entry->op == kHuffOpInvalid) return nullptr;
        used += entry->bits;
        entry = pool + entry->value + ((bits >> used) & Mask(entry->op - kHuffOpSubtable));
    }
    *codeBits = used + entry->bits;
    return entry;
}

class Inflater {
public:
    Inflater(DecodeMachine& m, int64_t size) : m_(m), size_(size) {}

    int32_t Run(DecodedSink* sink);
    // The open form: to the last block, however much it yields.
    int32_t RunToEnd(int64_t sizeHint, DecodedSink* sink, int64_t* packedUsed);
    int64_t Produced() const { return produced_; }

private:
    // Blocks up to and including the one marked last (or the end of the run).
    void DecodeBlocks();
    void StoredBlock();
    void FixedBlock();
    void DynamicBlock();
    bool ReadCodeLengths(HuffTable codeLengthTable, uint32_t* lengths, int32_t total);
    bool BuildTables(const uint32_t* lengths, int32_t literalCount, int32_t distanceCount, int32_t literalBits,
                     int32_t distanceBits, HuffTable* literals, HuffTable* distances);
    void DecodeSymbols(HuffTable literals, HuffTable distances);
    uint32_t TakeCodeAndExtra(uint32_t peeked, int32_t codeBits, int32_t extra);
    void Damaged() { m_.End(kCodecDamaged); }

    DecodeMachine& m_;
    int64_t size_;
    // Bytes decoded so far: a match may not reach back before the first.
    int64_t produced_ = 0;
    bool fixedTablesBuilt_ = false;
    HuffTable fixedLiterals_;
    HuffTable fixedDistances_;
};

int32_t Inflater::Run(DecodedSink* sink) {
    if (size_ < 0) {
        Damaged();
        return m_.Result();
    }
    m_.BeginOutput(size_, false, true, 0, sink);
    DecodeBlocks();
    if (!m_.Running()) return m_.Result();
    if (!m_.OutputComplete()) {
        Damaged();
        return m_.Result();
    }
    // Only the padding bits of the last byte may follow the last block:
    // running out of data within the next 8 bits is the good end.
    m_.SetEndCode(kCodecComplete);
    m_.GetBits(8);
    Damaged();
    return m_.Result();
}

void Inflater::DecodeBlocks() {
    bool last = false;
    while (m_.Running() && !last) {
        last = m_.GetBits(1) != 0;
        switch (m_.GetBits(2)) {
        case 0: StoredBlock(); break;
        case 1: FixedBlock(); break;
        case 2: DynamicBlock(); break;
        default: Damaged(); break;
        }
    }
}

int32_t Inflater::RunToEnd(int64_t sizeHint, DecodedSink* sink, int64_t* packedUsed) {
    m_.BeginOpenOutput(sizeHint, sink);
    DecodeBlocks();
    if (!m_.Running()) return m_.Result();
    *packedUsed = m_.PackedConsumed();
    m_.FlushOpenOutput();
    if (!m_.Running()) return m_.Result();
    m_.End(kCodecComplete);
    return m_.Result();
}

void Inflater::StoredBlock() {
    m_.AlignToByte();
    const uint32_t length = m_.GetBits(16);
    const uint32_t check = m_.GetBits(16);
    if (!m_.Running()) return;
    if ((length ^ 0xFFFFu) != check) {
        Damaged();
        return;
    }
    int32_t left = static_cast<int32_t>(length);
    while (left > 0 && m_.Running()) {
        int32_t copied = m_.CopyBufferedBytes(left);
        if (copied == 0) {
            const uint32_t byte = m_.GetBits(8);
            if (!m_.Running()) return;
            m_.PutByte(static_cast<uint8_t>(byte));
            copied = 1;
        }
        left -= copied;
        produced_ += copied;
    }
}

// The fixed tables stay in the pool until a dynamic block replaces them, so
// a run of fixed blocks (each may be as short as 10 bits) builds them once.
void Inflater::FixedBlock() {
    if (!fixedTablesBuilt_) {
        uint32_t lengths[kDeflateFixedLiteralCodes + kDeflateDistanceCodes];
        for (int32_t i = 0; i < kDeflateFixedLiteralCodes; ++i) {
            lengths[i] = static_cast<uint32_t>(DeflateFixedLiteralLength(i));
        }
        for (int32_t i = 0; i < kDeflateDistanceCodes; ++i) {
            lengths[kDeflateFixedLiteralCodes + i] = static_cast<uint32_t>(kDeflateFixedDistanceLength);
        }
        if (!BuildTables(lengths, kDeflateFixedLiteralCodes, kDeflateDistanceCodes, kFixedLiteralBits,
                         kFixedDistanceBits, &fixedLiterals_, &fixedDistances_)) {
            return;
        }
        fixedTablesBuilt_ = true;
    }
    DecodeSymbols(fixedLiterals_, fixedDistances_);
}

void Inflater::DynamicBlock() {
    const int32_t literalCount = static_cast<int32_t>(m_.GetBits(5)) + kDeflateFirstLengthSymbol;
    const int32_t distanceCount = static_cast<int32_t>(m_.GetBits(5)) + 1;
    const int32_t codeLengthCount = static_cast<int32_t>(m_.GetBits(4)) + 4;
    uint32_t codeLengths[kDeflateCodeLengthCodes] = {};
    for (int32_t i = 0; i < codeLengthCount; ++i) codeLengths[kDeflateCodeLengthOrder[i]] = m_.GetBits(3);
    if (!m_.Running()) return;

    m_.pool.Reset();
    fixedTablesBuilt_ = false;
    HuffTable codeLengthTable;
    const HuffBuildRequest codeLengthRequest = {codeLengths, kDeflateCodeLengthCodes, kDeflateCodeLengthCodes,
                                                nullptr, nullptr, kCodeLengthBits, false, false, false};
    if (BuildHuffmanTable(m_.pool, codeLengthRequest, &codeLengthTable) != kCodecRunning) {
        Damaged();
        return;
    }
    // 288 literal/length and 32 distance lengths at most (5-bit counts).
    uint32_t lengths[kDeflateFixedLiteralCodes + kDeflateMaxDistanceCodes];
    if (!ReadCodeLengths(codeLengthTable, lengths, literalCount + distanceCount)) return;
    // Without an end-of-block code the block could never end.
    if (lengths[kDeflateEndOfBlock] == 0) {
        Damaged();
        return;
    }

    HuffTable literals;
    HuffTable distances;
    if (BuildTables(lengths, literalCount, distanceCount, kDynamicLiteralBits, kDynamicDistanceBits, &literals,
                    &distances)) {
        DecodeSymbols(literals, distances);
    }
}

// Builds a block's literal/length and distance tables (the distance lengths
// follow the literal/length ones) at the start of the pool.
bool Inflater::BuildTables(const uint32_t* lengths, int32_t literalCount, int32_t distanceCount, int32_t literalBits,
                           int32_t distanceBits, HuffTable* literals, HuffTable* distances) {
    m_.pool.Reset();
    fixedTablesBuilt_ = false;
    const HuffBuildRequest literalRequest = {lengths, literalCount, kDeflateFirstLengthSymbol,
                                             kDeflateLengthBase, kDeflateLengthExtra, literalBits,
                                             false, false, false};
    // A block of literals only may have no distance code, or an incomplete one.
    const HuffBuildRequest distanceRequest = {lengths + literalCount, distanceCount, 0,
                                              kDeflateDistanceBase, kDeflateDistanceExtra, distanceBits,
                                              true, false, false};
    if (BuildHuffmanTable(m_.pool, literalRequest, literals) != kCodecRunning ||
        BuildHuffmanTable(m_.pool, distanceRequest, distances) != kCodecRunning) {
        Damaged();
        return false;
    }
    return true;
}

// Decodes `total` code lengths. Code 16 repeats the previous length, which
// is 0 before the first one and after a run of zeros.
bool Inflater::ReadCodeLengths(HuffTable codeLengthTable, uint32_t* lengths, int32_t total) {
    const HuffEntry* pool = m_.pool.entries;
    uint32_t previous = 0;
    int32_t i = 0;
    while (i < total) {
        const uint32_t peeked = m_.PeekBits(kPeekBits);
        int32_t codeBits = 0;
        const HuffEntry* entry = FindEntry(pool, codeLengthTable, peeked, &codeBits);
        // An all-zero code-length code has no symbols at all.
        if (entry == nullptr || entry->op != kHuffOpLiteral) {
            Damaged();
            return false;
        }
        m_.SkipBits(codeBits);
        const uint32_t symbol = entry->value;
        if (symbol < 16) {
            lengths[i++] = previous = symbol;
            continue;
        }
        const int32_t code = static_cast<int32_t>(symbol) - 16;
        const int32_t repeat = kDeflateRepeatBase[code] + static_cast<int32_t>(m_.GetBits(kDeflateRepeatExtra[code]));
        if (code != 0) previous = 0;
        if (!m_.Running()) return false;
        if (repeat > total - i) {
            Damaged();
            return false;
        }
        for (int32_t k = 0; k < repeat; ++k) lengths[i++] = previous;
    }
    return m_.Running();
}

// Consumes a code of codeBits bits and the `extra` bits behind it, taking
// them from the peeked bits when they lie within them; returns the extra
// bits' value.
uint32_t Inflater::TakeCodeAndExtra(uint32_t peeked, int32_t codeBits, int32_t extra) {
    if (codeBits + extra <= kPeekBits) {
        m_.SkipBits(codeBits + extra);
        return (peeked >> codeBits) & Mask(extra);
    }
    m_.SkipBits(codeBits);
    return m_.GetBits(extra);
}

void Inflater::DecodeSymbols(HuffTable literals, HuffTable distances) {
    const HuffEntry* pool = m_.pool.entries;
    while (m_.Running()) {
        uint32_t peeked = m_.PeekBits(kPeekBits);
        int32_t codeBits = 0;
        const HuffEntry* entry = FindEntry(pool, literals, peeked, &codeBits);
        if (entry == nullptr) {
            Damaged();
            return;
        }
        if (entry->op == kHuffOpLiteral) {
            m_.SkipBits(codeBits);
            m_.PutByte(static_cast<uint8_t>(entry->value));
            ++produced_;
            continue;
        }
        if (entry->op == kHuffOpEndOfBlock) {
            m_.SkipBits(codeBits);
            return;
        }
        const uint32_t length = entry->value + TakeCodeAndExtra(peeked, codeBits, entry->op);

        peeked = m_.PeekBits(kPeekBits);
        entry = FindEntry(pool, distances, peeked, &codeBits);
        if (entry == nullptr || entry->op > kHuffOpExtraMax) {
            Damaged();
            return;
        }
        const uint32_t distance = entry->value + TakeCodeAndExtra(peeked, codeBits, entry->op);
        if (!m_.Running()) return;
        // Distance 0 comes from a distance code without any codes; a match
        // before the first decoded byte would copy stale window contents.
        if (distance == 0 || distance > produced_) {
            Damaged();
            return;
        }
        m_.CopyMatch(distance, length);
        produced_ += length;
    }
}

} // namespace

int32_t Inflate(DecodeMachine& m, int64_t size, DecodedSink* sink) {
    Inflater inflater(m, size);
    return inflater.Run(sink);
}

int32_t InflateToEnd(DecodeMachine& m, int64_t sizeHint, DecodedSink* sink, int64_t* packedUsed, int64_t* produced) {
    Inflater inflater(m, 0);
    *packedUsed = 0;
    const int32_t result = inflater.RunToEnd(sizeHint, sink, packedUsed);
    *produced = inflater.Produced();
    return result;
}
