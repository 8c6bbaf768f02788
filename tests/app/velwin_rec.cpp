// Velwin's own start-up and end under names of its own, with its file
// windows put in as Velwin's main puts them, and replaceable entries
// replaced by ones that record what the program hands them (and then hand
// it on where the program has more than a default that does nothing): one
// line per call, with the process id first, appended to the transcript the
// environment variable VELWIN_REC_TRANSCRIPT names. The command line is the
// program's. With VELWIN_REC_CELLS set it also records, once its taskbar
// icons are up, the cells of the real taskbar that hold them. Once ready
// it answers the requests of app_window_probe (tests/app/probe_channel.h):
// the records of its windows, and small changes through its file-system
// layer.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/dragdrop/dragdrop_install.h"
#include "archive/ziptools/dialogs/zip_tool_dialogs_install.h"
#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/cmdline/cmdline_install.h"
#include "app/drives/drive_menus.h"
#include "app/programs/programs_install.h"
#include "app/run/run_install.h"
#include "app/shell/shell_install.h"
#include "app/startup/command_line.h"
#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "app/startup/velwin_start.h"
#include "app/tray/hotkey_actions.h"
#include "app/tray/taskbar_actions.h"
#include "editor/window/editor_install.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/tasks.h"
#include "foundation/tasks/upcalls.h"
#include "menus/masks/file_masks_module.h"
#include "menus/context/context_menu.h"
#include "menus/editor/menu_editor_module.h"
#include "operations/compare/dialog/compare_dialog.h"
#include "operations/copy/copy_dialog.h"
#include "operations/copy/copy_progress_dialog.h"
#include "operations/copy/target_directory_dialog.h"
#include "operations/create_directory/create_directory_dialog.h"
#include "operations/delete/delete_dialog.h"
#include "menus/main_menu/docking/main_menu_docking.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "menus/trees/menu_definitions_module.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/file_types/file_types_dialog.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "menus/sets/column_layout/column_layout_dialog.h"
#include "tests/app/command_probe.h"
#include "tests/app/context_rec.h"
#include "tests/app/drive_probe.h"
#include "tests/app/main_menu_rec.h"
#include "tests/app/menu_drop_rec.h"
#include "tests/app/options_drop_rec.h"
#include "tests/app/file_dialog_probe.h"
#include "tests/app/file_window_probe.h"
#include "tests/app/folder_tree_probe.h"
#include "tests/app/search_result_probe.h"
#include "tests/windows/rec/shortcut_rec.h"
#include "tests/app/tree_directory_probe.h"
#include "tests/app/mask_rec.h"
#include "tests/app/sets_rec.h"
#include "tests/app/palette_rec.h"
#include "tests/app/network_rec.h"
#include "tests/app/probe_changes.h"
#include "tests/app/probe_channel.h"
#include "tests/app/taskbar_cells.h"
#include "tests/app/window_probe.h"
#include "tests/menus/file_types_rec.h"
#include "tests/menus/icon_chooser_rec.h"
#include "ui/startup/shell_hook_library.h"
#include "ui/window/desktops/desktops.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window_hooks.h"
#include "windows/links/install_file_window_work.h"
#include "tests/windows/rec/items_rec.h"
#include "tests/windows/rec/menubar_rec.h"
#include "tests/windows/rec/drops_rec.h"
#include "tests/windows/rec/keys_rec.h"
#include "tests/windows/rec/placement_rec.h"
#include "tests/windows/rec/windowlist_rec.h"
#include "tests/windows/rec/tree_rec.h"
#include "tests/windows/rec/file_dialog_rec.h"
#include "tests/app/property_edits_probe.h"

namespace {

const UiOutsideNames kRecNames = {"VEL_MAIN_rec", "Velmora rec", "Velmora rec Start Synchronize Semaphore",
                                  "VEL_ENDSESSION_rec"};
constexpr int kMenuDefinitionsModule = kAppModuleCount - 1;

AppStartEntries g_Defaults;
SavedWindowOpeners g_DefaultOpeners;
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
    // Checks of the editor ask for the window itself.
    if (getenv("VELWIN_REC_EDITOR")) g_DefaultOpeners.restoreTextEditor(window);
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
    g_DefaultOpeners.reloadDialog(serialId);
}

// The real main menu window only where a check asks for it
// (VELWIN_REC_MAIN_MENU_WINDOW): the other checks read the program's other
// windows and menus as they stand without it.
bool WithMainMenuWindow() { return getenv("VELWIN_REC_MAIN_MENU_WINDOW") != nullptr; }

void RecordMainMenu() {
    Record("main-menu", "");
    if (WithMainMenuWindow()) g_Defaults.createMainMenuWindow();
}

void ShowProgramWithoutMainMenu() {
    ShowAllDesktopWindows(false);
    g_ProgramShown = true;
}

void RecordError(const RcString& message) {
    Record("error", message.CStr());
    g_Defaults.showCommandLineError(message);
}

// A request of app_window_probe: its kind and fields, the answer file first.
struct ProbeRequest {
    WPARAM kind;
    std::vector<std::string> fields;
};

UINT g_ProbeMessage;

std::vector<std::string> SplitFields(const char* text) {
    std::vector<std::string> fields(1);
    for (const char* c = text; *c; ++c) {
        if (*c == kProbeFieldSeparator)
            fields.emplace_back();
        else
            fields.back() += *c;
    }
    return fields;
}

size_t FieldsOfKind(WPARAM kind) {
    switch (kind) {
    case kProbeWindows: return 1;
    case kProbeFsChange: return 4;
    case kProbeFileDialog: return 6;
    case kProbeShortcutCommand: return 3;
    case kProbeSearchResult: return 3;
    case kProbeCommand: return 4;
    default: return 0;
    }
}

bool IsWellFormed(const ProbeRequest& request) {
    const size_t wanted = FieldsOfKind(request.kind);
    return wanted != 0 && request.fields.size() == wanted && !request.fields[0].empty();
}

// Written beside the answer file and renamed into place once complete.
void WriteAnswer(const std::string& file, const std::string& answer) {
    const std::string part = file + kProbeAnswerPartSuffix;
    FILE* out = fopen(part.c_str(), "wb");
    if (!out) {
        Record("probe-failure", part.c_str());
        return;
    }
    const bool written = fwrite(answer.data(), 1, answer.size(), out) == answer.size();
    if (fclose(out) != 0 || !written || !MoveFileExA(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING))
        Record("probe-failure", file.c_str());
}

void AnswerProbe(void* argument) {
    auto* request = static_cast<ProbeRequest*>(argument);
    const std::vector<std::string>& fields = request->fields;
    if (request->kind == kProbeWindows) {
        Record("probe", "windows");
        WriteAnswer(fields[0], DescribeProgramWindows());
    } else if (request->kind == kProbeFileDialog) {
        Record("probe", ("file-dialog " + fields[1] + " " + fields[2]).c_str());
        WriteAnswer(fields[0], RunFileDialogProbe(fields[1], fields[2], atoi(fields[3].c_str()), fields[4], fields[5]));
    } else if (request->kind == kProbeShortcutCommand) {
        Record("probe", ("shortcut " + fields[1] + " " + fields[2]).c_str());
        WriteAnswer(fields[0], RunShortcutCommandProbe(fields[1], atoi(fields[2].c_str())));
    } else if (request->kind == kProbeCommand) {
        Record("probe", ("command " + fields[1] + " " + fields[2] + " " + fields[3]).c_str());
        WriteAnswer(fields[0], RunCommandProbe(atoi(fields[1].c_str()), fields[2], atoi(fields[3].c_str())));
    } else if (request->kind == kProbeSearchResult) {
        Record("probe", ("search-result " + fields[1]).c_str());
        WriteAnswer(fields[0], OpenSearchResultProbe(fields[1], fields[2]));
    } else {
        const ProbeChangeResult result = ApplyProbeChange(fields[1], fields[2], fields[3]);
        const std::string outcome = result.error == 0 ? "ok" : "error " + std::to_string(result.error);
        Record("probe", (fields[1] + " " + fields[2] + " " + outcome).c_str());
        std::string answer = outcome + "\n";
        for (const std::string& event : result.events) answer += "event\t" + event + "\n";
        answer += "listed";
        for (const std::string& name : result.listed) answer += "\t" + name;
        WriteAnswer(fields[0], answer + "\n");
    }
    delete request;
}

// The request's text travels in a global atom; it is copied before the
// message returns, since the sender deletes the atom then.
LRESULT TakeProbeRequest(WPARAM kind, LPARAM atom) {
    char text[256];
    if (!GlobalGetAtomNameA(static_cast<ATOM>(atom), text, sizeof(text))) return 0;
    auto* request = new ProbeRequest{kind, SplitFields(text)};
    if (!IsWellFormed(*request)) {
        delete request;
        return 0;
    }
    CreateTask(AnswerProbe, request, kTaskOrdinary);
    // The input loop may be about to wait for input: the task must run.
    g_Upcalls.wakeMainLoop();
    return kProbeRequestTaken;
}

LRESULT CALLBACK ProbeReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_ProbeMessage && g_ProbeMessage != 0) return TakeProbeRequest(wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

void CreateProbeReceiver() {
    g_ProbeMessage = RegisterWindowMessageA(kProbeMessageName);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProbeReceiverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kProbeReceiverClass;
    if (!g_ProbeMessage || !RegisterClassA(&windowClass) ||
        !CreateWindowExA(0, kProbeReceiverClass, kProbeReceiverClass, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         windowClass.hInstance, nullptr))
        Record("probe-failure", "no receiver window");
}

// Everything is up: the probe's requests can be answered from now on.
void RecordReady() {
    CreateProbeReceiver();
    Record("ready", "");
    StartPropertyEditsFromEnvironment(Record);
    OpenContextTestWindow();
}

void RecordFailure(const char* text) { Record("failure", text); }

void StartTaskbarAndReportCells() {
    g_DefaultTaskbarModule.start();
    if (!getenv("VELWIN_REC_CELLS")) return;
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    if (taskbar) ReportTaskbarCells(taskbar, RecordLine);
    Record("cells-done", "");
}

// With VELWIN_REC_DRIVE_POPUPS set the popup is shown as well.
void RecordDrivePopup(const RcString& drive) {
    Record("drive-popup", drive.CStr());
    if (getenv("VELWIN_REC_DRIVE_POPUPS")) g_DefaultActions.showDrivePopup(drive);
}
// The Taskbar menu's entries are recorded and then run or popped up.
void RecordEntry(int32_t nodeIndex) {
    RecordNumber("entry", nodeIndex);
    g_DefaultActions.runEntryCommand(nodeIndex);
}
void RecordSubmenu(int32_t nodeIndex) {
    RecordNumber("entry-submenu", nodeIndex);
    g_DefaultActions.showEntrySubmenu(nodeIndex);
}
// The capture and the move are recorded and made, so a check sees the
// windows go to the other desktop.
void RecordCapture(int32_t desktop) {
    RecordNumber("desktop-capture", desktop);
    g_DefaultActions.startDesktopCapture(desktop);
}
// The switch is recorded and made, so the icons show the new desktop.
void RecordSwitch(int32_t desktop) {
    RecordNumber("switch", desktop);
    g_DefaultActions.switchDesktop(desktop);
}

void RecordSideWindow(int32_t side) { RecordNumber("side-window", side); }
void RecordCdDoor() { Record("cd-door", ""); }
void RecordMove(HWND window, int32_t desktop) {
    RecordNumber("move-to-desktop", desktop);
    MoveWindowToDesktop(window, desktop);
}

void InstallRecordingEntries() {
    if (!WithMainMenuWindow()) g_AppStartEntries.restoreMainMenuWindow = ShowProgramWithoutMainMenu;
    g_Defaults = g_AppStartEntries;
    g_AppStartEntries.runCommandLineItem = RecordItem;
    g_CommandTargets.accepted = RecordCommand;
    g_AppStartEntries.restoreSavedWindow = RecordRestore;
    g_AppStartEntries.createMainMenuWindow = RecordMainMenu;
    g_DefaultOpeners = g_SavedWindowOpeners;
    g_SavedWindowOpeners = SavedWindowOpeners{RecordFileWindow, RecordEditor, RecordViewer, RecordDialog};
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
                               RecordSwitch,      d.entryDragNodes,  d.dragCursors};
    g_HotkeyActionServices = {RecordSideWindow, RecordCdDoor, g_HotkeyActionServices.runNewCommand, RecordSwitch,
                              RecordMove};
    InstallPaletteRecording(Record);
    InstallNetworkRecording(Record);
    InstallMaskRecording(Record);
    InstallSetsRecording(Record);
    InstallContextRecording(Record);
    InstallBrowseRecording(Record);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    Record("start", commandLine);
    // The file windows first, so that the recording entries hand on to them.
    InstallFileWindows();
    InstallFileWindowWork();
    InstallPrograms();
    InstallRunProgramDialog();
    InstallZipToolDialogs();
    InstallCommandLineWindow();
    // The shell's own icons and Properties only when a check asks for them:
    // the other checks sample the program's default icons.
    if (getenv("VELWIN_REC_REAL_SHELL")) InstallShellNamespace();
    // The shell-hook library when a check put it beside the program.
    BindShellHookLibrary(LoadLibraryA("VELWIN32.DLL"));
    InstallDriveMenus();
    InstallMenuDefinitions();
    InstallFileMasks();
    InstallIconChooserRecording();
    InstallContextMenus();
    InstallMenuEditor();
    InstallMainMenuTree();
    InstallMainMenuWindow();
    InstallMainMenuDocking();
    InstallOptionsDialog();
    InstallFileTypesDialog();
    InstallFileSetDialog();
    InstallColumnLayoutDialog();
    InstallCreateDirectoryDialog();
    InstallCompareDialog();
    InstallDeleteDialog();
    // Checks that only record copy Commands keep the runner's harmless default.
    if (getenv("VELWIN_REC_COPY_DIALOG")) InstallCopyDialog();
    InstallCopyProgressDialog();
    InstallTargetDirectoryDialog();
    // The editor only for the checks that drive it: the others start the
    // program with /EDIT= on files that are not there.
    if (getenv("VELWIN_REC_EDITOR")) InstallTextEditor();
    InstallDragAndDrop();
    InstallMenuDropRequests();
    InstallOptionsDropRequests(Record);
    InstallDriveProbe(Record);
    InstallFileWindowProbe();
    InstallTreeDirectoryProbe();
    InstallRecordingEntries();
    InstallItemsRecording(Record);
    InstallWindowMenusRecording(Record);
    InstallDropsRecording(Record);
    InstallKeysRecording(Record);
    InstallPlacementRecording(Record);
    InstallTreeRecording(Record);
    InstallFileDialogRecording(Record);
    InstallShortcutRecording(Record);
    InstallWindowListRecording(Record);
    InstallMainMenuRequests(Record);
    const int32_t code = RunVelwin(kRecNames, commandLine);
    char ended[16];
    snprintf(ended, sizeof(ended), "%d", code);
    Record("ended", ended);
    return 0;
}
