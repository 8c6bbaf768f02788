#include "archive/codec/deflate/deflate_encoder.h"

#include <cstring>

#include "archive/codec/deflate/deflate_tables.h"

namespace {

constexpr int32_t kHashMask = kDeflateHashEntries - 1;
constexpr int32_t kHashShift = 5;
constexpr int32_t kHalfWindow = 0x8000;
// Largest match distance: half the window less the room kept ahead of the
// current position (a longest match and the bytes hashed behind it).
constexpr int32_t kMaxDistance = kHalfWindow - (kDeflateMaxMatch + kDeflateMinMatch + 1);
// The window slides once the current position reaches this point, so that a
// whole match (and its three hashed bytes) always lies inside it.
constexpr int32_t kSlidePoint = kDeflateWindowBytes - (kDeflateMaxMatch + kDeflateMinMatch + 1);
constexpr int32_t kLongChain = 256;
constexpr int32_t kShortChain = 64;
constexpr int32_t kGoodLength = 16;  // from here on the chain is short
constexpr int32_t kLazyLimit = 32;   // no lazy search after a match this long
constexpr int32_t kNiceLength = 128; // a match this long ends the search
constexpr int32_t kTooFar = 4096;    // a 3-byte match this far costs more than literals
constexpr int32_t kMaxSymbols = 32767;
constexpr uint16_t kLiteralMark = 0xFFFF;

// Bytes equal at the start of a and b, at most max.
inline int32_t CommonPrefix(const uint8_t* a, const uint8_t* b, int32_t max) {
    int32_t n = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (n + 8 <= max) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
#endif
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Hashes of the four and of the six bytes at p (15 bits each).
inline uint32_t QuadHash(const uint8_t* p) { return (Load32(p) * 0x9E3779B1u) >> 17; }
inline uint32_t WideHash(const uint8_t* p) {
    uint64_t v = Load32(p) | static_cast<uint64_t>(Load16(p + 4)) << 32;
    return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> 49);
}
// From this best length on, a longer match shares six bytes.
constexpr int32_t kWideKey = 6;

} // namespace

DeflateEncoder::DeflateEncoder() {
    std::memset(literalTree_, 0, sizeof literalTree_);
    std::memset(distanceTree_, 0, sizeof distanceTree_);
    std::memset(bitLengthTree_, 0, sizeof bitLengthTree_);
    std::memset(out_, 0, sizeof out_);
}

int32_t DeflateEncoder::Deflate(UnpackedSource* source, int64_t size, PackedSink* sink) {
    InitStaticDeflateTrees();
    source_ = source;
    sink_ = sink;
    result_ = size < 0 ? kCodecDamaged : kCodecRunning;
    crc_.Begin();
    sourceRemaining_ = size;
    packedBytes_ = 0;
    bits_ = 0;
    bitCount_ = 0;
    outUsed_ = 0;
    if (result_ == kCodecRunning) Run();
    if (result_ == kCodecRunning) FinishOutput();
    if (result_ == kCodecRunning) result_ = kCodecComplete;
    return result_;
}

// Source and window

int32_t DeflateEncoder::ReadSource(uint8_t* into, int32_t count) {
    if (count > sourceRemaining_) count = static_cast<int32_t>(sourceRemaining_);
    int32_t done = ReadUnpackedExactly(source_, into, count);
    if (done < 0) {
        result_ = kCodecDamaged;
        return 0;
    }
    crc_.Update(into, static_cast<size_t>(done));
    sourceRemaining_ -= done;
    return done;
}

void DeflateEncoder::SlideWindow() {
    std::memcpy(buf_.window, buf_.window + kHalfWindow, kHalfWindow);
    // Positions in the lower half fall out of the window and become 0
    // ("none"): a subtraction that stops at zero.
    uint16_t* heads = buf_.heads;
    uint16_t* chain = buf_.chain;
    for (int32_t i = 0; i < kDeflateHashEntries; ++i) {
        uint16_t h = heads[i];
        heads[i] = static_cast<uint16_t>(h - (h < kHalfWindow ? h : kHalfWindow));
    }
    for (int32_t i = 0; i < kDeflateHashEntries; ++i) {
        uint16_t c = chain[i];
        chain[i] = static_cast<uint16_t>(c - (c < kHalfWindow ? c : kHalfWindow));
    }
    for (int32_t i = 0; i < kDeflateHashEntries; ++i) {
        uint16_t h = quadHeads_[i];
        quadHeads_[i] = static_cast<uint16_t>(h - (h < kHalfWindow ? h : kHalfWindow));
        h = wideHeads_[i];
        wideHeads_[i] = static_cast<uint16_t>(h - (h < kHalfWindow ? h : kHalfWindow));
        uint16_t c = links_[i].quad;
        links_[i].quad = static_cast<uint16_t>(c - (c < kHalfWindow ? c : kHalfWindow));
        c = links_[i].wide;
        links_[i].wide = static_cast<uint16_t>(c - (c < kHalfWindow ? c : kHalfWindow));
    }
    cur_ -= kHalfWindow;
    matchStart_ -= kHalfWindow;
}

// Inserts the string at pos (hash_ already holds the bytes at pos and
// pos + 1) into every index and returns the latest earlier position with
// the same hash (0: none).
inline uint32_t DeflateEncoder::InsertString(int32_t pos) {
    hash_ = ((hash_ << kHashShift) ^ buf_.window[pos + 2]) & kHashMask;
    uint16_t candidate = buf_.heads[hash_];
    buf_.chain[pos & kHashMask] = candidate;
    buf_.heads[hash_] = static_cast<uint16_t>(pos);
    const uint32_t quad = QuadHash(buf_.window + pos);
    const uint32_t wide = WideHash(buf_.window + pos);
    PositionLinks& entry = links_[pos & kHashMask];
    entry.quad = quadHeads_[quad];
    entry.wide = wideHeads_[wide];
    entry.rank = ++tripleCounts_[hash_];
    quadHeads_[quad] = static_cast<uint16_t>(pos);
    wideHeads_[wide] = static_cast<uint16_t>(pos);
    return candidate;
}

// The search visits the first `chain` positions of the current string's
// three-byte chain (the candidate first) that lie above the distance limit,
// and keeps the first of the longest matches among them, or the first of
// 128 bytes or more. Every match longer than three bytes starts with the
// same four bytes, so it also lies on the four-byte chain, in the same
// order; once the best match has six bytes or more, a longer one shares
// six bytes with it and lies further down its six-byte chain. Those chains
// are walked instead, and a candidate's rank tells where the three-byte
// walk would have stopped. Only when nothing longer than three bytes
// exists and no earlier match is to be beaten does the three-byte chain
// itself give the first three-byte match.
int32_t DeflateEncoder::LongestMatch(uint32_t candidate, int32_t best) {
    const int32_t chain = best >= kGoodLength ? kShortChain : kLongChain;
    const uint32_t limit = cur_ > kMaxDistance ? static_cast<uint32_t>(cur_ - kMaxDistance) : 0;
    const uint8_t* const window = buf_.window;
    const uint8_t* const scan = window + cur_;
    if (candidate <= limit) {
        // A first candidate right at the limit is the only one visited.
        if (Load16(window + candidate) == Load16(scan)) {
            int32_t length = 3 + CommonPrefix(scan + 3, window + candidate + 3, kDeflateMaxMatch - 3);
            if (length > best) {
                matchStart_ = static_cast<int32_t>(candidate);
                best = length;
            }
        }
        return best;
    }
    const PositionLinks* const links = links_;
    const uint32_t scanStart = Load32(scan);
    uint16_t scanEnd = Load16(scan + best - 1);
    const uint8_t* bestEnd = window + best - 1;
    const uint16_t firstRank = links[candidate & kHashMask].rank;
    const int32_t bestBefore = best;
    bool wide = best >= kWideKey;
    uint32_t at = wide ? links[cur_ & kHashMask].wide : links[cur_ & kHashMask].quad;
    while (at > limit) {
        const PositionLinks& entry = links[at & kHashMask];
        if (Load32(window + at) == scanStart) {
            // Equal first bytes put `at` on the three-byte chain: past the
            // walk's end there, no later candidate counts either.
            if (static_cast<uint16_t>(firstRank - entry.rank) >= chain) break;
            if (Load16(bestEnd + at) == scanEnd) {
                int32_t length = 4 + CommonPrefix(scan + 4, window + at + 4, kDeflateMaxMatch - 4);
                if (length > best) {
                    matchStart_ = static_cast<int32_t>(at);
                    best = length;
                    if (length >= kNiceLength) break;
                    scanEnd = Load16(scan + best - 1);
                    bestEnd = window + best - 1;
                    wide = best >= kWideKey;
                }
            }
        }
        at = wide ? entry.wide : entry.quad;
    }
    if (best > bestBefore || bestBefore >= kDeflateMinMatch) return best;
    return FirstTripleMatch(candidate, best, chain, limit);
}

// The first of up to `chain` candidates on the three-byte chain whose first
// two bytes equal the current string's (the third is equal through the
// hash): a match of three bytes, or best when there is none. Used when no
// candidate in reach matches more than three bytes.
int32_t DeflateEncoder::FirstTripleMatch(uint32_t candidate, int32_t best, int32_t chain, uint32_t limit) {
    const uint8_t* const window = buf_.window;
    const uint16_t scanStart = Load16(window + cur_);
    for (;;) {
        if (Load16(window + candidate) == scanStart) {
            matchStart_ = static_cast<int32_t>(candidate);
            return kDeflateMinMatch;
        }
        candidate = buf_.chain[candidate & kHashMask];
        if (candidate <= limit || --chain == 0) break;
    }
    return best;
}

// Tallying

inline bool DeflateEncoder::TallyLiteral(uint8_t literal) {
    buf_.literals[symbols_] = literal;
    buf_.distances[symbols_] = kLiteralMark;
    ++symbols_;
    ++literalTree_[literal].freqOrCode;
    return CheckBlockEnd();
}

inline bool DeflateEncoder::TallyMatch(uint32_t distance, int32_t length) {
    uint32_t distanceMinusOne = distance - 1;
    buf_.literals[symbols_] = static_cast<uint8_t>(length - kDeflateMinMatch);
    buf_.distances[symbols_] = static_cast<uint16_t>(distanceMinusOne);
    ++symbols_;
    ++matches_;
    matchBytes_ += length;
    ++literalTree_[kDeflateFirstLengthSymbol + DeflateLengthCode(length)].freqOrCode;
    ++distanceTree_[DeflateDistanceCode(distanceMinusOne)].freqOrCode;
    return CheckBlockEnd();
}

// True when the block should end after the symbol just tallied.
inline bool DeflateEncoder::CheckBlockEnd() {
    if ((symbols_ & 1023) == 0) return CheckBlockEndAtYield();
    return symbols_ >= kMaxSymbols;
}

// Every 1024 symbols: other tasks may run, and with plenty of input left a
// block ends early, a match-rich one at 15360 symbols, a literal-rich one
// with some matches at once, so that the next block gets trees of its own.
bool DeflateEncoder::CheckBlockEndAtYield() {
    sink_->YieldPoint();
    if (symbols_ >= 10240) {
        int64_t covered = (symbols_ - matches_) + matchBytes_;
        int64_t left = lookahead_ + sourceRemaining_;
        if (left * 4 >= covered * 3) {
            bool matchRich = matches_ * 2 >= symbols_;
            if (matchRich ? symbols_ >= 15360 : (matches_ * 16 >= symbols_ || matches_ >= 1024)) return true;
        }
    }
    return symbols_ >= kMaxSymbols;
}

// The main loop

void DeflateEncoder::ClearWindowTail(int32_t from) {
    if (from < kDeflateWindowBytes) std::memset(buf_.window + from, 0, static_cast<size_t>(kDeflateWindowBytes - from));
}

void DeflateEncoder::Run() {
    uint8_t* window = buf_.window;
    for (int32_t i = 0; i < kDeflateHashEntries; ++i) buf_.heads[i] = 0;
    std::memset(quadHeads_, 0, sizeof quadHeads_);
    std::memset(wideHeads_, 0, sizeof wideHeads_);
    std::memset(tripleCounts_, 0, sizeof tripleCounts_);
    InitBlock();
    cur_ = 0;
    int32_t blockStart = 0;
    int64_t first = sourceRemaining_ < kDeflateWindowBytes ? sourceRemaining_ : kDeflateWindowBytes;
    lookahead_ = ReadSource(window, static_cast<int32_t>(first));
    if (result_ != kCodecRunning) return;
    // Bytes past the input are never part of a match, but they are hashed:
    // keep them defined.
    ClearWindowTail(lookahead_);
    hash_ = ((static_cast<uint32_t>(window[0]) << kHashShift) ^ window[1]) & kHashMask;

    int32_t matchLength = kDeflateMinMatch - 1;
    matchStart_ = 0;
    bool literalPending = false;
    while (lookahead_ > 0) {
        uint32_t candidate = InsertString(cur_);
        int32_t prevLength = matchLength;
        int32_t prevMatch = matchStart_;
        if (candidate != 0 && prevLength < kLazyLimit && cur_ - static_cast<int32_t>(candidate) <= kMaxDistance) {
            matchLength = LongestMatch(candidate, prevLength < kDeflateMinMatch ? kDeflateMinMatch - 1 : prevLength);
            if (matchLength > lookahead_) matchLength = lookahead_;
            if (matchLength == kDeflateMinMatch && cur_ - matchStart_ > kTooFar) matchLength = kDeflateMinMatch - 1;
        } else {
            matchLength = kDeflateMinMatch - 1;
        }

        if (prevLength >= kDeflateMinMatch && matchLength <= prevLength) {
            // The match found one byte earlier is at least as good: take it.
            bool flush = TallyMatch(static_cast<uint32_t>(cur_ - 1 - prevMatch), prevLength);
            lookahead_ -= prevLength - 1;
            int32_t end = cur_ + prevLength - 1;
            for (int32_t pos = cur_ + 1; pos < end; ++pos) InsertString(pos);
            cur_ = end;
            literalPending = false;
            matchLength = kDeflateMinMatch - 1;
            if (flush) {
                FlushBlock(blockStart, cur_ - blockStart, false);
                blockStart = cur_;
            }
        } else if (literalPending) {
            if (TallyLiteral(window[cur_ - 1])) {
                FlushBlock(blockStart, cur_ - blockStart, false);
                blockStart = cur_;
            }
            ++cur_;
            --lookahead_;
        } else {
            literalPending = true;
            ++cur_;
            --lookahead_;
        }
        if (result_ != kCodecRunning) return;

        if (cur_ >= kSlidePoint) {
            SlideWindow();
            blockStart -= kHalfWindow;
            int32_t filled = cur_ + lookahead_;
            int32_t n = ReadSource(window + filled, kDeflateWindowBytes - filled);
            if (result_ != kCodecRunning) return;
            lookahead_ += n;
            ClearWindowTail(filled + n);
        }
    }
    if (literalPending) TallyLiteral(window[cur_ - 1]);
    FlushBlock(blockStart, cur_ - blockStart, true);
}

// Blocks

void DeflateEncoder::InitBlock() {
    for (int32_t i = 0; i < kDeflateLiteralTreeCodes; ++i) literalTree_[i].freqOrCode = 0;
    for (int32_t i = 0; i < kDeflateDistanceTreeCodes; ++i) distanceTree_[i].freqOrCode = 0;
    for (int32_t i = 0; i < kDeflateBitLengthTreeCodes; ++i) bitLengthTree_[i].freqOrCode = 0;
    literalTree_[kDeflateEndOfBlock].freqOrCode = 1;
    symbols_ = 0;
    matches_ = 0;
    matchBytes_ = 0;
    optimalBits_ = 0;
    fixedBits_ = 0;
}

void DeflateEncoder::FlushBlock(int32_t blockStart, int32_t storedLength, bool last) {
    const TreeParams literalParams{g_StaticLiteralTree, kDeflateLengthExtra, kDeflateFirstLengthSymbol,
                               kDeflateLiteralTreeCodes, kDeflateMaxBits};
    const TreeParams distanceParams{g_StaticDistanceTree, kDeflateDistanceExtra, 0, kDeflateDistanceTreeCodes,
                                kDeflateMaxBits};
    int32_t maxLiteral = trees_.Build(literalTree_, literalParams, true, &optimalBits_, &fixedBits_);
    int32_t maxDistance = trees_.Build(distanceTree_, distanceParams, true, &optimalBits_, &fixedBits_);
    int32_t maxBitLength = BuildBitLengthTree(maxLiteral, maxDistance);

    const uint32_t lastBit = last ? 1u : 0u;
    int64_t codedBits = optimalBits_ < fixedBits_ ? optimalBits_ : fixedBits_;
    // The stored form needs every byte of the block in the window and a
    // length that fits its 16-bit field.
    bool storable = blockStart >= 0 && storedLength <= 0xFFFF;
    if (!storable || codedBits + 3 < static_cast<int64_t>(storedLength) * 8 + 40) {
        if (optimalBits_ < fixedBits_) {
            SendBits(lastBit | (2u << 1), 3);
            SendAllTrees(maxLiteral + 1, maxDistance + 1, maxBitLength + 1);
            CompressBlock(literalTree_, distanceTree_);
        } else {
            SendBits(lastBit | (1u << 1), 3);
            CompressBlock(g_StaticLiteralTree, g_StaticDistanceTree);
        }
    } else {
        SendBits(lastBit, 3);
        AlignToByte();
        SendBits(static_cast<uint32_t>(storedLength), 16);
        SendBits(static_cast<uint32_t>(~storedLength) & 0xFFFFu, 16);
        WriteAligned(buf_.window + blockStart, storedLength);
    }
    if (!last) InitBlock();
}

void DeflateEncoder::CompressBlock(const TreeEntry* literalTree, const TreeEntry* distanceTree) {
    const uint8_t* literals = buf_.literals;
    const uint16_t* distances = buf_.distances;
    for (int32_t i = 0; i < symbols_; ++i) {
        uint32_t value = literals[i];
        uint32_t distance = distances[i];
        if (distance == kLiteralMark) {
            SendBits(literalTree[value].freqOrCode, literalTree[value].parentOrLength);
            continue;
        }
        int32_t code = kDeflateLengthCode[value];
        const TreeEntry& lengthEntry = literalTree[kDeflateFirstLengthSymbol + code];
        int32_t extra = kDeflateLengthExtra[code];
        // The code and its extra bits go out as one value (at most 20 bits).
        SendBits(lengthEntry.freqOrCode |
                     ((value - (kDeflateLengthBase[code] - kDeflateMinMatch)) << lengthEntry.parentOrLength),
                 lengthEntry.parentOrLength + extra);
        code = DeflateDistanceCode(distance);
        const TreeEntry& distanceEntry = distanceTree[code];
        extra = kDeflateDistanceExtra[code];
        SendBits(distanceEntry.freqOrCode |
                     ((distance - (kDeflateDistanceBase[code] - 1u)) << distanceEntry.parentOrLength),
                 distanceEntry.parentOrLength + extra);
    }
    SendBits(literalTree[kDeflateEndOfBlock].freqOrCode, literalTree[kDeflateEndOfBlock].parentOrLength);
}

int32_t DeflateEncoder::BuildBitLengthTree(int32_t maxLiteral, int32_t maxDistance) {
    CodeLengthRuns(literalTree_, maxLiteral, false);
    CodeLengthRuns(distanceTree_, maxDistance, false);
    const TreeParams params{nullptr, kDeflateRepeatExtra, 16, kDeflateBitLengthTreeCodes, kDeflateMaxLengthBits};
    trees_.Build(bitLengthTree_, params, true, &optimalBits_, &fixedBits_);
    // Trailing code-length codes of length 0 (in sending order) are not sent;
    // the header holds at least four.
    int32_t maxIndex = kDeflateBitLengthTreeCodes - 1;
    while (maxIndex >= 4 && bitLengthTree_[kDeflateCodeLengthOrder[maxIndex]].parentOrLength == 0) --maxIndex;
    optimalBits_ += 3 * (maxIndex + 1) + 5 + 5 + 4;
    return maxIndex;
}

// Walks a tree's lengths 0..maxCode as runs: counts the code-length codes
// (send false) or sends them (send true).
void DeflateEncoder::CodeLengthRuns(const TreeEntry* tree, int32_t maxCode, bool send) {
    int32_t prevLength = -1;
    int32_t nextLength = tree[0].parentOrLength;
    int32_t count = 0;
    int32_t maxCount = nextLength == 0 ? 138 : 7;
    int32_t minCount = nextLength == 0 ? 3 : 4;
    for (int32_t n = 0; n <= maxCode; ++n) {
        int32_t length = nextLength;
        nextLength = n < maxCode ? tree[n + 1].parentOrLength : -1;
        if (++count < maxCount && length == nextLength) continue;
        if (count < minCount) {
            for (; count > 0; --count) EmitCodeLength(length, 0, send);
        } else if (length != 0) {
            if (length != prevLength) {
                EmitCodeLength(length, 0, send);
                --count;
            }
            EmitCodeLength(16, static_cast<uint32_t>(count - 3), send);
        } else if (count <= 10) {
            EmitCodeLength(17, static_cast<uint32_t>(count - 3), send);
        } else {
            EmitCodeLength(18, static_cast<uint32_t>(count - 11), send);
        }
        count = 0;
        prevLength = length;
        if (nextLength == 0) {
            maxCount = 138;
            minCount = 3;
        } else if (length == nextLength) {
            maxCount = 6;
            minCount = 3;
        } else {
            maxCount = 7;
            minCount = 4;
        }
    }
}

inline void DeflateEncoder::EmitCodeLength(int32_t code, uint32_t repeat, bool send) {
    if (!send) {
        ++bitLengthTree_[code].freqOrCode;
        return;
    }
    SendBits(bitLengthTree_[code].freqOrCode, bitLengthTree_[code].parentOrLength);
    if (code >= 16) SendBits(repeat, kDeflateRepeatExtra[code - 16]);
}

void DeflateEncoder::SendAllTrees(int32_t literalCodes, int32_t distanceCodes, int32_t bitLengthCodes) {
    SendBits(static_cast<uint32_t>(literalCodes - kDeflateFirstLengthSymbol), 5);
    SendBits(static_cast<uint32_t>(distanceCodes - 1), 5);
    SendBits(static_cast<uint32_t>(bitLengthCodes - 4), 4);
    for (int32_t rank = 0; rank < bitLengthCodes; ++rank) {
        SendBits(bitLengthTree_[kDeflateCodeLengthOrder[rank]].parentOrLength, 3);
    }
    CodeLengthRuns(literalTree_, literalCodes - 1, true);
    CodeLengthRuns(distanceTree_, distanceCodes - 1, true);
}

// Bit output

// Appends count (0-32) bits of value, lowest first.
inline void DeflateEncoder::SendBits(uint32_t value, int32_t count) {
    bits_ |= static_cast<uint64_t>(value) << bitCount_;
    bitCount_ += count;
    if (bitCount_ >= 32) {
        uint32_t word = static_cast<uint32_t>(bits_);
        out_[outUsed_] = static_cast<uint8_t>(word);
        out_[outUsed_ + 1] = static_cast<uint8_t>(word >> 8);
        out_[outUsed_ + 2] = static_cast<uint8_t>(word >> 16);
        out_[outUsed_ + 3] = static_cast<uint8_t>(word >> 24);
        outUsed_ += 4;
        bits_ >>= 32;
        bitCount_ -= 32;
        if (outUsed_ >= kDeflateOutBufferBytes) WriteOut();
    }
}

// Moves the started bytes of the bit buffer to the output (the last one
// padded with zero bits).
void DeflateEncoder::AlignToByte() {
    while (bitCount_ > 0) {
        out_[outUsed_++] = static_cast<uint8_t>(bits_);
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    bits_ = 0;
    bitCount_ = 0;
    if (outUsed_ >= kDeflateOutBufferBytes) WriteOut();
}

// Writes bytes unchanged after the bits sent so far (which end on a byte
// boundary). They pass through the output buffer because the sink may
// encrypt in place and the window must stay intact.
void DeflateEncoder::WriteAligned(const uint8_t* bytes, int32_t count) {
    AlignToByte();
    while (count > 0) {
        int32_t room = kDeflateOutBufferBytes - outUsed_;
        int32_t n = count < room ? count : room;
        std::memcpy(out_ + outUsed_, bytes, static_cast<size_t>(n));
        outUsed_ += n;
        bytes += n;
        count -= n;
        if (outUsed_ >= kDeflateOutBufferBytes) WriteOut();
    }
}

void DeflateEncoder::FinishOutput() {
    AlignToByte();
    if (outUsed_ > 0) WriteOut();
}

void DeflateEncoder::WriteOut() {
    int32_t count = outUsed_;
    outUsed_ = 0;
    if (result_ != kCodecRunning) return;
    if (!sink_->WritePacked(out_, count)) {
        result_ = kCodecWriteFailed;
        return;
    }
    packedBytes_ += count;
}
