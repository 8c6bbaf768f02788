#include "archive/codec/rar/rar15_encoder.h"

#include <cstring>
#include <new>

#include "archive/codec/crc.h"
#include "archive/codec/rar/rar15_tables.h"
#include "archive/codec/rar/rar_codec.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr int32_t kFlagByteBits = 8;
constexpr uint32_t kFlagShort = 0;    // "00"
constexpr int32_t kFlagShortBits = 2;
constexpr uint32_t kFlagOne = 1;      // "1" or "01"
constexpr int32_t kRingLengthCodeMax = 253;
constexpr uint32_t kShortMatchMaxLength = 10;
constexpr uint32_t kStreamMatchReach = 0x1FFF;
constexpr int32_t kUnaryLimit = 8;
constexpr int32_t kLengthValueBits = 16;
constexpr int32_t kYieldEvery = 1024;
constexpr int32_t kLazyLimit = 32;
constexpr int32_t kLongChainFrom = 16;
// Candidates a search visits (fewer once a match of kLongChainFrom bytes is
// in hand).
constexpr int32_t kChainBudget = 256;
constexpr int32_t kShortChainBudget = 64;
constexpr int32_t kGoodEnough = 128;
constexpr int32_t kNoPosition = -1;

// Equal bytes at a and b, up to max; eight at a time while they last.
int32_t EqualBytes(const uint8_t* a, const uint8_t* b, int32_t max) {
    int32_t n = 0;
    for (; n + 8 <= max; n += 8) {
        const uint64_t difference = ReadLe64(a + n) ^ ReadLe64(b + n);
        if (difference != 0) return n + __builtin_ctzll(difference) / 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

} // namespace

// Bit output

void Rar15Encoder::PutBits(uint32_t value, int32_t count) {
    bitBuffer_ = (bitBuffer_ << count) | (value & ((1u << count) - 1u));
    bitCount_ += count;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        out_[outCount_++] = static_cast<uint8_t>(bitBuffer_ >> bitCount_);
        if (outCount_ == kRar15OutBuffer) FlushOut();
    }
    bitBuffer_ &= (uint64_t{1} << bitCount_) - 1u;
}

void Rar15Encoder::PutCode(int32_t table, int32_t symbol) {
    const Rar15CodeTable& code = Rar15Tables()[table];
    PutBits(code.codes[symbol], code.lengths[symbol]);
}

void Rar15Encoder::FlushOut() {
    const int32_t count = outCount_;
    outCount_ = 0;
    if (Stopped() || count == 0) return;
    // Packing that grows the member is given up at once: it is stored.
    if (written_ + count > size_) {
        result_ = kCodecStoreInstead;
        return;
    }
    if (encryptor_ != nullptr) encryptor_->Crypt(out_, count);
    if (!sink_->WritePacked(out_, count)) {
        result_ = kCodecWriteFailed;
        return;
    }
    written_ += count;
}

// A stream with codes ends with zero bits up to the byte and one zero
// byte more: readers take each code through a look-ahead of more bits than
// the code holds, and one that will not read past the packed data (unar)
// needs them there for the last code. An empty member has no stream.
void Rar15Encoder::FinishBits() {
    if (bitCount_ > 0) PutBits(0, kFlagByteBits - bitCount_);
    if (written_ + outCount_ > 0) PutBits(0, kFlagByteBits);
    FlushOut();
}

void Rar15Encoder::AddPending(uint32_t value, int32_t count) {
    // The list holds at most the codes of one flag byte's items and of the
    // item waiting for the next; far below its room.
    if (pendingCount_ == kRar15PendingCodes) FlushPending();
    pending_[pendingCount_].bits = static_cast<uint16_t>(value);
    pending_[pendingCount_].count = static_cast<uint8_t>(count);
    ++pendingCount_;
}

void Rar15Encoder::AddPendingCode(int32_t table, int32_t symbol) {
    const Rar15CodeTable& code = Rar15Tables()[table];
    AddPending(code.codes[symbol], code.lengths[symbol]);
}

void Rar15Encoder::FlushPending() {
    for (int32_t i = 0; i < pendingCount_; ++i) PutBits(pending_[i].bits, pending_[i].count);
    pendingCount_ = 0;
}

// Items

// Collects an item's flag bits. When they complete a flag byte, it goes
// out; with no bit left over the caller flushes the list after adding the
// item's codes, with one left over the earlier items' codes go out now and
// this item's wait for the next flag byte.
bool Rar15Encoder::AddFlagBits(uint32_t value, int32_t count) {
    flagBits_ = (flagBits_ << count) | value;
    flagCount_ += count;
    if (flagCount_ < kFlagByteBits) return false;
    flagCount_ -= kFlagByteBits;
    EncodeFlagByte((flagBits_ >> flagCount_) & 0xFF);
    flagBits_ &= (1u << flagCount_) - 1u;
    if (flagCount_ == 0) return true;
    FlushPending();
    return false;
}

void Rar15Encoder::EncodeFlagByte(uint32_t byte) {
    const int32_t place = state_.flags.inverse[byte & 0xFF];
    PutCode(kRar15Place2, place);
    state_.flags.Use(place, kRar15RebalanceAt);
}

void Rar15Encoder::EncodeLiteralPlace(int32_t place) {
    AddPendingCode(Rar15LiteralPlaceCode(state_.literalAverage), place);
}

void Rar15Encoder::EncodeLiteral(uint8_t byte) {
    const int32_t place = state_.literals.inverse[byte];
    if (state_.streamMode) {
        EncodeLiteralPlace(place + 1);
    } else {
        EncodeLiteralPlace(place);
        if (state_.literalRun >= static_cast<uint32_t>(kRar15StreamRunStart) && flagCount_ == 0) state_.streamMode = 1;
        ++state_.literalRun;
    }
    state_.TakeLiteral(place);
}

void Rar15Encoder::RepeatBitRule() {
    if (state_.repeatCount == 2) AddPending(0, 1);
    state_.repeatCount = 0;
}

void Rar15Encoder::EncodeShortSymbol(int32_t symbol) {
    AddPendingCode(Rar15ShortCode(state_), symbol);
}

void Rar15Encoder::EncodeShortMatch(uint32_t distance, uint32_t length) {
    state_.PutDistance(distance);
    state_.lastLength = length;
    state_.lastDistance = distance;
    state_.literalRun = 0;
    RepeatBitRule();
    const uint32_t symbol = length - 2;
    EncodeShortSymbol(static_cast<int32_t>(symbol));
    state_.CountShortLength(symbol);
    const int32_t place = state_.shortInverse[(distance - 1) & 0xFF];
    AddPendingCode(kRar15Place2, place);
    state_.PromoteShortDistance(place);
}

void Rar15Encoder::EncodeLongMatch(uint32_t distance, uint32_t length) {
    state_.PutDistance(distance);
    state_.lastLength = length;
    state_.lastDistance = distance;
    uint32_t code = length - 3;
    if (distance >= state_.distanceLimit) --code;
    if (distance <= kRar15ShortMatchReach) code -= 8;
    state_.CountLongMatch();
    const uint32_t oldAverage = state_.longLengthAverage;
    const int32_t table = Rar15LongLengthCode(state_.longLengthAverage);
    if (table >= 0)
        AddPendingCode(table, static_cast<int32_t>(code));
    else if (code < static_cast<uint32_t>(kUnaryLimit))
        AddPending(1, static_cast<int32_t>(code) + 1);
    else
        AddPending(code, kLengthValueBits);
    state_.CountLongLength(code);
    const int32_t place = state_.longDistances.inverse[(distance >> kRar15LowDistanceBits) & 0xFF];
    AddPendingCode(Rar15DistancePlaceCode(state_.distancePlaceAverage), place);
    AddPending(distance & 0x7F, kRar15LowDistanceBits);
    state_.CountDistancePlace(place);
    state_.longDistances.Use(place, kRar15RebalanceAt);
    state_.FinishLongMatch(code, distance, oldAverage);
}

// Turns the short-code switch on, which brings the far-match symbol.
void Rar15Encoder::EncodeSwitchItem() {
    const bool flush = AddFlagBits(kFlagShort, kFlagShortBits);
    state_.literalRun = 0;
    RepeatBitRule();
    EncodeShortSymbol(kRar15ShortRingFirst);
    AddPendingCode(kRar15LengthA, kRar15SwitchLengthCode);
    state_.shortCodeSwitch = 1;
    if (flush) FlushPending();
}

bool Rar15Encoder::EncodeRingMatch(uint32_t distance, uint32_t length) {
    int32_t k = 1;
    while (k <= 4 && state_.oldDistances[(state_.oldDistanceIndex - static_cast<uint32_t>(k)) & 3] != distance) ++k;
    if (k > 4) return false;
    int32_t code = static_cast<int32_t>(length) - 2;
    if (distance > kRar15ShortMatchReach) --code;
    if (distance >= state_.distanceLimit) --code;
    if (code < 0 || code > kRingLengthCodeMax || distance == state_.distanceLimit) return false;
    const bool flush = AddFlagBits(kFlagShort, kFlagShortBits);
    state_.PutDistance(distance);
    state_.lastLength = length;
    state_.lastDistance = distance;
    state_.literalRun = 0;
    RepeatBitRule();
    EncodeShortSymbol(kRar15ShortRepeat + k);
    AddPendingCode(kRar15LengthA, code);
    if (flush) FlushPending();
    return true;
}

// Whether some item of the format codes this match (the decoder lengthens
// far matches, so short lengths cannot be sent at every distance).
bool Rar15Encoder::Encodable(uint32_t distance, uint32_t length) const {
    if (distance == 0 || distance > kRar15MaxDistance || length < 2 || length > static_cast<uint32_t>(kRar15MaxMatch))
        return false;
    if (distance == state_.lastDistance && length == state_.lastLength) return true;
    // Long and ring matches between the two limits are read by the limit
    // (their length, the trend): unar keeps that limit otherwise than the
    // format's own reader and takes such matches a byte longer or shorter.
    if (distance >= kRar15NearDistanceLimit && distance <= kRar15FarDistanceLimit) return false;
    if (distance >= kRar15SwitchDistance) return length >= 5;
    if (distance <= kRar15ShortMatchReach) return true;
    return length >= (distance >= state_.distanceLimit ? 4u : 3u);
}

void Rar15Encoder::EncodeLiteralItem(uint8_t byte) {
    if (state_.streamMode) {
        EncodeLiteral(byte);
        FlushPending();
        return;
    }
    const bool flush = AddFlagBits(kFlagOne, state_.matchWeight <= state_.literalWeight ? 1 : 2);
    EncodeLiteral(byte);
    if (flush) FlushPending();
}

void Rar15Encoder::EncodeMatchItem(uint32_t distance, uint32_t length) {
    if (distance == state_.lastDistance && length == state_.lastLength) {
        const bool flush = AddFlagBits(kFlagShort, kFlagShortBits);
        state_.literalRun = 0;
        if (state_.repeatCount == 2) {
            AddPending(1, 1);
        } else {
            ++state_.repeatCount;
            EncodeShortSymbol(kRar15ShortRepeat);
        }
        if (flush) FlushPending();
        return;
    }
    if (EncodeRingMatch(distance, length)) return;
    bool flush;
    if (length <= kShortMatchMaxLength && distance <= kRar15ShortMatchReach) {
        flush = AddFlagBits(kFlagShort, kFlagShortBits);
        EncodeShortMatch(distance, length);
    } else if (distance < kRar15SwitchDistance) {
        flush = AddFlagBits(kFlagOne, state_.literalWeight < state_.matchWeight ? 1 : 2);
        EncodeLongMatch(distance, length);
    } else {
        if (state_.shortCodeSwitch == 0) EncodeSwitchItem();
        flush = AddFlagBits(kFlagShort, kFlagShortBits);
        state_.literalRun = 0;
        RepeatBitRule();
        EncodeShortSymbol(kRar15ShortFar);
        AddPendingCode(kRar15LengthB, static_cast<int32_t>(length) - 5);
        AddPending(distance & 0x7FFF, kRar15FarDistanceBits);
        state_.lastDistance = distance;
        state_.lastLength = length;
    }
    if (flush) FlushPending();
}

// One literal (distance 0) or match starting at position of the window.
void Rar15Encoder::EncodeStep(int32_t position, uint32_t distance, uint32_t length) {
    if (++items_ % kYieldEvery == 0) sink_->YieldPoint();
    if (distance == 0) {
        EncodeLiteralItem(window_[position]);
        return;
    }
    if (state_.streamMode) {
        // Place 0 escapes from stream mode: a near match of 3 or 4 bytes
        // stays in it, anything else leaves it.
        EncodeLiteralPlace(0);
        FlushPending();
        if (distance <= kStreamMatchReach && (length == 3 || length == 4)) {
            PutBits(0, 1);
            PutBits(length - 3, 1);
            PutCode(kRar15Place2, static_cast<int32_t>(distance >> kRar15StreamDistanceBits));
            PutBits(distance, kRar15StreamDistanceBits);
            return;
        }
        PutBits(1, 1);
        state_.literalRun = 0;
        state_.streamMode = 0;
    }
    if (!Encodable(distance, length)) {
        for (uint32_t i = 0; i < length; ++i) EncodeLiteralItem(window_[position + static_cast<int32_t>(i)]);
        return;
    }
    EncodeMatchItem(distance, length);
}

// Match search

bool Rar15Encoder::ReadMore() {
    int64_t room = kRar15InputWindow - available_;
    const int32_t count = static_cast<int32_t>(sourceLeft_ < room ? sourceLeft_ : room);
    if (count > 0) {
        if (ReadUnpackedExactly(source_, window_ + available_, count) != count) {
            result_ = kCodecDamaged;
            return false;
        }
        crc_ = UpdateCrc32Register(crc_, window_ + available_, static_cast<size_t>(count));
        available_ += count;
        sourceLeft_ -= count;
    }
    std::memset(window_ + available_, 0, sizeof window_ - static_cast<size_t>(available_));
    return true;
}

// Enters position into the pair table (the pair that ends just before
// it), the hash heads and the chain (its link to the nearest earlier
// position with the same hash, 0 for none within reach).
void Rar15Encoder::Insert(int32_t position) {
    if (position >= 2) {
        const int32_t pair = position - 2;
        pairs_[window_[pair] | window_[pair + 1] << 8] = static_cast<uint8_t>(base_ + pair);
    }
    hash_ = ((hash_ & 0x3FF) << 5) ^ window_[position + 2];
    const int32_t candidate = heads_[hash_];
    const bool valid = candidate >= 0 && candidate < position && position - candidate <= kRar15MaxDistance;
    chain_[(base_ + position) & 0xFFFF] = static_cast<uint16_t>(valid ? position - candidate : 0);
    heads_[hash_] = position;
}

int32_t Rar15Encoder::FindMatch(int32_t position, int32_t candidate, int32_t best, int32_t* matchPosition) const {
    const int32_t available = available_ - position;
    const int32_t maxLength = available < kRar15MaxMatch ? available : kRar15MaxMatch;
    if (best >= maxLength) return 0;
    int32_t budget = best >= kLongChainFrom ? kShortChainBudget : kChainBudget;
    const int32_t lowest = position - kRar15MaxDistance;
    const uint8_t* current = window_ + position;
    int32_t found = 0;
    for (int32_t c = candidate; c > lowest && c >= 0 && budget-- > 0;) {
        const uint8_t* earlier = window_ + c;
        if (ReadLe16(earlier + best - 1) == ReadLe16(current + best - 1)) {
            const int32_t length = EqualBytes(earlier, current, maxLength);
            if (length > best && (length >= 5 || position - c < static_cast<int32_t>(kRar15SwitchDistance))) {
                best = length;
                found = length;
                *matchPosition = c;
                if (length >= kGoodEnough || length >= maxLength) break;
            }
        }
        const uint16_t link = chain_[(base_ + c) & 0xFFFF];
        if (link == 0) break;
        c -= link;
    }
    return found;
}

// The distance of an equal byte pair at most 256 bytes before position, by
// the pair table, or 0.
int32_t Rar15Encoder::TwoByteDistance(int32_t position) const {
    const uint8_t last = pairs_[window_[position] | window_[position + 1] << 8];
    const int32_t distance = ((static_cast<int32_t>(base_ + position) - last - 1) & 0xFF) + 1;
    const int32_t earlier = position - distance;
    if (earlier < 0 || window_[earlier] != window_[position] || window_[earlier + 1] != window_[position + 1]) return 0;
    return distance;
}

void Rar15Encoder::Slide() {
    std::memmove(window_, window_ + kRar15SlideBy, static_cast<size_t>(available_ - kRar15SlideBy));
    available_ -= kRar15SlideBy;
    base_ += kRar15SlideBy;
    for (int32_t& head : heads_) head = head >= kRar15SlideBy ? head - kRar15SlideBy : kNoPosition;
    ReadMore();
}

void Rar15Encoder::Run() {
    if (!ReadMore() || available_ == 0) return;
    hash_ = window_[0];
    hash_ = ((hash_ & 0x3FF) << 5) ^ window_[1];
    bool literalPending = false;
    int32_t previousLength = 2;
    uint32_t previousDistance = 0;
    int32_t p = 0;
    while (p < available_ && !Stopped()) {
        if (p >= kRar15SlideAt && sourceLeft_ > 0) {
            Slide();
            if (Stopped()) return;
            p -= kRar15SlideBy;
        }
        const int32_t candidate = heads_[((hash_ & 0x3FF) << 5) ^ window_[p + 2]];
        Insert(p);
        int32_t newLength = 2;
        int32_t matchPosition = 0;
        if (candidate >= 0 && candidate < p && p - candidate <= kRar15MaxDistance && previousLength < kLazyLimit) {
            const int32_t found = FindMatch(p, candidate, previousLength > 2 ? previousLength : 2, &matchPosition);
            const uint32_t distance = static_cast<uint32_t>(p - matchPosition);
            const bool tooShort = (found == 3 && distance >= state_.distanceLimit) ||
                                  (found <= 4 && distance >= kRar15SwitchDistance);
            if (found >= 3 && !tooShort) newLength = found;
        }
        if (previousLength >= 3 && newLength <= previousLength) {
            EncodeStep(p - 1, previousDistance, static_cast<uint32_t>(previousLength));
            const int32_t end = p - 1 + previousLength;
            while (++p < end) Insert(p);
            literalPending = false;
            previousLength = 2;
            continue;
        }
        if (literalPending) {
            if (newLength < 3 && !state_.streamMode) {
                const int32_t distance = TwoByteDistance(p - 1);
                if (distance > 0) {
                    EncodeStep(p - 1, static_cast<uint32_t>(distance), 2);
                    literalPending = false;
                    previousLength = 2;
                    ++p;
                    continue;
                }
            }
            EncodeStep(p - 1, 0, 0);
        }
        literalPending = true;
        previousLength = newLength;
        previousDistance = static_cast<uint32_t>(p - matchPosition);
        ++p;
    }
    if (literalPending && !Stopped()) EncodeStep(p - 1, 0, 0);
}

int32_t Rar15Encoder::Encode(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor,
                             bool solid) {
    InitArchiveCrcTables();
    const bool continues = solid && stateValid_;
    if (continues) before_ = state_;
    if (!continues)
        state_.ResetFull();
    else
        state_.ResetMember();
    source_ = source;
    sink_ = sink;
    encryptor_ = encryptor;
    size_ = size < 0 ? 0 : size;
    sourceLeft_ = size_;
    crc_ = 0xFFFFFFFFu;
    result_ = kCodecRunning;
    items_ = 0;
    flagBits_ = 0;
    flagCount_ = 0;
    pendingCount_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    outCount_ = 0;
    written_ = 0;
    available_ = 0;
    base_ = 0;
    for (int32_t& head : heads_) head = kNoPosition;
    std::memset(chain_, 0, sizeof chain_);
    std::memset(pairs_, 0, sizeof pairs_);
    Run();
    if (!Stopped()) {
        // Pad the last flag byte: the decoder has its items' bits and stops
        // at the end of the output before it would read the padding.
        if (flagCount_ > 0) {
            EncodeFlagByte((flagBits_ << (kFlagByteBits - flagCount_)) & 0xFF);
            flagCount_ = 0;
        }
        FlushPending();
        FinishBits();
    }
    if (!Stopped()) result_ = kCodecComplete;
    // A member stored instead is not in the decoder's stream: the next one
    // goes on from the state before it.
    if (result_ == kCodecStoreInstead && continues)
        state_ = before_;
    else
        stateValid_ = result_ == kCodecComplete;
    return result_;
}

struct RarEncoder::State {
    Rar15Encoder encoder;
};

RarEncoder::RarEncoder() : state_(new (std::nothrow) State) {}

RarEncoder::~RarEncoder() {
    delete state_;
}

bool RarEncoder::Ready() const {
    return state_ != nullptr;
}

int32_t RarEncoder::EncodeMember(UnpackedSource* source, int64_t size, PackedSink* sink, Rar15Cipher* encryptor,
                                 bool solid) {
    if (state_ == nullptr) return kCodecWriteFailed;
    return state_->encoder.Encode(source, size, sink, encryptor, solid);
}

int64_t RarEncoder::PackedBytes() const {
    return state_ != nullptr ? state_->encoder.PackedBytes() : 0;
}

uint32_t RarEncoder::SourceCrc() const {
    return state_ != nullptr ? state_->encoder.SourceCrc() : 0;
}
