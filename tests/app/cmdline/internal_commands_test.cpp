/*
 * Checks, from tables of inputs, how the start of a command line is recognized as an internal
 * command, and in which order program extensions are offered. The tests share no state, so a new
 * case is just another table row.
 */
#include "app/cmdline/internal_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A name counts when the line ends after it or a separator follows, so "VERX" is no match. "CDD
// d:\x" gives length 3, not the 2 of "CD", and a leading blank is not skipped.
TEST(InternalCommands, LinesAreMatchedByTheNameAndWhatFollowsIt) {
    const struct {
        const char* line;
        int32_t kind;
        int32_t length;
    } kCases[] = {
        {"CD", kChangeDirectoryCommand, 2},
        {"cd ..", kChangeDirectoryCommand, 2},
        {"CD.", kChangeDirectoryCommand, 2},
        {"CD\\", kChangeDirectoryCommand, 2},
        {"cd\\windows", kChangeDirectoryCommand, 2},
        {"CDD d:\\x", kChangeDirectoryCommand, 3},
        {"chdir", kChangeDirectoryCommand, 5},
        {"CDX", kNoInternalCommand, 0},
        {"cdrom.exe", kNoInternalCommand, 0},
        {"DIR", kOtherInternalCommand, 3},
        {"dir /w", kOtherInternalCommand, 3},
        {"echo x> W:\\out.txt", kOtherInternalCommand, 4},
        {"ECHO>x", kOtherInternalCommand, 4},
        {"ECHO\"x\"", kOtherInternalCommand, 4},
        {"ECHO:", kOtherInternalCommand, 4},
        {"verify on", kOtherInternalCommand, 6},
        {"VER", kOtherInternalCommand, 3},
        {"VERX", kNoInternalCommand, 0},
        {"RENAME a b", kOtherInternalCommand, 6},
        {"REN a b", kOtherInternalCommand, 3},
        {"directory", kNoInternalCommand, 0},
        {"C", kNoInternalCommand, 0},
        {"", kNoInternalCommand, 0},
        {" DIR", kNoInternalCommand, 0},
        {"notepad", kNoInternalCommand, 0},
    };
    for (const auto& c : kCases) {
        const InternalCommandMatch match = FindInternalCommand(c.line, strlen(c.line));
        EXPECT_EQ(match.kind, c.kind) << c.line;
        EXPECT_EQ(match.length, c.length) << c.line;
    }
}

TEST(InternalCommands, OnlyTheGivenLengthOfTheLineCounts) {
    const char line[] = "DIRX";
    // With length 3 the "X" lies outside the line and "DIR" matches; with 4 it belongs to the
    // word. The terminating null plays no part.
    EXPECT_EQ(FindInternalCommand(line, 3).kind, kOtherInternalCommand);
    EXPECT_EQ(FindInternalCommand(line, 4).kind, kNoInternalCommand);
}

TEST(ProgramExtensions, TheNameAsTypedComesFirstAndCmdOnlyOnTheNtFamily) {
    // The empty first entry is the name as typed. ".cmd" stands last, so the shorter list can end
    // one entry earlier.
    const char* const kNt[] = {"", ".exe", ".com", ".bat", ".btm", ".lnk", ".pif", ".cmd"};
    ASSERT_EQ(ProgramExtensionCount(true), 8);
    for (int32_t i = 0; i < ProgramExtensionCount(true); ++i) EXPECT_STREQ(ProgramExtension(i), kNt[i]) << i;
    ASSERT_EQ(ProgramExtensionCount(false), 7);
    for (int32_t i = 0; i < ProgramExtensionCount(false); ++i) {
        EXPECT_STRNE(ProgramExtension(i), ".cmd") << i;
    }
}

}  // namespace
