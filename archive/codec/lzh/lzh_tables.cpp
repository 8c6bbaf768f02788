#include "archive/codec/lzh/lzh_tables.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kLongLengthPrefix = 7;   // 3-bit length 7 grows by one per following 1 bit
constexpr int32_t kPreTreeLengthBias = 2;  // pre-tree symbol 3..18 is length 1..16
constexpr uint32_t kPreTreeOneZero = 0;    // one zero length
constexpr uint32_t kPreTreeShortRun = 1;   // 3 + 4 bits zero lengths
constexpr uint32_t kPreTreeLongRun = 2;    // 20 + 9 bits zero lengths
constexpr int32_t kShortRunBase = 3;
constexpr int32_t kShortRunBits = 4;
constexpr int32_t kLongRunBase = 20;
constexpr int32_t kLongRunBits = 9;
constexpr int32_t kShortRunMax = kShortRunBase + (1 << kShortRunBits) - 1; // 18
constexpr int32_t kSpecialRunBits = 2;
constexpr int32_t kSpecialRunMax = 3;

// A table that gives one symbol without consuming bits.
int32_t SingleSymbolTable(DecodeMachine& m, uint32_t symbol, int32_t n, HuffTable* out) {
    if (!m.Running()) return m.Result();
    // The symbol indexes code lengths, match lengths and distance bits
    // further on: one outside the table is damage.
    if (symbol >= static_cast<uint32_t>(n) || m.pool.next >= kHuffPoolEntries) {
        m.End(kCodecDamaged);
        return m.Result();
    }
    HuffEntry& entry = m.pool.entries[m.pool.next];
    entry.op = symbol < 256 ? kHuffOpLiteral : kHuffOpEndOfBlock;
    entry.bits = 0;
    entry.value = symbol;
    out->first = m.pool.next++;
    out->bits = 0;
    return kCodecRunning;
}

int32_t BuildMsbTable(DecodeMachine& m, const uint32_t* lengths, int32_t n, int32_t bits, HuffTable* out) {
    HuffBuildRequest request{lengths, n, n, nullptr, nullptr, bits, false, true, false};
    if (BuildHuffmanTable(m.pool, request, out) != kCodecRunning) m.End(kCodecDamaged);
    return m.Result();
}

// What the trees and header of a block add, roughly: the fixed fields and
// a few bits for each code the trees give a length.
constexpr double kBlockHeaderBits = 40;
constexpr double kUsedCodeHeaderBits = 4;

// Bits of n symbols of these counts coded with their own optimal code
// (entropy; the extra bits are the same however blocks are cut), plus the
// header estimate.
struct CodeCost {
    double sumFLogF = 0;
    int64_t n = 0;
    int32_t used = 0;
    void Add(uint32_t f) {
        if (f == 0) return;
        sumFLogF += f * std::log2(static_cast<double>(f));
        n += f;
        ++used;
    }
    double Bits() const {
        double bits = kUsedCodeHeaderBits * used;
        if (n > 0) bits += n * std::log2(static_cast<double>(n)) - sumFLogF;
        return bits;
    }
};

// The code tables of a block coded whole, or cut before its last run.
struct BlockSplitCost {
    double together = 0;
    double apart = 0;
    void AddTable(const TreeEntry* block, const uint16_t* run, int32_t codes) {
        CodeCost whole, before, last;
        for (int32_t c = 0; c < codes; ++c) {
            whole.Add(block[c].freqOrCode);
            before.Add(static_cast<uint32_t>(block[c].freqOrCode - run[c]));
            last.Add(run[c]);
        }
        together += whole.Bits();
        apart += before.Bits() + last.Bits();
    }
};

} // namespace

int32_t ReadPtLengths(DecodeMachine& m, int32_t n, int32_t countBits, int32_t special, HuffTable* out) {
    uint32_t count = m.GetBits(countBits);
    if (!m.Running()) return m.Result();
    if (count == 0) return SingleSymbolTable(m, m.GetBits(countBits), n, out);
    uint32_t lengths[kLzhPreTreeCodes > kLzhMaxPositionCodes ? kLzhPreTreeCodes : kLzhMaxPositionCodes] = {};
    if (count > static_cast<uint32_t>(n) || n > static_cast<int32_t>(sizeof lengths / sizeof lengths[0])) {
        m.End(kCodecDamaged);
        return m.Result();
    }
    uint32_t i = 0;
    while (i < count && m.Running()) {
        uint32_t length = m.GetBits(3);
        if (length == kLongLengthPrefix) {
            while (m.GetBits(1) == 1 && m.Running()) {
                if (++length > kHuffMaxCodeBits) {
                    m.End(kCodecDamaged);
                    return m.Result();
                }
            }
        }
        lengths[i++] = length;
        if (static_cast<int32_t>(i) == special) {
            // The zero run belongs to the count: it never reaches past it.
            uint32_t zeros = m.GetBits(kSpecialRunBits);
            while (zeros-- > 0 && i < count) lengths[i++] = 0;
        }
    }
    if (!m.Running()) return m.Result();
    return BuildMsbTable(m, lengths, n, kLzhPtTableBits, out);
}

int32_t ReadCLengths(DecodeMachine& m, const HuffTable& preTree, HuffTable* out) {
    uint32_t count = m.GetBits(kLzhLiteralCountBits);
    if (!m.Running()) return m.Result();
    if (count == 0) return SingleSymbolTable(m, m.GetBits(kLzhLiteralCountBits), kLzhLiteralCodes, out);
    if (count > static_cast<uint32_t>(kLzhLiteralCodes)) {
        m.End(kCodecDamaged);
        return m.Result();
    }
    uint32_t lengths[kLzhLiteralCodes] = {};
    uint32_t i = 0;
    while (i < count && m.Running()) {
        uint32_t symbol = DecodeTableSymbol(m, preTree);
        uint32_t zeros;
        if (symbol == kPreTreeOneZero) {
            zeros = 1;
        } else if (symbol == kPreTreeShortRun) {
            zeros = kShortRunBase + m.GetBits(kShortRunBits);
        } else if (symbol == kPreTreeLongRun) {
            zeros = kLongRunBase + m.GetBits(kLongRunBits);
        } else {
            lengths[i++] = symbol - kPreTreeLengthBias;
            continue;
        }
        if (zeros > kLzhLiteralCodes - i) {
            m.End(kCodecDamaged);
            break;
        }
        i += zeros; // the lengths are already 0
    }
    if (!m.Running()) return m.Result();
    return BuildMsbTable(m, lengths, kLzhLiteralCodes, kLzhLiteralTableBits, out);
}

int32_t LzhPositionCode(uint32_t distanceMinusOne) {
    return distanceMinusOne == 0 ? 0 : 32 - __builtin_clz(distanceMinusOne);
}

// The block writer

LzhBlockWriter::LzhBlockWriter() {
    std::memset(literalTree_, 0, sizeof literalTree_);
    std::memset(positionTree_, 0, sizeof positionTree_);
    std::memset(preTree_, 0, sizeof preTree_);
    std::memset(out_, 0, sizeof out_);
}

void LzhBlockWriter::ResetBitWriter(PackedSink* sink) {
    sink_ = sink;
    result_ = kCodecRunning;
    packedBytes_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    outUsed_ = 0;
    InitBlockFrequencies();
}

void LzhBlockWriter::InitBlockFrequencies() {
    for (TreeEntry& e : literalTree_) e.freqOrCode = 0;
    for (TreeEntry& e : positionTree_) e.freqOrCode = 0;
    for (TreeEntry& e : preTree_) e.freqOrCode = 0;
    std::memset(chunkLiteralFreq_, 0, sizeof chunkLiteralFreq_);
    std::memset(chunkPositionFreq_, 0, sizeof chunkPositionFreq_);
    symbols_ = 0;
    chunkStart_ = 0;
    readySymbols_ = 0;
}

bool LzhBlockWriter::TallyLiteral(uint8_t literal) {
    codes_[symbols_] = literal;
    distances_[symbols_] = 0;
    ++symbols_;
    ++literalTree_[literal].freqOrCode;
    ++chunkLiteralFreq_[literal];
    return CheckBlockEnd();
}

bool LzhBlockWriter::TallyMatch(uint32_t distance, int32_t length) {
    uint16_t code = static_cast<uint16_t>(256 + length - kLzhMinMatch);
    int32_t position = LzhPositionCode(distance - 1);
    codes_[symbols_] = code;
    distances_[symbols_] = static_cast<uint16_t>(distance - 1);
    ++symbols_;
    ++literalTree_[code].freqOrCode;
    ++positionTree_[position].freqOrCode;
    ++chunkLiteralFreq_[code];
    ++chunkPositionFreq_[position];
    return CheckBlockEnd();
}

// Every 1024 symbols other tasks may run. A full run of symbols is judged
// against the block before it; a full buffer is a block in any case.
bool LzhBlockWriter::CheckBlockEnd() {
    if ((symbols_ & 1023) == 0) sink_->YieldPoint();
    if (readySymbols_ != 0) return true;
    if (symbols_ - chunkStart_ == kLzhBlockChunkSymbols) {
        if (chunkStart_ > 0 && NewTreesPay()) {
            readySymbols_ = chunkStart_;
            return true;
        }
        chunkStart_ = symbols_;
        std::memset(chunkLiteralFreq_, 0, sizeof chunkLiteralFreq_);
        std::memset(chunkPositionFreq_, 0, sizeof chunkPositionFreq_);
    }
    return symbols_ >= kLzhMaxBlockSymbols;
}

// Whether the run since chunkStart_ costs less with trees of its own than
// coded together with the symbols before it.
bool LzhBlockWriter::NewTreesPay() const {
    BlockSplitCost cost;
    cost.AddTable(literalTree_, chunkLiteralFreq_, kLzhLiteralCodes);
    cost.AddTable(positionTree_, chunkPositionFreq_, kLzhMaxPositionCodes);
    return cost.apart + kBlockHeaderBits < cost.together;
}

int32_t LzhBlockWriter::BuildTree(TreeEntry* tree, int32_t codes) {
    const TreeParams params{nullptr, nullptr, 0, codes, kTreeMaxLength};
    int64_t optimal = 0;
    int64_t fixed = 0;
    return trees_.Build(tree, params, false, &optimal, &fixed);
}

void LzhBlockWriter::SendBlock(int32_t positionCodes, int32_t positionCountBits) {
    if (symbols_ == 0 || result_ != kCodecRunning) return;
    const int32_t count = readySymbols_ != 0 ? readySymbols_ : symbols_;
    if (count < symbols_) {
        // The trees are built from the block's own counts, without the run behind it.
        for (int32_t c = 0; c < kLzhLiteralCodes; ++c) literalTree_[c].freqOrCode -= chunkLiteralFreq_[c];
        for (int32_t p = 0; p < kLzhMaxPositionCodes; ++p) positionTree_[p].freqOrCode -= chunkPositionFreq_[p];
    }
    int32_t positionLargest = BuildTree(positionTree_, positionCodes);
    int32_t literalLargest = BuildTree(literalTree_, kLzhLiteralCodes);
    CountPreTreeFrequencies(literalLargest);
    int32_t preLargest = BuildTree(preTree_, kLzhPreTreeCodes);
    PutBits(static_cast<uint32_t>(count), kLzhBlockCountBits);
    WriteTrees(preLargest, literalLargest, positionLargest, positionCountBits);
    WriteSymbols(count);
    KeepChunkForNextBlock(count);
}

// The symbols behind a sent block start the next one, with their counts.
void LzhBlockWriter::KeepChunkForNextBlock(int32_t sent) {
    const int32_t left = symbols_ - sent;
    uint16_t literalFreq[kLzhLiteralCodes];
    uint16_t positionFreq[kLzhMaxPositionCodes];
    std::memcpy(literalFreq, chunkLiteralFreq_, sizeof literalFreq);
    std::memcpy(positionFreq, chunkPositionFreq_, sizeof positionFreq);
    InitBlockFrequencies();
    if (left == 0) return;
    std::memmove(codes_, codes_ + sent, static_cast<size_t>(left) * sizeof codes_[0]);
    std::memmove(distances_, distances_ + sent, static_cast<size_t>(left) * sizeof distances_[0]);
    for (int32_t c = 0; c < kLzhLiteralCodes; ++c) literalTree_[c].freqOrCode = literalFreq[c];
    for (int32_t p = 0; p < kLzhMaxPositionCodes; ++p) positionTree_[p].freqOrCode = positionFreq[p];
    symbols_ = left;
    chunkStart_ = left;
}

void LzhBlockWriter::CountPreTreeFrequencies(int32_t largest) {
    for (int32_t i = 0; i < kLzhPreTreeCodes; ++i) preTree_[i].freqOrCode = 0;
    CLengthRuns(largest, false);
}

void LzhBlockWriter::WriteCLengths(int32_t largest) {
    CLengthRuns(largest, true);
}

// Codes the literal/length lengths through the pre-tree (send) or counts the
// pre-tree symbols that coding uses: a length is one symbol; zero runs of
// 1-2 are one symbol per zero, of 3-18 a short run, of 19 a short run of 18
// and one zero, of 20 and more a long run.
void LzhBlockWriter::CLengthRuns(int32_t largest, bool send) {
    auto symbol = [this, send](uint32_t code) {
        if (send)
            PutBits(preTree_[code].freqOrCode, preTree_[code].parentOrLength);
        else
            ++preTree_[code].freqOrCode;
    };
    auto extra = [this, send](uint32_t value, int32_t bits) {
        if (send) PutBits(value, bits);
    };
    int32_t i = 0;
    while (i <= largest) {
        uint32_t length = literalTree_[i++].parentOrLength;
        if (length != 0) {
            symbol(length + kPreTreeLengthBias);
            continue;
        }
        int32_t run = 1;
        while (i <= largest && literalTree_[i].parentOrLength == 0) {
            ++i;
            ++run;
        }
        if (run < kShortRunBase) {
            for (int32_t k = 0; k < run; ++k) symbol(kPreTreeOneZero);
        } else if (run <= kShortRunMax) {
            symbol(kPreTreeShortRun);
            extra(static_cast<uint32_t>(run - kShortRunBase), kShortRunBits);
        } else if (run == kShortRunMax + 1) {
            symbol(kPreTreeShortRun);
            extra(static_cast<uint32_t>(kShortRunMax - kShortRunBase), kShortRunBits);
            symbol(kPreTreeOneZero);
        } else {
            symbol(kPreTreeLongRun);
            extra(static_cast<uint32_t>(run - kLongRunBase), kLongRunBits);
        }
    }
}

// A length up to 6 in 3 bits; a longer one as 7 followed by one 1 bit per
// further step and a closing 0.
void LzhBlockWriter::WritePtLength(uint32_t length) {
    if (length < kLongLengthPrefix)
        PutBits(length, 3);
    else
        PutBits((1u << (length - 3)) - 2, static_cast<int32_t>(length - 3));
}

void LzhBlockWriter::WriteTrees(int32_t preLargest, int32_t literalLargest, int32_t positionLargest,
                                int32_t positionCountBits) {
    const int32_t preCount = preLargest + 1;
    PutBits(static_cast<uint32_t>(preCount), kLzhPreTreeCountBits);
    int32_t i = 0;
    while (i < preCount) {
        WritePtLength(preTree_[i++].parentOrLength);
        if (i == kLzhPreTreeSpecial) {
            int32_t zeros = 0;
            while (zeros < kSpecialRunMax && i < preCount && preTree_[i].parentOrLength == 0) {
                ++zeros;
                ++i;
            }
            PutBits(static_cast<uint32_t>(zeros), kSpecialRunBits);
        }
    }
    PutBits(static_cast<uint32_t>(literalLargest + 1), kLzhLiteralCountBits);
    WriteCLengths(literalLargest);
    PutBits(static_cast<uint32_t>(positionLargest + 1), positionCountBits);
    for (int32_t p = 0; p <= positionLargest; ++p) WritePtLength(positionTree_[p].parentOrLength);
}

void LzhBlockWriter::WriteSymbols(int32_t count) {
    for (int32_t s = 0; s < count && result_ == kCodecRunning; ++s) {
        const TreeEntry& code = literalTree_[codes_[s]];
        PutBits(code.freqOrCode, code.parentOrLength);
        if (codes_[s] < 256) continue;
        uint32_t d = distances_[s];
        int32_t p = LzhPositionCode(d);
        PutBits(positionTree_[p].freqOrCode, positionTree_[p].parentOrLength);
        if (p >= 2) PutBits(d - (1u << (p - 1)), p - 1);
    }
}

void LzhBlockWriter::PutBits(uint32_t value, int32_t n) {
    if (n <= 0) return;
    bits_ = bits_ << n | (value & ((1u << n) - 1u));
    bitCount_ += n;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        out_[outUsed_++] = static_cast<uint8_t>(bits_ >> bitCount_);
    }
    if (outUsed_ >= kLzhOutBufferBytes) FlushBitWriter();
}

void LzhBlockWriter::FlushBitWriter() {
    if (outUsed_ == 0) return;
    if (result_ == kCodecRunning && !sink_->WritePacked(out_, outUsed_)) result_ = kCodecWriteFailed;
    packedBytes_ += outUsed_;
    outUsed_ = 0;
}

// The stream ends with the byte that holds its last bit: readers that
// check the packed size against what they consumed fail on any byte more.
void LzhBlockWriter::FinishBitWriter() {
    if (bitCount_ > 0) {
        out_[outUsed_++] = static_cast<uint8_t>(bits_ << (8 - bitCount_));
        bitCount_ = 0;
    }
    FlushBitWriter();
}
