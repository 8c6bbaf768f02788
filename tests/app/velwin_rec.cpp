// Velwin's own start-up and end under names of its own, with entries that
// record what the program hands to the parts not built yet: one line per
// call, with the process id first, appended to the transcript the
// environment variable VELWIN_REC_TRANSCRIPT names. The command line is the
// program's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/command_line.h"
#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "foundation/config/config_store.h"

namespace {

const UiOutsideNames kRecNames = {"VEL_MAIN_rec", "Velmora rec", "Velmora rec Start Synchronize Semaphore",
                                  "VEL_ENDSESSION_rec"};

AppStartEntries g_Defaults;
SavedWindowOpeners g_DefaultOpeners;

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

// Where a restored window goes: " at=X,Y min=M desktop=D" (at=none when the
// section gave no position).
void AppendPlacement(char* line, size_t size, const SavedPlacement& placement) {
    const size_t used = strlen(line);
    if (placement.left == kNoSavedPosition)
        snprintf(line + used, size - used, " at=none min=%d desktop=%d", placement.minimised, placement.desktop);
    else
        snprintf(line + used, size - used, " at=%d,%d min=%d desktop=%d", placement.left, placement.top,
                 placement.minimised, placement.desktop);
}

void RecordFileWindow(SavedFileWindow* window) {
    char line[900];
    snprintf(line, sizeof(line), "%d path=%s second=%s options=%s list=%s result=%s", window->type,
             window->path.CStr(), window->secondPath.CStr(), window->section.CStr(),
             window->list.items ? "kept" : "none", window->resultText.CStr());
    AppendPlacement(line, sizeof(line), window->placement);
    Record("window", line);
    g_DefaultOpeners.openFileWindow(window);
}

void RecordEditor(const SavedEditorWindow& window) {
    char line[400];
    snprintf(line, sizeof(line), "%d options=%s number=%d", kSavedTextEditor, window.section.CStr(), window.number);
    AppendPlacement(line, sizeof(line), window.placement);
    Record("window", line);
}

void RecordViewer(const SavedViewerWindow& window) {
    char line[700];
    snprintf(line, sizeof(line), "%d path=%s text=%d options=%s number=%d", kSavedFileViewer, window.path.CStr(),
             window.textMode, window.section.CStr(), window.number);
    AppendPlacement(line, sizeof(line), window.placement);
    Record("window", line);
}

void RecordDialog(int32_t serialId) {
    char line[40];
    snprintf(line, sizeof(line), "%d dialog=%d", kSavedFileDialog, serialId);
    Record("window", line);
}

void RecordMainMenu() { Record("main-menu", ""); }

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
    g_AppStartEntries.createMainMenuWindow = RecordMainMenu;
    g_DefaultOpeners = g_SavedWindowOpeners;
    g_SavedWindowOpeners = SavedWindowOpeners{RecordFileWindow, RecordEditor, RecordViewer, RecordDialog};
    g_AppStartEntries.showCommandLineError = RecordError;
    g_AppStartEntries.showTipOfTheDay = RecordReady;
    g_AppStartEntries.reportStartFailure = RecordFailure;
    const int32_t code = RunVelwin(kRecNames, commandLine);
    char ended[16];
    snprintf(ended, sizeof(ended), "%d", code);
    Record("ended", ended);
    return 0;
}
