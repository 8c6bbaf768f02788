// Loading text files into editor lines: line ends, tabs, the long-line
// split, the closing Ctrl+Z, refused and failing files, the tab-width
// question and the character-class counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/line_loader.h"
#include "tests/editor/lines_test_support.h"

namespace {

// Feeds byte strings from memory through LoadTextLines and compares the lines, flags, counts and
// error it gives. The Load helpers build a fresh line sink for each call, so no lines carry over
// between loads. Tests that need short reads, failures or a seek count make their own source, set
// it up and pass it by reference, and can inspect it afterwards. The expected lines follow from
// two numbers used throughout: lines hold at most 1022 characters, and tabs run to the next
// multiple of the tab width.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Distinct characters, so a split at the wrong place shows.
std::string Letters(size_t n) {
    std::string s;
    // The letters around the split differ: index 1021 gives 1021 % 26 = 7, an h, and index 1022
    // gives an i, so a cut one place off changes both lines.
    for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
    return s;
}

// Gives the same answer every time and records how often it was asked and the last width proposed,
// so a test can tell one question from several.
class CountingQuestion : public TabWidthQuestion {
public:
    explicit CountingQuestion(int32_t answer) : answer_(answer) {}
    int32_t AskTabWidth(int32_t proposed) override {
        ++asked;
        lastProposed = proposed;
        return answer_;
    }
    int asked = 0;
    int32_t lastProposed = 0;

private:
    int32_t answer_;
};

struct Loaded {
    LineLoadResult result;
    std::vector<std::string> lines;
};

// Takes the source by reference so that its settings apply and its counters can be read
// afterwards. Without a question object the tab width must be given as a positive number, as the
// default is.
Loaded Load(MemoryByteSource& source, int32_t tabWidth = 8, TabWidthQuestion* question = nullptr) {
    StringLines sink;
    LineLoadOptions options = {tabWidth, question, TestClassifyHighChar};
    Loaded loaded;
    loaded.result = LoadTextLines(source, sink, options);
    // The sink ends with this call, so the lines are copied out.
    loaded.lines = sink.lines;
    return loaded;
}

Loaded Load(const std::string& bytes, int32_t tabWidth = 8) {
    MemoryByteSource source(bytes);
    return Load(source, tabWidth);
}

// One file and all that loading it should report; a tabFormat of 0 means that no tab was seen.
struct LoadCase {
    const char* name;
    std::string bytes;
    int32_t tabWidth;
    std::vector<std::string> lines;
    bool endOfFileMark;
    bool split;
    int32_t tabFormat;
};

// The row with a tab across the split shows both rules at once. The tab starts at column 1020 and
// runs to 1024, giving four blanks; two fill columns 1020 and 1021 and are dropped as trailing
// blanks, and the other two open the next line before b.
TEST(LinesLoad, ReadsEachFileAsTheEditorKeepsIt) {
    const std::string letters1022 = Letters(1022);
    const std::string letters2500 = Letters(2500);
    const std::string letters1023 = Letters(1023);
    const std::vector<LoadCase> cases = {
        {"CR LF between two lines", "a\r\nb", 8, {"a", "b"}, false, false, 0},
        {"a closing CR LF gives an empty last line", "a\r\nb\r\n", 8, {"a", "b", ""}, false, false, 0},
        {"lone CR and lone LF end lines too", "a\rb\n\nz", 8, {"a", "b", "", "z"}, false, false, 0},
        {"LF CR is two line ends", "a\n\rb", 8, {"a", "", "b"}, false, false, 0},
        {"an empty file is one empty line", "", 8, {""}, false, false, 0},
        {"trailing blanks are dropped", "ab  \r\n  \r\nc ", 8, {"ab", "", "c"}, false, false, 0},
        {"a closing Ctrl+Z is the mark", "x\r\n\x1a", 8, {"x", ""}, true, false, 0},
        {"a Ctrl+Z inside is a character", "x\x1ay", 8, {"x\x1ay"}, false, false, 0},
        {"only the very last Ctrl+Z is the mark", "\x1a\x1a", 8, {"\x1a"}, true, false, 0},
        {"a tab in the indentation", "\tx", 8, {"        x"}, false, false, kTabFormatLeading},
        {"a tab after a character", "ab\tx", 8, {"ab      x"}, false, false, kTabFormatAnywhere},
        {"a leading tab after an inner one keeps format 2", "a\tb\n\tc", 4, {"a   b", "    c"}, false, false,
         kTabFormatAnywhere},
        {"tab stops follow the tab width", "\t\tx\n  \ty", 4, {"        x", "    y"}, false, false,
         kTabFormatLeading},
        {"a line of 1022 and a CR LF that straddles the buffer", letters1022 + "\r\nz", 8, {letters1022, "z"},
         false, false, 0},
        {"2500 characters split into 1022, 1022 and 456", letters2500, 8,
         {letters2500.substr(0, 1022), letters2500.substr(1022, 1022), letters2500.substr(2044)}, false, true, 0},
        {"1023 characters split into 1022 and 1", letters1023, 8,
         {letters1023.substr(0, 1022), letters1023.substr(1022)}, false, true, 0},
        {"1022 characters and a Ctrl+Z are one line and the mark", letters1022 + "\x1a", 8, {letters1022}, true,
         false, 0},
        {"1023 characters and a Ctrl+Z split and keep the mark", letters1023 + "\x1a", 8,
         {letters1023.substr(0, 1022), letters1023.substr(1022)}, true, true, 0},
        {"a tab across the split leaves its blanks for the next line", Repeat('a', 1020) + "\tb", 8,
         {Repeat('a', 1020), "  b"}, false, true, kTabFormatAnywhere},
        {"a split line ends at its line end", letters1023 + "xy\r\nz", 8,
         {letters1023.substr(0, 1022), letters1023.substr(1022) + "xy", "z"}, false, true, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = Load(c.bytes, c.tabWidth);
        EXPECT_EQ(loaded.result.error, kLoadErrorNone);
        EXPECT_EQ(loaded.lines, c.lines);
        EXPECT_EQ(loaded.result.endOfFileMark, c.endOfFileMark);
        EXPECT_EQ(loaded.result.splitLongLines, c.split);
        EXPECT_EQ(loaded.result.tabFormat, c.tabFormat);
    }
}

// Where a read ends must not matter. A chunk of 1 parts every CR from its LF, and the files also
// place line ends, tabs and the closing mark around the 1022 limit.
TEST(LinesLoad, ASourceDeliveringInPiecesGivesTheSameLines) {
    const std::vector<std::string> files = {
        Letters(2500), Letters(1022) + "\r\nz", Repeat('a', 1020) + "\tb\t\tc\r\n\x1a", Repeat('\t', 200) + "x",
        "a\rb\n\nz\r",
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 20));
        // The load in one piece serves only as the reference; whether it is right itself is the
        // table test's concern.
        Loaded whole = Load(file);
        for (int32_t chunk : {1, 7, 1000}) {
            MemoryByteSource source(file);
            source.maxChunk = chunk;
            Loaded pieces = Load(source);
            EXPECT_EQ(pieces.result.error, kLoadErrorNone);
            EXPECT_EQ(pieces.lines, whole.lines) << chunk;
            EXPECT_EQ(pieces.result.endOfFileMark, whole.result.endOfFileMark) << chunk;
        }
    }
}

TEST(LinesLoad, TabsWiderThanTheBufferAreReadOnAndUnusedBytesReadAgain) {
    // 200 tabs give 1600 blanks: the first call stops with raw bytes left,
    // which must come again after a seek back, not be lost.
    MemoryByteSource source(Repeat('\t', 200) + "x\r\ny");
    Loaded loaded = Load(source);
    ASSERT_EQ(loaded.result.error, kLoadErrorNone);
    // Proves that the file really took the path with a seek back; otherwise the line checks below
    // could pass without testing it.
    EXPECT_GT(source.seeksBack, 0);
    // Must end the test on failure, as the lines are indexed next.
    ASSERT_EQ(loaded.lines.size(), 3u);
    EXPECT_EQ(loaded.lines[0], "");  // the first 1022 blanks, trimmed
    // The line after the split starts with the two blanks beyond column
    // 1021; its tabs count from its own start: 6 blanks to the stop at 8,
    // then 8 for each of the 71 tabs left.
    EXPECT_EQ(loaded.lines[1], Repeat(' ', 2 + 6 + 71 * 8) + "x");
    EXPECT_EQ(loaded.lines[2], "y");
    EXPECT_TRUE(loaded.result.splitLongLines);
}

// The failures are set apart from each other: failReadFrom is the byte offset where reading
// breaks, with -1 for none, and failSeeks acts only when the loader has to go back.
struct ErrorCase {
    const char* name;
    std::string bytes;
    long failReadFrom;
    bool failSeeks;
    int32_t error;
};

// The first row gives its length, 9, because a string built from the bare literal would end at the
// zero byte. The 200 tabs in the last row are there to force a seek back, which then fails.
TEST(LinesLoad, RefusedAndFailingFilesGiveTheirError) {
    const std::vector<ErrorCase> cases = {
        {"a byte 0 refuses the file", std::string("ab\r\ncd\0ef", 9), -1, false, kLoadErrorNulByte},
        {"a byte 0 as the only byte", std::string(1, '\0'), -1, false, kLoadErrorNulByte},
        {"a failing first read", "abc", 0, false, kLoadErrorRead},
        {"a read failing after some lines", Repeat('x', 3000) + "\r\n" + Repeat('y', 10), 1500, false,
         kLoadErrorRead},
        {"a seek back that fails", Repeat('\t', 200), -1, true, kLoadErrorRead},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryByteSource source(c.bytes);
        source.failFrom_ = c.failReadFrom;
        source.failSeeks = c.failSeeks;
        // Only the error is compared; lines delivered before the failure are left open here.
        EXPECT_EQ(Load(source).result.error, c.error);
    }
}

// The file has four lines, but the sink reports a shortage after two. The load must stop with the
// memory error and leave those two in place.
TEST(LinesLoad, MemoryRunningShortStopsTheLoad) {
    MemoryByteSource source("a\nb\nc\nd");
    StringLines sink;
    sink.memoryAfter = 2;
    LineLoadOptions options = {8, nullptr, TestClassifyHighChar};
    LineLoadResult result = LoadTextLines(source, sink, options);
    EXPECT_EQ(result.error, kLoadErrorMemory);
    EXPECT_EQ(sink.lines.size(), 2u);
}

// A negative width means the width is still open, and its amount is what gets proposed: -4
// proposes 4. The answer 2 then holds for the whole file, so in the second line the tab after y
// goes from column 3 to 4 and gives one blank.
TEST(LinesLoad, AnOpenTabWidthIsAskedOnceAtTheFirstTab) {
    MemoryByteSource source("\tx\r\n\ty\tz");
    CountingQuestion question(2);
    Loaded loaded = Load(source, -4, &question);
    EXPECT_EQ(question.asked, 1);
    EXPECT_EQ(question.lastProposed, 4);
    EXPECT_EQ(loaded.result.tabWidth, 2);
    EXPECT_EQ(loaded.lines, (std::vector<std::string>{"  x", "  y z"}));

    // With no tab there is nothing to ask, and the proposed width is reported as the one used.
    MemoryByteSource withoutTabs("x\r\ny");
    CountingQuestion unused(2);
    Loaded plain = Load(withoutTabs, -4, &unused);
    EXPECT_EQ(unused.asked, 0);
    EXPECT_EQ(plain.result.tabWidth, 4);

    // An answer out of range keeps the proposed width.
    MemoryByteSource again("\tx");
    CountingQuestion outOfRange(40);
    EXPECT_EQ(Load(again, -3, &outOfRange).lines, (std::vector<std::string>{"   x"}));
}

// Every byte falls into one of three classes, line ends included: "plain" with CR LF counts 7 in
// the first. The guess compares the other two: 3 against 1 is not ANSI, while a tie of 1 against 1
// is.
TEST(LinesLoad, CountsCharacterClassesAndGuessesTheCharacterSet) {
    struct ClassCase {
        std::string bytes;
        int32_t counts[3];
        bool ansi;
    };
    const std::vector<ClassCase> cases = {
        {"plain\r\n", {7, 0, 0}, true},
        {"\x84\x94\x81 \xe4", {1, 3, 1}, false},
        {"\x84\xe4", {0, 1, 1}, true},
        {"\xe4\xf6\xa0", {1, 0, 2}, true},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        Loaded loaded = Load(c.bytes);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(loaded.result.classCounts[k], c.counts[k]) << k;
        EXPECT_EQ(loaded.result.guessedAnsi, c.ansi);
    }
    // Bytes read again after a seek back are counted once.
    Loaded tabs = Load(Repeat('\t', 200) + "\x84");
    // Tabs count as one byte each, not as their blanks, and any byte counted twice would push this
    // above 200.
    EXPECT_EQ(tabs.result.classCounts[0], 200);
    EXPECT_EQ(tabs.result.classCounts[1], 1);
}

}  // namespace
