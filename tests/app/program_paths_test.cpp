/*
 * Checks how the program's paths are set, derived and cleared, how the program starts itself
 * again, and which text belongs to each start failure code. The path tests work on shared globals:
 * SetConfigFilePath or InitProgramPaths fills g_ConfigPath and IconCachePath, and
 * RestartAndFreePaths empties both together with ProgramDirectory. A test that calls
 * InitProgramPaths therefore ends its work with RestartAndFreePaths. RecordStart takes the place
 * of the process starter, so a restart leaves two strings to compare and no second process.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup/program_paths.h"
#include "app/startup/velwin_start.h"
#include "foundation/config/config_file.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "tests/support/string_helpers.h"
#include "ui/startup/end_sequence.h"

namespace {

struct CachePathCase {
    const char* config;
    const char* cache;
};

// The cache never coincides with the configuration file, whatever its name.
const CachePathCase kCachePathCases[] = {
    {"C:\\VELWIN\\VELWIN.INI", "C:\\VELWIN\\VELWIN.ICS"},
    {"C:\\VELWIN\\SETTINGS", "C:\\VELWIN\\SETTINGS.ICS"},
    {"C:\\VELWIN.D\\SETTINGS", "C:\\VELWIN.D\\SETTINGS.ICS"},
    {"C:\\VELWIN\\A.B.INI", "C:\\VELWIN\\A.B.ICS"},
    {"C:\\VELWIN\\OWN.ICS", "C:\\VELWIN\\OWN.IC2"},
    {"C:\\VELWIN\\OWN.ics", "C:\\VELWIN\\OWN.IC2"},
    {"C:\\VELWIN\\.ICS", "C:\\VELWIN\\.IC2"},
    {"C:\\PROGRAM FILES\\VELWIN\\VELWIN.INI", "C:\\PROGRAM FILES\\VELWIN\\VELWIN.ICS"},
};

// Only a dot in the last name starts an extension: C:\VELWIN.D\SETTINGS gets .ICS appended, while
// A.B.INI loses just .INI. A configuration that already ends in .ICS, in either case, gets .IC2.
TEST(ProgramPathsTest, TheIconCacheLiesBesideTheConfigurationUnderItsOwnExtension) {
    for (const CachePathCase& row : kCachePathCases) {
        Text config(row.config);
        SetConfigFilePath(config);
        EXPECT_EQ(row.config, Str(g_ConfigPath)) << row.config;
        EXPECT_EQ(row.cache, Str(IconCachePath)) << row.config;
    }
}

// The quotes are expected even around a path without blanks, and the '&' passes through unchanged.
TEST(ProgramPathsTest, TheRestartQuotesTheProgramPath) {
    const char* paths[] = {"C:\\VELWIN\\VELWIN.EXE", "C:\\Program Files\\Velwin & Co\\Velwin.exe"};
    for (const char* path : paths) {
        AutoString line(RestartCommandLine(path));
        EXPECT_EQ("\"" + std::string(path) + "\"", Str(line));
    }
}

std::string g_StartedApplication;
std::string g_StartedCommandLine;
// Copies both texts, because the pointers belong to the caller, and returns true to report a
// successful start.
bool RecordStart(const char* application, char* commandLine) {
    g_StartedApplication = application;
    g_StartedCommandLine = commandLine;
    return true;
}

TEST(ProgramPathsTest, TheRestartStartsTheProgramOnceAndOnlyWhenChosen) {
    g_StartProgramProcess = RecordStart;
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    for (bool chosen : {false, true}) {
        g_StartedApplication.clear();
        ASSERT_TRUE(InitProgramPaths(""));
        g_RestartChosen = chosen;
        RestartAndFreePaths();
        // The recorded side is a std::string, so the characters are compared and not the
        // addresses.
        EXPECT_EQ(chosen ? module : "", g_StartedApplication);
        EXPECT_EQ(chosen ? "\"" + std::string(module) + "\"" : "", g_StartedCommandLine);
        // The choice is used up by the call, so a later call without a new choice starts nothing.
        EXPECT_FALSE(g_RestartChosen);
        EXPECT_EQ("", Str(ProgramDirectory));
        EXPECT_EQ("", Str(g_ConfigPath));
        EXPECT_EQ("", Str(IconCachePath));
        g_StartedCommandLine.clear();
    }
}

TEST(ProgramPathsTest, TheConfigurationDefaultsToTheProgramDirectory) {
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string directory(module);
    // Cuts at the last backslash and takes the backslash away too, hence the "\\" put back in
    // front of each file name below.
    directory.erase(directory.rfind('\\'));
    // Clears an error left by an earlier test, so that the check below sees only what
    // InitProgramPaths leaves.
    SetTaskError(0);
    ASSERT_TRUE(InitProgramPaths(""));
    EXPECT_EQ(0, TakeTaskError(1));
    EXPECT_STRCASEEQ(directory.c_str(), Str(ProgramDirectory).c_str());
    EXPECT_STRCASEEQ((directory + "\\VELWIN.INI").c_str(), Str(g_ConfigPath).c_str());
    EXPECT_STRCASEEQ((directory + "\\VELWIN.ICS").c_str(), Str(IconCachePath).c_str());
    RestartAndFreePaths();
}

// A null text means that no box is shown for the code.
struct FailureCase {
    int32_t code;
    const char* text;
};
const FailureCase kFailureCases[] = {
    {kErrNone, nullptr},
    {kErrHandedToRunningInstance, nullptr},
    {kErrOutOfMemory, "Not enough memory!"},
    {kErrFaultyDataFile, "Faulty VEL file!"},
    {kErrSystemResource, "During a Windows function call!"},
    {kErrProgramPathUnknown, "Cannot determine the path of Velwin.exe!"},
    {kErrVelwin95Missing, "Cannot load VELWIN95.DLL!"},
    {6, "UNKNOWN"},
    {3000, "UNKNOWN"},
};

TEST(StartFailureTest, EachCodeHasItsBoxAndAHandOverNone) {
    for (const FailureCase& row : kFailureCases) {
        const char* text = StartFailureText(row.code);
        if (!row.text) {
            EXPECT_EQ(nullptr, text) << row.code;
        } else {
            // Stops here on null, before the text is compared.
            ASSERT_NE(nullptr, text) << row.code;
            EXPECT_STREQ(row.text, text) << row.code;
        }
    }
}

}  // namespace
