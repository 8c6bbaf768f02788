// DOS name patterns: '?', '*', the trailing-'.' rule and the case rule of
// the name. The host check compares random cases with Python's fnmatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/text/text_table.h"
#include "foundation/paths/wildcards.h"
#include "tests/foundation/tasks/task_test_support.h"

namespace {

// Adds the text table to the task system fixture; it is built again before each test, once the
// base set-up has run.
class WildcardsTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        BuildTextTable();
    }
};

// The plain string is released as soon as the file name has been initialised from it, so the match
// must work without the caller's reference.
bool Match(const char* name, int32_t mode, const char* pattern) {
    RcString plain;
    plain.InitCStr(name);
    FileNameString fileName;
    fileName.Init(plain, mode);
    plain.Release();
    RcString patternText;
    patternText.InitCStr(pattern);
    const bool matched = MatchWildcard(fileName, patternText);
    patternText.Release();
    fileName.Release();
    return matched;
}

struct MatchCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST_F(WildcardsTest, PatternTable) {
    // A pattern ending in '.' accepts a name without a dot: "*." takes "readme" but not "a.b", and
    // "." alone takes only the empty name among these cases. '?' needs exactly one character,
    // which may be a dot, as "a?" on "a." shows. Brackets stand for themselves, so "x[1]" does not
    // match "x1".
    const MatchCase cases[] = {
        {"readme", "*.", true},      {"readme", "*.*", false},   {"a.b", "?.?", true},
        {"ab", "a*b*", true},        {"", ".", true},            {"a", ".", false},
        {"a.b", "*.", false},        {"abc", "A?C", true},       {"abcd", "a?c", false},
        {"ab", "a?c", false},        {"a.txt", "*.TXT", true},   {"a", "a*a", false},
        {"aXa", "a*a", true},        {"abcabd", "*abd", true},   {"abcab", "*ab*ab", true},
        {"x[1]", "x[1]", true},      {"x1", "x[1]", false},      {".profile", "*", true},
        {"a.b.c", "*.c", true},      {"abc", "*b*", true},       {"abc", "**", true},
        {"", "*", true},             {"", "?", false},           {"ab", "?", false},
        {"a.", "a?", true},          {"ab", "a*.", true},        {"a.b", "a*.", false},
        {"readme", "read*.", true},  {"\xE9t\xE9", "\xC9T\xC9", true}, {"abc", "", false},
        {"", "", true},              {"a.b", "..", false},       {"aaa", "*a*a*a*", true},
        {"aa", "*a*a*a*", false},    {"abcbcd", "a*bcd", true},  {"xyz", "*?", true},
    };
    // An undecided case mode has to behave like the insensitive one, so each row runs under both
    // with the same expectation.
    for (const MatchCase& c : cases) {
        EXPECT_EQ(c.matches, Match(c.name, kCaseUndecided, c.pattern)) << c.name << " ~ " << c.pattern;
        EXPECT_EQ(c.matches, Match(c.name, kCaseInsensitive, c.pattern)) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(WildcardsTest, CaseSensitiveNamesKeepTheirCase) {
    EXPECT_FALSE(Match("abc", kCaseSensitive, "ABC"));
    EXPECT_FALSE(Match("abc", kCaseSensitive, "A*"));
    EXPECT_TRUE(Match("abc", kCaseSensitive, "a?c"));
    EXPECT_TRUE(Match("Abc", kCaseSensitive, "A*"));
}

TEST_F(WildcardsTest, FindWildcardPieceLooksOnlyAtTheGivenStarts) {
    // The starts value is the number of offsets tried, not the last offset. For "bc" in "xabc", 2
    // starts try offsets 0 and 1 and give -1, while 3 starts reach the hit at 2. An empty piece is
    // found at 0 even with no starts, whereas "abc" in "abc" with 0 starts is not found.
    struct Case {
        const char* text;
        const char* piece;
        int32_t starts;
        bool fold;
        int32_t expected;
    } cases[] = {
        {"xabc", "bc", 3, false, 2},  {"xabc", "bc", 2, false, -1}, {"xabc", "b?", 3, false, 2},
        {"xabc", "BC", 3, false, -1}, {"xabc", "BC", 3, true, 2},   {"xabc", "", 0, false, 0},
        {"xabc", "??", 1, false, 0},  {"aab", "ab", 2, false, 1},   {"abc", "abc", 0, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, FindWildcardPiece(c.text, c.piece, int32_t(strlen(c.piece)), c.starts, c.fold))
            << c.text << " / " << c.piece;
    }
}

}  // namespace
