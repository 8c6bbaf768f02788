// The editor's find matcher: column orders both ways, matches against the
// blanks a line does not store, whole words, case folding through the
// character tables, selecting a match, and replace runs that end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/find_matcher.h"
#include "tests/editor/find_test_tables.h"
#include "tests/editor/lines_test_support.h"

namespace {

// Searches small line lists with FindMatch and edits them through RunReplace, comparing positions,
// counts and the final text. Patterns pass through PrepareFindRequest with these tables, which
// hold one fixed folding for the whole program and are only read. In a replace run the matcher
// picks the match and a host edits the very list being searched, so a wrong place to search on
// from shows as wrong text, a wrong count or a run that does not end. Selection, line limit and
// run origin are also checked as plain arithmetic.
const FindTestTables g_Tables;

// One search from a caret; match stays zero in the rows where nothing is found and is not compared
// there.
struct FindCase {
    const char* name;
    std::vector<std::string> lines;
    std::string pattern;
    uint32_t options;
    bool oem;
    FindPosition caret;
    bool found;
    FindPosition match;
};

// The rows pin an order as well as hits. In "b b" the pattern "b " matches at column 0 with a
// stored blank and at column 2 with the blank beyond the line's end. Forwards from column 0 gives
// 0, while backwards from the far right gives 2.
TEST(FindMatcher, FindsTheFirstMatchInSearchOrder) {
    const uint32_t kBack = kFindBackwards;
    const uint32_t kWords = kFindWholeWords;
    const uint32_t kCase = kFindCaseSensitive;
    const std::vector<FindCase> cases = {
        {"b and two blanks find a line ending in b", {"ab"}, "b  ", 0, false, {0, 0}, true, {1, 0}},
        {"pattern characters past the end must be blanks", {"ab"}, "abc", 0, false, {0, 0}, false, {}},
        {"a match exactly at the caret", {"xxabxab"}, "ab", 0, false, {2, 0}, true, {2, 0}},
        {"behind the caret the next one", {"xxabxab"}, "ab", 0, false, {3, 0}, true, {5, 0}},
        {"later rows from column 0", {"ab", "ab"}, "ab", 0, false, {1, 0}, true, {0, 1}},
        {"forwards full matches before tail matches", {"b b"}, "b ", 0, false, {0, 0}, true, {0, 0}},
        {"forwards a tail match after the caret", {"b b"}, "b ", 0, false, {1, 0}, true, {2, 0}},
        {"nothing after the last line", {"ab", "cd"}, "ab", 0, false, {1, 0}, false, {}},
        {"backwards the match ends at the caret", {"abab"}, "ab", kBack, false, {4, 0}, true, {2, 0}},
        {"backwards a match overlapping the caret is skipped", {"abab"}, "ab", kBack, false, {3, 0}, true,
         {0, 0}},
        {"backwards tail matches before full matches", {"b b"}, "b ", kBack, false, {1022, 0}, true, {2, 0}},
        {"backwards earlier rows from their end", {"ab  ab", "x"}, "ab", kBack, false, {0, 1}, true, {4, 0}},
        {"backwards nothing before row 0", {"xab"}, "ab", kBack, false, {2, 0}, false, {}},
        {"a whole word before a full stop", {"a cat."}, "cat", kWords, false, {0, 0}, true, {2, 0}},
        {"not inside a word", {"concatenate"}, "cat", kWords, false, {0, 0}, false, {}},
        {"not at a word's start", {"cats"}, "cat", kWords, false, {0, 0}, false, {}},
        {"a match starting with a separator may touch a word", {"x-cat"}, "-cat", kWords, false, {0, 0}, true,
         {1, 0}},
        {"a whole word over virtual blanks", {"a cat"}, "cat ", kWords, false, {0, 0}, true, {2, 0}},
        {"without case any case", {"xaB"}, "Ab", 0, false, {0, 0}, true, {1, 0}},
        {"with case only the same case", {"xaB", "Ab"}, "Ab", kCase, false, {0, 0}, true, {0, 1}},
        {"ANSI letters fold through the table", {"x\xe4"}, "\xc4", 0, false, {0, 0}, true, {1, 0}},
        {"OEM umlauts, lower case", {"x\x84", "\x8e"}, "\xe4", 0, true, {0, 0}, true, {1, 0}},
        {"OEM umlauts, upper case", {"x\x84", "\x8e"}, "\xe4", 0, true, {2, 0}, true, {0, 1}},
        {"OEM with case: the pattern is only converted", {"\x8e\x84"}, "\xe4", kCase, true, {0, 0}, true, {1, 0}},
        {"an empty pattern finds nothing", {"abc"}, "", 0, false, {0, 0}, false, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        StringLines lines(c.lines);
        // The extra byte keeps the buffer non-empty for the row with an empty pattern, where
        // data() could otherwise be null.
        std::vector<uint8_t> buffer(c.pattern.size() + 1);
        FindRequest request = PrepareFindRequest(c.pattern.data(), int32_t(c.pattern.size()), c.options, c.oem,
                                                 g_Tables.Tables(), buffer.data());
        // No expected match is negative, so a search that reports success without writing its
        // result fails the comparison below.
        FindPosition match = {-1, -1};
        // A wrong answer here leaves the whole test function, so the rows after it are not run.
        ASSERT_EQ(FindMatch(lines, request, c.caret, &match), c.found);
        if (c.found) {
            EXPECT_EQ(match.column, c.match.column);
            EXPECT_EQ(match.row, c.match.row);
        }
    }
}

// The selection always covers the same columns, here 3 to 3 + 4 = 7; the direction only swaps
// which end is the far caret and which the near one, so that the caret finishes on the side the
// search is moving towards.
TEST(FindMatcher, SelectingAMatchGoesToTheFarEndThenTheNearEnd) {
    MatchSelection forwards = SelectMatch({3, 2}, 4, false);
    EXPECT_EQ(forwards.start.column, 3);
    EXPECT_EQ(forwards.end.column, 7);
    EXPECT_EQ(forwards.end.row, 2);
    EXPECT_EQ(forwards.farCaret.column, 3);
    EXPECT_EQ(forwards.nearCaret.column, 7);

    MatchSelection backwards = SelectMatch({3, 2}, 4, true);
    EXPECT_EQ(backwards.farCaret.column, 7);
    EXPECT_EQ(backwards.nearCaret.column, 3);

    // A tail match reaching past the last column ends there.
    EXPECT_EQ(SelectMatch({1020, 0}, 5, false).end.column, kFindLastColumn);
}

// Replaces in a line list as the editor does, and stops a run that never
// ends instead of hanging the test.
class ListReplaceHost : public ReplaceRunHost {
public:
    // The list is held by reference, so each edit is visible to the search that follows it. The
    // pattern length must be that of the request, because it decides how much of the line is cut
    // out.
    ListReplaceHost(StringLines& lines, std::string replacement, int32_t patternLength)
        : lines_(lines), replacement_(std::move(replacement)), patternLength_(patternLength) {}

    // The call count alone decides the outcome: first the limit, then skipping, then stopping, and
    // otherwise the line is edited. Skipping is tested before stopping, so a stopAt no larger than
    // skipFirst has no effect.
    ReplaceStep ReplaceAt(FindPosition match) override {
        // Counting before the tests makes calls start at 1, so skipFirst = 1 skips just the first
        // match and stopAt = 3 stops at the third, after two replacements.
        if (++calls > kCallLimit) {
            hung = true;
            return ReplaceStep::kStop;
        }
        if (calls <= skipFirst) return ReplaceStep::kSkipped;
        if (stopAt > 0 && calls == stopAt) return ReplaceStep::kStop;
        std::string& line = lines_.lines[size_t(match.row)];
        std::string head = line.substr(0, size_t(match.column));
        // A match may start beyond the stored text; the head is then filled with blanks so that
        // the replacement lands in its column.
        head.resize(size_t(match.column), ' ');
        // A match over blanks that are not stored can end past the line, where substr would throw.
        // For "a " at column 0 of "a", 0 + 2 is not below 1, so nothing is left behind the match.
        std::string rest = size_t(match.column + patternLength_) < line.size()
                               ? line.substr(size_t(match.column + patternLength_))
                               : std::string();
        // Blanks at the end are then cut off, since the expected lists hold lines without them and
        // the matcher supplies them itself.
        line = head + replacement_ + rest;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return ReplaceStep::kReplaced;
    }

    static constexpr int kCallLimit = 10000;
    int calls = 0;
    int skipFirst = 0;
    int stopAt = 0;
    // Tells a run cut off by the call limit from one stopped through stopAt, as both return kStop.
    bool hung = false;

private:
    StringLines& lines_;
    std::string replacement_;
    int32_t patternLength_;
};

// One run over a line list. A zero in skipFirst or stopAt turns that behaviour off, and replaced
// counts edits only, not skipped or stopped calls.
struct RunCase {
    const char* name;
    std::vector<std::string> lines;
    std::string pattern;
    std::string replacement;
    uint32_t options;
    FindPosition caret;
    int skipFirst;
    int stopAt;
    std::vector<std::string> after;
    int32_t replaced;
};

// Several rows use a replacement that matches the pattern again, which would never end if the run
// searched its own output. Forwards, "aba" with a to aa becomes "aaba", the search goes on at
// column 2, and the a now at column 3 gives "aabaa"; the second line brings the count to 3.
TEST(FindMatcher, ReplaceRunsEnd) {
    const uint32_t kAll = kFindReplaceAll;
    const uint32_t kBack = kFindBackwards;
    const std::vector<RunCase> cases = {
        {"backwards a to A without case", {"banana", "a", "xyz", "aa"}, "a", "A", kAll | kBack, {2, 3}, 0, 0,
         {"bAnAnA", "A", "xyz", "AA"}, 6},
        {"backwards a to aa", {"aXa"}, "a", "aa", kAll | kBack, {3, 0}, 0, 0, {"aaXaa"}, 2},
        {"forwards behind each replacement", {"aba", "a"}, "a", "aa", kAll, {0, 0}, 0, 0, {"aabaa", "aa"}, 3},
        {"forwards a to A without case", {"aAa"}, "a", "A", kAll, {0, 0}, 0, 0, {"AAA"}, 3},
        {"forwards from the caret only", {"a", "a", "a"}, "a", "b", kAll, {0, 1}, 0, 0, {"a", "b", "b"}, 2},
        {"without replace-all one replacement", {"aaa"}, "a", "b", 0, {0, 0}, 0, 0, {"baa"}, 1},
        {"a skipped match stays and the run goes on", {"aaa"}, "a", "b", kAll, {0, 0}, 1, 0, {"abb"}, 2},
        {"a skipped match stays backwards too", {"aaa"}, "a", "b", kAll | kBack, {3, 0}, 1, 0, {"bba"}, 2},
        {"the host stops the run", {"aaaa"}, "a", "b", kAll, {0, 0}, 0, 3, {"bbaa"}, 2},
        {"deleting matches", {"a a a"}, "a ", "", kAll, {0, 0}, 0, 0, {""}, 3},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        StringLines lines(c.lines);
        // No row here has an empty pattern, so the exact size is enough.
        std::vector<uint8_t> buffer(c.pattern.size());
        FindRequest request = PrepareFindRequest(c.pattern.data(), int32_t(c.pattern.size()), c.options, false,
                                                 g_Tables.Tables(), buffer.data());
        FindPosition first = {};
        // The run does not look for its first match itself; it is handed in, so every row needs
        // one at or after its caret in search order.
        ASSERT_TRUE(FindMatch(lines, request, c.caret, &first));
        ListReplaceHost host(lines, c.replacement, request.length);
        host.skipFirst = c.skipFirst;
        host.stopAt = c.stopAt;
        // The run may change the option word through the pointer, so it gets a copy and the row
        // stays as written.
        uint32_t windowOptions = c.options;
        // Only the replacement's length is passed; its text is known to the host alone.
        int32_t replaced = RunReplace(lines, request, int32_t(c.replacement.size()), first, host, &windowOptions);
        EXPECT_FALSE(host.hung);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(lines.lines, c.after);
    }
}

// Asks before each replacement unless the user chose to replace the rest,
// and chooses that at the first question.
class AskingHost : public ReplaceRunHost {
public:
    // Both pointers lead to objects of the test: the option word is the same one the run receives,
    // which is how the answer outlives a single call.
    AskingHost(ListReplaceHost& replacer, uint32_t* findOptions) : replacer_(replacer), findOptions_(findOptions) {}
    ReplaceStep ReplaceAt(FindPosition match) override {
        // The question is asked only while the bit is clear. Setting it silences the later
        // matches, so questions goes up once for each time the bit was found clear.
        if (!(*findOptions_ & kFindReplaceRestUnasked)) {
            ++questions;
            *findOptions_ |= kFindReplaceRestUnasked;
        }
        return replacer_.ReplaceAt(match);
    }
    int questions = 0;

private:
    ListReplaceHost& replacer_;
    uint32_t* findOptions_;
};

TEST(FindMatcher, ReplacingTheRestUnaskedHoldsForOneRunOnly) {
    StringLines lines(std::vector<std::string>{"cat cat", "cat"});
    const uint32_t options = kFindConfirmEach | kFindReplaceAll;
    // Declared outside the loop on purpose: a bit left over from the first run would reach the
    // second, which would then ask nothing.
    uint32_t windowOptions = options;
    struct Run {
        const char* find;
        const char* replacement;
    };
    // The second run turns the first one's words back, so both find three matches in the same
    // list, two in row 0 and one in row 1.
    for (const Run& run : {Run{"cat", "dog"}, Run{"dog", "cat"}}) {
        SCOPED_TRACE(run.find);
        std::vector<uint8_t> buffer(3);
        FindRequest request = PrepareFindRequest(run.find, 3, options, false, g_Tables.Tables(), buffer.data());
        FindPosition first = {};
        ASSERT_TRUE(FindMatch(lines, request, {0, 0}, &first));
        ListReplaceHost replacer(lines, run.replacement, 3);
        AskingHost host(replacer, &windowOptions);
        EXPECT_EQ(RunReplace(lines, request, 3, first, host, &windowOptions), 3);
        EXPECT_EQ(host.questions, 1);
        // The host has set the extra bit during the run, so equality here means the run cleared it
        // again and left the other options alone.
        EXPECT_EQ(windowOptions, options);
    }
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"cat cat", "cat"}));
}

// The new length is the line less its stored matched characters plus the replacement, and 1022 is
// the largest allowed. With 1020 characters and a match at 1019, one stored character goes: 1020 -
// 1 + 3 = 1022 fits, and 4 would give 1023.
TEST(FindMatcher, AReplacementMustKeepTheLineWithinItsLimit) {
    struct FitCase {
        int32_t lineLength, column, patternLength, replaceLength;
        bool fits;
    };
    const std::vector<FitCase> cases = {
        {1022, 0, 1, 1, true},
        {1022, 0, 1, 2, false},
        {1022, 1021, 1, 0, true},
        // A tail match stores one character of its five.
        {1020, 1019, 5, 3, true},
        {1020, 1019, 5, 4, false},
        {0, 0, 3, 1022, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineLength << " " << c.column << " " << c.patternLength << " "
                                        << c.replaceLength);
        EXPECT_EQ(ReplacementFits(c.lineLength, c.column, c.patternLength, c.replaceLength), c.fits);
    }
}

TEST(FindMatcher, ABackwardRunSearchesOnBeforeTheMatchStart) {
    // The caret stands behind a replacement of three characters; searching
    // on from it would find the replacement itself.
    FindPosition origin = NextRunOrigin({5, 0}, ReplaceStep::kReplaced, 1, 3, true);
    EXPECT_EQ(origin.column, 5);
    EXPECT_EQ(origin.row, 0);
    // The line as it stands after an a at column 5 became AAA. Case is ignored, so each A would
    // match, but a backward match must end at or before the origin and columns 0 to 4 hold only x.
    StringLines lines(std::vector<std::string>{"xxxxxAAA"});
    std::vector<uint8_t> buffer(1);
    FindRequest request = PrepareFindRequest("a", 1, kFindBackwards, false, g_Tables.Tables(), buffer.data());
    FindPosition match = {};
    EXPECT_FALSE(FindMatch(lines, request, origin, &match));

    // Forwards the search goes on behind the new text, 5 + 3 = 8, whatever the pattern's length
    // was.
    FindPosition forwards = NextRunOrigin({5, 2}, ReplaceStep::kReplaced, 1, 3, false);
    EXPECT_EQ(forwards.column, 8);
    // A skipped match is passed by its own length, and 1021 + 4 = 1025 is cut to the last column.
    EXPECT_EQ(NextRunOrigin({1021, 0}, ReplaceStep::kSkipped, 4, 0, false).column, kFindLastColumn);
}

}  // namespace
