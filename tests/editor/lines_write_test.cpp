// Writing editor lines back as a text file: line ends, tabs by the tab
// format, the end-of-file mark, a refusing sink, and what loading gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/line_loader.h"
#include "editor/text/line_writer.h"
#include "tests/editor/lines_test_support.h"

namespace {

// The options are the tab format, the tab width and whether the mark is written, in that order;
// bytes is the whole expected output.
struct WriteCase {
    const char* name;
    std::vector<std::string> lines;
    LineWriteOptions options;
    std::string bytes;
};

TEST(LinesWrite, WritesLinesWithLineEndsTabsAndMark) {
    // In the tab cases columns count from 0 and cells are 4 wide. Ten blanks hold two full cells,
    // so two tabs come out and two blanks stay. In "ab  cd" the blanks at columns 2 and 3 reach
    // the end of their cell and become one tab; in "abcd  e" they stop at column 5, short of
    // column 8, and stay.
    const std::vector<WriteCase> cases = {
        {"CR LF between lines, none after the last", {"a", "b"}, {kTabFormatNone, 8, false}, "a\r\nb"},
        {"an empty last line closes with CR LF", {"a", "b", ""}, {kTabFormatNone, 8, false}, "a\r\nb\r\n"},
        {"the mark writes a Ctrl+Z after the last line", {"x", ""}, {kTabFormatNone, 8, true}, "x\r\n\x1a"},
        {"no mark, no Ctrl+Z", {"x"}, {kTabFormatNone, 8, false}, "x"},
        {"one empty line is an empty file", {""}, {kTabFormatNone, 8, false}, ""},
        {"format 0 keeps blanks", {"    x  y"}, {kTabFormatNone, 4, false}, "    x  y"},
        {"format 1: ten blanks and x with width 4", {"          x"}, {kTabFormatLeading, 4, false}, "\t\t  x"},
        {"format 1 leaves inner blanks", {"    a    b"}, {kTabFormatLeading, 4, false}, "\ta    b"},
        {"format 2: a, b, two blanks, c, d with width 4", {"ab  cd"}, {kTabFormatAnywhere, 4, false}, "ab\tcd"},
        {"format 2: a cell of blanks becomes one tab", {"        x"}, {kTabFormatAnywhere, 4, false}, "\t\tx"},
        {"format 2: one closing blank is a tab too", {"abc d"}, {kTabFormatAnywhere, 4, false}, "abc\td"},
        {"format 2: the incomplete last cell stays", {"abcd  e"}, {kTabFormatAnywhere, 4, false}, "abcd  e"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        StringLines lines(c.lines);
        StringByteSink sink;
        EXPECT_TRUE(WriteTextLines(lines, c.options, sink));
        EXPECT_EQ(sink.bytes_written, c.bytes);
    }
}

TEST(LinesWrite, ARefusingSinkFailsTheWrite) {
    StringLines lines(std::vector<std::string>(50, std::string(1000, 'x')));
    // The whole text is 50 * 1000 + 49 * 2 = 50098 bytes, so each limit is hit before the end and
    // the refusal has to reach the caller.
    for (int32_t failAfter : {0, 4095, 4096, 30000}) {
        SCOPED_TRACE(failAfter);
        StringByteSink sink;
        sink.failAfter = failAfter;
        EXPECT_FALSE(WriteTextLines(lines, {kTabFormatNone, 8, false}, sink));
    }
    // The mark's Ctrl+Z alone can be the byte that fails.
    StringLines oneLine(std::vector<std::string>{"x"});
    // The x uses up the one byte allowed, so the Ctrl+Z makes 1 + 1 > 1 and is refused.
    StringByteSink full;
    full.failAfter = 1;
    EXPECT_FALSE(WriteTextLines(oneLine, {kTabFormatNone, 8, true}, full));
}

// A CR, an LF or a CR LF each count as one line end and are written as CR LF, so the CR and two
// LFs of the third case come out as three pairs.
TEST(LinesWrite, FilesComeBackWithCrLfAndTheirMark) {
    struct RoundCase {
        std::string file;
        std::string written;
    };
    const std::vector<RoundCase> cases = {
        {"a\r\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\n\nz", "a\r\nb\r\n\r\nz"},
        {"x\n\x1a", "x\r\n\x1a"},
        {"ab\tx\n\ty", "ab\tx\r\n\ty"},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.file);
        MemoryByteSource source(c.file);
        StringLines lines;
        LineLoadResult loaded = LoadTextLines(source, lines, {8, nullptr, TestClassifyHighChar});
        ASSERT_EQ(loaded.error, kLoadErrorNone);
        StringByteSink sink;
        // The writer gets the format, width and mark that the load reported, so tabs and the
        // Ctrl+Z come back only if the loader recognised them.
        ASSERT_TRUE(WriteTextLines(lines, {loaded.tabFormat, loaded.tabWidth, loaded.endOfFileMark}, sink));
        EXPECT_EQ(sink.bytes_written, c.written);
    }
}

}  // namespace
