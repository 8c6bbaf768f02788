#include "archive/codec/lzh/lha_larc.h"

#include <cstring>

namespace {

constexpr int32_t kLz5Ring = 4096;
constexpr uint32_t kLz5Mask = kLz5Ring - 1;
// Output starts this many ring positions behind a match's ring position 0.
constexpr uint32_t kLz5RingOffset = 18;
constexpr uint32_t kLz5MinLength = 3;
constexpr int32_t kLz5GroupItems = 8;

constexpr int32_t kLzsRing = 2048;
constexpr uint32_t kLzsMask = kLzsRing - 1;
constexpr uint32_t kLzsRingOffset = 17;
constexpr uint32_t kLzsMinLength = 2;
constexpr int32_t kLzsPositionBits = 11;
constexpr int32_t kLzsLengthBits = 4;

// The -lz5- ring before the first byte: the 18 positions the output first
// overwrites (zeros, as the archivers leave them), a run of 13 of every byte
// value, every value ascending, then descending, 128 zeros and 110 spaces.
void PrefillLz5Ring(uint8_t* ring) {
    uint8_t* at = ring;
    std::memset(at, 0, kLz5RingOffset);
    at += kLz5RingOffset;
    constexpr int32_t kRunLength = 13;
    for (int32_t value = 0; value < 256; ++value, at += kRunLength)
        std::memset(at, value, kRunLength);
    for (int32_t value = 0; value < 256; ++value) *at++ = static_cast<uint8_t>(value);
    for (int32_t value = 255; value >= 0; --value) *at++ = static_cast<uint8_t>(value);
    constexpr int32_t kZeros = 128;
    std::memset(at, 0, kZeros);
    at += kZeros;
    std::memset(at, ' ', static_cast<size_t>(ring + kLz5Ring - at));
}

// Distance of a match from ring position `source` after `written` output
// bytes (only their low bits matter); a source a whole ring back computes to
// 0 and means the full ring.
uint32_t RingDistance(uint32_t written, uint32_t source, uint32_t mask) {
    uint32_t distance = (written - source) & mask;
    return distance == 0 ? mask + 1 : distance;
}

}  // namespace

int32_t DecodeLz5(DecodeMachine& m, int64_t size, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();
    m.ClearWindow();
    PrefillLz5Ring(m.Window() + kDecodeWindowSize - kLz5Ring);
    uint32_t written = 0;
    while (m.Running()) {
        uint32_t flags = m.GetBits(8);
        for (int32_t item = 0; item < kLz5GroupItems && m.Running(); ++item, flags >>= 1) {
            if (flags & 1u) {
                uint32_t literal = m.GetBits(8);
                if (!m.Running()) break;
                m.PutByte(static_cast<uint8_t>(literal));
                ++written;
                continue;
            }
            uint32_t low = m.GetBits(8);
            uint32_t high = m.GetBits(8);
            if (!m.Running()) break;
            uint32_t position = low | (high & 0xF0u) << 4;
            uint32_t length = (high & 0x0Fu) + kLz5MinLength;
            m.CopyMatch(RingDistance(written, position + kLz5RingOffset, kLz5Mask), length);
            written += length;
        }
    }
    return m.Result();
}

int32_t DecodeLzs(DecodeMachine& m, int64_t size, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();
    m.ClearWindow();
    std::memset(m.Window() + kDecodeWindowSize - kLzsRing, ' ', kLzsRing);
    uint32_t written = 0;
    while (m.Running()) {
        if (m.GetBits(1) == 1) {
            uint32_t literal = m.GetBits(8);
            if (!m.Running()) break;
            m.PutByte(static_cast<uint8_t>(literal));
            ++written;
            continue;
        }
        uint32_t position = m.GetBits(kLzsPositionBits);
        uint32_t length = m.GetBits(kLzsLengthBits) + kLzsMinLength;
        if (!m.Running()) break;
        m.CopyMatch(RingDistance(written, position + kLzsRingOffset, kLzsMask), length);
        written += length;
    }
    return m.Result();
}
