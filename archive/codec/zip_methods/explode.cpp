/*
 * Decodes an imploded member in one loop, where a 1 bit brings a literal and a 0 bit a
 * back-reference. The trees stand in the bit stream ahead of the data and are read in the order
 * literals (if present), lengths, distances. A failed read ends the machine's run, and that state
 * both stops the loop and supplies the result.
 */
#include "archive/codec/zip_methods/explode.h"

#include <cstring>

#include "archive/codec/zip_methods/shannon_fano.h"

namespace {

// Distances reach at most 8192 bytes back; the window's last 0x2000 bytes
// are what a match sees before the start of the member.
constexpr int32_t kHistoryBytes = 0x2000;
constexpr uint32_t kLongLength = 63; // the length code that adds a byte

}  // namespace

int32_t Explode(DecodeMachine& m, uint16_t flags, int64_t size, DecodedSink* sink) {
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();
    memset(m.Window() + kDecodeWindowSize - kHistoryBytes, 0, kHistoryBytes);
    m.pool.Reset();

    const int32_t lowDistanceBits = (flags & kExplodeFlag8kDictionary) ? 7 : 6;
    const bool literalTree = (flags & kExplodeFlagLiteralTree) != 0;
    const uint32_t minimumLength = literalTree ? 3 : 2;

    HuffTable literals;
    HuffTable lengths;
    HuffTable distances;
    if (literalTree && ReadShannonFanoTree(m, 256, 9, &literals) != kCodecRunning) return m.Result();
    if (ReadShannonFanoTree(m, 64, 7, &lengths) != kCodecRunning) return m.Result();
    if (ReadShannonFanoTree(m, 64, 7, &distances) != kCodecRunning) return m.Result();

    while (m.Running()) {
        if (m.GetBits(1) == 1) {
            uint32_t literal = literalTree ? DecodeShannonFanoSymbol(m, literals) : m.GetBits(8);
            if (m.Running()) m.PutByte(static_cast<uint8_t>(literal));
            continue;
        }
        uint32_t low = m.GetBits(lowDistanceBits);
        uint32_t high = DecodeShannonFanoSymbol(m, distances);
        // The distance symbol supplies the high bits: with 7 low bits, symbol 63 and low 127 give
        // 63 * 128 + 127 + 1 = 8192, the farthest reach.
        uint32_t distance = (high << lowDistanceBits) + low + 1;
        uint32_t length = DecodeShannonFanoSymbol(m, lengths);
        if (length == kLongLength) length += m.GetBits(8);
        // Length code 63 with an extra byte of 255 and a minimum of 3 gives the longest match, 321
        // bytes.
        if (m.Running()) m.CopyMatch(distance, length + minimumLength);
    }
    return m.Result();
}
