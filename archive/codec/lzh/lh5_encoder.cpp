#include "archive/codec/lzh/lh5_encoder.h"

#include <cstring>

#include "archive/codec/crc.h"

namespace {

constexpr int32_t kHashShift = 5;
constexpr uint32_t kHashKeep = 0x3FF; // the previous hash keeps 10 bits: three bytes in 15
constexpr int32_t kHalfWindow = 0x8000;
// Once the position passes this point the window slides: what lies ahead
// (a whole match) and behind (the reach) both still fit.
constexpr int32_t kSlidePoint = 0x9EFF;
constexpr int32_t kLongChain = 256;
constexpr int32_t kShortChain = 64;
constexpr int32_t kGoodLength = 16;  // from here on the chain is short
constexpr int32_t kLazyLimit = 32;   // no search after a match this long
constexpr int32_t kNiceLength = 128; // a match longer than 127 ends the search
constexpr int32_t kTooFar = 4096;    // a 3-byte match this far costs more than literals
constexpr int32_t kPositionCodes = 14;
constexpr int32_t kPositionCountBits = 4;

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

Lh5Encoder::Lh5Encoder() {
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
        SendBlock();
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
    writer_.SendBlock(kPositionCodes, kPositionCountBits);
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

// Follows the chain from candidate for the longest match longer than best
// that lies within reach; its start goes to matchStart_.
int32_t Lh5Encoder::FindLongestMatch(uint32_t candidate, int32_t best) {
    int32_t chain = best >= kGoodLength ? kShortChain : kLongChain;
    const uint32_t limit = cur_ > kLh5MaxDistance ? static_cast<uint32_t>(cur_ - kLh5MaxDistance) : 0;
    const uint8_t* const scan = window_ + cur_;
    while (candidate > limit && chain-- > 0) {
        const uint8_t* match = window_ + candidate;
        if (match[best] == scan[best] && match[best - 1] == scan[best - 1] && match[0] == scan[0] &&
            match[1] == scan[1]) {
            int32_t length = 2 + MatchingBytes(scan + 2, match + 2, kLzhMaxMatch - 2);
            if (length > best) {
                best = length;
                matchStart_ = static_cast<int32_t>(candidate);
                if (length >= kNiceLength) break;
            }
        }
        candidate = chain_[candidate & (kLh5HashEntries - 1)];
    }
    return best;
}

void Lh5Encoder::Run() {
    std::memset(heads_, 0, sizeof heads_);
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
        if (candidate != 0 && prevLength < kLazyLimit && cur_ - static_cast<int32_t>(candidate) <= kLh5MaxDistance) {
            matchLength = FindLongestMatch(candidate, prevLength < kLzhMinMatch ? kLzhMinMatch - 1 : prevLength);
            if (matchLength > lookahead_) matchLength = lookahead_;
            if (matchLength == kLzhMinMatch && cur_ - matchStart_ > kTooFar) matchLength = kLzhMinMatch - 1;
        } else {
            matchLength = kLzhMinMatch - 1;
        }

        bool send = false;
        if (prevLength >= kLzhMinMatch && matchLength <= prevLength) {
            // The match found one byte earlier is at least as good: take it.
            int64_t left = lookahead_ - (prevLength - 1) + sourceRemaining_;
            send = writer_.TallyMatch(static_cast<uint32_t>(cur_ - 1 - prevMatch), prevLength, left);
            lookahead_ -= prevLength - 1;
            int32_t end = cur_ + prevLength - 1;
            for (int32_t pos = cur_ + 1; pos < end; ++pos) InsertString(pos);
            cur_ = end;
            literalPending = false;
            matchLength = kLzhMinMatch - 1;
        } else {
            if (literalPending) send = writer_.TallyLiteral(window_[cur_ - 1], lookahead_ + sourceRemaining_);
            literalPending = true;
            ++cur_;
            --lookahead_;
        }
        if (send) SendBlock();
        if (Failed()) return;

        if (cur_ > kSlidePoint) {
            SlideWindow();
            int32_t filled = cur_ + lookahead_;
            int32_t n = ReadSource(window_ + filled, kLh5WindowBytes - filled);
            if (result_ != kCodecRunning) return;
            lookahead_ += n;
            std::memset(window_ + filled + n, 0, sizeof window_ - static_cast<size_t>(filled + n));
        }
    }
    if (literalPending) writer_.TallyLiteral(window_[cur_ - 1], 0);
}
