// The narrowing of the directory browser's rows by a typed text: the
// successor that ends a prefix range, the range found by two binary
// searches over keys in byte order, and the texts that mean a wildcard
// scan or all rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "windows/browser/browser_filter.h"

namespace {

// The rows pointer is the key vector itself; the returned text stays valid only while that vector
// is unchanged.
const char* KeyAt(const void* rows, int32_t index) {
    return (*static_cast<const std::vector<std::string>*>(rows))[size_t(index)].c_str();
}

// Keys as the browser keeps them: upper case, sorted by unsigned bytes;
// the start row's key is empty and comes first.
std::vector<std::string> SortedKeys() {
    // "WIN" stands twice so that ranges must cover equal keys. The literal "\xFF" "A" is split
    // because A is a hex digit and would otherwise be read as part of the escape.
    std::vector<std::string> keys = {"",      "A",       "AB",         "ABC",  "ABD",       "B",
                                     "WIN",   "WIN32",   "WINDOWS",    "WINE", "WIO",       "WIN",
                                     "Z",     "[X",      "\xE4RGER",   "\xFF", "\xFF\xFF",  "\xFF" "A",
                                     "A\xFF", "A\xFF\xFF", "B\x01"};
    // Where char is signed, comparing plain chars would put "\xE4RGER" and the 0xFF keys before
    // "A", and a binary search in unsigned byte order would miss them.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    return keys;
}

std::string Successor(const std::string& prefix) {
    // The result is never longer than the prefix, so one extra byte holds the NUL. The '#' filling
    // makes a missing terminator show up.
    std::vector<char> out(prefix.size() + 1, '#');
    const size_t length = PrefixSuccessor(prefix.data(), prefix.size(), out.data());
    EXPECT_EQ(0, out[length]) << "ends in NUL";
    return std::string(out.data(), length);
}

TEST(BrowserFilterTest, TheSuccessorFollowsEveryTextThatBeginsWithThePrefix) {
    struct Case {
        std::string prefix;
        std::string successor;
    };
    // Trailing 0xFF bytes cannot be raised, so they are dropped and the byte before them goes up
    // by one: "A\xFF\xFF" becomes "A", then "B". If nothing remains, the successor is empty,
    // meaning that the range has no upper end.
    const Case cases[] = {
        {"WIN", "WIO"},
        {"Z", "["},
        {"A\xFF", "B"},
        {"A\xFF\xFF", "B"},
        {"\xFE", "\xFF"},
        {"AB\x7F", "AB\x80"},
        {"\xFF", ""},
        {"\xFF\xFF", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(c.successor, Successor(c.prefix));
    }
}

// Every range found by the searches equals the rows a scan finds: for each
// prefix of each key, for texts between keys and past them, and for a
// prefix longer than the short buffer.
TEST(BrowserFilterTest, PrefixRangesHoldExactlyTheKeysThatBeginWithTheText) {
    const std::vector<std::string> keys = SortedKeys();
    // These texts cover the gaps and the ends: "AA" falls between "A" and "AB", "\x01" right after
    // the empty key, and "\xFF\xFF\xFF" behind the last key.
    std::vector<std::string> prefixes = {"", "X", "WINDOWSX", "AA", "\xFF\xFF\xFF", "\x01", std::string(100, 'A')};
    for (const std::string& key : keys)
        for (size_t length = 1; length <= key.size(); ++length) prefixes.push_back(key.substr(0, length));
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE("prefix '" + prefix + "'");
        int32_t first = -1;
        int32_t count = 0;
        // The key count doubles as "not found yet" and as the right answer for a text greater than
        // all keys.
        int32_t insertion = int32_t(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            // A key shorter than the prefix compares unequal here, so "WI" would not count as
            // beginning with "WIN".
            const bool begins = keys[i].compare(0, prefix.size(), prefix) == 0;
            if (begins) {
                if (first < 0) first = int32_t(i);
                ++count;
            }
            // The first key not less than the text is its insertion point. For "AA" the keys ""
            // and "A" are less, so it is index 2, where "AB" stands.
            const bool notBefore = !std::lexicographical_compare(
                keys[i].begin(), keys[i].end(), prefix.begin(), prefix.end(),
                [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
            if (notBefore && insertion == int32_t(keys.size())) insertion = int32_t(i);
        }
        const PrefixRange range = FindPrefixRange(&keys, int32_t(keys.size()), KeyAt, prefix.c_str());
        EXPECT_EQ(count, range.count);
        EXPECT_EQ(count > 0 ? first : insertion, range.first) << "an empty range stands where the text would";
    }
}

TEST(BrowserFilterTest, RangesOfNamedTexts) {
    const std::vector<std::string> keys = SortedKeys();
    struct Case {
        const char* prefix;
        std::vector<std::string> rows;
    };
    // '3' sorts before 'D', which puts "WIN32" ahead of "WINDOWS"; "WIO" is the successor of "WIN"
    // and already lies outside its range.
    const Case cases[] = {
        {"WIN", {"WIN", "WIN", "WIN32", "WINDOWS", "WINE"}},
        {"WINE", {"WINE"}},
        {"A\xFF", {"A\xFF", "A\xFF\xFF"}},
        {"\xFF", {"\xFF", "\xFF" "A", "\xFF\xFF"}},
        {"Q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const PrefixRange range = FindPrefixRange(&keys, int32_t(keys.size()), KeyAt, c.prefix);
        // An empty range still needs a first index within 0 to the key count, or these iterators
        // would be invalid; for "Q" it is 9, the first "WIN".
        const std::vector<std::string> rows(keys.begin() + range.first, keys.begin() + range.first + range.count);
        EXPECT_EQ(c.rows, rows);
    }
    const PrefixRange all = FindPrefixRange(&keys, int32_t(keys.size()), KeyAt, "");
    EXPECT_EQ(0, all.first);
    EXPECT_EQ(int32_t(keys.size()), all.count) << "an empty text shows every row, the start row first";
    const PrefixRange none = FindPrefixRange(&keys, 0, KeyAt, "WIN");
    EXPECT_EQ(0, none.first);
    EXPECT_EQ(0, none.count);
}

TEST(BrowserFilterTest, WildcardsAndTheTextThatShowsAllRows) {
    struct Case {
        const char* text;
        bool wildcard;
        bool all;
    };
    // Only the exact text "*" counts as showing all rows; "**" and "* " remain ordinary wildcard
    // patterns. Square brackets and dots are plain characters, so "[X]" and "A.B" are prefixes.
    const Case cases[] = {
        {"*", true, true},     {"*.TXT", true, false}, {"WIN?", true, false}, {"**", true, false},
        {"* ", true, false},   {"WIN", false, false},  {"", false, false},    {"A.B", false, false},
        {"[X]", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.wildcard, HasWildcard(c.text));
        EXPECT_EQ(c.all, ShowsAllRows(c.text));
    }
}

}  // namespace
