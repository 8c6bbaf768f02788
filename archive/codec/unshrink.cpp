#include "archive/codec/unshrink.h"

namespace {

constexpr uint16_t kFreeCode = 0xFFFF;
constexpr int32_t kControlCode = 256;
constexpr int32_t kFirstFreeCode = 257;
constexpr int32_t kMaxCodes = 8192; // codes of up to 13 bits
constexpr int32_t kMaxCodeSize = 13;

// The next free code from `code` on; the sentinel at 8192 stops the search.
int32_t NextFreeFrom(const UnshrinkWork& work, int32_t code) {
    while (code < kMaxCodes && work.prefix[code] != kFreeCode) ++code;
    return code;
}

// Frees every code in use that no other code builds on. All codes in use
// are looked at, not only those below the next free code: after an earlier
// clear the codes above it may be in use and build on codes below it.
int32_t PartialClear(UnshrinkWork& work) {
    for (int32_t code = kFirstFreeCode; code < kMaxCodes; ++code) work.leaf[code] = 1;
    for (int32_t code = kFirstFreeCode; code < kMaxCodes; ++code) {
        uint16_t prefix = work.prefix[code];
        if (prefix != kFreeCode && prefix >= kFirstFreeCode) work.leaf[prefix] = 0;
    }
    for (int32_t code = kFirstFreeCode; code < kMaxCodes; ++code) {
        if (work.leaf[code]) work.prefix[code] = kFreeCode;
    }
    return NextFreeFrom(work, kFirstFreeCode);
}

}  // namespace

int32_t Unshrink(DecodeMachine& m, UnshrinkWork& work, int64_t size, DecodedSink* sink) {
    m.BeginOutput(size, true, true, 0, sink);
    if (!m.Running()) return m.Result();

    for (int32_t code = 0; code < 256; ++code) {
        work.prefix[code] = 0;
        work.suffix[code] = static_cast<uint8_t>(code);
    }
    for (int32_t code = 256; code < kUnshrinkCodes; ++code) work.prefix[code] = kFreeCode;

    int32_t codeSize = 9;
    int32_t previous = static_cast<int32_t>(m.GetBits(codeSize));
    if (m.Running() && previous >= 256) m.End(kCodecDamaged);
    if (!m.Running()) return m.Result();
    uint8_t previousFirst = static_cast<uint8_t>(previous);
    m.PutByte(previousFirst);
    int32_t nextFree = kFirstFreeCode;

    while (m.Running()) {
        int32_t code = static_cast<int32_t>(m.GetBits(codeSize));
        if (!m.Running()) break;
        if (code == kControlCode) {
            int32_t action = static_cast<int32_t>(m.GetBits(codeSize));
            if (!m.Running()) break;
            if (action == 1) {
                if (codeSize == kMaxCodeSize) {
                    m.End(kCodecDamaged);
                    break;
                }
                ++codeSize;
            } else if (action == 2) {
                nextFree = PartialClear(work);
            }
            continue;
        }

        // The string is built backwards from the stack's end. A free code on
        // the way stands for the previous string plus its first byte.
        int32_t top = kUnshrinkCodes;
        int32_t walk = code;
        while (walk >= 256 && top > 0) {
            if (work.prefix[walk] == kFreeCode) {
                work.stack[--top] = previousFirst;
                walk = previous;
            } else {
                work.stack[--top] = work.suffix[walk];
                walk = work.prefix[walk];
            }
        }
        if (walk >= 256 || top == 0) {
            // A cycle of codes or a string longer than the table holds.
            m.End(kCodecDamaged);
            break;
        }
        work.stack[--top] = static_cast<uint8_t>(walk);
        uint8_t first = work.stack[top];
        m.WriteWindow(work.stack + top, kUnshrinkCodes - top);

        if (nextFree < kMaxCodes) {
            work.prefix[nextFree] = static_cast<uint16_t>(previous);
            work.suffix[nextFree] = first;
            nextFree = NextFreeFrom(work, nextFree + 1);
        }
        previous = code;
        previousFirst = first;
    }
    return m.Result();
}
