// velfs: start-up of the program's layers, the global options and the
// command table. See README.md for the interface.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/cancel_request.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_layer.h"
#include "fs/native/temp_files.h"
#include "tools/velfs/velfs.h"

int VelfsWatch(const VelfsArgs& args);  // velfs_watch.cpp

const VelfsCommand kVelfsCommands[] = {
    {"ls", "rp:", 1, -1, "[-r] [-p PASSWORD] PATH...", VelfsList},
    {"cat", "p:", 1, -1, "[-p PASSWORD] FILE...", VelfsCat},
    {"cp", "rp:", 2, -1, "[-r] [-p PASSWORD] SOURCE... TARGET", VelfsCopy},
    {"mv", "p:", 2, -1, "[-p PASSWORD] SOURCE... TARGET", VelfsMove},
    {"rm", "r", 1, -1, "[-r] PATH...", VelfsRemove},
    {"mkdir", "p", 1, -1, "[-p] DIRECTORY...", VelfsMakeDirectory},
    {"rmdir", "", 1, -1, "DIRECTORY...", VelfsRemoveDirectory},
    {"drives", "", 0, 0, "", VelfsDrives},
    {"watch", "n:", 1, 2, "[-n REREADS] DRIVE: [SECONDS]", VelfsWatch},
    {"mkimg", "", 2, 2, "IMAGE SIZE", VelfsMakeImage},
    {"label", "", 1, 2, "PATH [TEXT]", VelfsLabel},
    {"format", "v", 2, 2, "[-v] DRIVE: SIZE", VelfsFormat},
    {"x", "p:", 2, 2, "[-p PASSWORD] ARCHIVE DEST", VelfsExtract},
    {"a", "p:", 2, -1, "[-p PASSWORD] ARCHIVE FILE...", VelfsAdd},
    {"t", "p:", 1, -1, "[-p PASSWORD] ARCHIVE...", VelfsTest},
    {"sfx", "", 1, 2, "[SOURCE] TARGET.EXE", VelfsSfx},
    {"span", "s:nl", 2, 2, "[-s CHOICE] [-n] [-l] SOURCE TARGET", VelfsSpan},
    {"join", "nl", 2, 2, "[-n] [-l] FIRSTPART TARGET", VelfsJoin},
    {nullptr, nullptr, 0, 0, nullptr, nullptr},
};

const VelfsCommand* FindVelfsCommand(const char* name) {
    for (const VelfsCommand* command = kVelfsCommands; command->name; ++command) {
        if (strcmp(command->name, name) == 0) return command;
    }
    return nullptr;
}

namespace {

void PrintUsage(bool toStandardOutput) {
    char line[256];
    const char* head =
        "usage: velfs [--answers FILE | --yes | --no] COMMAND [FLAGS] OPERANDS\n"
        "commands:";
    if (toStandardOutput) {
        VelfsWriteText(head);
        VelfsWriteText("\n");
    } else {
        VelfsError(head);
    }
    for (const VelfsCommand* command = kVelfsCommands; command->name; ++command) {
        // A command without operands shows its name alone.
        snprintf(line, sizeof line, *command->usage ? "  %s %s" : "  %s", command->name, command->usage);
        if (toStandardOutput) {
            VelfsWriteText(line);
            VelfsWriteText("\n");
        } else {
            VelfsError(line);
        }
    }
    VelfsFlush();
}

// 1 when the command takes the flag with a value ("p:" in its flags).
bool FlagTakesValue(const VelfsCommand& command, char flag) {
    const char* at = strchr(command.flags, flag);
    return at && at[1] == ':';
}

// Splits the command's arguments into flags and operands ("--" ends the
// flags). A flag that takes a value has it in the rest of its argument
// (-pSECRET) or in the next one (-p SECRET). 0 after a report when a flag
// is not the command's or its value is missing.
int ParseCommandArgs(const VelfsCommand& command, int argc, char** argv, VelfsArgs* args) {
    args->command = command.name;
    args->flags = 0;
    memset(args->values, 0, sizeof args->values);
    args->count = 0;
    args->operands = argv;
    bool flagsDone = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (!flagsDone && strcmp(arg, "--") == 0) {
            flagsDone = true;
            continue;
        }
        if (!flagsDone && arg[0] == '-' && arg[1] != 0) {
            for (const char* flag = arg + 1; *flag; ++flag) {
                if (*flag < 'a' || *flag > 'z' || *flag == ':' || !strchr(command.flags, *flag)) {
                    char text[64];
                    snprintf(text, sizeof text, "unknown flag -%c", *flag);
                    VelfsFail(command.name, nullptr, text, 0);
                    return 0;
                }
                args->flags |= 1u << (*flag - 'a');
                if (!FlagTakesValue(command, *flag)) continue;
                const char* value = flag[1] ? flag + 1 : i + 1 < argc ? argv[++i] : nullptr;
                if (!value) {
                    char text[64];
                    snprintf(text, sizeof text, "flag -%c needs a value", *flag);
                    VelfsFail(command.name, nullptr, text, 0);
                    return 0;
                }
                args->values[*flag - 'a'] = value;
                break;
            }
            continue;
        }
        args->operands[args->count++] = argv[i];
    }
    if (args->count < command.minOperands || (command.maxOperands >= 0 && args->count > command.maxOperands)) {
        char text[160];
        snprintf(text, sizeof text, "wrong number of operands (usage: velfs %s %s)", command.name, command.usage);
        VelfsFail(command.name, nullptr, text, 0);
        return 0;
    }
    return 1;
}

// Shuts the layer down after a command (it writes back the archives that
// were changed) and gives the run's exit code. A failed run always ends
// with a failure line of its own: an exit code 1 that says nothing leaves
// the caller nothing to go on.
int FinishCommand(const char* name, int result) {
    VelfsFlush();
    const int32_t failuresBefore = VelfsArchiveFailures();
    ShutdownFileSystemLayer();
    StopVelfsArchives();
    if (ReportVelfsWriteBackFailures(name) > 0) {
        result = kVelfsFailed;
    } else if (VelfsArchiveFailures() > failuresBefore) {
        result = VelfsFail(name, nullptr, "a changed archive could not be written back", 0);
    } else if (failuresBefore > 0 && result == kVelfsOk) {
        // The archive's message went out as an answered question, not as a
        // failure of the command.
        result = VelfsFail(name, nullptr, "an archive reported a failure", 0);
    }
    // A reference nobody gave back holds the program's exit until the
    // shutdown gives up waiting; the checks learn of it here.
    if (LiveFileSystemCount() > 0) {
        result = VelfsFail(name, nullptr, "a file system was still alive after the layer's shutdown", 0);
    }
    // Interrupted (also while the shutdown wrote archives back): the step
    // that was running removed what it had half written, and the shutdown
    // deleted the temporary files and wrote back only whole archives.
    if (CancelRequested()) {
        VelfsFail(name, nullptr, "interrupted; the member or file being written was removed", kErrCancelled);
        return kVelfsCancelled;
    }
    if (result != kVelfsOk && VelfsFailureCount() == 0) {
        result = VelfsFail(name, nullptr, "failed without a report of its own", 0);
    }
    return result;
}

// Set once the run has cleaned up, for a console that is being closed.
HANDLE g_RunEnded = nullptr;
// The system ends a process a few seconds after its console was closed;
// the clean-up gets most of that time.
constexpr DWORD kCloseGraceMs = 4000;

// Runs on a thread of its own. An interrupt does not end the process where
// it stands (a member cut short under its final name, temporary files left
// on the disk): it asks the run to stop through the cancel path.
BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        RequestCancel();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        RequestCancel();
        if (g_RunEnded) WaitForSingleObject(g_RunEnded, kCloseGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int main(int argc, char** argv) {
    InitMemory();
    BuildTextTable();

    int index = 1;
    for (; index < argc && strncmp(argv[index], "--", 2) == 0; ++index) {
        if (strcmp(argv[index], "--yes") == 0) {
            SetVelfsFallback(kVelfsAnswerYes);
        } else if (strcmp(argv[index], "--no") == 0) {
            SetVelfsFallback(kVelfsAnswerNo);
        } else if (strcmp(argv[index], "--answers") == 0) {
            if (index + 1 >= argc) return VelfsFail("--answers", nullptr, "needs a file", 0);
            if (!LoadVelfsAnswers(argv[++index])) {
                return VelfsFail("--answers", argv[index], "cannot read the answers", 0);
            }
        } else if (strcmp(argv[index], "--help") == 0) {
            PrintUsage(true);
            return kVelfsOk;
        } else {
            VelfsFail(argv[index], nullptr, "unknown option", 0);
            PrintUsage(false);
            return kVelfsFailed;
        }
    }
    if (index >= argc) {
        PrintUsage(false);
        return kVelfsFailed;
    }
    if (strcmp(argv[index], "help") == 0) {
        PrintUsage(true);
        return kVelfsOk;
    }
    const VelfsCommand* command = FindVelfsCommand(argv[index]);
    if (!command) {
        VelfsFail(argv[index], nullptr, "unknown command", 0);
        PrintUsage(false);
        return kVelfsFailed;
    }
    VelfsArgs args;
    if (!ParseCommandArgs(*command, argc - index - 1, argv + index + 1, &args)) return kVelfsFailed;

    if (FlagTakesValue(*command, 'p')) SetVelfsPassword(args.Value('p'));

    // The order of the program's own start: tasks, then the layer (drives,
    // temporary drive, recent directories) and the archive classes;
    // questions never reach a person.
    g_RunEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    StartTaskSystem();
    InstallVelfsQuestions();
    // Only watch follows changes made by others. Every other command makes
    // the changes itself and keeps its listings current as it goes; a
    // watcher would have the layer read each changed directory again
    // behind it.
    if (command->run != VelfsWatch) g_FileSystemLayerHooks.startWatcher = [](uint32_t) {};
    InitFileSystemLayer();
    RemoveStaleTempFiles();
    InstallVelfsArchives();
    const int result = FinishCommand(command->name, command->run(args));
    StopTaskSystem();
    if (g_RunEnded) SetEvent(g_RunEnded);
    return result;
}
