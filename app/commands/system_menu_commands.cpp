/*
 * Turns menu ids from the system menu into actions. DispatchSystemMenuCommand sorts an id by
 * value: Settings and Menus start at once as new commands, program-wide requests go to a new task,
 * and ids in the drive and Taskbar ranges are decoded into an index. The task body,
 * RunSystemMenuCommand, frees the record it was given and passes the id to RunRequest, which picks
 * the target. ConnectSystemMenuToRunner puts the two entry points into g_UiUpcalls, through which
 * the UI side reaches this code.
 */
#include "app/commands/system_menu_commands.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_rescan.h"
#include "fs/recent_directories.h"
#include "ui/menus/settings_menu.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextMainMenuName = 1261;
constexpr int kTextManualBuilderName = 1739;
constexpr int kTextProblemReportName = 1738;
constexpr uint32_t kSysCommandManualBuilder = 28880;
constexpr uint32_t kSysCommandProblemReport = 29024;
// Windows uses the low four bits of a system command id itself, so neighbouring entries lie 16
// apart.
constexpr uint32_t kMenuIdStep = 16;
// The drive list: one id per letter from A.
constexpr uint32_t kFirstDriveId = 29040;
// Z, the 26th letter: 29040 + 25 * 16 = 29440.
constexpr uint32_t kLastDriveId = 29440;
// Ids between the drives and the Taskbar menu entries mean nothing.
constexpr uint32_t kFirstTaskbarEntryId = 29744;
constexpr uint32_t kLastMenuId = 0x7FFF;
// 26 bits set, one for each letter.
constexpr uint32_t kAllDriveLetters = 0x3FFFFFF;

// Settings word 0: placement mode (bits 22-23) and default window type
// (bits 24-25), the Mode field; word 8: the Explorer-compatible left button.
constexpr int kPlacementWord = 0;
constexpr uint32_t kPlacementModeMask = 3;
constexpr int kSecondOptionWord = 8;
constexpr uint32_t kExplorerLeftButtonBit = 0x800;

// The ids that get a task of their own. The list has to agree with RunRequest: an id added here
// without a case there would end up in networkDialog.
bool IsProgramRequest(uint32_t id) {
    switch (id) {
    case kSysCommandUpdateDrives:
    case kSysCommandConnectDrive:
    case kSysCommandDisconnectDrive:
    case kSysCommandConnectPrinter:
    case kSysCommandDisconnectPrinter:
    case kSysCommandManualBuilder:
    case kSysCommandFileTypes:
    case kSysCommandAutomaticPlacement:
    case kSysCommandCompatiblePlacement:
    case kSysCommandExplorerLeftButton:
    case kSysCommandProblemReport:
        return true;
    default:
        return false;
    }
}

void RunPlain(int32_t kind, const RcString& path, int32_t mode) { RunNewCommand(kind, path, mode, SharedEmptyText()); }

// A directory window on the drive, at the directory last shown there.
void OpenDrive(uint32_t letterIndex) {
    // Index 0 gives "A:" and 25 gives "Z:"; the range check in DispatchSystemMenuCommand keeps the
    // index within that.
    const char name[] = {char('A' + letterIndex), ':', 0};
    AutoString drive(RcString{});
    drive->InitCStr(name);
    AutoString latest(RecentDirectories::GetLatest(drive));
    RunNewCommand(kCommandShowDirectory, latest, g_DefaultWindowType, drive);
}

void RunTaskbarMenuEntry(int32_t entry) {
    if (Command* copy = g_CommandTargets.taskbarMenuEntryCommand(entry)) StartCommand(copy);
}

// The Mode items: automatic placement, directory windows in the screen's
// halves, and the left button's rule. Only a change is stored.
void ChangeMode(uint32_t id) {
    // Both words are read, changed and stored in one stretch without a task switch. Each way out
    // has to call LeaveNoSwitch, the early return included.
    EnterNoSwitch();
    const uint32_t word0 = static_cast<uint32_t>(g_NumericSettings[kPlacementWord]);
    const uint32_t word8 = static_cast<uint32_t>(g_NumericSettings[kSecondOptionWord]);
    uint32_t field = (word0 & kModeFieldMask) >> kModeFieldShift;
    if (id == kSysCommandAutomaticPlacement) field = kModeFieldAutomatic;
    if (id == kSysCommandCompatiblePlacement) field = kModeFieldHalves;
    // Only the Mode field is replaced. For the left button item the field still holds its old
    // value, so word 0 comes out unchanged.
    const uint32_t newWord0 = (word0 & ~kModeFieldMask) | (field << kModeFieldShift);
    // The left button item is a toggle: choosing it twice restores word 8.
    const uint32_t newWord8 = id == kSysCommandExplorerLeftButton ? word8 ^ kExplorerLeftButtonBit : word8;
    if (newWord0 == word0 && newWord8 == word8) {
        LeaveNoSwitch();
        return;
    }
    g_NumericSettings[kPlacementWord] = static_cast<int32_t>(newWord0);
    g_NumericSettings[kSecondOptionWord] = static_cast<int32_t>(newWord8);
    // The calls from here on come after the store, so whatever they read from g_NumericSettings is
    // already the new value.
    g_CommandTargets.updateDefaultWindowType();
    NoteConfigChange();
    UpdateAllModeMenuChecks();
    LeaveNoSwitch();
    g_CommandTargets.setPlacementMode(static_cast<int32_t>(field & kPlacementModeMask));
}

void RunRequest(uint32_t id) {
    switch (id) {
    case kSysCommandUpdateDrives:
        // The drive mask travels in the pointer argument itself, so no memory is allocated for
        // this task.
        CreateTask(RescanDrivesTask, reinterpret_cast<void*>(uintptr_t{kAllDriveLetters}), kTaskOrdinary);
        break;
    case kSysCommandManualBuilder:
        g_CommandTargets.startCompanionProgram(kTextManualBuilderName);
        break;
    case kSysCommandProblemReport:
        g_CommandTargets.startCompanionProgram(kTextProblemReportName);
        break;
    case kSysCommandFileTypes:
        RunCommand(new Command(kCommandFileTypes, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                               CommandArguments{SharedEmptyText()}));
        break;
    case kSysCommandAutomaticPlacement:
    case kSysCommandCompatiblePlacement:
    case kSysCommandExplorerLeftButton:
        ChangeMode(id);
        break;
    default:
        // The four ids for connecting and disconnecting drives and printers arrive here; the
        // target tells them apart by the id.
        g_CommandTargets.networkDialog(static_cast<int32_t>(id));
        break;
    }
}

bool SystemMenuUpcall(UINT id) { return DispatchSystemMenuCommand(id); }
void NewCommandUpcall(int32_t kind, int32_t mode) { RunPlain(kind, SharedEmptyText(), mode); }

}  // namespace

// True means that the id was dealt with, even if nothing was started: ids between two steps, in
// the gap, or chosen without a main menu window are swallowed, so that they are not taken for the
// system's own commands.
bool DispatchSystemMenuCommand(uint32_t id) {
    if (id == kSysCommandSettings) {
        RunPlain(kCommandSettings, SharedEmptyText(), kNoMode);
        return true;
    }
    if (id == kSysCommandMenus) {
        RunPlain(kCommandMenus, GetText(kTextMainMenuName), kNoMode);
        return true;
    }
    if (IsProgramRequest(id)) {
        // The task may still need the id after this function has returned, so it gets a copy of
        // its own, which RunSystemMenuCommand frees.
        uint32_t* record = static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t)));
        *record = id;
        CreateTask(RunSystemMenuCommand, record, kTaskOrdinary);
        return true;
    }
    const bool withMainMenu = g_UiUpcalls.mainMenuWindow() != nullptr;
    if (id >= kFirstDriveId && id <= kLastDriveId) {
        // Id 29072 gives (29072 - 29040) / 16 = 2, drive C; 29073 is not on a step and does
        // nothing.
        if (withMainMenu && (id - kFirstDriveId) % kMenuIdStep == 0) OpenDrive((id - kFirstDriveId) / kMenuIdStep);
        return true;
    }
    if (id > kLastDriveId && id < kFirstTaskbarEntryId) return true;
    if (id >= kFirstTaskbarEntryId && id <= kLastMenuId) {
        // Entries count from 0: id 29776 gives (29776 - 29744) / 16 = 2.
        if (withMainMenu && (id - kFirstTaskbarEntryId) % kMenuIdStep == 0)
            RunTaskbarMenuEntry(static_cast<int32_t>((id - kFirstTaskbarEntryId) / kMenuIdStep));
        return true;
    }
    return false;
}

void RunSystemMenuCommand(void* record) {
    const uint32_t id = *static_cast<uint32_t*>(record);
    // Freed before the test below, so that the record does not leak when the user interface is
    // ending.
    MemFree(record);
    if (g_UserInterfaceEnding) return;
    RunRequest(id);
}

void ConnectSystemMenuToRunner() {
    g_UiUpcalls.systemMenuCommand = SystemMenuUpcall;
    g_UiUpcalls.runNewCommand = NewCommandUpcall;
}
