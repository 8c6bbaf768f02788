#include "archive/codec/arj/arj_codec.h"

#include "archive/codec/lzh/lha_static.h"
#include "archive/codec/lzh/lzh_tables.h"

namespace {

constexpr int32_t kArjPositionCountBits = 5;
// Writers may pad the last block for readers that look 16 bits ahead, so
// bits left over after the output are not damage (the CRC still checks).
const LzhBlockShape kArjBlockShape = {kLzhMaxPositionCodes, kArjPositionCountBits, 0, false};

// Method 4: a length is up to 7 one bits (n of them, ended by a zero below
// 7) and n more bits; a distance grows its width from 9 bits by one per one
// bit, up to 13.
constexpr int32_t kFastLengthPrefixMax = 7;
constexpr int32_t kFastDistanceFirstWidth = 9;
constexpr int32_t kFastDistanceLastWidth = 13;
constexpr uint32_t kFastMatchBias = 2; // a length code of 1 is a match of 3
constexpr int32_t kLiteralBits = 8;

// The value of a unary-prefixed code: the ones counted from firstWidth, the
// sum of 2^width for each, plus the value of the final width's bits.
uint32_t UnaryCode(DecodeMachine& m, int32_t firstWidth, int32_t lastWidth) {
    uint32_t sum = 0;
    int32_t width = firstWidth;
    while (width < lastWidth && m.GetBits(1) == 1) {
        sum += 1u << width;
        ++width;
    }
    return sum + m.GetBits(width);
}

int32_t DecodeFast(DecodeMachine& m, int64_t size, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, true, true, 0, sink);
    if (m.Running()) m.ClearWindow();
    while (m.Running()) {
        const uint32_t code = UnaryCode(m, 0, kFastLengthPrefixMax);
        if (code == 0) {
            const uint32_t literal = m.GetBits(kLiteralBits);
            if (m.Running()) m.PutByte(static_cast<uint8_t>(literal));
            continue;
        }
        const uint32_t distance = UnaryCode(m, kFastDistanceFirstWidth, kFastDistanceLastWidth) + 1;
        if (m.Running()) m.CopyMatch(distance, code + kFastMatchBias);
    }
    return m.Result() == kCodecOutputDone ? kCodecComplete : m.Result();
}

} // namespace

const LzhEncoderShape kArjEncoderShape = {kArjDictionaryBytes, kLzhMaxPositionCodes, kArjPositionCountBits};

int32_t DecodeArjMember(DecodeMachine& m, int32_t method, int64_t size, DecodedSink* sink) {
    if (method == kArjMethodFastest) return DecodeFast(m, size, sink);
    if (method >= kArjMethodBest && method < kArjMethodFastest) return DecodeLzhBlocks(m, kArjBlockShape, size, sink);
    return kCodecDamaged;
}

ArjGarble::ArjGarble(const uint8_t* password, int32_t length, uint8_t modifier)
    : password_(password), length_(length), modifier_(modifier) {}

void ArjGarble::Apply(uint8_t* bytes, int32_t count) {
    if (length_ <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        bytes[i] ^= static_cast<uint8_t>(password_[position_] + modifier_);
        if (++position_ == length_) position_ = 0;
    }
}
