#include "archive/codec/lzh/lh5_encoder.h"

#include <cstdint>
#include <cstring>

#include "archive/codec/crc.h"

namespace {

constexpr int32_t kHashShift = 5;
constexpr uint32_t kHashKeep = 0x3FF; // the previous hash keeps 10 bits: three bytes in 15
constexpr int32_t kHalfWindow = 0x8000;
constexpr int32_t kLongChain = 256;
constexpr int32_t kShortChain = 64;
constexpr int32_t kGoodLength = 8;   // from here on the chain is short
constexpr int32_t kNiceLength = 128; // a match longer than 127 ends the search
constexpr int32_t kLazyLimit = 64;   // no search after a match this long
constexpr int32_t kLh5PositionCodes = 14;
constexpr int32_t kLh5PositionCountBits = 4;
constexpr int32_t kPriceUnit = 16; // prices count sixteenths of a bit
// Before the first block: a flat guess. Later, a code the last block did
// not use is priced as a long one.
constexpr int32_t kDefaultSymbolBits = 9;
constexpr int32_t kDefaultPositionBits = 4;
constexpr int32_t kUnusedCodeBits = 12;

// Bytes equal at the start of a and b, at most max.
inline int32_t MatchingBytes(const uint8_t* a, const uint8_t* b, int32_t max) {
    int32_t n = 0;
    while (n + 8 <= max) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) break;
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

} // namespace

const LzhEncoderShape kLh5EncoderShape = {kLh5MaxDistance, kLh5PositionCodes, kLh5PositionCountBits};

Lh5Encoder::Lh5Encoder(const LzhEncoderShape& shape) : shape_(shape), slidePoint_(kHalfWindow + shape.maxDistance - 1) {
    std::memset(window_, 0, sizeof window_);
    std::memset(heads_, 0, sizeof heads_);
    std::memset(chain_, 0, sizeof chain_);
}

int32_t Lh5Encoder::EncodeLh5(UnpackedSource* source, int64_t size, PackedSink* sink) {
    InitArchiveCrcTables();
    source_ = source;
    size_ = size;
    sourceRemaining_ = size;
    crc16_ = 0;
    result_ = size < 0 ? kCodecDamaged : kCodecRunning;
    writer_.ResetBitWriter(sink);
    if (result_ == kCodecRunning) Run();
    if (result_ == kCodecRunning) {
        // A block may be ready with more symbols behind it.
        while (writer_.Symbols() > 0 && writer_.Result() == kCodecRunning) SendBlock();
        writer_.FinishBitWriter();
    }
    if (result_ == kCodecRunning && writer_.Result() != kCodecRunning) result_ = writer_.Result();
    if (result_ == kCodecRunning) result_ = writer_.PackedBytes() > size_ ? kCodecStoreInstead : kCodecComplete;
    return result_;
}

int32_t Lh5Encoder::ReadSource(uint8_t* into, int32_t count) {
    if (count > sourceRemaining_) count = static_cast<int32_t>(sourceRemaining_);
    int32_t done = ReadUnpackedExactly(source_, into, count);
    if (done < 0) {
        result_ = kCodecDamaged;
        return 0;
    }
    crc16_ = UpdateCrc16(crc16_, into, static_cast<size_t>(done));
    sourceRemaining_ -= done;
    return done;
}

// A run stops as soon as the sink fails or the packed data outgrow the
// input: the caller then stores the member, and the rest would be wasted.
bool Lh5Encoder::Failed() {
    if (result_ != kCodecRunning) return true;
    if (writer_.Result() != kCodecRunning) {
        result_ = writer_.Result();
        return true;
    }
    if (writer_.PackedBytes() > size_) {
        result_ = kCodecStoreInstead;
        return true;
    }
    return false;
}

void Lh5Encoder::SendBlock() {
    writer_.SendBlock(shape_.positionCodes, shape_.positionCountBits);
    TakeBlockPrices();
}

// Extra bits after a position code p: p - 1 for p >= 2.
inline int32_t PositionExtraBits(int32_t code) {
    return code >= 2 ? code - 1 : 0;
}

void Lh5Encoder::SetDefaultPrices() {
    for (uint16_t& price : symbolPrice_) price = kDefaultSymbolBits * kPriceUnit;
    for (int32_t p = 0; p < shape_.positionCodes; ++p)
        positionPrice_[p] = static_cast<uint16_t>((kDefaultPositionBits + PositionExtraBits(p)) * kPriceUnit);
}

// The next block's statistics are much like the last one's: its code
// lengths price the choices of the parse.
void Lh5Encoder::TakeBlockPrices() {
    for (int32_t c = 0; c < kLzhLiteralCodes; ++c) {
        int32_t bits = writer_.LiteralCodeLength(c);
        symbolPrice_[c] = static_cast<uint16_t>((bits != 0 ? bits : kUnusedCodeBits) * kPriceUnit);
    }
    for (int32_t p = 0; p < shape_.positionCodes; ++p) {
        int32_t bits = writer_.PositionCodeLength(p);
        positionPrice_[p] = static_cast<uint16_t>(((bits != 0 ? bits : kUnusedCodeBits) + PositionExtraBits(p)) * kPriceUnit);
    }
}

inline int32_t Lh5Encoder::MatchPrice(int32_t length, int32_t distance) const {
    return symbolPrice_[256 + length - kLzhMinMatch] + positionPrice_[LzhPositionCode(static_cast<uint32_t>(distance - 1))];
}

// The price of count literals at pos, or any price above limit once the sum
// passes it (long spans are rarely worth summing).
inline int32_t Lh5Encoder::LiteralsPrice(int32_t pos, int32_t count, int32_t limit) const {
    int32_t price = 0;
    for (int32_t i = 0; i < count && price <= limit; ++i) price += symbolPrice_[window_[pos + i]];
    return price;
}

// The cheaper of literals and a match at distance for count bytes at pos.
inline int32_t Lh5Encoder::SpanPrice(int32_t pos, int32_t count, int32_t distance) const {
    if (count < kLzhMinMatch) return LiteralsPrice(pos, count, INT32_MAX);
    int32_t match = MatchPrice(count, distance);
    int32_t literals = LiteralsPrice(pos, count, match);
    return match < literals ? match : literals;
}

inline bool Lh5Encoder::LiteralsAreCheaper(int32_t pos, int32_t length, int32_t distance) const {
    int32_t match = MatchPrice(length, distance);
    return LiteralsPrice(pos, length, match) <= match;
}

// The match at the previous position against a literal there and the match
// at this one, each completed to the same end by the tail of the other
// match (which repeats at its distance wherever it continues).
bool Lh5Encoder::LiteralThenMatchIsCheaper(int32_t prevLength, int32_t prevDistance, int32_t length,
                                           int32_t distance) const {
    const int32_t start = cur_ - 1;
    const int32_t prevEnd = start + prevLength;
    const int32_t end = cur_ + length;
    int32_t keep = MatchPrice(prevLength, prevDistance);
    int32_t change = symbolPrice_[window_[start]] + MatchPrice(length, distance);
    if (end > prevEnd)
        keep += SpanPrice(prevEnd, end - prevEnd, distance);
    else if (prevEnd > end)
        change += SpanPrice(end, prevEnd - end, prevDistance);
    return change < keep;
}

void Lh5Encoder::SlideWindow() {
    std::memmove(window_, window_ + kHalfWindow, kHalfWindow);
    // Positions in the lower half fall out of the window and become 0, "none".
    for (int32_t i = 0; i < kLh5HashEntries; ++i) {
        uint16_t h = heads_[i];
        heads_[i] = static_cast<uint16_t>(h >= kHalfWindow ? h - kHalfWindow : 0);
        uint16_t c = chain_[i];
        chain_[i] = static_cast<uint16_t>(c >= kHalfWindow ? c - kHalfWindow : 0);
    }
    cur_ -= kHalfWindow;
    matchStart_ -= kHalfWindow;
}

// Links the string at pos into its hash chain (hash_ already holds the
// bytes at pos and pos + 1) and returns the previous position with the same
// hash (0: none).
inline uint32_t Lh5Encoder::InsertString(int32_t pos) {
    hash_ = ((hash_ & kHashKeep) << kHashShift) ^ window_[pos + 2];
    uint16_t candidate = heads_[hash_];
    chain_[pos & (kLh5HashEntries - 1)] = candidate;
    heads_[hash_] = static_cast<uint16_t>(pos);
    return candidate;
}

// Follows the chain from candidate for matches longer than shortest that
// lie within reach. The chain runs from near to far, so a longer match costs
// more position bits: it replaces the one found so far only when it is
// cheaper than that one followed by its own tail. Returns the length of the
// match chosen (shortest: none); its start goes to matchStart_.
int32_t Lh5Encoder::FindLongestMatch(uint32_t candidate, int32_t shortest) {
    int32_t chain = shortest >= kGoodLength ? kShortChain : kLongChain;
    const uint32_t limit = cur_ > shape_.maxDistance ? static_cast<uint32_t>(cur_ - shape_.maxDistance) : 0;
    const uint8_t* const scan = window_ + cur_;
    int32_t longest = shortest;
    int32_t best = shortest;
    while (candidate > limit && chain-- > 0) {
        const uint8_t* match = window_ + candidate;
        if (match[longest] == scan[longest] && match[longest - 1] == scan[longest - 1] && match[0] == scan[0] &&
            match[1] == scan[1]) {
            int32_t length = 2 + MatchingBytes(scan + 2, match + 2, kLzhMaxMatch - 2);
            if (length > longest) {
                longest = length;
                const int32_t distance = cur_ - static_cast<int32_t>(candidate);
                if (best == shortest || MatchPrice(length, distance) <
                                            MatchPrice(best, cur_ - matchStart_) +
                                                SpanPrice(cur_ + best, length - best, distance)) {
                    best = length;
                    matchStart_ = static_cast<int32_t>(candidate);
                }
                if (length >= kNiceLength) break;
            }
        }
        candidate = chain_[candidate & (kLh5HashEntries - 1)];
    }
    return best;
}

void Lh5Encoder::Run() {
    std::memset(heads_, 0, sizeof heads_);
    SetDefaultPrices();
    cur_ = 0;
    int64_t first = sourceRemaining_ < kLh5WindowBytes ? sourceRemaining_ : kLh5WindowBytes;
    lookahead_ = ReadSource(window_, static_cast<int32_t>(first));
    if (result_ != kCodecRunning) return;
    // Bytes past the input are hashed and compared, never matched: keep them defined.
    std::memset(window_ + lookahead_, 0, sizeof window_ - static_cast<size_t>(lookahead_));
    hash_ = (static_cast<uint32_t>(window_[0]) << kHashShift) ^ window_[1];

    int32_t matchLength = kLzhMinMatch - 1;
    matchStart_ = 0;
    bool literalPending = false;
    while (lookahead_ > 0) {
        uint32_t candidate = InsertString(cur_);
        int32_t prevLength = matchLength;
        int32_t prevMatch = matchStart_;
        if (candidate != 0 && prevLength < kLazyLimit && cur_ - static_cast<int32_t>(candidate) <= shape_.maxDistance) {
            const int32_t shortest = prevLength < kLzhMinMatch ? kLzhMinMatch - 1 : prevLength - 1;
            matchLength = FindLongestMatch(candidate, shortest);
            if (matchLength > lookahead_) matchLength = lookahead_;
            if (matchLength <= shortest) matchLength = kLzhMinMatch - 1;
            // A short match far back may cost more than its bytes as literals.
            if (matchLength >= kLzhMinMatch && LiteralsAreCheaper(cur_, matchLength, cur_ - matchStart_))
                matchLength = kLzhMinMatch - 1;
        } else {
            matchLength = kLzhMinMatch - 1;
        }

        bool send = false;
        if (prevLength >= kLzhMinMatch &&
            (matchLength < kLzhMinMatch ||
             !LiteralThenMatchIsCheaper(prevLength, cur_ - 1 - prevMatch, matchLength, cur_ - matchStart_))) {
            // The match found one byte earlier costs no more: take it.
            send = writer_.TallyMatch(static_cast<uint32_t>(cur_ - 1 - prevMatch), prevLength);
            lookahead_ -= prevLength - 1;
            int32_t end = cur_ + prevLength - 1;
            for (int32_t pos = cur_ + 1; pos < end; ++pos) InsertString(pos);
            cur_ = end;
            literalPending = false;
            matchLength = kLzhMinMatch - 1;
        } else {
            if (literalPending) send = writer_.TallyLiteral(window_[cur_ - 1]);
            literalPending = true;
            ++cur_;
            --lookahead_;
        }
        if (send) SendBlock();
        if (Failed()) return;

        if (cur_ > slidePoint_) {
            SlideWindow();
            int32_t filled = cur_ + lookahead_;
            int32_t n = ReadSource(window_ + filled, kLh5WindowBytes - filled);
            if (result_ != kCodecRunning) return;
            lookahead_ += n;
            std::memset(window_ + filled + n, 0, sizeof window_ - static_cast<size_t>(filled + n));
        }
    }
    if (literalPending) writer_.TallyLiteral(window_[cur_ - 1]);
}
