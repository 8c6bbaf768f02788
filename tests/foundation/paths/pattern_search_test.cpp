/*
 * Checks the pattern search, which compiles a list of literal bytes and wildcard gaps and looks
 * for it in a window of bytes. Most tests go through Search, which compiles the units into the
 * fixture's pattern and runs Find on a buffer, then compare the half-open range with the expected
 * one. Others call Compile, ScanSegment and the bit operations directly, to see refused patterns,
 * marked occurrences and shifts that a search result would hide. Memory and text table must be set
 * up before the first pattern is compiled, which the suite does once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "foundation/text/char_tables.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/pattern_search.h"
#include "foundation/text/text_table.h"

namespace {

// Wildcards share the number space with literal bytes: 0 to 255 is a byte, and a gap is its length
// added to a base. The length must be at least 1 here, since the bare base is refused.
int32_t Exactly(int32_t n) { return kPatternExactBase + n; }
int32_t UpTo(int32_t n) { return kPatternUpToBase + n; }

// Literal units from a text, wildcards given as numbers.
struct Units {
    std::vector<int32_t> units;
    Units(std::initializer_list<int32_t> list) : units(list) {}
};

struct Result {
    bool found;
    int32_t start;
    int32_t end;
    // Two misses are equal whatever their positions, because Run leaves -1 in them while kNone
    // holds 0.
    bool operator==(const Result& other) const {
        return found == other.found && (!found || (start == other.start && end == other.end));
    }
};

// Lets gtest show a failed comparison as a range instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Result& r) {
    if (!r.found) return out << "no match";
    return out << "[" << r.start << ", " << r.end << ")";
}

const Result kNone = {false, 0, 0};
// The end is exclusive: At(0, 4) covers the bytes 0 to 3.
Result At(int32_t start, int32_t end) { return {true, start, end}; }

// Owns one compiled pattern at a time. Compile frees the previous one before making the next, and
// TearDown frees the last, so a pointer from Compile is good only until the following call.
class PatternSearchTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        InitMemory();
        BuildTextTable();
    }
    void TearDown() override { MemFree(pattern_); }

    PatternSearch* Compile(const std::vector<int32_t>& units, int32_t options) {
        SearchPatternText text;
        std::memset(&text, 0, sizeof(text));
        text.unitCount = static_cast<int32_t>(units.size());
        // Units beyond the array are not copied, but unitCount keeps the full number, so an
        // overlong list reaches the compiler as such.
        for (size_t i = 0; i < units.size() && i < kPatternMaxUnits; ++i) text.units[i] = units[i];
        text.options = options;
        MemFree(pattern_);
        pattern_ = CompilePattern(text);
        return pattern_;
    }

    // A negative startCount means the whole buffer. By default both edges of the buffer count as
    // separators, which matters only for whole-word searches.
    Result Run(const std::string& buffer, int32_t startCount = -1, int before = 1, int after = 1) {
        if (startCount < 0) startCount = static_cast<int32_t>(buffer.size());
        Result r = {false, -1, -1};
        r.found = pattern_->Find(reinterpret_cast<const uint8_t*>(buffer.data()),
                                 static_cast<int32_t>(buffer.size()), startCount, &r.start, &r.end,
                                 before, after) != 0;
        return r;
    }

    Result Search(const std::vector<int32_t>& units, int32_t options, const std::string& buffer,
                  int32_t startCount = -1, int before = 1, int after = 1) {
        Compile(units, options);
        return Run(buffer, startCount, before, after);
    }

    PatternSearch* pattern_ = nullptr;
};

// The cast to uint8_t keeps bytes from 0x80 up positive where char is signed; a negative unit
// would make the pattern invalid.
std::vector<int32_t> Text(const char* text) {
    std::vector<int32_t> units;
    for (const char* p = text; *p; ++p) units.push_back(static_cast<uint8_t>(*p));
    return units;
}

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> units;
    for (const auto& part : parts) units.insert(units.end(), part.begin(), part.end());
    return units;
}

// Neighbouring gaps add up: exactly 1 followed by up to 2 allows one to three bytes. So "a.b" and
// "a...b" match, while "ab" has too few bytes between the letters and "a....b" too many.
TEST_F(PatternSearchTest, WildcardGapsBoundTheBytesBetweenLiterals) {
    const auto exactTwo = Join({Text("a"), {Exactly(2)}, Text("c")});
    const auto upToThree = Join({Text("ab"), {UpTo(3)}, Text("cd")});
    const auto exactThenUpTo = Join({Text("a"), {Exactly(1), UpTo(2)}, Text("b")});
    struct Case {
        const std::vector<int32_t>* units;
        const char* buffer;
        Result expected;
    } cases[] = {
        {&exactTwo, "aXYc", At(0, 4)},      {&exactTwo, "aXc", kNone},
        {&exactTwo, "aWXYc", kNone},        {&upToThree, "abcd", At(0, 4)},
        {&upToThree, "abXcd", At(0, 5)},    {&upToThree, "abXYZcd", At(0, 7)},
        {&upToThree, "abWXYZcd", kNone},    {&exactThenUpTo, "ab", kNone},
        {&exactThenUpTo, "a.b", At(0, 3)},  {&exactThenUpTo, "a...b", At(0, 5)},
        {&exactThenUpTo, "a....b", kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(*c.units, kPatternCaseSensitive, c.buffer), c.expected) << c.buffer;
}

TEST_F(PatternSearchTest, CaseFoldingFollowsTheChosenTable) {
    const auto abc = Text("Abc");
    // Only the third word has the exact case, and it starts at 8. Without the option the same
    // pattern takes any mix of cases.
    EXPECT_EQ(Search(abc, kPatternCaseSensitive, "ABC abc Abc"), At(8, 11));
    EXPECT_EQ(Search(abc, 0, "xABC"), At(1, 4));
    EXPECT_EQ(Search(abc, 0, "xabc"), At(1, 4));
    // OEM 0x84 and 0x8E are a-umlaut and A-umlaut in code page 437; in the
    // ANSI table 0x84 is a quotation mark without case.
    const std::vector<int32_t> umlaut = {0x84};
    EXPECT_EQ(Search(umlaut, kPatternOemFolding, "\x8e"), At(0, 1));
    EXPECT_EQ(Search(umlaut, 0, "\x8e"), kNone);
    // Case sensitivity wins over the choice of table: with both options set nothing is folded.
    EXPECT_EQ(Search(umlaut, kPatternCaseSensitive | kPatternOemFolding, "\x8e"), kNone);
    EXPECT_EQ(Search({0xe4}, 0, "\xc4"), At(0, 1));  // ANSI a-umlaut folds to A-umlaut
}

// The last two arguments of Search tell whether a separator lies just before and just after the
// window. Find cannot see those bytes itself, and a match touching an edge depends on them.
TEST_F(PatternSearchTest, WholeWordsNeedSeparatorsAtBothEnds) {
    const auto cat = Text("cat");
    struct Case {
        const char* buffer;
        int before;
        int after;
        // In "xcat cat" the occurrence at 1 is dropped because of the 'x' before it, and the
        // search goes on to the one at 5.
        Result expected;
    } cases[] = {
        {"a cat.", 0, 0, At(2, 5)},
        {"concatenate", 1, 1, kNone},
        {"cats", 1, 1, kNone},
        {"cat", 1, 0, kNone},   // the window ends in the middle of a word
        {"cat", 1, 1, At(0, 3)},
        {"cat", 0, 1, kNone},   // and begins in one
        {"a cat", 0, 0, kNone},
        {"a cat", 0, 1, At(2, 5)},
        {"xcat cat", 1, 1, At(5, 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(cat, kPatternWholeWords, c.buffer, -1, c.before, c.after), c.expected)
            << c.buffer << " " << c.before << c.after;
    // A pattern that ends in a separator is its own word end.
    EXPECT_EQ(Search(Text("cat."), kPatternWholeWords, "a cat.", -1, 0, 0), At(2, 6));
    // Only the outer ends count: inner segments may sit inside words.
    EXPECT_EQ(Search(Join({Text("c"), {UpTo(3)}, Text("t")}), kPatternWholeWords, "(cxat)", -1, 0, 0),
              At(1, 5));
}

TEST_F(PatternSearchTest, OverlappingOccurrencesAreAllMarked) {
    Compile(Text("aa"), kPatternCaseSensitive);
    const std::string buffer = "aaaa";
    ASSERT_TRUE(pattern_->ScanSegment(0, reinterpret_cast<const uint8_t*>(buffer.data()), 4, 0, 4));
    // Bit i is set when the segment occurs at position i. "aa" starts at 0, 1 and 2 in "aaaa",
    // which gives binary 111.
    EXPECT_EQ(pattern_->segmentBits[0][0], 0x7u);
    EXPECT_EQ(Run(buffer), At(0, 2));
    Compile(Text("aa"), kPatternCaseSensitive | kPatternBackwards);
    // Backwards the latest start wins, here 2, although the occurrences at 1 and 2 overlap.
    EXPECT_EQ(Run(buffer), At(2, 4));
    // A border longer than one byte: "abab" in "abababab" at 0, 2 and 4.
    Compile(Text("abab"), kPatternCaseSensitive);
    const std::string longer = "abababab";
    ASSERT_TRUE(pattern_->ScanSegment(0, reinterpret_cast<const uint8_t*>(longer.data()), 8, 0, 8));
    // 0x15 is binary 10101, the starts 0, 2 and 4. After a hit the scan has to go on from the "ab"
    // it already has, or the one at 2 would be lost.
    EXPECT_EQ(pattern_->segmentBits[0][0], 0x15u);
}

TEST_F(PatternSearchTest, LeadingWildcardsBelongToTheMatch) {
    // Positions are the caller's: the match covers the wildcards' bytes too.
    EXPECT_EQ(Search(Join({{Exactly(2)}, Text("x")}), 0, "abcx"), At(1, 4));
    EXPECT_EQ(Search(Join({{Exactly(2)}, Text("x")}), 0, "ax"), kNone);
    // Up to n: forwards as many bytes as the window offers, backwards none.
    EXPECT_EQ(Search(Join({{UpTo(3)}, Text("x")}), 0, "abcdx"), At(1, 5));
    EXPECT_EQ(Search(Join({{UpTo(3)}, Text("x")}), 0, "ax"), At(0, 2));
    EXPECT_EQ(Search(Join({{UpTo(3)}, Text("x")}), kPatternBackwards, "abcdx"), At(4, 5));
    // The start limit counts from where the wildcards begin.
    EXPECT_EQ(Search(Join({{Exactly(1), UpTo(2)}, Text("x")}), kPatternBackwards, "abcdx", 2), At(1, 5));
    // With a limit of 1 only start 0 is left, and that would need a gap of four bytes.
    EXPECT_EQ(Search(Join({{Exactly(1), UpTo(2)}, Text("x")}), 0, "abcdx", 1), kNone);
}

TEST_F(PatternSearchTest, TrailingWildcardsNeedNoBytes) {
    // Gaps after the last literal neither have to fit into the window nor lengthen the match: it
    // ends right after "ab".
    EXPECT_EQ(Search(Join({Text("ab"), {Exactly(5), UpTo(3)}}), 0, "xxab"), At(2, 4));
}

// A limit of n admits the starts 0 to n - 1. The "ab" at 2 thus needs at least 3 and the one at 6
// needs 7. Only the start is limited; the match itself may reach past the limit.
TEST_F(PatternSearchTest, StartLimitBoundsWhereMatchesBegin) {
    const auto ab = Text("ab");
    EXPECT_EQ(Search(ab, 0, "xxabxxab", 2), kNone);
    EXPECT_EQ(Search(ab, 0, "xxabxxab", 3), At(2, 4));
    EXPECT_EQ(Search(ab, kPatternBackwards, "xxabxxab", 6), At(2, 4));
    EXPECT_EQ(Search(ab, kPatternBackwards, "xxabxxab", 7), At(6, 8));
    EXPECT_EQ(Search(ab, 0, "xxabxxab", 0), kNone);
    // A start limit past the window is the window.
    EXPECT_EQ(Search(ab, kPatternBackwards, "xxabxxab", 5000), At(6, 8));
}

TEST_F(PatternSearchTest, ForwardsTheEarliestEndBackwardsTheLatestStartAndShortestMatch) {
    const auto abc = Join({Text("a"), {UpTo(5)}, Text("b"), {UpTo(5)}, Text("c")});
    // Forwards: the first c reachable, from the earliest a that reaches it.
    EXPECT_EQ(Search(abc, 0, "a.a.b.c.b.c"), At(0, 7));
    // Backwards: the last a that starts a match, then its shortest end.
    EXPECT_EQ(Search(abc, kPatternBackwards, "a.a.b.c.b.c"), At(2, 7));
    // From the only 'a' both 'c's can be reached; the nearer one at 4 ends the match.
    EXPECT_EQ(Search(abc, kPatternBackwards, "a.b.c.b.c...."), At(0, 5));
}

TEST_F(PatternSearchTest, GapsAddingUpPastTheWindowStayInside) {
    // Only the first and last byte are 'a', so a match of two of them must span the whole window.
    std::string window(kPatternWindow, '.');
    window[0] = 'a';
    window[kPatternWindow - 1] = 'a';
    std::vector<int32_t> manyGaps = Text("a");
    // Eleven gaps of up to 1000 add up to 11000, far past the window, and must be cut to what it
    // offers.
    for (int i = 0; i < 11; ++i) manyGaps.push_back(UpTo(1000));
    manyGaps.push_back('a');
    EXPECT_EQ(Search(manyGaps, 0, window), At(0, kPatternWindow));
    EXPECT_EQ(Search(manyGaps, kPatternBackwards, window), At(0, kPatternWindow));
    // Twelve segments, each gap allowing the whole window.
    std::vector<int32_t> manySegments;
    for (int s = 0; s < kPatternMaxSegments; ++s) {
        // The sum of these gaps no longer fits into 32 bits, so adding them up without a bound
        // would go wrong.
        if (s > 0) manySegments.push_back(UpTo(2000000000));
        manySegments.push_back('a');
    }
    std::string dense(kPatternWindow, 'a');
    // With 'a' everywhere the gaps may all be empty, so the shortest match is twelve bytes: at the
    // start of the window forwards, at its end backwards.
    EXPECT_EQ(Search(manySegments, 0, dense), At(0, 12));
    EXPECT_EQ(Search(manySegments, kPatternBackwards, dense), At(kPatternWindow - 12, kPatternWindow));
    // The window has 1024 bytes. Two literals with 1022 bytes between fill it exactly, and one
    // byte more leaves no room. Before a single 'a' up to 1023 bytes fit. The leading gaps without
    // a lower bound shrink to nothing, as the 'a' at 0 gives the earliest end.
    struct Case {
        std::vector<int32_t> units;
        Result expected;
    } cases[] = {
        {Join({Text("a"), {Exactly(1022)}, Text("a")}), At(0, kPatternWindow)},
        {Join({Text("a"), {Exactly(1023)}, Text("a")}), kNone},
        {Join({Text("a"), {Exactly(1024)}, Text("a")}), kNone},
        {Join({Text("a"), {Exactly(600), Exactly(600)}, Text("a")}), kNone},
        {Join({Text("a"), {Exactly(600), UpTo(2000000000)}, Text("a")}), At(0, kPatternWindow)},
        {Join({{UpTo(2000000000), UpTo(2000000000)}, Text("a")}), At(0, 1)},
        {Join({{Exactly(1024)}, Text("a")}), kNone},
        {Join({{Exactly(1023)}, Text("a")}), At(0, kPatternWindow)},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(c.units, 0, window), c.expected) << c.units.size();
}

TEST_F(PatternSearchTest, MalformedPatternsAndWindowsFindNothing) {
    SearchPatternText text;
    std::memset(&text, 0, sizeof(text));
    // Compile is called directly on this block to see its return value. The same block serves for
    // all cases, so a failed Compile has to leave it in a state that Find can handle.
    PatternSearch* compiled = static_cast<PatternSearch*>(MemAlloc(sizeof(PatternSearch)));
    struct Case {
        std::vector<int32_t> units;
        // Kept apart from the list so that a case can claim more units than it has, or a negative
        // number of them.
        int32_t count;
    } cases[] = {
        {{'a', 300, 'b'}, 3},          // neither a byte nor a wildcard
        {{'a', -1}, 2},                // negative unit
        {{'a', kPatternExactBase}, 2}, // exactly 0 bytes
        {{UpTo(3), Exactly(2)}, 2},    // no literal at all
        {{}, 0},
        {{'a'}, 24},                   // more units than there is room for
        {{'a'}, -1},
    };
    for (const Case& c : cases) {
        std::memset(&text, 0, sizeof(text));
        for (size_t i = 0; i < c.units.size(); ++i) text.units[i] = c.units[i];
        text.unitCount = c.count;
        EXPECT_EQ(compiled->Compile(text), 0) << c.count;
        int32_t start = -1, end = -1;
        // The buffer does contain an 'a', so a refused pattern that still searched for its first
        // literal would be noticed here.
        EXPECT_EQ(compiled->Find(reinterpret_cast<const uint8_t*>("ab a"), 4, 4, &start, &end, 1, 1), 0);
    }
    MemFree(compiled);
    // A window longer than the bit arrays is refused, not overrun.
    std::string tooLong(kPatternWindow + 1, 'a');
    EXPECT_EQ(Search(Text("a"), 0, tooLong), kNone);
    EXPECT_EQ(Search(Text("a"), 0, ""), kNone);
}

// Bit arrays against a plain model.
std::vector<bool> ToBools(const uint32_t* bits, int32_t words) {
    std::vector<bool> out(size_t(words) * 32);
    for (int32_t i = 0; i < words * 32; ++i) out[size_t(i)] = (bits[i / 32] >> (i % 32)) & 1u;
    return out;
}

// Shifts, spreads and searches on packed words are compared with simple loops over single bits,
// for 200 arrays of 1056 bits.
TEST_F(PatternSearchTest, BitOperationsMatchAPlainModel) {
    constexpr int32_t kWords = 33;
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        uint32_t source[kWords];
        // In every third round the three values combined leave about one bit in eight set, so that
        // longer runs of zeros occur too.
        for (uint32_t& w : source) w = (round % 3 == 0) ? (random() & random() & random()) : random();
        std::vector<bool> model = ToBools(source, kWords);
        // The first 80 rounds take the shifts 0 to 79 in turn, which covers the word boundaries at
        // 32 and 64. Later ones go up to 1199, more than the 1056 bits, so that everything is
        // shifted out.
        int32_t k = round < 80 ? round : int32_t(random() % 1200);
        uint32_t shifted[kWords];
        BitsShiftUp(kWords, k, source, shifted);
        uint32_t inPlace[kWords];
        std::memcpy(inPlace, source, sizeof(inPlace));
        // Source and target are the same array here, so no word may be overwritten before it has
        // been read.
        BitsShiftUp(kWords, k, inPlace, inPlace);
        // Spread over k + 1: a set bit anywhere in [i - k, i].
        std::vector<bool> expectShift(model.size()), expectSpread(model.size());
        // Number of set bits in the last k + 1 positions. Bit i enters, bit i - k - 1 leaves, and
        // the spread bit is set while the count is above zero.
        int32_t inWindow = 0;
        for (size_t i = 0; i < model.size(); ++i) {
            if (i >= size_t(k)) expectShift[i] = model[i - size_t(k)];
            inWindow += model[i];
            if (i >= size_t(k) + 1) inWindow -= model[i - size_t(k) - 1];
            expectSpread[i] = inWindow > 0;
        }
        EXPECT_EQ(ToBools(shifted, kWords), expectShift) << "shift " << k;
        EXPECT_EQ(ToBools(inPlace, kWords), expectShift) << "in place " << k;
        uint32_t spread[kWords];
        PatternBitsSpread(kWords, k + 1, source, spread);
        EXPECT_EQ(ToBools(spread, kWords), expectSpread) << "spread " << k + 1;

        // Gives starting points from -20 to 1075, so some lie before the first bit and some after
        // the last one, 1055.
        int32_t from = int32_t(random() % (kWords * 32 + 40)) - 20;
        int32_t up = -1, down = -1;
        // Upwards a start below 0 is moved to 0, while one past the end finds nothing and gives
        // -1. Downwards it is the other way round.
        for (int32_t i = from < 0 ? 0 : from; i < kWords * 32; ++i)
            if (model[size_t(i)]) { up = i; break; }
        for (int32_t i = from >= kWords * 32 ? kWords * 32 - 1 : from; i >= 0; --i)
            if (model[size_t(i)]) { down = i; break; }
        EXPECT_EQ(BitsFindUp(kWords, source, from), up) << from;
        EXPECT_EQ(BitsFindDown(kWords, source, from), down) << from;
    }
    uint32_t a[2] = {0xF0u, 0x1u}, b[2] = {0x0Fu, 0x2u};
    // 0xF0 and 0x0F share no bit, and neither do 1 and 2, so the answer is 0.
    EXPECT_EQ(BitsAndAny(2, a, b), 0);
    uint32_t c[2] = {0xF0u, 0x3u};
    EXPECT_NE(BitsAndAny(2, c, b), 0);
    // The result of the AND is left in the first array: 3 and 2 give 2.
    EXPECT_EQ(c[1], 0x2u);
}

}  // namespace
