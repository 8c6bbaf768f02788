// The main menu tree in the configuration: read at start with the shared
// repair of menu trees (one bad entry costs only itself), the section then
// deleted, and written back afresh at exit.
#include "app/commands/command.h"
#include "app/icons/icon_store.h"
#include "app/startup/start_entries.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/trees/menu_store_config.h"
#include "menus/trees/menu_tree_loader.h"

namespace {

constexpr int kMainMenuModelModule = 6;
constexpr int kTextMainMenuSection = 1660;
constexpr int kTextMainMenuRepaired = 1661;
constexpr int kTextOk = 1;
// Tree numbers the loader takes back.
constexpr int32_t kTreeNumberLimit = 100000;

// The menu texts without the shown-row key: the main menu has no rows of a
// tree list to remember.
MenuStoreNames MainMenuStoreNames() {
    MenuStoreNames names = MenuStoreTextNames();
    names.visibleKey = nullptr;
    return names;
}

// Replaces the tree's nodes by the loaded entries (MenuNodes) and links them.
void TakeEntries(MainMenuTree* tree, LoadedEntries* entries) {
    FreeMenuNodes(&tree->nodes);
    tree->nodes.Init();
    for (int32_t i = 0; i < entries->count; ++i) {
        auto* node = static_cast<MenuNode*>(entries->items[i].entry);
        node->depth = entries->items[i].depth;
        tree->nodes.InsertAt(node, i);
    }
    entries->Free();
    LinkMenuNodes(&tree->nodes);
}

void WriteEntry(const MenuNode* node, const RcString& section) {
    WriteMenuBool(section, kTextFolderKey, node->IsFolder());
    WriteMenuNumber(section, kTextDepthKey, node->depth);
    if (!node->IsFolder()) {
        node->command->Save(section);
        return;
    }
    WriteConfigString(section, GetText(kTextMenuNameKey), *node->name);
    if (node->iconId != kNoNodeIcon) {
        WriteMenuNumber(section, kTextFolderIconKey, node->iconId);
        KeepIcon(node->iconId);
    }
}

// Made at start; the end writes it only when the start read it, so an end
// after a failed start leaves the stored menu alone.
void StartMainMenuModel() {
    auto* tree = new MainMenuTree;
    bool damaged = false;
    if (!g_StartWithoutConfig) {
        LockConfig();
        const RcString& section = GetText(kTextMainMenuSection);
        // Nothing stored is nothing lost (a configuration from before the
        // main menu, or one written by hand).
        const bool stored = ConfigSectionExists(section);
        bool repaired = false;
        const bool read = tree->Load(section, &repaired);
        damaged = stored && (!read || repaired);
        const int32_t tracking = g_ConfigTrackChanges;
        SetConfigChangeTracking(0);
        DeleteConfigSection(section);
        SetConfigChangeTracking(tracking);
        UnlockConfig();
    }
    g_MainMenuTree = tree;
    // The error box can be shown from the start, before the input loop runs.
    if (damaged) g_Upcalls.showErrorBox1(kTextMainMenuRepaired, kTextOk);
}

void FinishMainMenuModel() {
    MainMenuTree* tree = g_MainMenuTree;
    if (!tree) return;
    tree->lock.Lock();
    if (SaveConfigChosen) {
        LockConfig();
        const int32_t tracking = g_ConfigTrackChanges;
        SetConfigChangeTracking(0);
        const RcString& section = GetText(kTextMainMenuSection);
        CreateConfigSection(section);
        tree->Save(section);
        SetConfigChangeTracking(tracking);
        UnlockConfig();
    }
    g_MainMenuTree = nullptr;
    tree->lock.Unlock();
    delete tree;
}

}  // namespace

bool MainMenuTree::Load(const RcString& section, bool* repaired) {
    ConfigStoreSource source;
    MenuNodeMaker maker;
    LoadedEntries entries;
    entries.Init();
    const MenuStoreNames names = MainMenuStoreNames();
    const TreeLoadResult result = LoadMenuTreeEntries(source, names, section.CStr(), maker, &entries);
    if (repaired) *repaired = result == TreeLoadResult::kRepaired;
    if (result == TreeLoadResult::kMissing) {
        entries.DiscardAll(maker);
        FreeMenuNodes(&nodes);
        nodes.Init();
        nodes.InsertAt(NewRootNode(), 0);
        return false;
    }
    TakeEntries(this, &entries);
    return true;
}

void MainMenuTree::Save(const RcString& section) {
    const MenuStoreNames names = MainMenuStoreNames();
    const int32_t treeNumber = g_SaveGeneration++ % kTreeNumberLimit;
    WriteMenuNumber(section, kTextTreeNumberKey, treeNumber);
    WriteMenuNumber(section, kTextEntryCountKey, nodes.Count());
    for (int32_t i = 0; i < nodes.Count(); ++i) {
        StoreName name;
        if (!name.Compose(names.entryPrefix, treeNumber, names.joiner, i)) continue;
        AutoString entry(ConcatCStrStr(name.CStr(), SharedEmptyText()));
        CreateConfigSection(entry);
        WriteEntry(At(i), entry);
    }
}

void InstallMainMenuTree() {
    ResetMainMenuTreeNeighbours();
    g_AppModules[kMainMenuModelModule] = AppModule{"main menu model", StartMainMenuModel, FinishMainMenuModel};
    g_MenuEditorNeighbours.makeNodesForDrop = MakeMenuNodesForDrop;
}
