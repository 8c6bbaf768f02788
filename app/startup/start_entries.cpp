/*
 * Supplies start-up and exit with default functions. Two constant tables hold the defaults, and
 * the writable globals start as copies of them, so the owner of an entry can overwrite a pointer
 * and ResetAppStartEntries can copy the constants back. Start-up walks the modules from first to
 * last and exit from last to first, calling each pointer without a null test, which is why idle
 * slots hold Nothing.
 */
#include "app/startup/start_entries.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/saved_windows.h"
#include "app/startup/tip_of_the_day.h"
#include "app/tray/global_hotkeys.h"
#include "app/tray/taskbar_icons.h"
#include "ui/ui_upcalls.h"

#include <windows.h>

#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"

namespace {

constexpr int kTextWindowTypeKey = 76;
constexpr int kTextOk = 1;
constexpr int32_t kMainMenuWindowType = 7;
constexpr int32_t kFirstSavedWindowType = 1;
constexpr int32_t kLastSavedWindowType = 10;

void Nothing() {}

void StartCommandDefaults() {
    LoadCommandDefaults();
    g_UiUpcalls.defaultSectionName = GetDefaultSectionName;
}

// The error is taken before the type is compared, so a failed read makes the answer false and
// leaves no code behind for the start-up checks that follow.
bool TypeIsMainMenu(const RcString& section) {
    const int32_t type = ReadConfigInt(section, GetText(kTextWindowTypeKey), kFirstSavedWindowType,
                                       kLastSavedWindowType);
    return TakeTaskError(1) == 0 && type == kMainMenuWindowType;
}

void ShowMessageWithOk(const RcString& message) { ShowErrorBox(message.CStr(), 1, GetText(kTextOk).CStr()); }

// The caption is a literal because a failed start is reported after teardown, when the text table
// may already be freed.
void SystemModalBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK | MB_SYSTEMMODAL); }

// The values are matched to the struct's fields by position. Many fields share one function type,
// so two swapped entries would still compile.
const AppStartEntries kDefaultEntries = {
    CreateHotkeyList, FreeHotkeyList, RestoreSavedWindow, TypeIsMainMenu, Nothing, Nothing, RunCommandLineItem, ShowTipOfTheDay, Nothing, ShowMessageWithOk, SystemModalBox,
    Nothing, Nothing,
};

const AppModule kDefaultModules[kAppModuleCount] = {
    {"placement state", Nothing, Nothing},   {"command defaults", StartCommandDefaults, SaveCommandDefaults},
    {"file types", Nothing, Nothing},        {"settings sets", Nothing, Nothing},
    {"editor", Nothing, Nothing},            {"menu clipboard", Nothing, Nothing},
    {"main menu model", Nothing, Nothing},   {"file windows", Nothing, Nothing},
    {"tree windows", Nothing, Nothing},      {"file-selection dialogs", Nothing, Nothing},
    {"viewers", Nothing, Nothing},           {"file masks", Nothing, Nothing},
    // The menu definitions end their start with the taskbar icons; until
    // they exist the icons start alone.
    {"menu definitions", StartTaskbarIcons, Nothing},
};

}  // namespace

AppStartEntries g_AppStartEntries = kDefaultEntries;
AppModule g_AppModules[kAppModuleCount] = {
    kDefaultModules[0], kDefaultModules[1], kDefaultModules[2],  kDefaultModules[3],  kDefaultModules[4],
    kDefaultModules[5], kDefaultModules[6], kDefaultModules[7],  kDefaultModules[8],  kDefaultModules[9],
    kDefaultModules[10], kDefaultModules[11], kDefaultModules[12],
};

// Only the pointers go back: a module already started is not finished, and the upcall that
// StartCommandDefaults set stays in place.
void ResetAppStartEntries() {
    g_AppStartEntries = kDefaultEntries;
    for (int i = 0; i < kAppModuleCount; ++i) g_AppModules[i] = kDefaultModules[i];
}
