// Velwin's own start-up and end under names of its own, with entries that
// record what the program hands to the parts not built yet: one line per
// call, with the process id first, appended to the transcript the
// environment variable VELWIN_REC_TRANSCRIPT names. The command line is the
// program's. With VELWIN_REC_CELLS set it also records, once its taskbar
// icons are up, the cells of the real taskbar that hold them.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/command_line.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "app/tray/hotkey_actions.h"
#include "app/tray/taskbar_actions.h"
#include "foundation/config/config_store.h"
#include "tests/app/taskbar_cells.h"

namespace {

const UiOutsideNames kRecNames = {"VEL_MAIN_rec", "Velmora rec", "Velmora rec Start Synchronize Semaphore",
                                  "VEL_ENDSESSION_rec"};
constexpr int kMenuDefinitionsModule = kAppModuleCount - 1;

AppStartEntries g_Defaults;
AppModule g_DefaultTaskbarModule;
TaskbarActionServices g_DefaultActions;

void Record(const char* what, const char* text) {
    const char* path = getenv("VELWIN_REC_TRANSCRIPT");
    FILE* transcript = path ? fopen(path, "a") : nullptr;
    if (!transcript) return;
    fprintf(transcript, "%lu %s %s\n", GetCurrentProcessId(), what, text);
    fclose(transcript);
}

// A line whose first word names what happened.
void RecordLine(const std::string& line) {
    const size_t blank = line.find(' ');
    Record(line.substr(0, blank).c_str(), blank == std::string::npos ? "" : line.c_str() + blank + 1);
}

void RecordNumber(const char* what, int32_t number) { Record(what, std::to_string(number).c_str()); }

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

void StartTaskbarAndReportCells() {
    g_DefaultTaskbarModule.start();
    if (!getenv("VELWIN_REC_CELLS")) return;
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (taskbar) ReportTaskbarCells(taskbar, RecordLine);
    Record("cells-done", "");
}

void RecordDrivePopup(const RcString& drive) { Record("drive-popup", drive.CStr()); }
void RecordEntry(int32_t nodeIndex) { RecordNumber("entry", nodeIndex); }
void RecordSubmenu(int32_t nodeIndex) { RecordNumber("entry-submenu", nodeIndex); }
void RecordCapture(int32_t desktop) { RecordNumber("desktop-capture", desktop); }
// The switch is recorded and made, so the icons show the new desktop.
void RecordSwitch(int32_t desktop) {
    RecordNumber("switch", desktop);
    g_DefaultActions.switchDesktop(desktop);
}

void RecordSideWindow(int32_t side) { RecordNumber("side-window", side); }
void RecordCdDoor() { Record("cd-door", ""); }
void RecordMove(HWND, int32_t desktop) { RecordNumber("move-to-desktop", desktop); }

void InstallRecordingEntries() {
    g_Defaults = g_AppStartEntries;
    g_AppStartEntries.runCommandLineItem = RecordItem;
    g_CommandTargets.accepted = RecordCommand;
    g_AppStartEntries.restoreSavedWindow = RecordRestore;
    g_AppStartEntries.showCommandLineError = RecordError;
    g_AppStartEntries.showTipOfTheDay = RecordReady;
    g_AppStartEntries.reportStartFailure = RecordFailure;
    g_DefaultTaskbarModule = g_AppModules[kMenuDefinitionsModule];
    g_AppModules[kMenuDefinitionsModule].start = StartTaskbarAndReportCells;

    g_DefaultActions = g_TaskbarActionServices;
    const TaskbarActionServices& d = g_DefaultActions;
    g_TaskbarActionServices = {d.startActionTask, d.runNewCommand, RecordEntry,           RecordSubmenu,
                               RecordDrivePopup,  d.latestDirectory, d.chooseDrive,         d.chooseRecentDirectory,
                               RecordCapture,     d.trackSystemMenu, d.defaultWindowType,   d.presentDrives,
                               RecordSwitch};
    g_HotkeyActionServices = {RecordSideWindow, RecordCdDoor, g_HotkeyActionServices.runNewCommand, RecordSwitch,
                              RecordMove};
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    Record("start", commandLine);
    InstallRecordingEntries();
    const int32_t code = RunVelwin(kRecNames, commandLine);
    char ended[16];
    snprintf(ended, sizeof(ended), "%d", code);
    Record("ended", ended);
    return 0;
}
