/*
 * Decodes static-Huffman LZ data block by block through the machine's window. DecodeLh5 only turns
 * the method into a block shape, and DecodeLzhBlocks does the work for whatever shape it gets. The
 * tables read at a block's start serve until its item count runs out. Errors travel in the
 * machine's state, so the loop tests Running() before it acts on decoded values.
 */
#include "archive/codec/lzh/lha_static.h"

#include <cstring>

#include "archive/codec/lzh/lzh_tables.h"

namespace {

constexpr uint8_t kPrefillByte = 0x20;
constexpr int32_t kSmallPrefill = 0x4000;
constexpr int32_t kLh5PositionCodes = 14;
constexpr int32_t kLh5PositionCountBits = 4;
constexpr int32_t kLh7PositionCountBits = 5;
constexpr uint32_t kBlockCountWrap = 0x10000; // a count of 0 reads as 65536 items

LzhBlockShape ShapeOf(LhaStaticMethod method) {
    if (method == LhaStaticMethod::kLh4 || method == LhaStaticMethod::kLh5)
        return {kLh5PositionCodes, kLh5PositionCountBits, kSmallPrefill, false};
    return {kLzhMaxPositionCodes, kLh7PositionCountBits, kDecodeWindowSize, false};
}

} // namespace

int32_t DecodeLh5(DecodeMachine& m, LhaStaticMethod method, int64_t size, DecodedSink* sink) {
    return DecodeLzhBlocks(m, ShapeOf(method), size, sink);
}

int32_t DecodeLzhBlocks(DecodeMachine& m, const LzhBlockShape& shape, int64_t size, DecodedSink* sink) {
    m.UseMsbFirst();
    m.BeginOutput(size, true, shape.checkEnd, 0, sink);
    if (m.Running()) {
        m.ClearWindow();
        // Must come after ClearWindow, which would wipe the spaces; they fill the window's last
        // bytes.
        std::memset(m.Window() + kDecodeWindowSize - shape.prefill, kPrefillByte, static_cast<size_t>(shape.prefill));
    }

    HuffTable literals;
    HuffTable positions;
    uint32_t blockLeft = 0;
    while (m.Running()) {
        if (blockLeft == 0) {
            blockLeft = m.GetBits(kLzhBlockCountBits);
            if (blockLeft == 0) blockLeft = kBlockCountWrap;
            // All three tables are rebuilt per block, so the pool's earlier entries can be
            // dropped.
            m.pool.Reset();
            HuffTable preTree;
            if (ReadPtLengths(m, kLzhPreTreeCodes, kLzhPreTreeCountBits, kLzhPreTreeSpecial, &preTree) != kCodecRunning)
                break;
            if (ReadCLengths(m, preTree, &literals) != kCodecRunning) break;
            if (ReadPtLengths(m, shape.positionCodes, shape.positionCountBits, kLzhNoSpecial, &positions) !=
                kCodecRunning)
                break;
        }
        // Cannot wrap: a count of 0 has already become 65536.
        --blockLeft;
        uint32_t symbol = DecodeTableSymbol(m, literals);
        if (symbol < 256) {
            if (m.Running()) m.PutByte(static_cast<uint8_t>(symbol));
            continue;
        }
        uint32_t length = symbol - 256 + kLzhMinMatch;
        uint32_t p = DecodeTableSymbol(m, positions);
        // Code p above 0 gives the top bit, and p - 1 further bits the rest: p = 5 reads 4 bits
        // for 16 to 31, so distances 17 to 32. Code 0 is split off because its shift would be
        // negative.
        uint32_t distanceMinusOne = p == 0 ? 0 : (1u << (p - 1)) + m.GetBits(static_cast<int32_t>(p) - 1);
        if (m.Running()) m.CopyMatch(distanceMinusOne + 1, length);
    }
    return m.Result() == kCodecOutputDone ? kCodecComplete : m.Result();
}
