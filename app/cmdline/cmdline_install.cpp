/*
 * Fills two global function slots by plain assignment; nothing is opened, loaded or saved at this
 * point.
 */
#include "app/cmdline/cmdline_install.h"

#include "app/cmdline/command_state.h"
#include "app/cmdline/command_window.h"
#include "app/startup/start_entries.h"

void InstallCommandLineWindow() {
    g_CommandTargets.commandLineWindow = OpenCommandWindow;
    g_AppStartEntries.saveCommandLineHistory = SaveCommandWindowState;
}
