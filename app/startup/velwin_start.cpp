#include "app/startup/velwin_start.h"

#include <windows.h>

#include "app/commands/command_runner.h"
#include "app/network/network_library.h"
#include "app/startup/command_line.h"
#include "app/startup/platform_binding.h"
#include "app/startup/program_paths.h"
#include "app/startup/saved_windows.h"
#include "app/startup/start_entries.h"
#include "app/startup/tray_commands.h"
#include "app/menu_icons/menu_icon_upcalls.h"
#include "app/tray/tray_upcalls.h"
#include "archive/archive_engine.h"
#include "archive/codec/crc.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/dates/date_layout.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/containers/spool_store.h"
#include "fs/file_system_layer.h"
#include "fs/native/temp_files.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/startup/end_session.h"
#include "ui/startup/gui_startup.h"
#include "ui/ui_upcalls.h"

namespace {

constexpr int kTextSavedWindowPrefix = 1696;
constexpr WPARAM kQuitOtherDesktopProgram = 1;

// While 0 the main menu window's restore does not restore the whole program.
bool g_StartUpComplete;

// How far start-up got: teardown begins at the level that matches.
enum StartLevel {
    kNothingStarted,
    kLibrariesBound,   // the platform libraries are loaded
    kTasksRunning,     // memory, texts and the task system
    kPathsKnown,       // the program paths
    kFileSystemUp,     // the file-system layer
    kUserInterfaceUp,  // hotkeys, spool store, configuration, user interface
    kModulesUp,        // the modules above the framework
};

void QuitOtherDesktopProgram() {
    HWND other = FindWindowA("PWISE_WINDOW", "Panewise");
    if (other) PostMessageA(other, WM_QUIT, kQuitOtherDesktopProgram, 0);
}

uint32_t DosDateTimeSeed() {
    DateTime now;
    now.SetNow();
    uint16_t time = 0, date = 0;
    now.GetDosDateTime(&time, &date);
    return static_cast<uint32_t>(date) + time;
}

// The foundation asks the program for its paths through these.
RcString CopyOfProgramDirectory() {
    RcString directory;
    directory.InitCopy(ProgramDirectory);
    return directory;
}

void InstallPathUpcalls() {
    g_ConfigUpcalls.setConfigFilePath = SetConfigFilePath;
    g_ConfigUpcalls.programDirectory = CopyOfProgramDirectory;
}

StartLevel StartCoreServices(const char* commandLine) {
    ProbeDateFormat();
    InitMemory();
    if (TakeTaskError(0) != 0) return kLibrariesBound;
    InitArchiveCrcTables();
    InitDateConstants();
    g_AppStartEntries.startEditHistoryRing();
    BuildTextTable();
    SeedRandom(DosDateTimeSeed());
    StartTaskSystem();
    InstallPathUpcalls();
    if (!InitProgramPaths(commandLine)) return kTasksRunning;
    return kPathsKnown;
}

void RunRemainingItems() {
    while (CommandLineItems && CommandLineItems->Count() > 0) {
        auto* item = static_cast<CmdLineItem*>(CommandLineItems->RemoveAt(0));
        g_AppStartEntries.runCommandLineItem(*item);
        item->text.Release();
        delete item;
    }
}

// What the framework did with a hand-over before the program took it.
void (*g_BringForward)(const RcString& commandLine);

// A second instance's items run as the command line's at start; a
// hand-over without any only brings the program forward.
void RunHandedOverLine(const RcString& commandLine) {
    CountedList* items = ParseCommandLine(commandLine.CStr());
    if (items->Count() == 0) g_BringForward(commandLine);
    for (int32_t i = 0; i < items->Count(); ++i) {
        const auto* item = static_cast<const CmdLineItem*>(items->GetAt(i));
        if (item->kind >= kCmdLineOpenDirectory && item->kind <= kCmdLineEdit) g_AppStartEntries.runCommandLineItem(*item);
    }
    DeleteCmdLineItems(items);
}

StartLevel StartUserInterface(const UiOutsideNames& names) {
    ConnectDriveWindowRestore();
    InitFileSystemLayer();
    if (TakeTaskError(0) != 0) return kPathsKnown;
    ConnectCommandRunner();
    g_AppStartEntries.createHotkeyList();
    // The spool store with the archive classes the factory tries.
    InitArchiveEngine();
    LoadConfig();
    // The temporary files a killed or crashed run left on the temporary drive.
    RemoveStaleTempFiles();
    // A running instance gets the items, rebuilt: never this start's
    // configuration options.
    AutoString handOver(BuildCommandLine(CommandLineItems));
    // The framework's start-up loads the icon store and brings up the drop
    // window; its shutdown takes down the taskbar icons and saves the store.
    ConnectTrayUpcalls(IconCachePath.CStr());
    ConnectMenuIconUpcalls();
    ConnectTrayToRunner();
    SetTaskError(GuiStartup(names, handOver.CStr()));
    if (TakeTaskError(0) != 0) return kFileSystemUp;
    ComputeDialogMetrics();
    g_BringForward = g_UiUpcalls.runHandedOverCommandLine;
    g_UiUpcalls.runHandedOverCommandLine = RunHandedOverLine;
    return kUserInterfaceUp;
}

void StartModules() {
    for (const AppModule& module : g_AppModules) {
        if (TakeTaskError(0) != 0) return;
        module.start();
    }
}

// Saved windows are numbered; other sections share the prefix (the window
// font's) and are no saved windows.
bool IsSavedWindowSectionName(const RcString& name) {
    const int32_t prefixLength = GetText(kTextSavedWindowPrefix).GetLength();
    if (name.GetLength() <= prefixLength) return false;
    for (int32_t i = prefixLength; i < name.GetLength(); ++i)
        if (name.CStr()[i] < '0' || name.CStr()[i] > '9') return false;
    return true;
}

// Every saved-window section in name order; the main menu window counts as
// restored when one of them held it.
bool RestoreSavedWindows() {
    bool mainMenuRestored = false;
    LockConfig();
    SortedVector* sections = ListConfigSectionsByPrefix(GetText(kTextSavedWindowPrefix));
    UnlockConfig();
    for (int32_t i = 0; sections && i < sections->count; ++i) {
        const RcString& name = static_cast<ConfigSection*>(sections->items[i])->name;
        if (!IsSavedWindowSectionName(name)) continue;
        AutoString section(RcString{});
        section->InitCopy(name);
        if (g_AppStartEntries.isMainMenuSection(section)) mainMenuRestored = true;
        g_AppStartEntries.restoreSavedWindow(section, true);
    }
    if (sections) {
        ClearConfigSectionVector(sections);
        delete sections;
    }
    return mainMenuRestored;
}

void RunProgram() {
    g_StartUpComplete = false;
    if (!RestoreSavedWindows()) g_AppStartEntries.createMainMenuWindow();
    g_StartUpComplete = true;
    g_AppStartEntries.restoreMainMenuWindow();
    RunRemainingItems();
    StartFileSystemJob();
    g_AppStartEntries.showTipOfTheDay();
    MainInputLoop();
}

void StopModules() {
    for (int i = kAppModuleCount - 1; i >= 0; --i) g_AppModules[i].finish();
    g_AppStartEntries.saveCommandLineHistory();
}

void StopUserInterface() {
    GuiShutdown(true);
    FreeNetworkLibrary();
    FreeSavedWindowLists();
    SaveConfig();
    FreeUtilityTexts();
    g_AppStartEntries.unregisterHotkeys();
    ShutdownFileSystemLayer();
    ShutdownSpoolStore();
}

void StopCoreServices() {
    g_AppStartEntries.freeEditHistoryRing();
    StopTaskSystem();
    FreeTextTable();
    ExitMemory();
}

// Takes down what the levels at and below reached set up, in reverse order.
void TearDown(StartLevel reached) {
    // Teardown must not stop at a code the start left behind.
    const int32_t code = TakeTaskError(1);
    if (reached >= kModulesUp) StopModules();
    if (reached >= kFileSystemUp) StopUserInterface();
    if (reached >= kPathsKnown) RestartAndFreePaths();
    if (reached >= kTasksRunning) StopCoreServices();
    FreePlatformLibraries();
    SetTaskError(code);
}

}  // namespace

const char* StartFailureText(int32_t code) {
    switch (code) {
    case kErrNone:
    case kErrHandedToRunningInstance:
        return nullptr;
    case kErrOutOfMemory:
        return "Not enough memory!";
    case kErrFaultyDataFile:
        return "Faulty VEL file!";
    case kErrSystemResource:
        return "During a Windows function call!";
    case kErrProgramPathUnknown:
        return "Cannot determine the path of Velwin.exe!";
    case kErrVelwin95Missing:
        return "Cannot load VELWIN95.DLL!";
    default:
        return "UNKNOWN";
    }
}

int32_t RunVelwin(const UiOutsideNames& names, const char* commandLine) {
    SetTaskError(kErrNone);
    QuitOtherDesktopProgram();
    StartLevel reached = kLibrariesBound;
    SetTaskError(BindPlatformFunctions());
    if (TakeTaskError(0) == 0) reached = StartCoreServices(commandLine);
    if (reached == kPathsKnown) reached = StartUserInterface(names);
    if (reached == kUserInterfaceUp) {
        reached = kModulesUp;
        StartModules();
        if (TakeTaskError(0) == 0) RunProgram();
    }
    TearDown(reached);
    const int32_t code = TakeTaskError(1);
    if (const char* text = StartFailureText(code)) g_AppStartEntries.reportStartFailure(text);
    FinishEndSession();
    return code;
}
