/*
 * Connects taskbar clicks, hotkeys and the main window's Close to the command runner by filling
 * function pointers in the layers below. The taskbar passes full arguments itself; hotkeys and
 * Close supply just a kind, so RunPlainCommand adds the rest.
 */
#include "app/startup/tray_commands.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/commands/system_menu_commands.h"
#include "app/network/network_commands.h"
#include "app/tray/hotkey_actions.h"
#include "app/tray/taskbar_actions.h"
#include "ui/ui_upcalls.h"

namespace {

void RunPlainCommand(int32_t kind) {
    AutoString nothing;
    RunNewCommand(kind, nothing, kNoMode, nothing);
}

// An Exit without the flag, as a click on Close asks for it.
void RunExitCommand() { RunPlainCommand(kCommandExit); }

}  // namespace

void ConnectTrayToRunner() {
    g_TaskbarActionServices.runNewCommand = RunNewCommand;
    g_HotkeyActionServices.runNewCommand = RunPlainCommand;
    g_UiUpcalls.runExitCommand = RunExitCommand;
    ConnectSystemMenuToRunner();
    ConnectNetworkCommands();
}
