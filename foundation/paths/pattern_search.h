#pragma once
#include <cstdint>
// Searches a window of at most 1,024 bytes for a pattern of literal bytes and
// wildcard gaps (exactly n bytes, up to n bytes), optionally case-folded, as
// whole words, forwards or backwards. Each literal run is found with its own
// KMP automaton; its match starts go into a bit array, and shifting,
// spreading and intersecting the arrays leaves exactly the positions where
// the whole pattern matches.

// Units of a SearchPatternText.
constexpr int32_t kPatternMaxUnits = 23;
constexpr int32_t kPatternLiteralLimit = 256;    // 0-255: a literal byte
constexpr int32_t kPatternExactBase = 1023;      // 1023 + n: exactly n bytes
constexpr int32_t kPatternUpToBase = 2047;       // 2047 + n: up to n bytes
// Option bits.
constexpr int32_t kPatternCaseSensitive = 1;
constexpr int32_t kPatternWholeWords = 4;
constexpr int32_t kPatternBackwards = 8;
constexpr int32_t kPatternOemFolding = 0x40;

// Filled by the search-pattern dialog; copied as a whole between dialogs,
// requests and the last-search memory.
struct SearchPatternText {
    int32_t units[kPatternMaxUnits];
    int32_t unitCount;  // 0 to 23
    int32_t options;
};
static_assert(sizeof(SearchPatternText) == 25 * 4, "SearchPatternText is 25 ints");

// The window: callers feed the data in pieces of at most this many bytes.
constexpr int32_t kPatternWindow = 1024;
constexpr int32_t kPatternMaxSegments = 12;
constexpr int32_t kPatternArrayWords = kPatternWindow / 32;
// One bit more than the window: the boundary after the last byte.
constexpr int32_t kPatternBoundaryWords = kPatternWindow / 32 + 1;

struct PatternSegment {
    int32_t start;    // first literal in PatternSearch::literals
    int32_t length;
    int32_t minGap;   // bytes between this segment and the next (0 for the last)
    int32_t maxGap;
};

// A compiled pattern; a plain block (CompilePattern gives one from MemAlloc,
// freed with MemFree by its owner).
struct PatternSearch {
    uint8_t literals[kPatternMaxUnits + 1];
    // KMP failure link of each literal, relative to its segment (-1: before
    // the segment); restart state of each segment after a full match.
    int32_t links[kPatternMaxUnits];
    int32_t restart[kPatternMaxSegments];
    PatternSegment segments[kPatternMaxSegments];
    int32_t lastSegment;     // -1: the pattern can never match
    int32_t leadMin;         // bytes the wildcards before the first literal consume
    int32_t leadMax;
    int32_t wholeWords;
    int32_t backwards;
    const uint8_t* fold;     // case table the buffer is folded through, or null
    uint32_t segmentBits[kPatternMaxSegments][kPatternArrayWords];
    uint32_t boundaryBits[kPatternBoundaryWords];

    // Fills the object from the units. Result 1, or 0 when the pattern is
    // malformed (a unit out of range, more than 23 units, no literal at all);
    // such a pattern then finds nothing.
    int Compile(const SearchPatternText& text);

    // Searches buffer[0 .. length) (length at most 1,024). A match must start
    // below startCount and lie wholly inside the buffer; separatorBefore and
    // separatorAfter tell whether the bytes just outside the window separate
    // words. Forwards: the match that ends first, and of those the one that
    // starts first; backwards: the match that starts last, and of those the
    // shortest. Result 1 with the first and one-past-last positions (in the
    // buffer's own positions, leading wildcards included), else 0.
    int Find(const uint8_t* buffer, int32_t length, int32_t startCount, int32_t* outStart,
             int32_t* outEnd, int separatorBefore, int separatorAfter);

    // Folds the literals and merges the wildcard runs in place: leading ones
    // into the lead, each inner run into at most an exactly and an up-to
    // unit, trailing ones dropped. Gap sums saturate above the window, where
    // every larger value means the same. Result: the number of units left,
    // -1 for a malformed pattern.
    int32_t NormalizeUnits(int32_t* units, int32_t count, int32_t options);
    // Runs the automaton of one segment over the starts [lo, hi) and marks
    // the accepted starts in its array; result non-zero when any was marked.
    int ScanSegment(int32_t segment, const uint8_t* buffer, int32_t length, int32_t lo, int32_t hi);

private:
    // The forward search with the first literal limited to [firstLo,
    // firstHi): sets the first literal's and the end's position.
    int FindFirstLiteralChain(const uint8_t* buffer, int32_t length, int32_t firstLo,
                              int32_t firstHi, bool latest, int32_t* outLiteral, int32_t* outEnd);
    void BuildBoundaries(const uint8_t* buffer, int32_t length, int separatorBefore,
                         int separatorAfter);
};

// A new compiled pattern from MemAlloc (never null; a malformed pattern
// finds nothing); free it with MemFree.
PatternSearch* CompilePattern(const SearchPatternText& text);

// Bit arrays over n 32-bit words; bit k is bit k % 32 of word k / 32.
void BitsClear(int32_t words, uint32_t* target);
void BitsOr(int32_t words, uint32_t* target, const uint32_t* source);
// target &= source; non-zero when any bit is left.
int BitsAndAny(int32_t words, uint32_t* target, const uint32_t* source);
// target = source moved k bits up (k >= 0), zeros below; bits moved past the
// top are dropped. Source and target may be the same array.
void BitsShiftUp(int32_t words, int32_t k, const uint32_t* source, uint32_t* target);
// target = OR of source shifted by 0, 1, ..., k - 1 (k >= 1), by doubling.
void PatternBitsSpread(int32_t words, int32_t k, const uint32_t* source, uint32_t* target);
// The lowest set bit at or above from, or -1; the highest set bit at or
// below from, or -1.
int32_t BitsFindUp(int32_t words, const uint32_t* bits, int32_t from);
int32_t BitsFindDown(int32_t words, const uint32_t* bits, int32_t from);
