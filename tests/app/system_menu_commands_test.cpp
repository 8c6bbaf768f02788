// The program's system-menu items, chosen on the real hidden main window,
// reach the command runner's targets as the Commands and requests they
// stand for.
#include "app/commands/system_menu_commands.h"

#include <string>
#include <vector>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "tests/support/string_helpers.h"
#include "tests/ui/ui_test_support.h"
#include "ui/menus/settings_menu.h"

namespace {

// Shared log of the stubs below. Each one appends a line when it is called, and the tests compare
// whole vectors, so the order of the calls counts as well as their content.
std::vector<std::string> g_Calls;
void Note(const std::string& line) { g_Calls.push_back(line); }
// A line reads "target kind path|mode": "options 17 |-1" is kind 17, an empty path and mode -1.
// The arguments of the Command are not logged.
void NoteOperands(const char* target, const CommandOperands& o) {
    Note(std::string(target) + " " + std::to_string(o.kind) + " " + Str(o.path) + "|" + std::to_string(o.mode));
}

// The entries of a Taskbar menu: entry 1 holds a Program Information Command.
Command* EntryCommand(int32_t entry) {
    // The lookup is noted before its result is decided, so a lookup that yields no Command still
    // leaves a trace: entry 0 logs "entry 0" and nothing after it.
    Note("entry " + std::to_string(entry));
    if (entry != 1) return nullptr;
    AutoString nothing;
    // The Command is allocated here and no pointer to it is kept; it belongs to the caller.
    return new Command(kCommandInfo, CommandPath{nothing}, CommandMode{kNoMode}, CommandArguments{nothing});
}

void RecordTargets() {
    g_CommandTargets.optionsDialog = [](const CommandOperands& o) { NoteOperands("options", o); };
    g_CommandTargets.menuEditor = [](const CommandOperands& o) { NoteOperands("menus", o); };
    g_CommandTargets.fileTypesDialog = [](const CommandOperands& o) { NoteOperands("fileTypes", o); };
    g_CommandTargets.openFileWindow = [](const FileWindowRequest& r) {
        Note("fileWindow " + std::to_string(r.windowType) + " " + Str(r.path));
    };
    g_CommandTargets.showProgramInfo = [] { Note("programInfo"); };
    g_CommandTargets.networkDialog = [](int32_t id) { Note("network " + std::to_string(id)); };
    g_CommandTargets.startCompanionProgram = [](int32_t text) { Note("companion " + std::to_string(text)); };
    g_CommandTargets.updateDefaultWindowType = [] { Note("defaultWindowType"); };
    g_CommandTargets.setPlacementMode = [](int32_t mode) { Note("placement " + std::to_string(mode)); };
    g_CommandTargets.taskbarMenuEntryCommand = EntryCommand;
}

class StandInMainMenu : public WindowBase {
public:
    StandInMainMenu() : WindowBase(10, 200, 200, 40, nullptr, kStyleAllDesktops, kIconDialog, kNoHelpContext, 0) {
        FinishConstruction();
    }
    int OnEvent(const ControlEvent&) override { return 0; }
};
// Read through MainMenu() at the moment a command asks for it, so a test can set the pointer after
// SetUp has installed the hook. Null stands for a program without a main menu window.
WindowBase* g_MainMenu;
WindowBase* MainMenu() { return g_MainMenu; }

class SystemMenuCommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateConfigStore();
        ResetCommandTargets();
        ResetAppStartEntries();
        // The resets come before RecordTargets, so a target it does not set is in its reset state
        // and a setting left by another test cannot decide a result.
        ResetNumericSettings();
        RecordTargets();
        ConnectSystemMenuToRunner();
        g_MainMenu = nullptr;
        g_UiUpcalls.mainMenuWindow = MainMenu;
        g_Calls.clear();
    }
    void TearDown() override {
        g_MainMenu = nullptr;
        ResetCommandTargets();
        ResetAppStartEntries();
        ResetNumericSettings();
        FreeConfigStore();
        WindowTest::TearDown();
    }
    // Chooses the item on the main window and lets the tasks it started run.
    static std::vector<std::string> Choose(UINT id) {
        g_Calls.clear();
        // SendMessageA returns once the window has handled the message, but work may still be
        // queued as tasks. The log is complete only after Settle.
        SendMessageA(g_MainWindow, WM_SYSCOMMAND, id, 0);
        Settle();
        return g_Calls;
    }
};

TEST_F(SystemMenuCommandsTest, EachItemReachesItsCommandOrRequest) {
    const struct {
        UINT id;
        std::vector<std::string> calls;
    } cases[] = {
        {kSysCommandSettings, {"options 17 |-1"}},
        {kSysCommandMenus, {"menus 18 Main Menu|-1"}},
        {kSysCommandFileTypes, {"fileTypes 12 |-1"}},
        {kSysCommandConnectDrive, {"network 28816"}},
        {kSysCommandDisconnectPrinter, {"network 28864"}},
        {28880, {"companion 1739"}},
        {kSysCommandLastProgramItem, {"companion 1738"}},
        // The low four bits are the system's own.
        {kSysCommandSettings + 3, {"options 17 |-1"}},
        // The drives and Taskbar entries need the main menu window.
        {29040 + 2 * 16, {}},
        {29744 + 16, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.calls, Choose(c.id)) << c.id;
}

// Ids step by 16, which leaves the low four bits free. 29040 + 16 * n is drive letter n, so 2
// gives C: and 25 gives Z: at 29440. 29744 + 16 * n is entry n, and 29600 lies between the two
// ranges.
TEST_F(SystemMenuCommandsTest, WithTheMainMenuWindowDrivesAndTaskbarEntriesOpen) {
    g_MainMenu = new StandInMainMenu;
    Settle();
    // A value other than the first type, so the 3 in "fileWindow 3 C:" shows that the request
    // takes the default type. The global is put back at the end because the TearDown above does
    // not do it.
    g_DefaultWindowType = 3;
    const struct {
        UINT id;
        std::vector<std::string> calls;
    } cases[] = {
        {29040 + 2 * 16, {"fileWindow 3 C:"}},
        {29040 + 25 * 16, {"fileWindow 3 Z:"}},
        {29744 + 16, {"entry 1", "programInfo"}},
        {29744, {"entry 0"}},
        // Between the drives and the entries: nothing.
        {29600, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.calls, Choose(c.id)) << c.id;
    g_DefaultWindowType = kFirstWindowType;
}

// Bits 22 to 25 of word 0 hold both settings: the low two the placement mode, the high two the
// window type code. The start value 7 is mode 3 with code 1, and the later 10 is mode 2 with code
// 2.
TEST_F(SystemMenuCommandsTest, ModeItemsChangeTheSettingsOnlyWhenTheyDiffer) {
    // Placement mode 3 with window type code 1.
    g_NumericSettings[0] = int32_t((uint32_t(g_NumericSettings[0]) & ~0x3C00000u) | (7u << 22));
    const int32_t word8 = g_NumericSettings[8];
    // Cleared first, so that the 1 found below can only come from the chosen item.
    g_ConfigModified = 0;
    EXPECT_EQ(std::vector<std::string>({"defaultWindowType", "placement 0"}),
              Choose(kSysCommandAutomaticPlacement));
    EXPECT_EQ(0u, (uint32_t(g_NumericSettings[0]) >> 22) & 15);
    EXPECT_EQ(1, g_ConfigModified);

    EXPECT_EQ(std::vector<std::string>({"defaultWindowType", "placement 2"}),
              Choose(kSysCommandCompatiblePlacement));
    EXPECT_EQ(10u, (uint32_t(g_NumericSettings[0]) >> 22) & 15);
    // Both fields already hold the wanted values, so neither target may be called again.
    EXPECT_EQ(std::vector<std::string>{}, Choose(kSysCommandCompatiblePlacement)) << "no change the second time";

    // This item is a toggle. Comparing the whole word shows that the second choice brings back the
    // exact start value, with no other bit left changed.
    Choose(kSysCommandExplorerLeftButton);
    EXPECT_NE(word8, g_NumericSettings[8]);
    Choose(kSysCommandExplorerLeftButton);
    EXPECT_EQ(word8, g_NumericSettings[8]);
}

TEST_F(SystemMenuCommandsTest, ConfigurationItemsOfProgramWindowsActAsOnTheMainWindow) {
    // The message goes to this window and not to g_MainWindow, so Choose cannot be used and its
    // clear, send and settle steps are repeated here.
    auto* window = new ProbeWindow(40, 40, 120, 80, kStyleMainProgram);
    Settle();
    HMENU menu = GetSystemMenu(window->GetHandle(), FALSE);
    // GetMenuState gives UINT(-1) for an id the menu does not have.
    EXPECT_NE(UINT(-1), GetMenuState(menu, kSysCommandSettings, MF_BYCOMMAND)) << "the window offers the item";
    g_Calls.clear();
    SendMessageA(window->GetHandle(), WM_SYSCOMMAND, kSysCommandSettings, 0);
    Settle();
    EXPECT_EQ(std::vector<std::string>({"options 17 |-1"}), g_Calls);
}

}  // namespace
