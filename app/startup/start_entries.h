#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"

struct CmdLineItem;
// What start-up and exit call in the code above the window framework: a
// table of replaceable entries, each with a harmless default (most do
// nothing), so the program starts and ends with any of them left alone; the
// code that owns an entry replaces it.

// A module brought up at start and taken down at exit in the reverse order.
struct AppModule {
    const char* name;
    void (*start)();
    void (*finish)();
};
// Placement state, command defaults, file types, settings sets, the editor,
// the menu clipboard, the main menu model, file windows, tree windows,
// file-selection dialogs, viewers, file masks, menu definitions.
constexpr int kAppModuleCount = 13;
extern AppModule g_AppModules[kAppModuleCount];

struct AppStartEntries {
    // The hotkey list before the configuration is read, and the hotkeys
    // unregistered at exit.
    void (*createHotkeyList)();
    void (*unregisterHotkeys)();
    // Re-opens one window from a saved-window section and deletes the
    // section. Default: RestoreSavedWindow.
    void (*restoreSavedWindow)(const RcString& section, bool atStart);
    // Whether a saved-window section holds the main menu window. Default:
    // from the section's type key.
    bool (*isMainMenuSection)(const RcString& section);
    // The main menu window made new when no section held it, and shown once
    // start-up is complete. Defaults: nothing.
    void (*createMainMenuWindow)();
    void (*restoreMainMenuWindow)();
    // One item of the command line (kinds 1 to 3) run: at start for each
    // item left, and for each item a second instance handed over. The item
    // stays the caller's. Default: the command runner's.
    void (*runCommandLineItem)(const CmdLineItem& item);
    // The tip of the day, last before the main input loop.
    void (*showTipOfTheDay)();
    // Last of the module finalisers: the command-line window's history.
    void (*saveCommandLineHistory)();
    // A faulty command-line item's message, shown at once at start.
    // Default: the error box with OK.
    void (*showCommandLineError)(const RcString& message);
    // The box that reports a failed start (no owner, system modal).
    void (*reportStartFailure)(const char* text);
    // The editor's edit-history ring: made right after the date constants
    // and freed near the end, after the modules. Defaults: nothing.
    void (*startEditHistoryRing)();
    void (*freeEditHistoryRing)();
};
extern AppStartEntries g_AppStartEntries;

// Puts every entry back to its default.
void ResetAppStartEntries();
