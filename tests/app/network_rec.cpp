#include "tests/app/network_rec.h"

#include <cstdio>
#include <cstdlib>

#include "app/commands/command_runner.h"
#include "app/startup/start_entries.h"
#include "tests/windows/rec/shortcut_rec.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"

namespace {

void (*g_Record)(const char*, const char*);
void (*g_CreateMainMenu)();

class StandInMainMenu : public WindowBase {
public:
    StandInMainMenu()
        : WindowBase(0, 0, 160, 60, nullptr, kStyleCreatedHidden | kStyleAllDesktops, kIconDialog, kNoHelpContext,
                     -1) {
        FinishConstruction();
    }
    ~StandInMainMenu() override;
    // Closes when the program's end asks it to.
    int OnEvent(const ControlEvent& event) override {
        if (event.id == kEventCloseRequest) Delete(1);
        return 0;
    }
};
WindowBase* g_StandIn;
// Gone with the program's other windows at its end.
StandInMainMenu::~StandInMainMenu() { g_StandIn = nullptr; }
WindowBase* StandIn() { return g_StandIn; }

void CreateMainMenu() {
    g_CreateMainMenu();
    if (!getenv("VELWIN_REC_MAIN_MENU")) return;
    g_StandIn = new StandInMainMenu;
    g_UiUpcalls.mainMenuWindow = StandIn;
    g_Record("main-menu-stand-in", "");
}

void RecordRunProgramDialog(const CommandOperands& operands) {
    // A longer line is cut at 699 characters, still terminated.
    char line[700];
    snprintf(line, sizeof(line), "%d %s|%d|%s", operands.kind, operands.path.CStr(), operands.mode,
             operands.title.CStr());
    g_Record("run-program-dialog", line);
}

}  // namespace

void InstallNetworkRecording(void (*record)(const char* what, const char* text)) {
    g_Record = record;
    // Kept before it is replaced; otherwise CreateMainMenu would call itself without end.
    g_CreateMainMenu = g_AppStartEntries.createMainMenuWindow;
    g_AppStartEntries.createMainMenuWindow = CreateMainMenu;
    if (!getenv(kRealProgramsVariable)) g_CommandTargets.runProgramDialog = RecordRunProgramDialog;
}
