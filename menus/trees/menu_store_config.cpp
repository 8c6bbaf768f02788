/*
 * Connects the menu loaders, which work with C strings and untyped entries, to the configuration
 * store and the menu nodes. ConfigStoreSource turns section and key names into strings for the
 * store's lookups, and MenuNodeMaker builds nodes without links and hands them out as void
 * pointers. TakeLoadedEntries then moves the finished entries into a tree, gives them their depths
 * and has LinkMenuNodes set the parents. A node that is not wanted goes back through Discard.
 */
#include "menus/trees/menu_store_config.h"

#include "app/commands/command.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_tree.h"

namespace {

constexpr int kTextFalseWordId = 65;
constexpr int kTextTrueWordId = 66;

const char* TextOf(int id) { return GetText(id).CStr(); }

}  // namespace

bool ConfigStoreSource::FindValue(const char* section, const char* key, StoreText* value) {
    AutoString sectionName(ConcatCStrStr(section, SharedEmptyText()));
    AutoString keyName(ConcatCStrStr(key, SharedEmptyText()));
    // The value handed out points into the string found here and is no copy, so it must not be
    // used after that string changes or its section is deleted.
    const RcString* found = FindConfigValue(sectionName, keyName);
    if (!found) return false;
    *value = StoreText{found->CStr(), found->GetLength()};
    return true;
}

bool ConfigStoreSource::SectionExists(const char* section) {
    AutoString sectionName(ConcatCStrStr(section, SharedEmptyText()));
    // The anonymous section counts as missing, and DeleteSection likewise leaves it alone.
    return !IsAnonymousSectionName(sectionName) && FindNamedConfigSection(sectionName) != nullptr;
}

void ConfigStoreSource::DeleteSection(const char* section) {
    AutoString sectionName(ConcatCStrStr(section, SharedEmptyText()));
    if (IsAnonymousSectionName(sectionName)) return;
    // The former setting is put back afterwards, so a caller that already had tracking off keeps
    // it off.
    const int32_t tracking = g_ConfigTrackChanges;
    SetConfigChangeTracking(0);
    DeleteConfigSection(sectionName);
    SetConfigChangeTracking(tracking);
}

void* MenuNodeMaker::MakeFolder(const char* name, int32_t length, int32_t iconId) {
    RcString folderName;
    folderName.InitBuffer(name, length);
    MenuNode* node = NewFolderNode(nullptr, folderName, iconId);
    // The node holds its own copy of the name, made in InitFolder, so this local string can be
    // released.
    folderName.Release();
    return node;
}

void* MenuNodeMaker::MakeCommand(const char* section) {
    // Begins as a separator with empty texts, which gives Load an object to work on.
    auto* command = new Command(kCommandSeparator, CommandPath{SharedEmptyText()}, CommandMode{kNoMode},
                                CommandArguments{SharedEmptyText()});
    AutoString sectionName(ConcatCStrStr(section, SharedEmptyText()));
    const bool accepted = command->Load(sectionName);
    // A refused entry is left out; its read errors are not the caller's.
    TakeTaskError(1);
    if (!accepted) {
        delete command;
        return nullptr;
    }
    // The node takes over the Command; its parent stays null until the whole tree is linked.
    return NewCommandNode(nullptr, command);
}

void* MenuNodeMaker::MakeRoot() { return NewRootNode(); }

void MenuNodeMaker::Discard(void* entry) { DeleteMenuNode(static_cast<MenuNode*>(entry)); }

const MenuStoreNames& MenuStoreTextNames() {
    static MenuStoreNames names;
    // The single static object is filled anew on every call, so a reference kept from an earlier
    // call sees the new pointers too.
    names = MenuStoreNames{TextOf(kTextTreeNumberKey),
                           TextOf(kTextEntryCountKey),
                           TextOf(kTextEntrySectionPrefix),
                           TextOf(kTextNumberJoiner),
                           TextOf(kTextShownRowKey),
                           TextOf(kTextFolderKey),
                           TextOf(kTextDepthKey),
                           TextOf(kTextMenuNameKey),
                           TextOf(kTextFolderIconKey),
                           TextOf(kTextTrueWordId),
                           TextOf(kTextFalseWordId),
                           TextOf(kTextMaskCountKey),
                           TextOf(kTextMaskKeyPrefix),
                           TextOf(kTextDefinitionsSection),
                           TextOf(kTextDefinitionCountKey),
                           TextOf(kTextDefinitionSectionPrefix),
                           TextOf(kTextMenuTreeName)};
    return names;
}

void TakeLoadedEntries(MenuTree* tree, LoadedEntries* entries) {
    CountedList* rows = NewCountedList();
    FreeMenuNodes(&tree->nodes);
    tree->nodes.Init();
    tree->visibleRows->FreeNodes();
    delete tree->visibleRows;
    tree->visibleRows = rows;
    for (int32_t i = 0; i < entries->count; ++i) {
        auto* node = static_cast<MenuNode*>(entries->items[i].entry);
        // The maker creates nodes without a parent and thus with depth 0; the loaded depth must be
        // in place before LinkMenuNodes derives the links from it.
        node->depth = entries->items[i].depth;
        tree->AppendNode(node, entries->items[i].visible);
    }
    entries->Free();
    // Runs once all nodes are in the list, since parents are found by walking it in order.
    LinkMenuNodes(&tree->nodes);
}

void WriteMenuNumber(const RcString& section, int textId, int32_t value) {
    WriteConfigInt(section, GetText(textId), value);
}

void WriteMenuBool(const RcString& section, int textId, bool value) {
    WriteConfigBool(section, GetText(textId), value ? 1 : 0);
}
