#include "menus/trees/menu_definitions_module.h"

#include "app/dialogs/entry_dialogs.h"
#include "app/palette/command_palette.h"
#include "app/startup/start_entries.h"
#include "app/tray/taskbar_icons.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"

namespace {

constexpr int kMenuClipboardModule = 5;
constexpr int kMenuDefinitionsModule = 12;

}  // namespace

void LoadMenuDefinitions() {
    CreateMenuDefinitionList();
    LockMenuDefinitions();
    AddDefaultMenus();
    UnlockMenuDefinitions();
    StartTaskbarIcons();
}

void SaveMenuDefinitions() { DestroyMenuDefinitionList(); }

void AddDefaultMenus() {}

void InstallMenuDefinitions() {
    g_AppModules[kMenuClipboardModule] = AppModule{"menu clipboard", CreateMenuClipboard, DestroyMenuClipboard};
    g_AppModules[kMenuDefinitionsModule] = AppModule{"menu definitions", LoadMenuDefinitions, SaveMenuDefinitions};
    g_FindBuiltinMenuName = FindBuiltinMenuName;
    g_PaletteNeighbours.copyToMenuClipboard = CopyCommandToMenuClipboard;
}
