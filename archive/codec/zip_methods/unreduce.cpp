/*
 * Undoes two layers in one pass. The main loop turns bits into bytes with the help of the follower
 * set of the byte before, and a small state machine then reads those bytes as literals, escapes
 * and match fields. The follower sets come first in the stream and must be complete before that
 * loop starts; UnreduceWork holds them for the whole decode.
 */
#include "archive/codec/zip_methods/unreduce.h"

#include <cstring>

namespace {

constexpr uint8_t kEscape = 0x90;
// Matches reach at most 4096 bytes back; the window's last 0x2000 bytes are
// what a match sees before the start of the member.
constexpr int32_t kHistoryBytes = 0x2000;

// Bits of a follower index for a set of `count` followers (1-63): the bits
// needed to write count - 1, at least 1.
int32_t FollowerIndexBits(int32_t count) {
    // A count of 5 loops until 1 << 3 = 8 covers it and gives 3 bits; counts 1 and 2 both give 1,
    // and 63 gives 6.
    int32_t bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

enum class MatchState { kLiteral, kAfterEscape, kExtraLength, kDistance };

}  // namespace

int32_t Unreduce(DecodeMachine& m, UnreduceWork& work, int32_t factor, int64_t size, DecodedSink* sink) {
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();
    if (factor < 1 || factor > 4) {
        m.End(kCodecDamaged);
        return m.Result();
    }
    memset(m.Window() + kDecodeWindowSize - kHistoryBytes, 0, kHistoryBytes);

    for (int32_t value = 255; value >= 0 && m.Running(); --value) {
        int32_t count = static_cast<int32_t>(m.GetBits(6));
        work.count[value] = static_cast<uint8_t>(count);
        for (int32_t i = 0; i < count; ++i) work.followers[value][i] = static_cast<uint8_t>(m.GetBits(8));
    }

    const uint32_t lengthMask = 0xFFu >> factor;
    MatchState state = MatchState::kLiteral;
    uint32_t length = 0;
    uint32_t distance = 0;
    uint8_t last = 0;
    while (m.Running()) {
        uint8_t byte;
        int32_t count = work.count[last];
        // An empty set has no flag bit in the stream: the short circuit goes straight to the 8-bit
        // byte, and reading a bit here would shift everything after it.
        if (count == 0 || m.GetBits(1) == 1) {
            byte = static_cast<uint8_t>(m.GetBits(8));
        } else {
            uint32_t index = m.GetBits(FollowerIndexBits(count));
            if (index >= static_cast<uint32_t>(count)) {
                // An index past the set names no byte of the stream.
                m.End(kCodecDamaged);
                break;
            }
            byte = work.followers[last][index];
        }
        if (!m.Running()) break;
        // Escape, length and distance bytes count as predecessors too, so this is the last coded
        // byte and not the last byte put out.
        last = byte;

        switch (state) {
        case MatchState::kLiteral:
            if (byte == kEscape) {
                state = MatchState::kAfterEscape;
            } else {
                m.PutByte(byte);
            }
            break;
        case MatchState::kAfterEscape:
            if (byte == 0) {
                m.PutByte(kEscape);
                state = MatchState::kLiteral;
            } else {
                length = byte & lengthMask;
                // With factor 2, byte 0xC5 gives length 0xC5 & 0x3F = 5 and distance 3 * 256 + 1 =
                // 769; a distance byte of 10 then copies 8 bytes from 779 back.
                distance = (static_cast<uint32_t>(byte) >> (8 - factor)) * 256 + 1;
                state = length == lengthMask ? MatchState::kExtraLength : MatchState::kDistance;
            }
            break;
        case MatchState::kExtraLength:
            length += byte;
            state = MatchState::kDistance;
            break;
        case MatchState::kDistance:
            distance += byte;
            m.CopyMatch(distance, length + 3);
            state = MatchState::kLiteral;
            break;
        }
    }
    return m.Result();
}
