#include "foundation/paths/pattern_search.h"

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"

namespace {

// Gap sums saturate: a window holds at most 1,024 bytes, so an exact gap of
// 1,024 (with a literal beside it) can never match, like any larger one, and
// an up-to gap beyond the window allows no more than one of 1,025. The sums
// never overflow and an exact sum still fits its unit encoding.
constexpr int32_t kExactCeiling = kPatternWindow;
constexpr int32_t kGapCeiling = kPatternWindow + 1;

int32_t AddSaturated(int32_t sum, int32_t amount, int32_t ceiling) {
    int32_t room = ceiling - sum;
    return amount >= room ? ceiling : sum + amount;
}

// bits |= bits moved k up, in place (top down, each word read before it is
// written).
void OrShiftedUp(int32_t words, int32_t k, uint32_t* bits) {
    int32_t wordShift = k >> 5;
    int32_t bitShift = k & 31;
    for (int32_t i = words - 1; i >= wordShift; --i) {
        int32_t from = i - wordShift;
        uint32_t value = bits[from] << bitShift;
        if (bitShift != 0 && from >= 1) value |= bits[from - 1] >> (32 - bitShift);
        bits[i] |= value;
    }
}

bool IsLiteralUnit(int32_t unit) { return unit >= 0 && unit < kPatternLiteralLimit; }

// The byte count of a wildcard unit: exactly (1) or up to (2), 0 when the
// unit is no wildcard at all.
int WildcardKind(int32_t unit, int32_t* amount) {
    if (unit > kPatternUpToBase) {
        *amount = unit - kPatternUpToBase;
        return 2;
    }
    if (unit > kPatternExactBase && unit <= kPatternExactBase + kPatternWindow) {
        *amount = unit - kPatternExactBase;
        return 1;
    }
    return 0;
}

bool TestBit(const uint32_t* bits, int32_t n) { return (bits[n >> 5] >> (n & 31)) & 1u; }
void SetBit(uint32_t* bits, int32_t n) { bits[n >> 5] |= 1u << (n & 31); }

int32_t LowestBit(uint32_t word) {
    int32_t n = 0;
    while (!(word & 1u)) {
        word >>= 1;
        ++n;
    }
    return n;
}

int32_t HighestBit(uint32_t word) {
    int32_t n = 31;
    while (!(word & 0x80000000u)) {
        word <<= 1;
        --n;
    }
    return n;
}

}  // namespace

void BitsClear(int32_t words, uint32_t* target) {
    for (int32_t i = 0; i < words; ++i) target[i] = 0;
}

void BitsOr(int32_t words, uint32_t* target, const uint32_t* source) {
    for (int32_t i = 0; i < words; ++i) target[i] |= source[i];
}

int BitsAndAny(int32_t words, uint32_t* target, const uint32_t* source) {
    uint32_t any = 0;
    for (int32_t i = 0; i < words; ++i) {
        target[i] &= source[i];
        any |= target[i];
    }
    return any != 0;
}

void BitsShiftUp(int32_t words, int32_t k, const uint32_t* source, uint32_t* target) {
    if (k < 0) k = 0;
    int32_t wordShift = k >> 5;
    int32_t bitShift = k & 31;
    // From the top down, so that an in-place shift reads each word before
    // it is overwritten.
    for (int32_t i = words - 1; i >= 0; --i) {
        int32_t from = i - wordShift;
        uint32_t value = 0;
        if (from >= 0) {
            value = source[from] << bitShift;
            if (bitShift != 0 && from >= 1) value |= source[from - 1] >> (32 - bitShift);
        }
        target[i] = value;
    }
}

void PatternBitsSpread(int32_t words, int32_t k, const uint32_t* source, uint32_t* target) {
    for (int32_t i = 0; i < words; ++i) target[i] = source[i];
    if (k <= 1) return;
    int32_t top = 30;
    while (!((k >> top) & 1)) --top;
    // Covered width w: each further binary digit of k first doubles it, and
    // a 1 digit then adds one (everything one up, plus the source again).
    int32_t width = 1;
    for (int32_t digit = top - 1; digit >= 0; --digit) {
        OrShiftedUp(words, width, target);
        width *= 2;
        if ((k >> digit) & 1) {
            BitsShiftUp(words, 1, target, target);
            BitsOr(words, target, source);
            ++width;
        }
    }
}

int32_t BitsFindUp(int32_t words, const uint32_t* bits, int32_t from) {
    if (from < 0) from = 0;
    int32_t i = from >> 5;
    if (i >= words) return -1;
    uint32_t word = bits[i] & (~0u << (from & 31));
    while (word == 0) {
        if (++i >= words) return -1;
        word = bits[i];
    }
    return (i << 5) + LowestBit(word);
}

int32_t BitsFindDown(int32_t words, const uint32_t* bits, int32_t from) {
    if (from < 0) return -1;
    int32_t i = from >> 5;
    uint32_t word;
    if (i >= words) {
        i = words - 1;
        word = bits[i];
    } else {
        int32_t keep = from & 31;
        word = bits[i] & (keep == 31 ? ~0u : ((1u << (keep + 1)) - 1));
    }
    while (word == 0) {
        if (--i < 0) return -1;
        word = bits[i];
    }
    return (i << 5) + HighestBit(word);
}

int32_t PatternSearch::NormalizeUnits(int32_t* units, int32_t count, int32_t options) {
    if (count < 0 || count > kPatternMaxUnits) return -1;
    const uint8_t* table = nullptr;
    if (!(options & kPatternCaseSensitive))
        table = (options & kPatternOemFolding) ? g_OemUpperCase : g_UpperCase;
    fold = table;
    leadMin = 0;
    leadMax = 0;
    int32_t out = 0;
    int32_t exactSum = 0;
    int32_t upToSum = 0;
    bool seenLiteral = false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t unit = units[i];
        int32_t amount = 0;
        int kind = WildcardKind(unit, &amount);
        if (kind == 1) {
            exactSum = AddSaturated(exactSum, amount, kExactCeiling);
            continue;
        }
        if (kind == 2) {
            upToSum = AddSaturated(upToSum, amount, kGapCeiling);
            continue;
        }
        if (!IsLiteralUnit(unit)) return -1;
        if (!seenLiteral) {
            leadMin = exactSum;
            leadMax = AddSaturated(exactSum, upToSum, kGapCeiling);
        } else {
            if (exactSum > 0) units[out++] = kPatternExactBase + exactSum;
            if (upToSum > 0) units[out++] = kPatternUpToBase + upToSum;
        }
        exactSum = 0;
        upToSum = 0;
        seenLiteral = true;
        units[out++] = table ? table[unit] : unit;
    }
    // Wildcards after the last literal need no bytes: dropped.
    return seenLiteral ? out : -1;
}

int PatternSearch::Compile(const SearchPatternText& text) {
    lastSegment = -1;
    leadMin = 0;
    leadMax = 0;
    fold = nullptr;
    wholeWords = (text.options & kPatternWholeWords) != 0;
    backwards = (text.options & kPatternBackwards) != 0;
    int32_t units[kPatternMaxUnits];
    int32_t count = text.unitCount;
    if (count < 0 || count > kPatternMaxUnits) return 0;
    for (int32_t i = 0; i < count; ++i) units[i] = text.units[i];
    count = NormalizeUnits(units, count, text.options);
    if (count < 0) return 0;

    // Split into segments; every wildcard unit ends one.
    int32_t literalCount = 0;
    int32_t segment = 0;
    segments[0] = PatternSegment{0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        int32_t amount = 0;
        int kind = WildcardKind(units[i], &amount);
        if (kind == 0) {
            literals[literalCount++] = static_cast<uint8_t>(units[i]);
            ++segments[segment].length;
            continue;
        }
        PatternSegment& current = segments[segment];
        if (kind == 1) {
            current.minGap = amount;
            current.maxGap = amount;
            int32_t more = 0;
            if (i + 1 < count && WildcardKind(units[i + 1], &more) == 2) {
                current.maxGap = AddSaturated(amount, more, kGapCeiling);
                ++i;
            }
        } else {
            current.minGap = 0;
            current.maxGap = amount;
        }
        ++segment;
        segments[segment] = PatternSegment{literalCount, 0, 0, 0};
    }
    lastSegment = segment;

    // KMP failure links of each segment; a mismatch at k skips straight past
    // a border whose next literal equals literal k, as it would fail again.
    for (int32_t s = 0; s <= lastSegment; ++s) {
        const uint8_t* lit = literals + segments[s].start;
        int32_t* link = links + segments[s].start;
        int32_t length = segments[s].length;
        link[0] = -1;
        int32_t border = 0;
        for (int32_t k = 1; k < length; ++k) {
            if (lit[k] == lit[border]) {
                link[k] = link[border];
            } else {
                link[k] = border;
                while (border >= 0 && lit[k] != lit[border]) border = link[border];
            }
            ++border;
        }
        restart[s] = border;
    }
    return 1;
}

PatternSearch* CompilePattern(const SearchPatternText& text) {
    PatternSearch* pattern = static_cast<PatternSearch*>(MemAlloc(sizeof(PatternSearch)));
    pattern->Compile(text);
    return pattern;
}

int PatternSearch::ScanSegment(int32_t segment, const uint8_t* buffer, int32_t length, int32_t lo,
                               int32_t hi) {
    const PatternSegment& seg = segments[segment];
    const uint8_t* lit = literals + seg.start;
    const int32_t* link = links + seg.start;
    uint32_t* bits = segmentBits[segment];
    int32_t words = kPatternArrayWords;
    BitsClear(words, bits);
    if (lo < 0) lo = 0;
    int32_t stop = hi - 1 + seg.length;  // one past the last byte a window start may use
    if (stop > length) stop = length;
    bool checkStart = wholeWords && segment == 0;
    bool checkEnd = wholeWords && segment == lastSegment;
    bool any = false;
    int32_t state = 0;
    for (int32_t pos = lo; pos < stop;) {
        uint8_t byte = fold ? fold[buffer[pos]] : buffer[pos];
        if (byte == lit[state]) {
            ++pos;
            if (++state == seg.length) {
                int32_t start = pos - seg.length;
                if ((!checkStart || TestBit(boundaryBits, start)) &&
                    (!checkEnd || TestBit(boundaryBits, pos))) {
                    SetBit(bits, start);
                    any = true;
                }
                state = restart[segment];
            }
        } else {
            state = link[state];
            if (state < 0) {
                ++pos;
                state = 0;
            }
        }
    }
    return any;
}

void PatternSearch::BuildBoundaries(const uint8_t* buffer, int32_t length, int separatorBefore,
                                    int separatorAfter) {
    BitsClear(kPatternBoundaryWords, boundaryBits);
    bool previous = separatorBefore != 0;
    for (int32_t i = 0; i < length; ++i) {
        bool here = IsWordSeparator(buffer[i]);
        if (previous || here) SetBit(boundaryBits, i);
        previous = here;
    }
    if (separatorAfter || previous) SetBit(boundaryBits, length);
}

int PatternSearch::FindFirstLiteralChain(const uint8_t* buffer, int32_t length, int32_t firstLo,
                                         int32_t firstHi, bool latest, int32_t* outLiteral,
                                         int32_t* outEnd) {
    const int32_t words = kPatternArrayWords;
    int32_t lo = firstLo;
    int32_t hi = firstHi;
    for (int32_t s = 0; s <= lastSegment; ++s) {
        const PatternSegment& seg = segments[s];
        int32_t room = length - seg.minGap - seg.length + 1;
        if (hi > room) hi = room;
        if (lo >= hi || !ScanSegment(s, buffer, length, lo, hi)) return 0;
        // Window bounds stay below a few window lengths: gaps saturate.
        lo += seg.length + seg.minGap;
        hi += seg.length + seg.maxGap;
    }
    // Each array, moved up to where the next segment may begin and widened
    // over the gap's slack, filters the next: the last one is left with the
    // starts that complete a whole match.
    uint32_t spread[kPatternArrayWords];
    for (int32_t s = 0; s < lastSegment; ++s) {
        const PatternSegment& seg = segments[s];
        BitsShiftUp(words, seg.length + seg.minGap, segmentBits[s], segmentBits[s]);
        PatternBitsSpread(words, seg.maxGap - seg.minGap + 1, segmentBits[s], spread);
        if (!BitsAndAny(words, segmentBits[s + 1], spread)) return 0;
    }
    int32_t position = latest ? BitsFindDown(words, segmentBits[lastSegment], length - 1)
                              : BitsFindUp(words, segmentBits[lastSegment], 0);
    if (position < 0) return 0;
    *outEnd = position + segments[lastSegment].length;
    // Walk back: each earlier segment at its earliest (or latest) position
    // that still reaches the one after it.
    for (int32_t s = lastSegment - 1; s >= 0; --s) {
        const PatternSegment& seg = segments[s];
        int32_t mark = latest ? BitsFindDown(words, segmentBits[s], position)
                              : BitsFindUp(words, segmentBits[s], position - (seg.maxGap - seg.minGap));
        position = mark - seg.length - seg.minGap;
    }
    *outLiteral = position;
    return 1;
}

int PatternSearch::Find(const uint8_t* buffer, int32_t length, int32_t startCount,
                        int32_t* outStart, int32_t* outEnd, int separatorBefore,
                        int separatorAfter) {
    if (lastSegment < 0 || length <= 0 || length > kPatternWindow || startCount <= 0) return 0;
    if (startCount > length) startCount = length;
    if (wholeWords) BuildBoundaries(buffer, length, separatorBefore, separatorAfter);
    // A match starts where its leading wildcards begin; its first literal
    // lies leadMin to leadMax bytes further on.
    int32_t firstLo = leadMin;
    int32_t firstHi = startCount + leadMax;
    int32_t literal = 0;
    int32_t end = 0;
    if (!FindFirstLiteralChain(buffer, length, firstLo, firstHi, backwards != 0, &literal, &end))
        return 0;
    int32_t start;
    if (!backwards) {
        start = literal - leadMax;
        if (start < 0) start = 0;
    } else {
        // The latest start, then the shortest match from it: its first
        // literal may lie anywhere the leading wildcards allow.
        start = literal - leadMin;
        if (start > startCount - 1) start = startCount - 1;
        if (!FindFirstLiteralChain(buffer, length, start + leadMin, start + leadMax + 1, false,
                                   &literal, &end))
            return 0;
    }
    *outStart = start;
    *outEnd = end;
    return 1;
}
