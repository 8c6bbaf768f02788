// The typed date/time grammar and the file-name rule. Windows-free: runs
// natively under the sanitizers and under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/boxes/input_text_rules.h"

namespace {

struct SplitCase {
    const char* text;
    char separator;
    bool valid;
    const char* date;  // null: no date part
    const char* time;  // null: no time part
};

const SplitCase kSplitCases[] = {
    {"", '.', true, nullptr, nullptr},
    {"    ", '.', true, nullptr, nullptr},
    {"today", '.', false, nullptr, nullptr},
    {"24.12.94", '.', true, "24.12.94", nullptr},
    {"  24.12.1994   ", '.', true, "24.12.1994", nullptr},
    {"12/24/94", '/', true, "12/24/94", nullptr},
    {"12:30:00", '.', true, nullptr, "12:30:00"},
    {"24.12.94 12:30:00", '.', true, "24.12.94", "12:30:00"},
    {" 24.12.94   12:30:00  ", '.', true, "24.12.94", "12:30:00"},
    {"12:30:00 24.12.94", '.', true, "24.12.94", "12:30:00"},
    {"12:30:00  24/12/94", '/', true, "24/12/94", "12:30:00"},
    // The year's digits end the date even without a blank.
    {"24.12.9412:30:00", '.', true, "24.12.9412", ":30:00"},
    // Blanks after the seconds' ':' still belong to the time.
    {"12:30: 24.12.94", '.', true, ".12.94", "12:30: 24"},
    // One or three of a separator.
    {"24.12 12:30:00", '.', false, nullptr, nullptr},
    {"24.12.94 12:30", '.', false, nullptr, nullptr},
    {"12:30:00:01 24.12.94", '.', false, nullptr, nullptr},
    {"24.12.94.1", '.', false, nullptr, nullptr},
    // A date inside a time and a time inside a date.
    {"12:24.12.94:00", '.', false, nullptr, nullptr},
    {"24.12:30:00.94", '.', false, nullptr, nullptr},
    // The other separator right after the blanks that follow a part.
    {"24.12.  :30:00", '.', false, nullptr, nullptr},
    {"12:30:  .12.94", '.', false, nullptr, nullptr},
    // Only the configured date separator counts.
    {"24.12.94", '/', false, nullptr, nullptr},
};

std::string Part(const std::string& text, bool present, size_t start, size_t length) {
    return present ? text.substr(start, length) : std::string("(none)");
}

TEST(InputTextRules, DateTimeTextSplitsIntoTrimmedParts) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.text);
        // An exact heap copy, so a read past the length is a sanitizer report.
        std::string text = c.text;
        std::vector<char> exact(text.begin(), text.end());
        DateTimeTextParts parts;
        bool valid = SplitDateTimeText(exact.data(), exact.size(), c.separator, &parts);
        ASSERT_EQ(c.valid, valid);
        if (!valid) continue;
        EXPECT_EQ(c.date ? c.date : "(none)", Part(text, parts.hasDate, parts.dateStart, parts.dateLength));
        EXPECT_EQ(c.time ? c.time : "(none)", Part(text, parts.hasTime, parts.timeStart, parts.timeLength));
    }
}

struct NameCase {
    const char* text;
    int32_t length;
};

const NameCase kNameCases[] = {
    {"", 0},
    {"     ", 0},
    {"report.txt", 10},
    {"report.txt   ", 10},
    {"  lead", 6},
    {"*.t?t", 5},
    {"long name with blanks.doc", 25},
    {"\xe4nderung", 8},
    {"a|b", -1},
    {"a<b", -1},
    {"a>b", -1},
    {"c:name", -1},
    {"dir\\name", -1},
    {"dir/name", -1},
    {"say\"hi\"", -1},
    {"tab\tname", -1},
    {"bad| ", -1},
};

TEST(InputTextRules, FileNameKeepsAllButTrailingBlanksAndAllowsWildcards) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        std::vector<char> exact(text.begin(), text.end());
        EXPECT_EQ(c.length, CheckedFileNameLength(exact.data(), exact.size()));
    }
}

}  // namespace
