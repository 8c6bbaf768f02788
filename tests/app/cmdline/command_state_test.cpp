// The command-line window's shared state: typed paths resolved against the
// per-drive directories, the history rules, and the registry values the
// state is loaded from and written back to, including damaged ones.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/cmdline/command_history.h"
#include "app/cmdline/command_state.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"
#include "tests/foundation/tasks/task_system_fixture.h"
#include "tests/support/string_helpers.h"

// A static data member needs a definition in one source file of the program; this one supplies it.
uint32_t FakeClock::now = 0;

namespace {

// These are text-table ids, not key names. KeyPath turns them into registry paths, so the text
// table has to be built before one of the helpers below runs.
constexpr int kDirectoriesKey = 1434;
constexpr int kHistoryKey = 1436;
constexpr int kWindowKey = 1437;

std::string KeyPath(int textId) { return Str(GetText(textId)); }

// Creates the key when it is absent, so a test can plant values before the state is loaded. A
// failed ASSERT leaves this helper, not the test that called it.
void WriteValue(int keyId, const std::string& name, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(keyId).c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    // The size counts the terminating null, as REG_SZ data should; an empty string is stored as
    // one byte.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                            DWORD(data.size() + 1)));
    RegCloseKey(key);
}

// Every string value of a key, by name.
std::map<std::string, std::string> ReadValues(int keyId) {
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    // An absent key reads as an empty map, the same as a key without values.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KeyPath(keyId).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        char data[1024];
        // RegEnumValueA overwrites both lengths with what it returned, so they go back to the full
        // buffer sizes for each index.
        DWORD nameLength = sizeof name, dataLength = sizeof data, type = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataLength) !=
            ERROR_SUCCESS)
            break;
        // A value of another type shows up as "?", so a comparison fails on it instead of reading
        // its bytes as text.
        values[name] = type == REG_SZ ? std::string(data) : "?";
    }
    RegCloseKey(key);
    return values;
}

// The result is ignored, since the key may well not exist. RegDeleteKeyA removes a key together
// with its values.
void RemoveKey(int keyId) { RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath(keyId).c_str()); }

std::vector<std::string> HistoryLines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < CommandHistoryCount(); ++i) lines.push_back(Str(CommandHistoryLine(i)));
    return lines;
}

void Record(const std::string& line) {
    Text text(line);
    RecordCommandLine(text);
}

// Starts and ends each test without the three registry keys, so that neither the user's own values
// nor those of the preceding test reach the loader. The state itself is global; tests load it
// themselves, after planting the values they need.
class CommandStateTest : public TaskSystemTest {
protected:
    void SetUp() override {
        TaskSystemTest::SetUp();
        BuildTextTable();
        for (int key : {kDirectoriesKey, kHistoryKey, kWindowKey}) RemoveKey(key);
    }
    void TearDown() override {
        // Saving writes the keys again, so it has to come before their removal; in the other order
        // the values would be found by the next test.
        if (CommandWindowStateLoaded()) SaveCommandWindowState();
        for (int key : {kDirectoriesKey, kHistoryKey, kWindowKey}) RemoveKey(key);
        // The history outlives the fixture. Tests that record without loading first compare the
        // whole list and would see leftover lines.
        ClearCommandHistory();
        TaskSystemTest::TearDown();
    }
    // Stores the path exactly as given, past the trimming that SetCommandDirectory does. Drives
    // count from A: as 0, so 2 is C: and 3 is D:.
    static void SetDirectory(int32_t drive, const std::string& path) {
        Text text(path);
        g_DriveDirectories[drive].Assign(text);
    }
};

// With C: current, a leading backslash keeps just the drive, a bare name is joined to the
// directory, and ".." stays in the result uncollapsed. A drive letter selects that drive's
// directory: "e:x" meets the stored "E:" and gives "E:\x". In "1:x" the digit is no drive, so the
// text counts as a name.
TEST_F(CommandStateTest, TypedPathsResolveAgainstThePerDriveDirectories) {
    InitCommandWindowState();
    SetDirectory(2, "C:\\Work\\Src");
    SetDirectory(3, "D:\\Data");
    SetDirectory(4, "E:");
    g_CurrentDrive = 2;
    struct Case {
        const char* typed;
        const char* resolved;
    };
    const Case cases[] = {
        {"tool.exe", "C:\\Work\\Src\\tool.exe"},
        {"..\\lib", "C:\\Work\\Src\\..\\lib"},
        {"\\Windows", "C:\\Windows"},
        {"", "C:\\Work\\Src\\"},
        {"d:notes.txt", "D:\\Data\\notes.txt"},
        {"D:\\Other", "D:\\Other"},
        {"D:", "D:\\Data\\"},
        {"e:x", "E:\\x"},
        {"E:\\", "E:\\"},
        {"1:x", "C:\\Work\\Src\\1:x"},
    };
    for (const Case& c : cases) {
        Text typed(c.typed);
        AutoString resolved(ResolveCommandPath(typed));
        EXPECT_EQ(c.resolved, Str(resolved)) << c.typed;
    }
}

// For a path inside nested archives the directory is the folder holding the outermost one:
// "C:\P.ZIP:\In.TAR:\X" is cut before P.ZIP, which leaves the root, kept as "C:" without a
// backslash.
TEST_F(CommandStateTest, AChosenDirectoryMakesItsDriveCurrentAndLeavesArchives) {
    InitCommandWindowState();
    struct Case {
        const char* path;
        int32_t drive;
        const char* directory;
    };
    const Case cases[] = {
        {"D:\\Data", 3, "D:\\Data"},
        {"C:\\A\\P.ZIP:\\Docs", 2, "C:\\A"},
        {"C:\\P.ZIP:\\In.TAR:\\X", 2, "C:"},
        {"F:", 5, "F:"},
        // A root or directory handed over with its closing backslash keeps
        // the form typed names are joined to.
        {"G:\\", 6, "G:"},
        {"H:\\Work\\", 7, "H:\\Work"},
    };
    for (const Case& c : cases) {
        Text path(c.path);
        // The window argument is null: the state can change while no command window is open.
        SetCommandDirectory(nullptr, path);
        EXPECT_EQ(c.drive, g_CurrentDrive) << c.path;
        EXPECT_EQ(c.directory, Str(g_DriveDirectories[c.drive])) << c.path;
        EXPECT_EQ(c.directory, Str(CurrentCommandDirectory())) << c.path;
    }
}

TEST_F(CommandStateTest, RecordingDropsEqualLinesAndKeepsTwentyAfterANewLine) {
    Record("dir");
    Record("copy a b");
    // Equality ignores case, so "DIR" removes "dir" and goes to the end in its own spelling.
    Record("DIR");
    EXPECT_EQ((std::vector<std::string>{"copy a b", "DIR"}), HistoryLines());

    for (int i = 0; i < 25; ++i) Record("line " + std::to_string(i));
    // 20 held: each new line pushed exactly the oldest out.
    const std::vector<std::string> lines = HistoryLines();
    ASSERT_EQ(20u, lines.size());
    EXPECT_EQ("line 5", lines.front());
    EXPECT_EQ("line 24", lines.back());
}

// A cd to "." or ".." or to the root is left out, quoted or not and in either case, and so is a
// blank line. "cdx" merely begins with the same letters, and "..\x" is no cd command; both are
// kept.
TEST_F(CommandStateTest, DirectoryChangesToDotsAndRootsAreNotRecorded) {
    struct Case {
        const char* line;
        bool recorded;
    };
    const Case cases[] = {
        {"cd ..", false}, {"CD\\", false},  {"cd \"..\"", false}, {"Cd.", false}, {"  ", false},
        {"cd src", true}, {"cdx", true},    {"dir", true},        {"..\\x", true},
    };
    for (const Case& c : cases) {
        Text line(c.line);
        EXPECT_EQ(c.recorded, IsRecordedLine(line)) << c.line;
    }
    // The same rule seen through RecordCommandLine, which has to apply it by itself.
    Record("cd ..");
    Record("cd src");
    EXPECT_EQ((std::vector<std::string>{"cd src"}), HistoryLines());
}

TEST_F(CommandStateTest, AHundredLinesLoadAndStayAHundredAfterANewLine) {
    // Of the 105 values, 0 to 99 are loaded. A longer loaded history is not cut to twenty by the
    // next recording: the new line pushes out "old 0" and the count stays 100.
    for (int i = 0; i < 105; ++i) WriteValue(kHistoryKey, std::to_string(i), "old " + std::to_string(i));
    InitCommandWindowState();
    ASSERT_EQ(100, CommandHistoryCount());
    // The position stands one past the last line, so that the first step back reaches the newest.
    EXPECT_EQ(100, g_HistoryPosition);
    EXPECT_EQ("old 99", Str(CommandHistoryLine(99)));
    Record("new line");
    EXPECT_EQ(100, CommandHistoryCount());
    EXPECT_EQ("old 1", Str(CommandHistoryLine(0)));
    EXPECT_EQ("new line", Str(CommandHistoryLine(99)));
}

TEST_F(CommandStateTest, LoadingStopsAtTheFirstMissingValue) {
    // The gap at "2" ends the loading, although "3" and "4" exist.
    for (const char* name : {"0", "1", "3", "4"}) WriteValue(kHistoryKey, name, std::string("line ") + name);
    InitCommandWindowState();
    EXPECT_EQ((std::vector<std::string>{"line 0", "line 1"}), HistoryLines());
}

TEST_F(CommandStateTest, SavingWritesTheLinesAndRemovesTheValuesAboveThem) {
    for (int i = 0; i < 6; ++i) WriteValue(kHistoryKey, std::to_string(i), "line " + std::to_string(i % 3));
    // Stale values a shorter history must not leave behind, and values that
    // are no index, which stay.
    WriteValue(kHistoryKey, "40", "stale");
    // The leading zero makes this a name that no index is written as, so saving leaves it alone.
    WriteValue(kHistoryKey, "07", "not an index");
    InitCommandWindowState();
    Record("line 1");  // drops both equal lines
    SaveCommandWindowState();
    // Six lines less the two equal ones plus the new one make five, written as "0" to "4"; the old
    // "5" and the stale "40" are gone.
    const std::map<std::string, std::string> expected = {
        {"0", "line 0"}, {"1", "line 2"}, {"2", "line 0"}, {"3", "line 2"}, {"4", "line 1"}, {"07", "not an index"}};
    EXPECT_EQ(expected, ReadValues(kHistoryKey));

    // The next start sees exactly those lines.
    InitCommandWindowState();
    EXPECT_EQ((std::vector<std::string>{"line 0", "line 2", "line 0", "line 2", "line 1"}), HistoryLines());
}

TEST_F(CommandStateTest, DriveValuesLoadOnlyUnderCapitalDriveNames) {
    // Values hold the path without its drive, which comes from the value's name. Bad characters, a
    // lower-case letter or a wrong name leave the drive at its root, and an empty value means the
    // root too.
    WriteValue(kDirectoriesKey, "D:", "\\Data\\Sub");
    WriteValue(kDirectoriesKey, "e:", "\\Lower");
    WriteValue(kDirectoriesKey, "F:", "\\bad|name");
    WriteValue(kDirectoriesKey, "GG", "\\Long");
    WriteValue(kDirectoriesKey, "H:", "");
    WriteValue(kDirectoriesKey, "CurrentDrive", "D:");
    InitCommandWindowState();
    EXPECT_EQ("D:\\Data\\Sub", Str(g_DriveDirectories[3]));
    EXPECT_EQ("E:", Str(g_DriveDirectories[4]));
    EXPECT_EQ("F:", Str(g_DriveDirectories[5]));
    EXPECT_EQ("G:", Str(g_DriveDirectories[6]));
    EXPECT_EQ("H:", Str(g_DriveDirectories[7]));
    EXPECT_EQ(3, g_CurrentDrive);
    EXPECT_EQ("D:\\Data\\Sub", Str(CurrentCommandDirectory()));
}

TEST_F(CommandStateTest, ACurrentDriveOutsideAToZGivesC) {
    // "[" and "@" are the characters next to Z and A, so they test both ends of the range; the
    // others fail on case, length or a missing colon.
    for (const char* stored : {"[:", "@:", "c:", "D", "DD:", "", "7:"}) {
        WriteValue(kDirectoriesKey, "CurrentDrive", stored);
        InitCommandWindowState();
        EXPECT_EQ(2, g_CurrentDrive) << stored;
        SaveCommandWindowState();
    }
    // Z: is the upper end that is still accepted, as index 25.
    WriteValue(kDirectoriesKey, "CurrentDrive", "Z:");
    InitCommandWindowState();
    EXPECT_EQ(25, g_CurrentDrive);
}

TEST_F(CommandStateTest, SavingWritesEveryDriveTheCurrentDriveAndThePlace) {
    InitCommandWindowState();
    SetDirectory(3, "D:\\Data\\Sub");
    g_CurrentDrive = 3;
    g_CommandWindowPlace = {120, 80, 500};
    SaveCommandWindowState();
    const std::map<std::string, std::string> drives = ReadValues(kDirectoriesKey);
    // Twenty-six drives and CurrentDrive. Roots are written as empty strings, the form the loader
    // reads back as a root.
    EXPECT_EQ(27u, drives.size());
    EXPECT_EQ("\\Data\\Sub", drives.at("D:"));
    EXPECT_EQ("", drives.at("A:"));
    EXPECT_EQ("", drives.at("Z:"));
    EXPECT_EQ("D:", drives.at("CurrentDrive"));
    const std::map<std::string, std::string> place = {{"Width", "500"}, {"X", "120"}, {"Y", "80"}};
    EXPECT_EQ(place, ReadValues(kWindowKey));

    // Cleared first, so that the numbers checked below can have come from nowhere but the
    // registry.
    g_CommandWindowPlace = {kPlaceUnset, kPlaceUnset, kPlaceUnset};
    InitCommandWindowState();
    EXPECT_EQ(120, g_CommandWindowPlace.left);
    EXPECT_EQ(80, g_CommandWindowPlace.top);
    EXPECT_EQ(500, g_CommandWindowPlace.width);
    EXPECT_EQ("D:\\Data\\Sub", Str(CurrentCommandDirectory()));
}

}  // namespace
