#include "archive/codec/zip_methods/unshrink.h"

#include <cstring>

namespace {

constexpr uint16_t kFreeCode = 0xFFFF;
constexpr int32_t kControlCode = 256;
constexpr int32_t kFirstFreeCode = 257;
constexpr int32_t kMaxCodes = 8192; // codes of up to 13 bits
constexpr int32_t kMaxCodeSize = 13;

constexpr int32_t kFreeWords = kMaxCodes / 64;

void MarkFree(UnshrinkWork& work, int32_t code, bool isFree) {
    const uint64_t bit = uint64_t(1) << (code & 63);
    if (isFree)
        work.freeBits[code >> 6] |= bit;
    else
        work.freeBits[code >> 6] &= ~bit;
}

// The first free code from `code` on, or kMaxCodes when none is.
int32_t NextFreeFrom(const UnshrinkWork& work, int32_t code) {
    if (code >= kMaxCodes) return kMaxCodes;
    int32_t word = code >> 6;
    uint64_t bits = work.freeBits[word] & (~uint64_t(0) << (code & 63));
    while (bits == 0) {
        if (++word >= kFreeWords) return kMaxCodes;
        bits = work.freeBits[word];
    }
    return word * 64 + __builtin_ctzll(bits);
}

// Notes a code that nothing may build on any more; a partial clear checks it.
void ListLeaf(UnshrinkWork& work, int32_t code) {
    if (work.listed[code]) return;
    work.listed[code] = 1;
    work.leaves[work.leafCount++] = static_cast<uint16_t>(code);
}

void Assign(UnshrinkWork& work, int32_t code, int32_t prefix, uint8_t suffix) {
    work.prefix[code] = static_cast<uint16_t>(prefix);
    work.suffix[code] = suffix;
    MarkFree(work, code, false);
    if (work.children[code] == 0) ListLeaf(work, code);
    if (prefix >= kFirstFreeCode) ++work.children[prefix];
}

// Frees every code in use that no other code in use builds on (codes above
// the next free code included: after an earlier clear they may be in use and
// build on codes below it). Only the listed codes can be such leaves, so a
// clear costs as much as the codes it frees, not the whole table. Returns the
// new next free code.
int32_t PartialClear(UnshrinkWork& work, int32_t nextFree) {
    int32_t count = 0;
    for (int32_t i = 0; i < work.leafCount; ++i) {
        const uint16_t code = work.leaves[i];
        work.listed[code] = 0;
        if (work.prefix[code] != kFreeCode && work.children[code] == 0) work.leaves[count++] = code;
    }
    // Parents left without children become leaves for the next clear; they
    // are listed over entries already read (one at most per freed code).
    work.leafCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t code = work.leaves[i];
        const uint16_t parent = work.prefix[code];
        work.prefix[code] = kFreeCode;
        MarkFree(work, code, true);
        if (code < nextFree) nextFree = code;
        if (parent >= kFirstFreeCode && --work.children[parent] == 0 && work.prefix[parent] != kFreeCode)
            ListLeaf(work, parent);
    }
    return nextFree;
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
    memset(work.children, 0, sizeof work.children);
    memset(work.listed, 0, sizeof work.listed);
    memset(work.freeBits, 0, sizeof work.freeBits);
    for (int32_t code = kFirstFreeCode; code < kMaxCodes; ++code) MarkFree(work, code, true);
    work.leafCount = 0;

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
                nextFree = PartialClear(work, nextFree);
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
            Assign(work, nextFree, previous, first);
            nextFree = NextFreeFrom(work, nextFree + 1);
        }
        previous = code;
        previousFirst = first;
    }
    return m.Result();
}
