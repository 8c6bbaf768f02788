/*
 * Binds the options dialog's table of function pointers to the real program. Entries whose target
 * already has the right signature point straight at it; the others go through small adapters here
 * that add fixed arguments, convert results or check for a missing window. The dialog calls
 * through g_OptionsNeighbours, so the order of the steps is the caller's business and these
 * functions keep no state of their own. ResetOptionsNeighbours fills the whole table at once and
 * has to run before the first call through it.
 */
#include "menus/settings/options/options_neighbours.h"

#include "app/commands/command_runner.h"
#include "app/startup/program_paths.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/config/registry.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/file_system_layer.h"
#include "fs/path_normalizer.h"
#include "menus/main_menu/window/main_menu_window.h"
#include "ui/boxes/error_box.h"
#include "ui/menus/settings_menu.h"
#include "ui/startup/owner_windows.h"
#include "ui/window/window_arrangement.h"
#include "ui/window/window_list.h"
#include "ui/window/window_messages.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/filewindow/file_window_work.h"

// A global without an initialiser starts zeroed, so every entry is null until
// ResetOptionsNeighbours has run.
OptionsNeighbours g_OptionsNeighbours;

namespace {

constexpr int kTextOk = 1;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kYesButton = 1;
constexpr int kTextProductUserKey = 37;
constexpr int kTextConfigValueName = 29;
constexpr intptr_t kUnusedArgument = 0;
constexpr intptr_t kKeepHidden = 1;
constexpr intptr_t kShowAgain = 0;
// The exit request of a restart: from the program, saving, starting again.
constexpr WPARAM kExitFromProgram = 1;
constexpr LPARAM kExitSaveAndRestart = 3;

void ShowMessage(int leadingTextId, const RcString& text) {
    // The button count passed below must match the length of this array.
    const int buttons[] = {kTextOk};
    ShowComposedErrorBox(leadingTextId, text.CStr(), buttons, 1);
}

// Yes is passed first, so its answer is 1; every other answer counts as No.
bool AskYesNo(int textId) { return ShowErrorBox2(textId, kTextYes, kTextNo) == kYesButton; }

// CreateTask hands its job a single void pointer, so StartTask passes the function itself as that
// pointer and RunJob casts it back to the same type before calling it.
void RunJob(void* job) { reinterpret_cast<void (*)()>(job)(); }
void StartTask(void (*job)()) { CreateTask(RunJob, reinterpret_cast<void*>(job), kTaskOrdinary); }

int32_t TempDriveInUse() {
    // The drive pointer and its path are used only between these two calls; just the letter is
    // carried out.
    EnterNoSwitch();
    const FileSystem* drive = GetTempDrive();
    // No drive or an empty root gives 0, which fails both range tests below and ends as -1.
    const int32_t letter = drive && drive->RootPath().GetLength() > 0 ? drive->RootPath().CStr()[0] : 0;
    LeaveNoSwitch();
    // Either case gives the same number: a root of "d:\" or "D:\" answers 3, while a root starting
    // with a backslash answers -1.
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// Whoever places the file windows installs the runner's entry.
void SetPlacementMode(int32_t mode) { g_CommandTargets.setPlacementMode(mode); }
void AdvanceSettingsGeneration() { ++g_SettingsGeneration; }
void RelayoutAllFileWindows() { g_FileWindowWork.relayoutAllWindows(); }
void RememberCurrentPositions() { g_FileWindowWork.rememberPositions(); }

bool HasStartEntry() { return HasProgramRegEntry() != 0; }
void SetStartEntry(bool present) {
    if (present) {
        SetProgramRegEntry();
    } else {
        DeleteProgramRegEntry();
    }
}

uint32_t MainMenuOptions() { return g_MainMenuWindow ? g_MainMenuWindow->options_ : kMainMenuDefaultOptions; }

// Under the window's lock: undocked for the change, the new word stored,
// the work area told, docked again when the word docks it.
void ApplyMainMenuOptions(uint32_t, uint32_t newOptions) {
    if (!g_MainMenuWindow) return;
    // The window is looked up again by its serial and used only through the pointer the lock
    // answers; null means there is nothing to change.
    const WindowSerialId id = g_MainMenuWindow->GetId();
    auto* window = static_cast<MainMenuWindow*>(LockWindowBySerial(id));
    if (!window) return;
    if (window->docked_) window->UndockAppBar(kUnusedArgument, kKeepHidden);
    // The new word is stored before the work area is updated and before docking, so whatever reads
    // options_ in those steps finds the new value.
    window->options_ = newOptions;
    UpdateWorkArea();
    // DockAppBar is tried only when the word asks for docking. If it does not, or if docking
    // fails, the window is undocked with kShowAgain, which ends the kKeepHidden state from above.
    if (!(MainMenuIsDockedBy(newOptions) && window->DockAppBar())) window->UndockAppBar(kUnusedArgument, kShowAgain);
    UnlockWindowBySerial(id);
}

RcString NormalizeThroughContainers(const RcString& path, WindowBase* owner) {
    return NormalizePath(path, kNormalizeThroughContainers, owner);
}

bool IsExistingFile(const RcString& path) { return g_ConfigUpcalls.isExistingFile(path); }

void SetConfigPathValue(const RcString& path) {
    RegSetString(HKEY_CURRENT_USER, GetText(kTextProductUserKey), path, GetText(kTextConfigValueName).CStr(),
                 kRegKindString);
}

// Posted rather than sent, so the call returns at once and the caller can finish its own work
// before the main window handles the exit.
void RequestRestart() { PostMessageA(g_MainWindow, ExitRequestMessage, kExitFromProgram, kExitSaveAndRestart); }

}  // namespace

void ResetOptionsNeighbours() {
    // The entries are matched by position to the fields of OptionsNeighbours. Many share the type
    // void (*)(), so two swapped lines would still compile and call the wrong step; a new field
    // needs its entry at the same place here.
    g_OptionsNeighbours = OptionsNeighbours{ShowMessage,
                                            AskYesNo,
                                            StartTask,
                                            ApplyDriveSettings,
                                            TempDriveInUse,
                                            RefreshCompressedDrives,
                                            RelayoutAllFileWindows,
                                            SetDesktopCount,
                                            UpdateTaskbarDriveIcons,
                                            UpdateOwnerWindows,
                                            AdvanceSettingsGeneration,
                                            UpdateTaskbarButtons,
                                            UpdateAllModeMenuChecks,
                                            ReregisterHotkeys,
                                            SetPlacementMode,
                                            RememberCurrentPositions,
                                            HasStartEntry,
                                            SetStartEntry,
                                            MainMenuOptions,
                                            ApplyMainMenuOptions,
                                            NormalizeThroughContainers,
                                            IsExistingFile,
                                            SetConfigPathValue,
                                            SetConfigFilePath,
                                            NoteConfigChange,
                                            RequestRestart};
}
