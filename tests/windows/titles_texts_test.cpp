// File window titles: the instance prefix, the multi-directory mark and the
// search-result suffix, written into buffers of every size, and the path
// found in a title again, with and without the brackets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "windows/titles/window_titles.h"

namespace {

const TitleTexts kTexts = {"[", "] ", " <", ">"};
constexpr char kUntouched = '~';

// Buffers of 128 bytes hold every title composed here whole, so the returned length has to equal
// strlen. With less room the two differ, because the function returns the full length even when it
// cuts the text.
std::string Compose(const char* path, int32_t instance, TitleKind kind, const char* result = "") {
    char buffer[128];
    const int32_t length = ComposeFileWindowTitle(path, instance, kind, result, kTexts, buffer, int32_t(sizeof buffer));
    EXPECT_EQ(size_t(length), std::strlen(buffer));
    return buffer;
}

// The span is checked before it is cut out: start and length must not be negative and must end
// within the title. An empty path is a valid answer and comes back as a span of length 0.
std::string PathIn(const std::string& title, const TitleTexts& texts = kTexts) {
    const TitlePathSpan span = FindPathInTitle(title.c_str(), texts);
    EXPECT_GE(span.start, 0);
    EXPECT_GE(span.length, 0);
    EXPECT_LE(size_t(span.start + span.length), title.size());
    return title.substr(size_t(span.start), size_t(span.length));
}

struct TitleCase {
    const char* path;
    int32_t instance;
    TitleKind kind;
    const char* result;
    const char* title;
};

const TitleCase kTitleCases[] = {
    {"T:", 0, TitleKind::kDirectory, "", "T:"},
    {"T:", 1, TitleKind::kDirectory, "", "[1] T:"},
    {"T:", 2, TitleKind::kDirectory, "", "[2] T:"},
    {"C:\\DATA", 12, TitleKind::kDirectory, "", "[12] C:\\DATA"},
    {"A:\\DISK.ZIP:\\SUB", 0, TitleKind::kDirectory, "", "A:\\DISK.ZIP:\\SUB"},
    {"C:\\DATA", 0, TitleKind::kMultiDirectory, "", "C:\\DATA\\"},
    {"C:\\DATA", 3, TitleKind::kMultiDirectory, "", "[3] C:\\DATA\\"},
    {"C:\\DATA", 0, TitleKind::kSearchResult, "*.TXT", "C:\\DATA <*.TXT>"},
    {"C:\\DATA", 2147483647, TitleKind::kSearchResult, "a <b> c", "[2147483647] C:\\DATA <a <b> c>"},
    {"", 0, TitleKind::kDirectory, "", ""},
    // Only search-result windows show a result text.
    {"C:\\", 0, TitleKind::kDirectory, "ignored", "C:\\"},
};

TEST(WindowTitlesTest, TitlesShowNumberPathAndSuffix) {
    for (const TitleCase& c : kTitleCases) {
        EXPECT_EQ(c.title, Compose(c.path, c.instance, c.kind, c.result)) << c.title;
    }
}

// The full title has 19 characters, so room runs from 0 to 21, from no buffer at all to two bytes
// more than the text. Room 5, for example, keeps "[2] " and the terminating null, yet the length
// returned is still 19.
TEST(WindowTitlesTest, ShortBuffersGetWhatFitsAndTheFullLength) {
    const std::string full = "[2] C:\\DATA <*.TXT>";
    for (int32_t room = 0; room <= int32_t(full.size()) + 2; ++room) {
        char buffer[32];
        std::memset(buffer, kUntouched, sizeof buffer);
        const int32_t length =
            ComposeFileWindowTitle("C:\\DATA", 2, TitleKind::kSearchResult, "*.TXT", kTexts, buffer, room);
        EXPECT_EQ(int32_t(full.size()), length) << room;
        if (room > 0) {
            // One byte of the room goes to the terminating null. From room 20 on the whole title
            // fits and the minimum stops growing.
            const size_t kept = std::min(size_t(room - 1), full.size());
            EXPECT_EQ(full.substr(0, kept), std::string(buffer)) << room;
        }
        // Nothing at or past the given room may be written. With room 0 that covers the whole
        // buffer, so not even a terminator is allowed.
        for (size_t i = size_t(room); i < sizeof buffer; ++i) ASSERT_EQ(kUntouched, buffer[i]) << room;
    }
}

// The backslash that marks a multi-directory window is not stripped and counts as part of the path
// found. The result text "a <b> c" contains the suffix's opening text itself, so the path has to
// end at the first " <", not at the last.
TEST(WindowTitlesTest, EveryTitleGivesItsPathBack) {
    for (const TitleCase& c : kTitleCases) {
        const std::string shownPath = std::string(c.path) + (c.kind == TitleKind::kMultiDirectory ? "\\" : "");
        EXPECT_EQ(shownPath, PathIn(Compose(c.path, c.instance, c.kind, c.result))) << c.title;
    }
}

TEST(WindowTitlesTest, OnlyWholeBracketsAreRemoved) {
    // A prefix counts only with digits between the brackets and the complete closing text, space
    // included: "[3]C:\DATA" stays whole. A suffix needs both of its texts but may be empty
    // between them, so " <>" is removed. When a prefix is all there is, the path is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"[3] C:\\DATA <12 files>", "C:\\DATA"},
        {"C:\\DATA", "C:\\DATA"},
        {"[] C:\\DATA", "[] C:\\DATA"},
        {"[x] C:\\DATA", "[x] C:\\DATA"},
        {"[3]C:\\DATA", "[3]C:\\DATA"},
        {"[3 C:\\DATA", "[3 C:\\DATA"},
        {"C:\\DATA <12 files", "C:\\DATA <12 files"},
        {"C:\\DATA>", "C:\\DATA>"},
        {"C:\\DATA <>", "C:\\DATA"},
        {"[7] ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, PathIn(c.first)) << c.first;
}

// The bracket texts are the caller's: other texts are found as given.
TEST(WindowTitlesTest, TheGivenBracketTextsAreTheOnesFound) {
    const TitleTexts texts = {"(", ") ", " {", "}"};
    char buffer[64];
    ComposeFileWindowTitle("D:\\X", 4, TitleKind::kSearchResult, "found", texts, buffer, int32_t(sizeof buffer));
    EXPECT_STREQ("(4) D:\\X {found}", buffer);
    EXPECT_EQ("D:\\X", PathIn(buffer, texts));
    EXPECT_EQ("[4] D:\\X <found>", PathIn("[4] D:\\X <found>", texts));
}

}  // namespace
