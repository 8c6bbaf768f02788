// How a line of the run dialog becomes what the shell starts: programs and
// parameters inside archives are replaced by their local copies (quoted by
// the command-line rule), 32-bit programs are told from 16-bit ones by
// their headers, and a 16-bit program's parameter gets its short form.
// Real archives on the build drive W:, the real archive engine.
#include "app/run/program_line.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/programs/shell_links.h"
#include "fs/drives/drive_table.h"
#include "tests/app/run/run_test_files.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "tests/windows/file_window_environment.h"

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(toupper(c)); });
    return text;
}

class ProgramLineTest : public WindowTest {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    void SetUp() override {
        WindowTest::SetUp();
        StartFileWindowEnvironment();
        scratch = "W:\\runline-" + std::to_string(GetCurrentProcessId());
        RemoveHostTree(scratch);
        ASSERT_TRUE(CreateDirectoryA(scratch.c_str(), nullptr));
        temp = scratch + "\\TMP";
        ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
        SetTempDirectoryPath(Text(temp));
    }
    void TearDown() override {
        StopFileWindowEnvironment();
        RemoveHostTree(scratch);
        WindowTest::TearDown();
    }

    std::string Resolve(const std::string& line, bool withParameters) {
        return Str(AutoString(ResolveProgramLine(Text(line), withParameters)));
    }
    // The local copy a result names: inside the temporary folder, with the
    // member's content.
    void ExpectCopyOf(const std::string& copy, const std::string& content) {
        EXPECT_EQ(0u, Upper(copy).find(Upper(temp) + "\\")) << copy;
        EXPECT_EQ(content, ReadHostFile(copy)) << copy;
    }

    std::string scratch;
    std::string temp;
};

TEST_F(ProgramLineTest, AProgramInsideAnArchiveIsReplacedByItsLocalCopy) {
    const std::string archive = scratch + "\\p&q.zip";
    WriteHostFile(archive, StoredZip({{"TOOL.EXE", "tool bytes"}, {"x&y.exe", "other bytes"}}));
    // The program alone: the copy's path as it is, for the shell's file.
    const std::string alone = Resolve(archive + "\\TOOL.EXE", false);
    ExpectCopyOf(alone, "tool bytes");
    // In a line, a copy whose name needs quotes gets them; the rest stays.
    const std::string line = Resolve(archive + ":\\x&y.exe -a \"b c\"", true);
    ASSERT_GE(line.size(), 2u);
    ASSERT_EQ('"', line[0]) << line;
    const size_t closing = line.find('"', 1);
    ASSERT_NE(std::string::npos, closing) << line;
    ExpectCopyOf(line.substr(1, closing - 1), "other bytes");
    EXPECT_EQ(" -a \"b c\"", line.substr(closing + 1));
}

TEST_F(ProgramLineTest, AQuotedParameterInsideAnArchiveNamesItsCopy) {
    const std::string archive = scratch + "\\pack go.zip";
    WriteHostFile(archive, StoredZip({{"DATA/a b.txt", "text"}}));
    const std::string line = Resolve("\"" + archive + "\\DATA\\a b.txt\" /x", true);
    ASSERT_EQ('"', line[0]) << line;
    const size_t closing = line.find('"', 1);
    ASSERT_NE(std::string::npos, closing) << line;
    ExpectCopyOf(line.substr(1, closing - 1), "text");
    EXPECT_EQ(" /x", line.substr(closing + 1));
}

TEST_F(ProgramLineTest, LinesOutsideArchivesStayAsTheyAre) {
    WriteHostFile(scratch + "\\TOOL.EXE", "x");
    const struct {
        std::string line;
        bool withParameters;
        std::string expected;
    } kCases[] = {
        {scratch + "\\TOOL.EXE a&b | c", true, scratch + "\\TOOL.EXE a&b | c"},
        {"notepad.exe", false, "notepad.exe"},
        {"notepad.exe x y", true, "notepad.exe x y"},
        // An archive member that is not there has no copy.
        {scratch + "\\none.zip:\\A.EXE -x", true, scratch + "\\none.zip:\\A.EXE -x"},
        {"", true, ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.expected, Resolve(c.line, c.withParameters)) << c.line;
    EXPECT_EQ(Upper(scratch + "\\TOOL.EXE"), Upper(Resolve(scratch + "\\.\\TOOL.EXE", false)));
}

TEST_F(ProgramLineTest, ThirtyTwoBitProgramsAreToldByTheirHeaders) {
    ASSERT_TRUE(CopyOfThisProgram(scratch + "\\SELF.EXE"));
    WriteHostFile(scratch + "\\OLD.EXE", SixteenBitProgram(0x030A));
    WriteHostFile(scratch + "\\NEWER.EXE", SixteenBitProgram(0x0400));
    WriteHostFile(scratch + "\\BORDER.EXE", SixteenBitProgram(0x0332));
    WriteHostFile(scratch + "\\TEXT.EXE", "not a program at all");
    const struct {
        const char* name;
        bool win32;
    } kCases[] = {
        {"SELF.EXE", true}, {"OLD.EXE", false}, {"NEWER.EXE", true}, {"BORDER.EXE", true},
        {"TEXT.EXE", false}, {"MISSING.EXE", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.win32, IsWin32Program(Text(scratch + "\\" + c.name))) << c.name;
    // A shortcut is judged by the program it points to.
    const struct {
        const char* link;
        const char* target;
        bool win32;
    } kLinks[] = {{"SELF.LNK", "SELF.EXE", true}, {"OLD.LNK", "OLD.EXE", false}};
    for (const auto& c : kLinks) {
        const std::string link = scratch + "\\" + c.link;
        ASSERT_EQ(1, CreateShellLink(Text(scratch + "\\" + c.target), Text(link), Text(""), Text("")));
        EXPECT_EQ(c.win32, IsWin32Program(Text(link))) << c.link;
    }
}

TEST_F(ProgramLineTest, TheFirstTokenTakesItsShortForm) {
    const std::string longName = scratch + "\\a long name of a file.text";
    WriteHostFile(longName, "x");
    const std::string shortForm = ShortFormOf(longName);
    ASSERT_FALSE(shortForm.empty());
    ASSERT_NE(longName, shortForm);
    const std::string plain = scratch + "\\longer-than-eight.text";
    WriteHostFile(plain, "y");
    const struct {
        std::string line;
        std::string expected;
    } kCases[] = {
        {"\"" + longName + "\" -x \"q r\"", shortForm + " -x \"q r\""},
        {plain + " rest", ShortFormOf(plain) + " rest"},
        {plain, ShortFormOf(plain)},
        // Without a short form the line stays, quotes and all.
        {"\"" + scratch + "\\missing file.txt\" -x", "\"" + scratch + "\\missing file.txt\" -x"},
        {"", ""},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.expected, Str(AutoString(ShortenFirstToken(Text(c.line))))) << c.line;
}

}  // namespace
