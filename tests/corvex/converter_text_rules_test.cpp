// CORVEX32's rules free of Windows (the native build runs them under the
// sanitizers too): the command line as one file name, and the texts of a
// message filled with its values.

#include <gtest/gtest.h>

#include <string>

#include "corvex/program/command_line.h"
#include "corvex/program/message_format.h"

namespace {

// Runs two functions over tables of inputs and expected texts. InputPathFromCommandLine turns a
// command line into one path, and FormatMessageText fills a format with the numbers and the name
// of a HelpMessage. Both write into a buffer of the caller's, and they differ when it is too
// small: the first refuses, the second cuts the text.
constexpr size_t kPathCapacity = 260;

struct LineCase {
    const char* line;
    const char* path;
};

// Only one outer pair goes, so a doubled pair leaves the inner quotes. A single quote is no pair
// and stays, while two quotes alone give an empty path and still succeed.
TEST(ConverterCommandLine, TheWholeLineIsOneNameWithOnePairOfEnclosingQuotesDropped) {
    const LineCase cases[] = {
        {"a.hlp", "a.hlp"},
        {"C:\\My Help\\a.hlp", "C:\\My Help\\a.hlp"},
        {"\"C:\\My Help\\a.hlp\"", "C:\\My Help\\a.hlp"},
        {"\"\"a.hlp\"\"", "\"a.hlp\""},
        {"\"a.hlp", "\"a.hlp"},
        {"a.hlp\"", "a.hlp\""},
        {"\"", "\""},
        {"\"\"", ""},
    };
    for (const LineCase& c : cases) {
        char path[kPathCapacity];
        ASSERT_TRUE(InputPathFromCommandLine(c.line, path, sizeof path)) << c.line;
        EXPECT_STREQ(c.path, path) << c.line;
    }
}

TEST(ConverterCommandLine, ANameLongerThanTheBufferIsRefused) {
    char path[8];
    // Nine characters fit a buffer of eight, because the quotes do not count: seven remain, plus
    // the closing zero.
    EXPECT_TRUE(InputPathFromCommandLine("\"1234567\"", path, sizeof path));
    EXPECT_FALSE(InputPathFromCommandLine("12345678", path, sizeof path));
}

struct FormatCase {
    const char* format;
    HelpMessage message;
    const char* text;
};

// Numbers are used up in order, but the name is not: "%s %s" gives it twice. A null name prints as
// nothing, and an unknown conversion such as %q stays as written.
TEST(ConverterMessages, EachConversionTakesTheNameOrTheNextNumber) {
    const char longName[] = "a name well beyond sixty-four characters, as a picture path can be.bmp";
    const FormatCase cases[] = {
        {"Lookup for Topicoffset 0x%08lX for MAP failed", {kMessageMapLookupFailed, 0x1234ABL, 0, nullptr},
         "Lookup for Topicoffset 0x001234AB for MAP failed"},
        {"Phrases Header: Expected Size 0x%08lX, found 0x%08lX", {kMessagePhraseSize, 0x100, 0x2FF, nullptr},
         "Phrases Header: Expected Size 0x00000100, found 0x000002FF"},
        {"Invalid .SHG or .MRB file! Type: %c%c", {kMessagePictureMagic, 'l', 'X', nullptr},
         "Invalid .SHG or .MRB file! Type: lX"},
        {"Unknown sfImageType value 0x%x in file %s.SHG.", {kMessagePictureType, 0x207, 0, "bm3"},
         "Unknown sfImageType value 0x207 in file bm3.SHG."},
        {"Topic #%ld does not have a Context Id", {kMessageTopicWithoutContext, -3, 0, nullptr},
         "Topic #-3 does not have a Context Id"},
        {"Can't open File %s", {kMessageCannotOpen, 0, 0, nullptr}, "Can't open File "},
        {"Can't open File %s", {kMessageCannotOpen, 0, 0, longName}, nullptr},
        {"%d%% of %q", {kMessageCannotOpen, 50, 0, nullptr}, "50% of %q"},
        {"%s %s", {kMessageCannotOpen, 0, 0, "x"}, "x x"},
    };
    for (const FormatCase& c : cases) {
        char text[256];
        FormatMessageText(c.format, c.message, text, sizeof text);
        // A null text marks the row with the long name, whose expected text is put together here.
        std::string want = c.text ? c.text : std::string("Can't open File ") + longName;
        EXPECT_EQ(want, text) << c.format;
    }
}

TEST(ConverterMessages, AFullBufferCutsTheTextAndKeepsItsEnd) {
    char text[12];
    HelpMessage message = {kMessageCannotOpen, 0, 0, "C:\\a long name.hlp"};
    FormatMessageText("Can't open File %s", message, text, sizeof text);
    // Twelve bytes hold eleven characters and the closing zero, so the cut falls right after the
    // space behind "open".
    EXPECT_STREQ("Can't open ", text);
}

}  // namespace
