// Lines of the command-line window executed as Enter executes them, on real
// files in the build folder's drive: programs found by name, the decision
// between a direct start and the interpreter by the program's real type,
// the interpreter's line and its quotation marks, and real starts whose
// arguments the echo test program writes down.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/cmdline/command_execution.h"
#include "app/cmdline/command_history.h"
#include "app/cmdline/interpreter_line.h"
#include "app/cmdline/command_state.h"
#include "app/cmdline/command_window.h"
#include "app/commands/command.h"
#include "ui/input/drag_item.h"
#include "app/cmdline/process_watcher.h"
#include "app/startup/platform_binding.h"
#include "app/startup/program_paths.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "tests/app/cmdline/execution_environment.h"
#include "tests/fs/support/host_files.h"
#include "tests/fs/support/stored_zip.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"

namespace {

// Exercises the command line from deciding how a program starts to what the started program
// receives. The tests on preparation stop at a PreparedStart and compare its program and
// arguments. The others start a copied echo program, wait for the watcher's message on the main
// window and then read what the program wrote. CommandExecutionTest builds a scratch directory for
// each test and sets process-wide state: the platform flags, the program directory, environment
// variables and the current command directory. TearDown resets much of that state and has to stop
// the watcher and leave the scratch directory before deleting it.
const std::string kScratch = "W:\\exec_scratch";
// Blanks in the temporary directory make every local copy need quotation
// marks on a command line.
const std::string kTemporary = kScratch + "\\temp dir";
// A directory name the interpreter would read as several things unquoted.
const std::string kToolsDirectory = kScratch + "\\My Tools (x)";
// A program whose name ends the interpreter's command at '&' unless quoted;
// the batch file beside it leaves a file behind if it ever runs.
const std::string kAmpersandProgram = kToolsDirectory + "\\x&mark.exe";
const std::string kMarkLeftBehind = kScratch + "\\marked.txt";
// Programs learn this path from ARG_ECHO_OUT, which SetUp sets before anything starts. A test that
// runs several programs deletes the file in between, so that an old result can't pass for a new
// one.
const std::string kEchoFile = kScratch + "\\echo.txt";
const std::string kProgramDirectory = kScratch + "\\velwin";

// These numbers serve in two ways: as the refusal or title value the execution functions return,
// and as the index GetText takes for the words shown in the window title.
constexpr int kTextMissingQuote = 1440;
constexpr int kTextNotDirectory = 1441;
constexpr int kTextNoProgram = 1442;
constexpr int kTextInsideArchive = 1443;
// Upper limit for one wait, 30 seconds. A passing test leaves its waits as soon as the condition
// holds, so the limit is used up only when something hangs.
constexpr DWORD kHangMs = 30000;

std::string BuildDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string directory(path, length);
    return directory.substr(0, directory.rfind('\\'));
}

// An existing target is overwritten. The assertion leaves only this helper, not the calling test,
// so after a failed copy the test runs on and fails again later.
void CopyProgram(const char* builtName, const std::string& target) {
    const std::string source = BuildDirectory() + "\\" + builtName;
    ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << source << " -> " << target;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// What the echo program wrote: its arguments and working directory.
struct Echo {
    std::vector<std::string> arguments;
    std::string directory;
    // Set by the line "end", which tells a complete record from one that is still being written.
    bool ended = false;
    // A count and not a flag, because the shutdown test has two programs reporting into the same
    // file and waits for both.
    int released = 0;
};

// Splits the file at CR LF and sorts the lines by their first four characters, so "arg<tab>a b"
// yields the argument "a b" with its blank kept. A last line without a line end is still read: end
// becomes the text size, and start then lies past it and ends the loop. An empty text gives an
// Echo with its defaults, which is why callers can poll this function.
Echo ReadEcho() {
    Echo echo;
    const std::string text = ReadHostFile(kEchoFile);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, 4, "arg\t") == 0) echo.arguments.push_back(line.substr(4));
        if (line.compare(0, 4, "cwd\t") == 0) echo.directory = line.substr(4);
        if (line == "end") echo.ended = true;
        if (line == "released") ++echo.released;
        start = end + 2;
    }
    return echo;
}

// Waits for the watcher's message that a watched program ended.
bool WaitForProgramEnded() {
    // Removes exactly one message, so a test needs one call for each program it expects to end.
    // The filter leaves other messages in the queue. The unsigned difference of tick counts stays
    // right when the counter wraps, and the 100 ms limit makes the loop look at the queue and the
    // clock again even if nothing new is posted.
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        if (PeekMessageA(&message, g_MainWindow, ProgramEndedMessage, ProgramEndedMessage, PM_REMOVE)) return true;
        if (GetTickCount() - start > kHangMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE);
    }
}

// PM_NOREMOVE leaves the message where it is, so asking does not use up what a later
// WaitForProgramEnded would need.
bool ProgramEndedWaiting() {
    MSG message;
    return PeekMessageA(&message, g_MainWindow, ProgramEndedMessage, ProgramEndedMessage, PM_NOREMOVE) != FALSE;
}

// The condition is tested before the clock, so it runs at least once and a condition that already
// holds costs no wait. New input only shortens the pause of 50 ms; no message is taken out or
// dispatched here, so the condition must not depend on that.
template <typename Condition>
bool WaitUntil(Condition condition) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > kHangMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return true;
}

struct RecordedPifClose {
    std::string path;
    // Starts at -1, which is neither of the values 0 and 1 the test expects, so a function that
    // was never called is noticed.
    int closeOnExit = -1;
};
RecordedPifClose g_PifClose;
// Takes the place of the function in the platform table. The path is copied into a std::string
// because the test compares it after the call has returned.
int RecordPifClose(const char* path, int closeOnExit) {
    g_PifClose = {path, closeOnExit};
    return 1;
}

TEST(EnterChoice, TheFourEnterKeysAndTheirInvertingSettings) {
    // Each row gives the Enter value, the setting bits and the two answers. The bits turn the
    // key's own meaning round and act independently: kEnterCloseWatched alone means close and
    // watch, and with both bits set it means keep open and do not watch.
    const struct {
        int32_t enterValue;
        int32_t word8;
        bool keepOpen;
        bool watch;
    } kCases[] = {
        {kEnterKeepOpen, 0, true, false},
        {kEnterClose, 0, false, false},
        {kEnterKeepOpenWatched, 0, true, true},
        {kEnterCloseWatched, 0, false, true},
        {kEnterKeepOpen, kInvertKeepOpenBit, false, false},
        {kEnterClose, kInvertKeepOpenBit, true, false},
        {kEnterKeepOpen, kInvertWatchBit, true, true},
        {kEnterKeepOpenWatched, kInvertWatchBit, true, false},
        {kEnterCloseWatched, kInvertKeepOpenBit | kInvertWatchBit, true, false},
    };
    for (const auto& c : kCases) {
        const EnterChoice choice = ChooseForEnter(c.enterValue, c.word8);
        EXPECT_EQ(choice.keepOpen, c.keepOpen) << c.enterValue << " " << c.word8;
        EXPECT_EQ(choice.watch, c.watch) << c.enterValue << " " << c.word8;
    }
}

class InterpreterLineTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        BuildTextTable();
    }

    // Replaces the tokens the test names.
    static bool ReplaceNamed(const RcString& token, RcString* replacement, void* context) {
        // The tokens arrive without their quotation marks, so the table holds the bare names. The
        // first match wins. Returning false leaves the token as it was typed, quotation marks
        // included.
        const auto& names = *static_cast<const std::vector<std::pair<std::string, std::string>>*>(context);
        for (const auto& name : names) {
            if (Str(token) != name.first) continue;
            replacement->InitCStr(name.second.c_str());
            return true;
        }
        return false;
    }
};

TEST_F(InterpreterLineTest, TheExecutableTypeDecidesHowAProgramStarts) {
    // The low word holds the signature (PE, NE or MZ) and the high word the Windows version. For
    // PE a high word of zero means a console program, which needs the interpreter. For NE the
    // version decides the style: 0x030A, which is 3.10, is treated as DOS style, 0x0400 is not. MZ
    // is accepted in both byte orders, and an unknown value falls back to the interpreter.
    const struct {
        uint32_t exeType;
        bool throughInterpreter;
        bool dosStyle;
    } kCases[] = {
        {0x04004550, false, false},  // a Windows program, version 4.0
        {0x00004550, true, false},   // a console program
        {0x030A454E, false, true},   // a 16-bit Windows 3.1 program
        {0x0400454E, false, false},  // a 16-bit program for Windows 4.0
        {0x00005A4D, true, true},    // a DOS program
        {0x00004D5A, true, true},
        {0x00001234, true, false},   // anything else the shell reports
    };
    for (const auto& c : kCases) {
        const StartDecision decision = DecideStartByExeType(c.exeType);
        EXPECT_EQ(decision.throughInterpreter, c.throughInterpreter) << std::hex << c.exeType;
        EXPECT_EQ(decision.dosStyle, c.dosStyle) << std::hex << c.exeType;
    }
}

// Both conditions must hold: the interpreter is command.com and the file is a batch file. The
// second and third checks each break one of them.
TEST_F(InterpreterLineTest, ABatchFileNeedsTheOldInterpreterOnlyWhenThatIsTheInterpreter) {
    EXPECT_TRUE(BatchNeedsOldInterpreter(Text("C:\\command.com"), Text("C:\\x\\run.bat")));
    EXPECT_FALSE(BatchNeedsOldInterpreter(Text("C:\\command.com"), Text("C:\\x\\run.exe")));
    EXPECT_FALSE(BatchNeedsOldInterpreter(Text("C:\\windows\\system32\\cmd.exe"), Text("C:\\x\\run.bat")));
}

TEST_F(InterpreterLineTest, ReplacedTokensAreQuotedByTheRuleAndKeptApart) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"in.zip:\\a.txt", "C:\\temp\\a.txt"},
        {"in.zip:\\b c.txt", "C:\\temp\\b c.txt"},
        {"x&y", "C:\\temp\\x&y"},
        {"long name", "LONGNA~1"},
    };
    // Quotation marks follow the replacement, not the typed token: x&y gains them because its new
    // path holds '&', while "long name" loses them because LONGNA~1 needs none. A replaced token
    // is also parted by blanks from text that touched it, as in -o"..."next. Whatever is not
    // replaced keeps its exact blanks, and so does text after a quotation mark that is never
    // closed.
    const struct {
        const char* arguments;
        const char* expected;
    } kCases[] = {
        {"/a in.zip:\\a.txt /b", "/a C:\\temp\\a.txt /b"},
        {"\"in.zip:\\b c.txt\" tail", "\"C:\\temp\\b c.txt\" tail"},
        {"-o\"in.zip:\\b c.txt\"next", "-o \"C:\\temp\\b c.txt\" next"},
        {"x&y", "\"C:\\temp\\x&y\""},
        {"\"long name\" kept", "LONGNA~1 kept"},
        {"  untouched  \"a b\"  ", "  untouched  \"a b\"  "},
        {"open \"unclosed", "open \"unclosed"},
        {"", ""},
    };
    for (const auto& c : kCases) {
        // The context parameter is a plain void pointer, so the const has to be cast away here;
        // ReplaceNamed puts it back and only reads the table.
        AutoString result(ReplaceArgumentTokens(Text(c.arguments), ReplaceNamed,
                                                const_cast<std::vector<std::pair<std::string, std::string>>*>(&names)));
        EXPECT_EQ(Str(result), c.expected) << c.arguments;
    }
}

TEST_F(InterpreterLineTest, TheInterpreterLinesOfBothFamilies) {
    // With /S cmd.exe removes just the first and the last quotation mark of the command, so the
    // outer pair disappears and the pair around the program survives. /K keeps the console open,
    // /C closes it.
    AutoString keep(BuildNtInterpreterArguments(Text("\"C:\\a b\\x.exe\""), Text("1 2"), true));
    EXPECT_EQ(Str(keep), "/S /K \"\"C:\\a b\\x.exe\" 1 2\"");
    // Empty arguments add no trailing blank after the command.
    AutoString close(BuildNtInterpreterArguments(Text("dir"), Text(""), false));
    EXPECT_EQ(Str(close), "/S /C \"dir\"");
    // The line for the PIF file has neither /S nor an outer pair of quotation marks.
    AutoString pif(BuildPifInterpreterArguments(Text("C:\\X.EXE"), Text("")));
    EXPECT_EQ(Str(pif), "/C C:\\X.EXE");
}

class CommandExecutionTest : public WindowTest {
protected:
    // Every test starts from an empty tree and the same platform state. Tests may therefore change
    // the platform flags or the settings above without putting them back, but a variable not
    // handled here or in TearDown, such as PATH, they must restore themselves.
    void SetUp() override {
        WindowTest::SetUp();
        // Clears what an aborted run may have left; CreateDirectoryA fails on a directory that
        // already exists, and the assertion below would stop the test.
        RemoveHostTree(kScratch);
        // kScratch has to come first because the other three lie inside it and CreateDirectoryA
        // makes only the last part of a path.
        for (const std::string& directory : {kScratch, kTemporary, kToolsDirectory, kProgramDirectory}) {
            ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr)) << directory;
        }
        StartExecutionEnvironment(kTemporary);
        // The old value is parked in the member before the test's own string is put in. TearDown
        // goes the other way round: it releases the test's string first and then assigns the
        // parked one, since assigning first would release the wrong string.
        savedProgramDirectory_ = ProgramDirectory;
        ProgramDirectory.InitCStr(kProgramDirectory.c_str());
        g_Platform.windows95 = false;
        g_Platform.velwin95[kSetPifCloseSlot] = nullptr;
        g_NumericSettings[8] = 0;
        SetEnvironmentVariableA("ARG_ECHO_OUT", kEchoFile.c_str());
        // A null value deletes the variable, so that echo programs end at once and do not wait for
        // an event left over from another test.
        SetEnvironmentVariableA("ARG_ECHO_WAIT", nullptr);
        // Relative names in typed lines are looked up from here, and started programs get it as
        // their working directory.
        SetCommandDirectory(nullptr, Text(kScratch));
    }
    void TearDown() override {
        // The state stays loaded and is never written: the window's own
        // tests read the same registry key at the same time.
        StopProcessWatcher();
        SetEnvironmentVariableA("ARG_ECHO_OUT", nullptr);
        SetEnvironmentVariableA("ARG_ECHO_WAIT", nullptr);
        ProgramDirectory.Release();
        ProgramDirectory = savedProgramDirectory_;
        g_Platform.windows95 = false;
        g_Platform.velwin95[kSetPifCloseSlot] = nullptr;
        StopExecutionEnvironment();
        // Windows does not remove a directory that is a process's current one, and the tests can
        // leave this process inside the scratch tree.
        SetCurrentDirectoryA(BuildDirectory().c_str());
        // A console host of a program that just ended may hold the
        // directory a moment longer.
        EXPECT_TRUE(WaitUntil([] {
            // The removal is part of the condition, so it is tried again on each round until the
            // directory can no longer be found.
            RemoveHostTree(kScratch);
            return GetFileAttributesA(kScratch.c_str()) == INVALID_FILE_ATTRIBUTES;
        }));
        WindowTest::TearDown();
    }

    // The two files work as a pair. Read without quotation marks, x&mark is the command x followed
    // by the command mark, and mark.bat is there to answer to that name and write kMarkLeftBehind.
    // Tests then check that this file does not exist.
    static void MakeAmpersandProgram() {
        CopyProgram("arg_echo.exe", kAmpersandProgram);
        WriteHostFile(kToolsDirectory + "\\mark.bat", "@echo marked> \"" + kMarkLeftBehind + "\"\r\n");
    }

    struct Prepared {
        int32_t refusal;
        std::string program;
        std::string arguments;
    };
    // Goes through the same preparation as a real start but starts nothing, so the resulting line
    // can be examined. A nonzero refusal is the text number of the reason, and the start's strings
    // are then neither read nor released. The last member of the run is false because there is no
    // process to watch.
    static Prepared Prepare(const std::string& program, const std::string& arguments, int32_t mode,
                            bool keepOpen) {
        const Text programText(program), argumentText(arguments);
        const ProgramRun run = {programText, argumentText, mode, keepOpen, false};
        PreparedStart start = {};
        const int32_t refusal = PrepareProgramStart(run, &start);
        if (refusal != 0) return {refusal, "", ""};
        // The strings are copied before the two releases below, after which start must not be
        // read.
        Prepared prepared = {0, Str(start.program), Str(start.arguments)};
        start.program.Release();
        start.arguments.Release();
        return prepared;
    }

    // Executes a typed line and waits until the program it started (watched)
    // has ended: the title text the line left, 0 when it started.
    static int32_t RunTypedToEnd(const std::string& line) {
        // The Enter value must be a watched one, because the wait relies on the watcher's message.
        // A nonzero title skips the wait, which would otherwise last the whole 30 seconds. Lines
        // that start nothing and still return 0, such as cd, must call ExecuteTypedLine directly
        // for the same reason.
        const int32_t title = ExecuteTypedLine(nullptr, Text(line), kEnterCloseWatched);
        if (title == 0) EXPECT_TRUE(WaitForProgramEnded()) << line;
        return title;
    }

    // Index into g_Platform.velwin95. SetUp and TearDown clear the slot, and only the Windows 95
    // test fills it.
    static const int kSetPifCloseSlot = 8;
    RcString savedProgramDirectory_;
};

// The interpreter's part before the program: the switches and the opening
// of the outer pair of quotation marks.
void ExpectInterpreterLine(const std::string& arguments,
                           const std::string& switches, const std::string& program, const std::string& rest) {
    ASSERT_EQ(arguments.compare(0, switches.size() + 1, switches + "\""), 0) << arguments;
    ASSERT_EQ(arguments.back(), '"') << arguments;
    // Cuts off the switches, the opening quotation mark and the closing one. For /S /C "W:\X.EXE
    // a" the length is 18 and the switches take 6, so 10 characters from position 7 remain:
    // W:\X.EXE a. Taking the rest " a" from the end leaves the program.
    const std::string inner = arguments.substr(switches.size() + 1, arguments.size() - switches.size() - 2);
    // Without this check the subtraction in the next line could wrap round to a huge position and
    // make substr throw.
    ASSERT_GE(inner.size(), rest.size()) << arguments;
    EXPECT_EQ(inner.substr(inner.size() - rest.size()), rest) << arguments;
    std::string target = inner.substr(0, inner.size() - rest.size());
    // The program stands there in its short form where it has one, quoted
    // when anything in it needs the quotation marks.
    const bool quoted = target.size() >= 2 && target.front() == '"' && target.back() == '"';
    if (quoted) target = target.substr(1, target.size() - 2);
    // Checks both directions: the marks must be there when the path holds one of these characters,
    // and must be absent when it holds none.
    EXPECT_EQ(quoted, target.find_first_of(" &|<>^(),;=") != std::string::npos) << arguments;
    // Turns a short name back into the long one for the comparison. The call fails for a file that
    // does not exist, so it also proves that the path in the line leads to a real file.
    char longForm[MAX_PATH];
    ASSERT_NE(GetLongPathNameA(target.c_str(), longForm, sizeof longForm), 0u) << target;
    EXPECT_STRCASEEQ(longForm, program.c_str());
}

TEST_F(CommandExecutionTest, ProgramsAreFoundWithTheExtensionsInTheirOrder) {
    WriteHostFile(kScratch + "\\tool.com", "");
    WriteHostFile(kScratch + "\\tool.bat", "");
    WriteHostFile(kScratch + "\\only.cmd", "");
    ASSERT_TRUE(CreateDirectoryA((kScratch + "\\sub").c_str(), nullptr));
    // With tool.com and tool.bat side by side, the bare name tool finds the .com file, while a
    // typed extension is taken as it stands. The .cmd extension counts only when windows95 is
    // false. A directory has a result of its own, so callers can tell it from a missing name.
    const struct {
        const char* typed;
        bool windows95;
        int32_t result;
        const char* found;
    } kCases[] = {
        {"tool", false, kExecutableFound, "tool.com"},
        {"tool.bat", false, kExecutableFound, "tool.bat"},
        {"only", false, kExecutableFound, "only.cmd"},
        {"only", true, kNoExecutable, nullptr},
        {"sub", false, kExecutableIsDirectory, nullptr},
        {"missing", false, kNoExecutable, nullptr},
    };
    for (const auto& c : kCases) {
        g_Platform.windows95 = c.windows95;
        const std::string typed = kScratch + "\\" + c.typed;
        RcString path;
        // The path is both input and output: it is replaced by the complete name when a file is
        // found and must stay as typed otherwise.
        path.InitCStr(typed.c_str());
        EXPECT_EQ(FindExecutableFile(&path), c.result) << c.typed;
        EXPECT_EQ(Str(path), c.found ? kScratch + "\\" + c.found : typed) << c.typed;
        path.Release();
    }
}

TEST_F(CommandExecutionTest, AProgramOnlyOnTheSearchPathIsFoundWithOrWithoutItsExtension) {
    const std::string pathDirectory = kScratch + "\\on path";
    ASSERT_TRUE(CreateDirectoryA(pathDirectory.c_str(), nullptr));
    CopyProgram("arg_echo.exe", pathDirectory + "\\pathonly.exe");
    char oldPath[8192];
    const DWORD oldLength = GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    // When the buffer is too small the call returns the size it needs, and building a string of
    // that length would read past the end of oldPath.
    ASSERT_LT(oldLength, sizeof oldPath);
    // PATH belongs to the whole test process and TearDown does not reset it. The checks up to the
    // restoring call are EXPECTs, so a failure among them can't skip it.
    SetEnvironmentVariableA("PATH", (pathDirectory + ";" + std::string(oldPath, oldLength)).c_str());
    for (const char* name : {"pathonly", "pathonly.exe", "PATHONLY"}) {
        AutoString found(SearchProgramOnPath(Text(name)));
        EXPECT_STRCASEEQ(Str(found).c_str(), (pathDirectory + "\\pathonly.exe").c_str()) << name;
    }
    AutoString none(SearchProgramOnPath(Text("nosuchprogramanywhere")));
    EXPECT_EQ(Str(none), "");
    SetEnvironmentVariableA("PATH", std::string(oldPath, oldLength).c_str());
}

TEST_F(CommandExecutionTest, ConsoleProgramsGoThroughTheInterpreterWithTheWholeLineQuotedOnceMore) {
    MakeAmpersandProgram();
    const Prepared keepOpen = Prepare(kAmpersandProgram, "\"a b\" c", kRunProgram, true);
    ASSERT_EQ(keepOpen.refusal, 0);
    EXPECT_STRCASEEQ(Str(AutoString(GetNamePart(Text(keepOpen.program)))).c_str(), "cmd.exe") << keepOpen.program;
    ExpectInterpreterLine(keepOpen.arguments, "/S /K ", kAmpersandProgram, " \"a b\" c");
    const Prepared closing = Prepare(kAmpersandProgram, "", kRunProgram, false);
    ExpectInterpreterLine(closing.arguments, "/S /C ", kAmpersandProgram, "");
}

TEST_F(CommandExecutionTest, WindowedProgramsStartDirectlyWithTheArgumentsAsTyped) {
    const std::string program = kToolsDirectory + "\\window&echo.exe";
    CopyProgram("arg_echo_window.exe", program);
    // The '&' in the name and the '|' in the arguments need no treatment because no interpreter
    // reads them. Asking to keep the window open changes nothing for a windowed program.
    const Prepared prepared = Prepare(program, "\"a b\" c|d", kRunProgram, true);
    ASSERT_EQ(prepared.refusal, 0);
    EXPECT_EQ(prepared.program, program);
    EXPECT_EQ(prepared.arguments, "\"a b\" c|d");
}

TEST_F(CommandExecutionTest, InternalCommandsGoThroughTheInterpreterAsTyped) {
    // The '>' has to reach the interpreter unchanged, since there it is the redirection and not
    // part of an argument.
    const Prepared prepared = Prepare("echo", "x> W:\\out.txt", kRunInternalCommand, false);
    ASSERT_EQ(prepared.refusal, 0);
    EXPECT_STRCASEEQ(Str(AutoString(GetNamePart(Text(prepared.program)))).c_str(), "cmd.exe");
    EXPECT_EQ(prepared.arguments, "/S /C \"echo x> W:\\out.txt\"");
}

TEST_F(CommandExecutionTest, DosProgramsGoThroughTheInterpreterWithShortFormsOfTheirPaths) {
    // An MZ header whose new-header offset leads to no PE or NE signature.
    std::string stub(64, '\0');
    // The offset stored at the end of the 64-byte header stays zero and so points back to these
    // two letters, which are neither of the newer signatures.
    stub[0] = 'M';
    stub[1] = 'Z';
    const std::string program = kScratch + "\\oldtool.exe";
    WriteHostFile(program, stub);
    const std::string longName = kScratch + "\\A long file name.text";
    WriteHostFile(longName, "x");
    const Prepared prepared = Prepare(program, "/q \"" + longName + "\"", kRunProgram, false);
    ASSERT_EQ(prepared.refusal, 0);
    EXPECT_STRCASEEQ(Str(AutoString(GetNamePart(Text(prepared.program)))).c_str(), "cmd.exe");
    char shortForm[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(longName.c_str(), shortForm, sizeof shortForm), 0u);
    // A drive that keeps no short names returns the long one, and the comparison below would then
    // prove nothing.
    ASSERT_STRNE(shortForm, longName.c_str()) << "the drive keeps no short names";
    // The long name was typed in quotation marks because of its blanks; its short form has none,
    // so the marks are expected to be gone.
    ExpectInterpreterLine(prepared.arguments, "/S /C ", program, " /q " + std::string(shortForm));
}

TEST_F(CommandExecutionTest, AnArgumentInsideAnArchiveBecomesItsLocalCopyInQuotes) {
    const std::string member = "V:\\zip-legacy\\shrink.zip:\\FIRST.TXT";
    const std::string program = kScratch + "\\window.exe";
    CopyProgram("arg_echo_window.exe", program);
    const Prepared prepared = Prepare(program, "before " + member + " after", kRunProgram, false);
    ASSERT_EQ(prepared.refusal, 0);
    // The 8 is the length of the word before, one blank and the opening quotation mark. The path
    // of the copy starts at position 8 and runs to the next quotation mark.
    ASSERT_EQ(prepared.arguments.compare(0, 8, "before \""), 0) << prepared.arguments;
    const size_t closing = prepared.arguments.find('"', 8);
    ASSERT_NE(closing, std::string::npos) << prepared.arguments;
    const std::string copy = prepared.arguments.substr(8, closing - 8);
    EXPECT_EQ(prepared.arguments.substr(closing), "\" after");
    EXPECT_EQ(Upper(copy.substr(0, kTemporary.size())), Upper(kTemporary)) << copy;
    EXPECT_TRUE(HostFileExists(copy)) << copy;
}

TEST_F(CommandExecutionTest, AProgramInsideAnArchiveStartsFromItsLocalCopy) {
    const std::string zip = kScratch + "\\tools.zip";
    // The archive holds the windowed echo program, which starts directly, so the prepared program
    // is the local copy itself and not the interpreter.
    WriteHostFile(zip, StoredZip({{"inner.exe", ReadHostFile(BuildDirectory() + "\\arg_echo_window.exe")}}));
    const Prepared prepared = Prepare(zip + ":\\inner.exe", "a", kRunProgram, false);
    ASSERT_EQ(prepared.refusal, 0);
    EXPECT_EQ(Upper(prepared.program.substr(0, kTemporary.size())), Upper(kTemporary)) << prepared.program;
    EXPECT_EQ(prepared.arguments, "a");
    const Text programText(zip + ":\\inner.exe"), argumentText("from the archive");
    const ProgramRun run = {programText, argumentText, kRunProgram, false, true};
    ASSERT_EQ(StartLineProgram(nullptr, run), 0);
    ASSERT_TRUE(WaitForProgramEnded());
    EXPECT_EQ(ReadEcho().arguments, (std::vector<std::string>{"from", "the", "archive"}));
}

TEST_F(CommandExecutionTest, AProgramLeftInsideAnArchiveIsNotStarted) {
    const std::string damaged = kScratch + "\\damaged.zip";
    // Nothing can be unpacked from this file, so the path still points inside an archive after the
    // attempt, and the start is refused with a message of its own.
    WriteHostFile(damaged, "no archive at all");
    EXPECT_EQ(Prepare(damaged + ":\\inner.exe", "", kRunProgram, false).refusal, kTextInsideArchive);
}

TEST_F(CommandExecutionTest, EachDrivesDirectoryTravelsAsTheInterpretersVariable) {
    // The order matters: V: is visited first and stays at its root, then the directory on W:
    // becomes the current one.
    SetCommandDirectory(nullptr, Text("V:"));
    SetCommandDirectory(nullptr, Text(kTemporary));
    // Planted so that the last check proves the variable is removed during preparation and was not
    // merely missing from the start.
    SetEnvironmentVariableA("=V:", "V:\\stale");
    ASSERT_EQ(Prepare("dir", "", kRunInternalCommand, false).refusal, 0);
    char value[MAX_PATH];
    // The interpreter reads the current directory of each drive from variables named with a
    // leading equals sign. Preparing a line sets them in this process, from which a started
    // program inherits them.
    const DWORD length = GetEnvironmentVariableA("=W:", value, sizeof value);
    EXPECT_EQ(std::string(value, length), kTemporary);
    // A drive still at its root has no variable.
    EXPECT_EQ(GetEnvironmentVariableA("=V:", value, sizeof value), 0u);
}

TEST_F(CommandExecutionTest, TheWindows95BranchRunsThePifFileAndTellsItWhetherToClose) {
    g_Platform.windows95 = true;
    g_Platform.velwin95[kSetPifCloseSlot] = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(RecordPifClose));
    const struct {
        bool keepOpen;
        const char* pif;
        int closeOnExit;
    } kCases[] = {{true, "\\CMDSHOW.PIF", 0}, {false, "\\CMDCLOSE.PIF", 1}};
    for (const auto& c : kCases) {
        // Cleared for each case, otherwise the values recorded in the first round could satisfy
        // the second.
        g_PifClose = {};
        const Prepared prepared = Prepare("dir", "/w", kRunInternalCommand, c.keepOpen);
        ASSERT_EQ(prepared.refusal, 0);
        EXPECT_EQ(prepared.program, kProgramDirectory + c.pif);
        // The switch is /C in both cases. Whether the window stays open is decided by the choice
        // of PIF file and the closeOnExit value, 0 for keeping it and 1 for closing it.
        EXPECT_EQ(prepared.arguments, "/C dir /w");
        EXPECT_EQ(g_PifClose.path, kProgramDirectory + c.pif);
        EXPECT_EQ(g_PifClose.closeOnExit, c.closeOnExit);
    }
}

TEST_F(CommandExecutionTest, ArgumentsReachAProgramStartedThroughTheInterpreterExactly) {
    MakeAmpersandProgram();
    // Each quoted argument holds a character the interpreter acts on when it stands outside
    // quotation marks. They arrive unharmed only if the quoting added around the line leaves the
    // inner pairs balanced.
    const Text programText(kAmpersandProgram), argumentText("\"a b\" \"c&d\" \"e^f\" \"(g)\" plain");
    const ProgramRun run = {programText, argumentText, kRunProgram, false, true};
    ASSERT_EQ(StartLineProgram(nullptr, run), 0);
    ASSERT_TRUE(WaitForProgramEnded());
    const Echo echo = ReadEcho();
    ASSERT_TRUE(echo.ended) << ReadHostFile(kEchoFile);
    EXPECT_EQ(echo.arguments, (std::vector<std::string>{"a b", "c&d", "e^f", "(g)", "plain"}));
    EXPECT_STRCASEEQ(echo.directory.c_str(), kScratch.c_str());
    EXPECT_FALSE(HostFileExists(kMarkLeftBehind)) << "a second command ran";
}

TEST_F(CommandExecutionTest, TypedLinesFindProgramsByCuttingAtBlanksShortestFirst) {
    MakeAmpersandProgram();
    const std::string twoWords = kScratch + "\\Two Words";
    ASSERT_TRUE(CreateDirectoryA(twoWords.c_str(), nullptr));
    CopyProgram("arg_echo_window.exe", twoWords + "\\prog.exe");
    // The cut after Two finds no program, so the next one, Two Words\prog, is tried and finds
    // prog.exe; one is left as the argument.
    ASSERT_EQ(RunTypedToEnd("Two Words\\prog one"), 0);
    EXPECT_EQ(ReadEcho().arguments, std::vector<std::string>{"one"});
    DeleteFileA(kEchoFile.c_str());
    // Now the shortest cut does find a program, so the same line starts Two.exe and the remainder
    // becomes its arguments.
    CopyProgram("arg_echo_window.exe", kScratch + "\\Two.exe");
    ASSERT_EQ(RunTypedToEnd("Two Words\\prog one"), 0);
    EXPECT_EQ(ReadEcho().arguments, (std::vector<std::string>{"Words\\prog", "one"}));
    DeleteFileA(kEchoFile.c_str());
    ASSERT_EQ(RunTypedToEnd("My Tools (x)\\x&mark \"1 2\""), 0);
    EXPECT_EQ(ReadEcho().arguments, std::vector<std::string>{"1 2"});
    EXPECT_FALSE(HostFileExists(kMarkLeftBehind)) << "a second command ran";
}

TEST_F(CommandExecutionTest, ABatchFileHandsItsParametersOnExactly) {
    MakeAmpersandProgram();
    // %~dp0 is the batch file's own directory with its closing backslash, so the program is found
    // from any working directory. %* passes the parameters on with the quotation marks they were
    // typed in.
    WriteHostFile(kToolsDirectory + "\\pass on.bat", "@\"%~dp0x&mark.exe\" %*\r\n");
    ASSERT_EQ(RunTypedToEnd("\"My Tools (x)\\pass on\" \"a b\" \"c&d\" \"(e)\""), 0);
    EXPECT_EQ(ReadEcho().arguments, (std::vector<std::string>{"a b", "c&d", "(e)"}));
    EXPECT_FALSE(HostFileExists(kMarkLeftBehind)) << "a second command ran";
}

TEST_F(CommandExecutionTest, AnInternalCommandWritesItsFileThroughTheInterpreter) {
    const std::string written = kScratch + "\\out.txt";
    ASSERT_EQ(RunTypedToEnd("echo x> " + written), 0);
    // Only the first character is compared, so the line end written by echo does not matter.
    EXPECT_EQ(ReadHostFile(written).substr(0, 1), "x");
}

TEST_F(CommandExecutionTest, ChangingTheDirectoryMovesWhereTheNextProgramRuns) {
    MakeAmpersandProgram();
    const std::string sub = kScratch + "\\sub";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    // Called directly and not through RunTypedToEnd, because cd returns 0 without starting a
    // program and no message would follow.
    EXPECT_EQ(ExecuteTypedLine(nullptr, Text("cd sub"), kEnterKeepOpen), 0);
    EXPECT_STRCASEEQ(Str(CurrentCommandDirectory()).c_str(), sub.c_str());
    // The leading .. is resolved from the directory set by the cd line above, so the program is
    // found only if that change took effect.
    ASSERT_EQ(RunTypedToEnd("\"..\\My Tools (x)\\x&mark\" one"), 0);
    const Echo echo = ReadEcho();
    EXPECT_EQ(echo.arguments, std::vector<std::string>{"one"});
    EXPECT_STRCASEEQ(echo.directory.c_str(), sub.c_str());
    // Velwin itself holds no directory the user may want to remove.
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_STRCASEEQ(current, kProgramDirectory.c_str());
    EXPECT_EQ(ExecuteTypedLine(nullptr, Text("cd.."), kEnterKeepOpen), 0);
    EXPECT_STRCASEEQ(Str(CurrentCommandDirectory()).c_str(), kScratch.c_str());
    // A directory typed alone becomes current; an empty line keeps it.
    EXPECT_EQ(ExecuteTypedLine(nullptr, Text("sub"), kEnterKeepOpen), 0);
    EXPECT_STRCASEEQ(Str(CurrentCommandDirectory()).c_str(), sub.c_str());
    EXPECT_EQ(ExecuteTypedLine(nullptr, Text("  "), kEnterKeepOpen), 0);
    EXPECT_STRCASEEQ(Str(CurrentCommandDirectory()).c_str(), sub.c_str());
    // The lines as typed are the history; the empty one is not.
    ASSERT_GE(CommandHistoryCount(), 1);
    EXPECT_EQ(Str(CommandHistoryLine(CommandHistoryCount() - 1)), "sub");
}

TEST_F(CommandExecutionTest, FaultyLinesLeaveTheirMessageInTheTitle) {
    WriteHostFile(kScratch + "\\plain.txt", "x");
    // A quotation mark that is never closed and text directly after a closing one give the same
    // message. A file and a missing name are likewise not told apart by cd.
    const struct {
        const char* line;
        int32_t title;
    } kCases[] = {
        {"\"My Tools (x)\\x&mark", kTextMissingQuote},
        {"cd \"My Tools (x)\"x", kTextMissingQuote},
        {"cd plain.txt", kTextNotDirectory},
        {"cd nosuchdirectory", kTextNotDirectory},
        {"nosuchprogramanywhere a b", kTextNoProgram},
    };
    for (const auto& c : kCases) EXPECT_EQ(ExecuteTypedLine(nullptr, Text(c.line), kEnterKeepOpen), c.title) << c.line;
    // None of the failed lines may have moved the current directory, not even the cd lines.
    EXPECT_STRCASEEQ(Str(CurrentCommandDirectory()).c_str(), kScratch.c_str());
}

struct WindowLine {
    std::string line;
    int32_t enterValue;
    // Set as the task's last step. The struct lives on the test's stack and the task writes to it,
    // so the test has to wait for this before it goes on.
    bool done;
};

void OpenWindowTask(void*) {
    const Text path(kScratch), title("Line");
    const CommandOperands operands = {kCommandLine, path, kPathIsDirectory, SharedEmptyText(), nullptr, title, 9027};
    OpenCommandWindow(operands);
}

// Enter on the open window's line, as its edit field reports it: the
// handler holds the window's lock.
void EnterLineTask(void* argument) {
    // The window is looked up by its id a second time before unlocking, because executing the line
    // may close it and leave the pointer open invalid. The lock result is compared too, since the
    // window may have gone before the lock was granted. Without a window the line is skipped, but
    // done is still set so that the waiting test can continue.
    auto* run = static_cast<WindowLine*>(argument);
    CommandWindow* open = FindCommandWindow();
    const WindowSerialId id = open ? open->GetId() : kNoWindow;
    if (open && LockWindowBySerial(id) == open) {
        open->SetLine(Text(run->line), -1);
        EXPECT_EQ(ExecuteCommandLine(*open, run->enterValue), kLineHandled);
        if (FindWindowBySerial(id) == open) UnlockWindowBySerial(id);
    }
    run->done = true;
}

TEST_F(CommandExecutionTest, TheWindowShowsWhyALineFailedAndClosesOnceAProgramStarted) {
    CreateTask(OpenWindowTask, nullptr, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([] { return FindCommandWindow() != nullptr; }));
    WindowLine missing = {"nosuchprogramanywhere", kEnterKeepOpen, false};
    CreateTask(EnterLineTask, &missing, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([&] { return missing.done; }));
    ASSERT_NE(FindCommandWindow(), nullptr);
    EXPECT_EQ(Str(FindCommandWindow()->GetTitle()), Str(GetText(kTextNoProgram)));
    const std::string program = kScratch + "\\window.exe";
    CopyProgram("arg_echo_window.exe", program);
    // The first word finds window.exe in the scratch directory and the other three become its
    // arguments.
    WindowLine start = {"window from the window", kEnterCloseWatched, false};
    CreateTask(EnterLineTask, &start, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([&] { return start.done && FindCommandWindow() == nullptr; }));
    ASSERT_TRUE(WaitForProgramEnded());
    EXPECT_EQ(ReadEcho().arguments, (std::vector<std::string>{"from", "the", "window"}));
}

TEST_F(CommandExecutionTest, ASixtyFirstProgramStartsButIsNotWatched) {
    std::vector<HANDLE> stand_ins;
    // Counting from 1 gives kWatchTableSize - 1 entries, the number at which the watcher takes no
    // further program. Events stand in for processes because the watcher only waits for a handle
    // to be signalled.
    for (int32_t i = 1; i < kWatchTableSize; ++i) {
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE watched;
        // The watcher gets a handle of its own, separate from the one the test needs for SetEvent
        // and closes at the end.
        DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &watched, 0, FALSE, DUPLICATE_SAME_ACCESS);
        stand_ins.push_back(event);
        WatchProcess(watched);
    }
    ASSERT_EQ(WatchedProcessCount(), kWatchTableSize - 1);
    const std::string program = kScratch + "\\window.exe";
    CopyProgram("arg_echo_window.exe", program);
    const Text programText(program), argumentText("sixty-first");
    const ProgramRun run = {programText, argumentText, kRunProgram, false, true};
    ASSERT_EQ(StartLineProgram(nullptr, run), 0);
    // The echo file has to be polled here: an unwatched program sends no message when it ends.
    ASSERT_TRUE(WaitUntil([] { return ReadEcho().ended; }));
    EXPECT_EQ(ReadEcho().arguments, std::vector<std::string>{"sixty-first"});
    EXPECT_EQ(WatchedProcessCount(), kWatchTableSize - 1);
    // One signalled entry counts as one ended program, so a single message arrives and the count
    // drops by one.
    SetEvent(stand_ins[7]);
    ASSERT_TRUE(WaitForProgramEnded());
    EXPECT_EQ(WatchedProcessCount(), kWatchTableSize - 2);
    for (HANDLE event : stand_ins) CloseHandle(event);
}

TEST_F(CommandExecutionTest, ShutdownWithProgramsRunningEndsTheWatcherWithoutMessages) {
    const std::string program = kScratch + "\\window.exe";
    CopyProgram("arg_echo_window.exe", program);
    const char kReleaseName[] = "exec_test_release";
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, kReleaseName);
    // Programs inherit the environment when they start, so the variable must be set before both
    // starts and can be deleted right after them. Each program then stays alive until the event is
    // set, which guarantees that both are running when the watcher stops.
    SetEnvironmentVariableA("ARG_ECHO_WAIT", kReleaseName);
    for (const char* name : {"first", "second"}) {
        const Text programText(program), argumentText(name);
        const ProgramRun run = {programText, argumentText, kRunProgram, false, true};
        ASSERT_EQ(StartLineProgram(nullptr, run), 0);
    }
    SetEnvironmentVariableA("ARG_ECHO_WAIT", nullptr);
    EXPECT_EQ(WatchedProcessCount(), 2);
    StopProcessWatcher();
    EXPECT_EQ(WatchedProcessCount(), 0);
    SetEvent(release);
    ASSERT_TRUE(WaitUntil([] { return ReadEcho().released == 2; })) << ReadHostFile(kEchoFile);
    // A table made anew after the shutdown watches again; its one message is
    // the only one.
    HANDLE later = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // The event was created already signalled, so the new watcher reports it without delay. The
    // test does not close this handle after passing it on.
    WatchProcess(later);
    ASSERT_TRUE(WaitForProgramEnded());
    // A message from either of the two earlier programs would still be in the queue, as nothing
    // before took one out, and would show up here as a second one.
    EXPECT_FALSE(ProgramEndedWaiting());
    CloseHandle(release);
}

}  // namespace
