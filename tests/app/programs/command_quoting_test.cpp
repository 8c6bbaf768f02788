/*
 * Checks which paths get quotation marks before they go on a command line, and which single
 * characters call for them. The path table runs through Quoted, which calls QuoteForCommandLine;
 * the character test asks IsCommandSpecialChar about each byte value.
 */
#include "app/programs/command_path_text.h"
#include "app/programs/command_quoting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The result is copied into a std::string before both RcStrings are released, so no caller holds a
// pointer into freed text.
std::string Quoted(const char* path) {
    RcString text;
    text.InitCStr(path);
    RcString quoted = QuoteForCommandLine(text);
    std::string result = quoted.CStr();
    quoted.Release();
    text.Release();
    return result;
}

TEST(CommandQuoting, PathsThatTheInterpreterWouldSplitOrRunAreQuoted) {
    const struct {
        const char* path;
        const char* expected;
    } kCases[] = {
        {"C:\\TOOLS\\X.EXE", "C:\\TOOLS\\X.EXE"},
        {"C:\\My Tools\\x.exe", "\"C:\\My Tools\\x.exe\""},
        {"C:\\a&b.txt", "\"C:\\a&b.txt\""},
        {"C:\\a|b", "\"C:\\a|b\""},
        {"C:\\a<b", "\"C:\\a<b\""},
        {"C:\\a>b", "\"C:\\a>b\""},
        {"C:\\a^b", "\"C:\\a^b\""},
        {"C:\\(x)", "\"C:\\(x)\""},
        {"C:\\a,b", "\"C:\\a,b\""},
        {"C:\\a;b", "\"C:\\a;b\""},
        {"C:\\a=b", "\"C:\\a=b\""},
        // Already enclosed: taken as it is.
        {"\"C:\\My Tools\\x.exe\"", "\"C:\\My Tools\\x.exe\""},
        // A '%' cannot be protected on a command line: left alone.
        {"C:\\%TEMP%.log", "C:\\%TEMP%.log"},
        {"", ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.expected, Quoted(c.path)) << c.path;
}

TEST(CommandQuoting, OnlyTheBlankAndTheInterpreterCharactersCount) {
    // Zero is left out of the loop because strchr also finds the terminating zero of its list and
    // would report it as special; it has its own check below.
    for (int code = 1; code < 256; ++code) {
        const char character = static_cast<char>(code);
        const bool special = std::strchr(" \t&|<>^(),;=", character) != nullptr;
        EXPECT_EQ(special, IsCommandSpecialChar(character)) << code;
    }
    EXPECT_FALSE(IsCommandSpecialChar('\0'));
    // A lone quotation mark is no enclosing pair.
    EXPECT_TRUE(NeedsCommandQuotes("\"a b", 4));
}

}  // namespace
