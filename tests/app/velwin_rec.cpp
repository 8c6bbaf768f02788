// Velwin's own start-up and end under names of its own, with entries that
// record what the program hands to the parts not built yet: one line per
// call, with the process id first, appended to the transcript the
// environment variable VELWIN_REC_TRANSCRIPT names. The command line is the
// program's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/command_line.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "foundation/config/config_store.h"

namespace {

const UiOutsideNames kRecNames = {"VEL_MAIN_rec", "Velmora rec", "Velmora rec Start Synchronize Semaphore",
                                  "VEL_ENDSESSION_rec"};

AppStartEntries g_Defaults;

void Record(const char* what, const char* text) {
    const char* path = getenv("VELWIN_REC_TRANSCRIPT");
    FILE* transcript = path ? fopen(path, "a") : nullptr;
    if (!transcript) return;
    fprintf(transcript, "%lu %s %s\n", GetCurrentProcessId(), what, text);
    fclose(transcript);
}

void RecordItem(const CmdLineItem& item) {
    char line[300];
    snprintf(line, sizeof(line), "%d %s", item.kind, item.text.CStr());
    Record("item", line);
    g_Defaults.runCommandLineItem(item);
}

// Every Command the runner acts on: kind, path, mode, arguments, set name
// and the options section's pairs.
void RecordCommand(const Command& command) {
    char line[1000];
    int length = snprintf(line, sizeof(line), "%d %s|%d|%s|%s|", command.kind, command.path.CStr(), command.mode,
                          command.arguments.CStr(), command.setName.CStr());
    for (int32_t i = 0; i < command.parameters.Count() && length > 0 && length < int(sizeof(line)); ++i) {
        const auto* pair = static_cast<const ConfigPair*>(command.parameters.GetAt(i));
        length += snprintf(line + length, sizeof(line) - length, "%s%s=%s", i ? ";" : "", pair->key.CStr(),
                           pair->value.CStr());
    }
    Record("command", line);
}

void RecordRestore(const RcString& section, bool atStart) {
    Record(atStart ? "restore-at-start" : "restore", section.CStr());
    g_Defaults.restoreSavedWindow(section, atStart);
}

void RecordError(const RcString& message) {
    Record("error", message.CStr());
    g_Defaults.showCommandLineError(message);
}

void RecordReady() { Record("ready", ""); }

void RecordFailure(const char* text) { Record("failure", text); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    g_Defaults = g_AppStartEntries;
    Record("start", commandLine);
    g_AppStartEntries.runCommandLineItem = RecordItem;
    g_CommandTargets.accepted = RecordCommand;
    g_AppStartEntries.restoreSavedWindow = RecordRestore;
    g_AppStartEntries.showCommandLineError = RecordError;
    g_AppStartEntries.showTipOfTheDay = RecordReady;
    g_AppStartEntries.reportStartFailure = RecordFailure;
    const int32_t code = RunVelwin(kRecNames, commandLine);
    char ended[16];
    snprintf(ended, sizeof(ended), "%d", code);
    Record("ended", ended);
    return 0;
}
