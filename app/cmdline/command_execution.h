#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What Enter in the command-line window does with the line: the history,
// the directory commands, the interpreter's other commands, and programs
// found relative to the per-drive directories or on the search path.

class CommandWindow;

// The Enter values of the line's edit field.
constexpr int32_t kEnterKeepOpen = 1;          // Enter
constexpr int32_t kEnterClose = 4;             // Shift+Enter
constexpr int32_t kEnterKeepOpenWatched = 5;   // Alt+Enter
constexpr int32_t kEnterCloseWatched = 6;      // Shift+Alt+Enter
// What every executed line ends its event with.
constexpr int32_t kLineHandled = 3001;

constexpr int32_t kRunInternalCommand = 1;  // run by the command interpreter
constexpr int32_t kRunProgram = 2;

struct ProgramRun {
    RcString program;
    RcString arguments;
    int32_t mode;  // kRunInternalCommand or kRunProgram
    bool keepOpen;
    bool watch;
};

// Executes the window's line for one of the four Enter values; kLineHandled.
int32_t ExecuteCommandLine(CommandWindow& window, int32_t enterValue);
// Starts a program or an internal command for the window.
void RunCommandLineProgram(CommandWindow& window, const ProgramRun& run);

// Settings word 8 bits that invert the Enter values' choices.
constexpr int32_t kInvertKeepOpenBit = 0x1;
constexpr int32_t kInvertWatchBit = 0x2;
struct EnterChoice {
    bool keepOpen;
    bool watch;
};
EnterChoice ChooseForEnter(int32_t enterValue, int32_t settingsWord8);

// The steps of ExecuteCommandLine on a typed text; the window may be null.
// The text id the title shows afterwards, 0 when none.
int32_t ExecuteTypedLine(CommandWindow* window, const RcString& typed, int32_t enterValue);

// What RunCommandLineProgram hands to the shell.
struct PreparedStart {
    RcString program;
    RcString arguments;
};
// The program and arguments for a run, through the interpreter or not, with
// local copies and short forms in place: 0 with *start filled (new strings),
// or the title text id of the refusal.
int32_t PrepareProgramStart(const ProgramRun& run, PreparedStart* start);
// RunCommandLineProgram on a window that may be null: the title text id
// shown, 0 when the program started.
int32_t StartLineProgram(CommandWindow* window, const ProgramRun& run);

// FindExecutableFile results.
constexpr int32_t kNoExecutable = 0;
constexpr int32_t kExecutableFound = 1;
constexpr int32_t kExecutableIsDirectory = 2;
constexpr int32_t kExecutableUnreachable = 3;
// Tries path with each program extension; on kExecutableFound path holds
// the file found.
int32_t FindExecutableFile(RcString* path);
// The program found on the search path for a name, trying the extensions;
// a new string, empty when none.
[[nodiscard]] RcString SearchProgramOnPath(const RcString& name);
// A file inside an archive replaced by its local copy: 1 when replaced.
int32_t ResolveContainerProgram(RcString* path);
