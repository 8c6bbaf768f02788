#include "menus/trees/menu_definitions_module.h"

#include "app/dialogs/entry_dialogs.h"
#include "app/palette/command_palette.h"
#include "app/startup/start_entries.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_definitions_loader.h"
#include "menus/trees/menu_store_config.h"

namespace {

constexpr int kMenuClipboardModule = 5;
constexpr int kMenuDefinitionsModule = 12;
constexpr int kTextOk = 1;
constexpr int kTextMenusRepaired = 1258;

// Set while the list holds what the start read: an end before the list was
// read (a start that failed earlier) must not write an empty list over the
// stored menus, whose sections are still in the store.
bool g_DefinitionsRead = false;

RcString DefinitionSectionName(int32_t index) {
    RcString name = ConcatStr(GetText(kTextDefinitionSectionPrefix), SharedEmptyText());
    AppendDecimal(name, index);
    return name;
}

// What the stored definitions gave: whether the defaults are to be built,
// and whether something was repaired.
struct StoredMenus {
    bool useDefaults;
    bool repaired;
    uint32_t missingBuiltins;
};

// Reads the stored definitions into the (locked) list.
StoredMenus ReadStoredMenus() {
    ConfigStoreSource source;
    MenuNodeMaker maker;
    LoadedDefinitions loaded;
    loaded.Init();
    LockConfig();
    const DefinitionsLoadResult result = LoadMenuDefinitionRecords(source, MenuStoreTextNames(), maker, &loaded);
    UnlockConfig();
    StoredMenus stored = {false, result == DefinitionsLoadResult::kRepaired, loaded.missingBuiltins};
    if (result == DefinitionsLoadResult::kNoneStored || result == DefinitionsLoadResult::kCountMissing) {
        // Nothing stored is nothing lost; a section without its count is.
        stored.useDefaults = true;
        stored.repaired = result == DefinitionsLoadResult::kCountMissing;
    }
    for (int32_t i = 0; i < loaded.count; ++i) {
        auto* definition = new MenuDefinition(SharedEmptyText());
        definition->AdoptLoadedDefinition(&loaded.items[i]);
        InsertMenuDefinition(definition);
    }
    loaded.Free(maker);
    return stored;
}

}  // namespace

void LoadMenuDefinitions() {
    ReadMenuDefinitionsAtStart();
    StartTaskbarIcons();
}

void ReadMenuDefinitionsAtStart() {
    CreateMenuDefinitionList();
    g_MenuEditorModified = 0;
    LockMenuDefinitions();
    StoredMenus stored = {true, false, 0};
    if (!g_StartWithoutConfig) stored = ReadStoredMenus();
    if (stored.useDefaults)
        AddDefaultMenus();
    else
        AddDefaultBuiltinMenus(stored.missingBuiltins);
    g_DefinitionsRead = true;
    UnlockMenuDefinitions();
    // The error box: it can be shown from the start, before the input loop
    // runs.
    if (stored.repaired) g_Upcalls.showErrorBox1(kTextMenusRepaired, kTextOk);
}

void SaveMenuDefinitions() {
    if (!g_DefinitionsRead) return;
    LockMenuDefinitions();
    if (SaveConfigChosen) {
        LockConfig();
        const int32_t tracking = g_ConfigTrackChanges;
        SetConfigChangeTracking(0);
        const RcString& section = GetText(kTextDefinitionsSection);
        CreateConfigSection(section);
        WriteMenuNumber(section, kTextDefinitionCountKey, g_MenuDefinitions.Count());
        for (int32_t i = 0; i < g_MenuDefinitions.Count(); ++i) {
            AutoString name(DefinitionSectionName(i));
            CreateConfigSection(name);
            static_cast<MenuDefinition*>(g_MenuDefinitions.GetAt(i))->Write(name);
        }
        SetConfigChangeTracking(tracking);
        UnlockConfig();
    }
    DestroyMenuDefinitionList();
    g_DefinitionsRead = false;
    UnlockMenuDefinitions();
}

void InstallMenuDefinitions() {
    g_AppModules[kMenuClipboardModule] = AppModule{"menu clipboard", CreateMenuClipboard, DestroyMenuClipboard};
    g_AppModules[kMenuDefinitionsModule] = AppModule{"menu definitions", LoadMenuDefinitions, SaveMenuDefinitions};
    g_FindBuiltinMenuName = FindBuiltinMenuName;
    g_PaletteNeighbours.copyToMenuClipboard = CopyCommandToMenuClipboard;
}
