/*
 * Turns a typed line into a directory change or a started process. ExecuteTypedLine expands the
 * environment variables, records the line as typed and branches: a change-directory command goes
 * to RunChangeDirectory, another internal command straight to StartLineProgram, and the rest to
 * RunProgramLine, which works out where the program name ends. StartLineProgram lets
 * PrepareProgramStart settle the program, arguments and interpreter, then hides the window, starts
 * the program and closes the window. Refusals travel back as the id of the title text, 0 meaning
 * success. Lookups and starts can outlive the window, so its pointer passes through StillOpen
 * again afterwards.
 */
#include "app/cmdline/command_execution.h"

#include <shellapi.h>

#include "app/cmdline/command_history.h"
#include "app/cmdline/command_state.h"
#include "app/cmdline/command_window.h"
#include "app/cmdline/internal_commands.h"
#include "app/cmdline/interpreter_line.h"
#include "app/cmdline/process_watcher.h"
#include "app/programs/command_path_text.h"
#include "app/programs/program_lookup.h"
#include "app/programs/shell_start.h"
#include "app/startup/platform_binding.h"
#include "app/startup/program_paths.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/file_name_string.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"

namespace {

constexpr int kTextBlank = 23;
constexpr int kTextEnvironmentPrefix = 24;
constexpr int kTextDot = 95;
constexpr int kTextInterpreter = 1266;
constexpr int kTextUnreachable = 1433;
constexpr int kTextMissingQuote = 1440;
constexpr int kTextNotDirectory = 1441;
constexpr int kTextNoProgram = 1442;
constexpr int kTextInsideArchive = 1443;
constexpr int kTextKeepOpenPif = 1447;
constexpr int kTextClosePif = 1448;
constexpr int kTextStartFailed = 1449;

constexpr int kSetPifCloseSlot = 8;  // in kVelwin95FunctionNames
typedef int (*SetPifCloseFunction)(const char* pifPath, int closeOnExit);

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr char kDriveColon = ':';
constexpr char kBackslash = '\\';
// "X:" alone: a drive root before a directory was chosen.
constexpr int32_t kDriveOnlyLength = 2;
// The interpreter when COMSPEC names none.
constexpr char kDefaultInterpreter[] = "cmd.exe";

bool OnNtFamily() { return !g_Platform.windows95; }

// The window as it is after a switch point: null once it was closed
// meanwhile (the user may close it while a path is looked up or a program
// starts).
CommandWindow* StillOpen(CommandWindow* window) { return window && FindCommandWindow() == window ? window : nullptr; }

// The id comes back even when the window is gone, so a caller can show and report a refusal in one
// return statement.
int32_t ShowTitle(CommandWindow* window, int32_t textId) {
    if (CommandWindow* open = StillOpen(window)) open->ShowTitleText(textId);
    return textId;
}

[[nodiscard]] RcString TrimmedCopy(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    TrimBlanks(copy);
    return copy;
}

[[nodiscard]] RcString RestOfLine(const RcString& line, int32_t from) {
    return TrimmedCopy(AutoString(line.Mid(from, line.GetLength() - from)));
}

// A path that lies inside an archive: more than the drive before its last ':'.
bool IsInsideContainer(const RcString& path) {
    AutoString container(GetContainerPart(path));
    return container->GetLength() > kDriveOnlyLength;
}

// A directory for lpDirectory: a bare drive gets its backslash. A new string.
[[nodiscard]] RcString DirectoryForStart(const RcString& directory) {
    // Windows reads a bare "C:" as the current directory of that drive, not as its root.
    if (directory.GetLength() == kDriveOnlyLength) return ConcatStrCStr(directory, "\\");
    RcString copy;
    copy.InitCopy(directory);
    return copy;
}

void SetProcessDirectory(const RcString& directory) {
    AutoString usable(DirectoryForStart(directory));
    SetCurrentDirectoryA(usable->CStr());
}

// Makes the directory the window's current one when it is a directory:
// 0, or the title text id of the refusal.
int32_t ChangeToDirectory(CommandWindow* window, const RcString& typedPath) {
    // The order matters: the typed text is joined to a drive's directory, then checked and
    // normalised, and only then cut back to the directory that holds an archive. An invalid path
    // comes out empty and counts as missing without a look at the disk.
    AutoString resolved(ResolveCommandPath(typedPath));
    AutoString normal(NormalizeValidPath(resolved));
    normal.Reset(OutsideArchives(normal));
    const int32_t kind = normal->IsEmpty() ? kPathMissing : GetPathKind(normal);
    if (kind == kPathUnreachable) return ShowTitle(window, kTextUnreachable);
    if (kind != kPathDirectory) return ShowTitle(window, kTextNotDirectory);
    // The user may have closed the window during GetPathKind. The directory still changes then, as
    // SetCommandDirectory accepts a null window.
    window = StillOpen(window);
    if (window) window->ClearLine();
    SetCommandDirectory(window, normal);
    return 0;
}

// The argument of a change-directory command, without its enclosing
// quotation marks; false when the closing one is missing or not last.
bool UnquoteDirectoryArgument(const RcString& argument, RcString* path) {
    const int32_t length = argument.GetLength();
    if (length == 0 || argument.CStr()[0] != kQuote) {
        path->InitCopy(argument);
        return true;
    }
    // The search from index 1 skips the opening mark. For "a b" with its marks the length is 5 and
    // closing is 4, so the three characters from index 1 are the path. Text after the closing mark
    // makes the argument fail.
    const int32_t closing = argument.Find(1, kQuote);
    if (closing != length - 1) return false;
    *path = argument.Mid(1, length - 2);
    return true;
}

int32_t RunChangeDirectory(CommandWindow* window, const RcString& line, int32_t nameLength) {
    AutoString argument(RestOfLine(line, nameLength));
    // A bare RcString that is filled only on success; owned then takes it over and releases it.
    RcString path;
    if (!UnquoteDirectoryArgument(argument, &path)) return ShowTitle(window, kTextMissingQuote);
    AutoString owned(path);
    return ChangeToDirectory(window, owned);
}

// The places where a program line may be cut: every blank from
// firstPossible on, then the end of the line.
int32_t NextCut(const RcString& line, int32_t previousCut, int32_t firstPossible) {
    const int32_t length = line.GetLength();
    // A cut at the end of the line is the last one. The first call passes -1, so even an empty
    // line yields one cut, at 0, before -1 ends the caller's loop.
    if (previousCut >= length) return -1;
    // With firstPossible 0, the line my tool.exe x gives the cuts 2, 11 and 13.
    int32_t position = previousCut < firstPossible ? firstPossible : previousCut + 1;
    while (position < length && line.CStr()[position] != kBlank) ++position;
    return position < length ? position : length;
}

int32_t RunFoundProgram(CommandWindow* window, const RcString& program, const RcString& line, int32_t cut,
                        const EnterChoice& choice) {
    AutoString arguments(RestOfLine(line, cut));
    const ProgramRun run = {program, arguments, kRunProgram, choice.keepOpen, choice.watch};
    return StartLineProgram(window, run);
}

// A line that names no internal command: a program found relative to the
// per-drive directories, a directory, or a program on the search path.
int32_t RunProgramLine(CommandWindow* window, const RcString& expanded, const EnterChoice& choice) {
    AutoString line;
    line->Assign(expanded);
    // For a quoted start the marks are dropped and the cuts begin where the closing mark stood. In
    // "a b" c the closing mark is at 4, the line becomes a b plus the rest, and firstCut is 3, so
    // the blank inside the name at index 1 is not a cut.
    int32_t firstCut = 0;
    if (expanded.GetLength() > 0 && expanded.CStr()[0] == kQuote) {
        const int32_t closing = expanded.Find(1, kQuote);
        if (closing < 0) return ShowTitle(window, kTextMissingQuote);
        line.Reset(expanded.Mid(1, closing - 1));
        if (closing + 1 < expanded.GetLength()) {
            AppendStr(line.Get(), GetText(kTextBlank));
            AppendOwned(line.Get(), expanded.Mid(closing + 1, expanded.GetLength() - closing - 1));
        }
        firstCut = closing - 1;
    }
    bool unreachable = false;
    // The shortest prefix is tried first and the first program found wins; what follows the cut
    // becomes its arguments. This is how an unquoted path with blanks is still found.
    for (int32_t cut = NextCut(line, -1, firstCut); cut >= 0; cut = NextCut(line, cut, firstCut)) {
        AutoString prefix(line->Mid(0, cut));
        AutoString resolved(ResolveCommandPath(prefix));
        AutoString candidate(NormalizeValidPath(resolved));
        if (candidate->IsEmpty()) continue;
        // On success candidate itself is replaced by the file found, extension included, and that
        // is what gets started.
        const int32_t found = FindExecutableFile(&candidate.Get());
        if (found == kExecutableUnreachable) {
            // An unreachable place ends only this loop. The search path still gets its turn, and
            // the unreachable text is shown only if that finds nothing either.
            unreachable = true;
            break;
        }
        if (found == kExecutableFound) return RunFoundProgram(window, candidate, line, cut, choice);
        // A directory counts only when it is the whole line. With more text behind it the loop
        // goes on, since a longer prefix may still name a program.
        if (found == kExecutableIsDirectory && cut == line->GetLength()) return ChangeToDirectory(window, prefix);
    }
    // The search path comes second, so a program found from the drive directories takes precedence
    // over one of the same name on the path.
    for (int32_t cut = NextCut(line, -1, firstCut); cut >= 0; cut = NextCut(line, cut, firstCut)) {
        AutoString prefix(line->Mid(0, cut));
        if (!IsValidLongName(prefix->CStr(), prefix->GetLength())) continue;
        AutoString program(SearchProgramOnPath(prefix));
        if (!program->IsEmpty()) return RunFoundProgram(window, program, line, cut, choice);
    }
    return ShowTitle(window, unreachable ? kTextUnreachable : kTextNoProgram);
}

// The per-drive directories as the interpreter's "=X:" variables, and the
// current drive's directory as the process's current directory.
void PassDriveDirectories() {
    // This changes the environment of the running process itself, from which the started program
    // gets its copy. A drive still at its root, such as "D:", has its variable deleted by the null
    // value, so that no earlier directory lingers; "D:\src" is written in full.
    for (int32_t drive = 0; drive < kDriveCount; ++drive) {
        char letter[] = {static_cast<char>('A' + drive), kDriveColon, '\0'};
        AutoString name(ConcatStrCStr(GetText(kTextEnvironmentPrefix), letter));
        const RcString& directory = g_DriveDirectories[drive];
        if (directory.GetLength() <= kDriveOnlyLength) {
            SetEnvironmentVariableA(name->CStr(), nullptr);
        } else {
            SetEnvironmentVariableA(name->CStr(), directory.CStr());
        }
    }
    // Empty while the state is not loaded; the process directory then stays as it is.
    const RcString& current = CurrentCommandDirectory();
    if (!current.IsEmpty()) SetProcessDirectory(current);
}

StartDecision DecideStart(const ProgramRun& run) {
    // An internal command has no file whose type could be asked for, so its decision is fixed.
    if (run.mode == kRunInternalCommand) return {true, false};
    // The shell answers 0 for a file that is not an executable, a batch file for example. Those
    // are decided by the configured interpreter and the program's name instead.
    const DWORD_PTR exeType = SHGetFileInfoA(run.program.CStr(), 0, nullptr, 0, SHGFI_EXETYPE);
    if (exeType != 0) return DecideStartByExeType(static_cast<uint32_t>(exeType));
    AutoString interpreter(ExpandEnvironmentText(GetText(kTextInterpreter)));
    return {BatchNeedsOldInterpreter(interpreter, run.program), false};
}

struct TokenRewrite {
    bool dosStyle;
};

// Files inside archives become their local copies; a DOS-style program
// gets the short form of each path.
bool ReplaceArgumentToken(const RcString& token, RcString* replacement, void* context) {
    const TokenRewrite& rewrite = *static_cast<const TokenRewrite*>(context);
    RcString candidate;
    candidate.InitCopy(token);
    // Either step is enough to count as a replacement. The short form is made from the local copy
    // when there is one, hence this order, and a short form equal to the token changes nothing.
    bool replaced = ResolveContainerProgram(&candidate) == 1;
    if (rewrite.dosStyle && ToShortPath(&candidate, true) && !candidate.Equals(token)) replaced = true;
    if (!replaced) {
        // On false the caller gets no string, so the copy has to be released here; on true its
        // ownership passes on through replacement.
        candidate.Release();
        return false;
    }
    *replacement = candidate;
    return true;
}

// The interpreter's program and arguments for running target.
void ThroughInterpreter(const RcString& target, const RcString& arguments, bool keepOpen, PreparedStart* start) {
    if (OnNtFamily()) {
        AutoString interpreter(ExpandEnvironmentText(GetText(kTextInterpreter)));
        // A variable that is not defined stays in the text with its percent signs, so a remaining
        // '%' means that no interpreter was named.
        if (interpreter->IsEmpty() || interpreter->Find(0, '%') >= 0) interpreter->AssignCStr(kDefaultInterpreter);
        start->program = interpreter.Detach();
        start->arguments = BuildNtInterpreterArguments(target, arguments, keepOpen);
        return;
    }
    start->arguments = BuildPifInterpreterArguments(target, arguments);
    start->program = ConcatStr(ProgramDirectory, GetText(keepOpen ? kTextKeepOpenPif : kTextClosePif));
    // The slot may be null when the function is not bound; the PIF is then started with the close
    // setting it already has. The setting is the reverse of keepOpen and must be made before the
    // start.
    FARPROC bound = g_Platform.velwin95[kSetPifCloseSlot];
    if (bound) {
        reinterpret_cast<SetPifCloseFunction>(reinterpret_cast<void*>(bound))(start->program.CStr(), !keepOpen);
    }
}

// ShellExecuteEx of the prepared start, in the current drive's directory;
// Velwin's own current directory goes back to the program directory, so it
// never holds a directory the user may want to remove.
bool ShellStartPrepared(const PreparedStart& prepared, CommandWindow* window, HANDLE* process) {
    AutoString directory(DirectoryForStart(CurrentCommandDirectory()));
    ShellStart start = {};
    start.file = prepared.program.CStr();
    start.parameters = prepared.arguments.CStr();
    start.directory = directory->CStr();
    start.showCommand = SW_SHOWNORMAL;
    const bool started = StartWithShell(start, window);
    // PassDriveDirectories has moved the process to the command directory. The return happens
    // after a failed start as well, and only after the shell call is over.
    if (!ProgramDirectory.IsEmpty()) SetProcessDirectory(ProgramDirectory);
    *process = start.process;
    return started;
}

}  // namespace

EnterChoice ChooseForEnter(int32_t enterValue, int32_t settingsWord8) {
    // Value 5 gives keepOpen and watch, 6 gives watch alone, and an unlisted value gives neither.
    // The settings bits are applied afterwards: value 1 with bit 0x1 set yields keepOpen false.
    bool keepOpen = enterValue == kEnterKeepOpen || enterValue == kEnterKeepOpenWatched;
    bool watch = enterValue == kEnterKeepOpenWatched || enterValue == kEnterCloseWatched;
    if (settingsWord8 & kInvertKeepOpenBit) keepOpen = !keepOpen;
    if (settingsWord8 & kInvertWatchBit) watch = !watch;
    return {keepOpen, watch};
}

int32_t ExecuteTypedLine(CommandWindow* window, const RcString& typed, int32_t enterValue) {
    const EnterChoice choice = ChooseForEnter(enterValue, g_NumericSettings[8]);
    AutoString line(ExpandEnvironmentText(typed));
    TrimBlanks(line.Get());
    // The unexpanded text is recorded, so a recalled line expands its variables anew. This happens
    // before the line runs, so a line that is then refused is in the history too.
    if (!line->IsEmpty()) RecordCommandLine(typed);
    // One past the newest line, set again even when nothing was recorded.
    g_HistoryPosition = CommandHistoryCount();
    const InternalCommandMatch match = FindInternalCommand(line->CStr(), static_cast<size_t>(line->GetLength()));
    // The change-directory command is not sent to the interpreter: a child process could change
    // only its own directory.
    if (match.kind == kOtherInternalCommand) {
        AutoString name(line->Mid(0, match.length));
        AutoString arguments(RestOfLine(line, match.length));
        const ProgramRun run = {name, arguments, kRunInternalCommand, choice.keepOpen, choice.watch};
        return StartLineProgram(window, run);
    }
    if (match.kind == kChangeDirectoryCommand) return RunChangeDirectory(window, line, match.length);
    return RunProgramLine(window, line, choice);
}

int32_t ExecuteCommandLine(CommandWindow& window, int32_t enterValue) {
    AutoString typed(window.TypedText());
    ExecuteTypedLine(&window, typed, enterValue);
    return kLineHandled;
}

int32_t PrepareProgramStart(const ProgramRun& run, PreparedStart* start) {
    AutoString program;
    program->Assign(run.program);
    if (run.mode == kRunProgram) {
        // Afterwards program is either a plain path or still inside an archive because no local
        // copy could be had. The second case cannot be started and is refused.
        ResolveContainerProgram(&program.Get());
        if (IsInsideContainer(program)) return kTextInsideArchive;
    }
    const StartDecision decision = DecideStart(run);
    // Comes after the refusal, which therefore leaves the environment alone, and before the start,
    // because a new process gets its environment at creation.
    PassDriveDirectories();
    TokenRewrite rewrite = {decision.dosStyle};
    AutoString arguments(ReplaceArgumentTokens(run.arguments, ReplaceArgumentToken, &rewrite));
    if (!decision.throughInterpreter) {
        // Detach hands the strings to start, and the caller has to release them.
        start->program = program.Detach();
        start->arguments = arguments.Detach();
        return 0;
    }
    // Only a program is a path to shorten and quote; an internal command's name goes to the
    // interpreter as it is. Shortening comes first, as the quotation marks would no longer be part
    // of a valid path.
    if (run.mode == kRunProgram) {
        if (OnNtFamily()) ToShortPath(&program.Get(), true);
        program.Reset(QuoteForCommandLine(program));
    }
    ThroughInterpreter(program, arguments, run.keepOpen, start);
    return 0;
}

int32_t StartLineProgram(CommandWindow* window, const ProgramRun& run) {
    PreparedStart prepared;
    const int32_t refusal = PrepareProgramStart(run, &prepared);
    if (refusal != 0) return ShowTitle(window, refusal);
    // These two take over the prepared strings and release them on every way out, while prepared
    // goes on referring to them for the start. A refusal returns earlier, when prepared is still
    // unfilled.
    AutoString program(prepared.program);
    AutoString arguments(prepared.arguments);
    window = StillOpen(window);
    if (window) window->HideForStart();
    HANDLE process = nullptr;
    const bool started = ShellStartPrepared(prepared, window, &process);
    window = StillOpen(window);
    // The window was hidden before the start, so a failure has to bring it back before the title
    // text can be seen.
    if (!started) {
        if (window) window->ShowAfterFailedStart();
        return ShowTitle(window, kTextStartFailed);
    }
    if (window) window->RestoreTitle();
    // A successful start need not yield a process handle. An unwatched one is closed here, which
    // does not end the program; a watched one is left to WatchProcess.
    if (process) {
        if (run.watch) {
            WatchProcess(process);
        } else {
            CloseHandle(process);
        }
    }
    window = StillOpen(window);
    if (window) window->CloseAfterStart();
    return 0;
}

void RunCommandLineProgram(CommandWindow& window, const ProgramRun& run) { StartLineProgram(&window, run); }

int32_t FindExecutableFile(RcString* path) {
    const int32_t count = ProgramExtensionCount(OnNtFamily());
    // The order of the extensions decides between files that differ only in extension. The
    // caller's path changes only when a file is found.
    for (int32_t i = 0; i < count; ++i) {
        AutoString candidate(ConcatStrCStr(*path, ProgramExtension(i)));
        const int32_t kind = GetPathKind(candidate);
        if (kind == kPathFile) {
            path->Assign(candidate);
            return kExecutableFound;
        }
        if (kind == kPathUnreachable) return kExecutableUnreachable;
        // Only the first candidate may report a directory. A directory met with a later extension
        // is passed over and the search continues.
        if (i == 0 && kind == kPathDirectory) return kExecutableIsDirectory;
    }
    return kNoExecutable;
}

RcString SearchProgramOnPath(const RcString& name) {
    // A name without a dot skips extension 0, so it is looked up only with the later extensions.
    const int32_t first = name.Find(0, GetText(kTextDot)) >= 0 ? 0 : 1;
    const int32_t count = ProgramExtensionCount(OnNtFamily());
    for (int32_t i = first; i < count; ++i) {
        AutoString candidate(ConcatStrCStr(name, ProgramExtension(i)));
        // Each extension is looked up completely before the next, so its rank counts for more than
        // the place where a file lies.
        RcString found = FindProgramPath(candidate);
        if (!found.IsEmpty()) return found;
        found.Release();
    }
    RcString none;
    // The result is the caller's to release, so the shared empty text is copied instead of being
    // returned itself.
    none.InitCopy(SharedEmptyText());
    return none;
}

int32_t ResolveContainerProgram(RcString* path) {
    AutoString resolved(ResolveCommandPath(*path));
    AutoString normal(NormalizeValidPath(resolved));
    // Each return of 0 leaves path untouched, so callers can go on with the original.
    if (normal->IsEmpty() || !IsInsideContainer(normal)) return 0;
    FileSystem* fileSystem;
    {
        AutoString container(GetContainerPart(normal));
        fileSystem = OpenFileSystem(container, kCreateNever);
    }
    if (!fileSystem) {
        // A failed opening is an ordinary outcome here, so its task error is cleared and does not
        // turn up in a later operation.
        SetTaskError(kErrNone);
        return 0;
    }
    AutoString innerText(GetInnerPart(normal));
    FileNameString inner;
    // The name takes the case mode of the file system it is looked up in, so that has to be open
    // first.
    inner.Init(innerText, fileSystem->GetCaseMode());
    AutoString copy(fileSystem->GetLocalCopyPath(inner));
    inner.Release();
    SetTaskError(kErrNone);
    fileSystem->Lock();
    fileSystem->Release(1);
    if (copy->IsEmpty()) return 0;
    path->Assign(copy);
    return 1;
}
