#pragma once
#include "foundation/text/rc_string.h"
#include "menus/trees/menu_store_source.h"
#include "menus/trees/menu_tree_loader.h"
// The menu loaders' view of the program's configuration store, and the
// maker that turns what they read into menu nodes.

class MenuTree;

// Reads the configuration store; deletes sections with change tracking off.
// The caller holds the configuration lock.
class ConfigStoreSource final : public MenuStoreSource {
public:
    bool FindValue(const char* section, const char* key, StoreText* value) override;
    bool SectionExists(const char* section) override;
    void DeleteSection(const char* section) override;
};

// Makes MenuNodes: folders, Commands loaded from their entry sections (a
// refused one is freed), roots.
class MenuNodeMaker final : public MenuEntryMaker {
public:
    void* MakeFolder(const char* name, int32_t length, int32_t iconId) override;
    void* MakeCommand(const char* section) override;
    void* MakeRoot() override;
    void Discard(void* entry) override;
};

// The texts of the menu configuration (from the text table).
const MenuStoreNames& MenuStoreTextNames();

// Replaces the tree's nodes and rows by the loaded entries (the entries'
// objects are MenuNodes, which pass to the tree); frees the entries' array.
void TakeLoadedEntries(MenuTree* tree, LoadedEntries* entries);

// Writes a key of plain decimal / the boolean words / a text.
void WriteMenuNumber(const RcString& section, int textId, int32_t value);
void WriteMenuBool(const RcString& section, int textId, bool value);

// Texts of the menu configuration.
constexpr int kTextTreeNumberKey = 1244;
constexpr int kTextEntryCountKey = 1245;
constexpr int kTextEntrySectionPrefix = 1246;
constexpr int kTextShownRowKey = 1247;
constexpr int kTextFolderKey = 1248;
constexpr int kTextDepthKey = 1249;
constexpr int kTextMenuNameKey = 104;
constexpr int kTextFolderIconKey = 73;
constexpr int kTextNumberJoiner = 23;
constexpr int kTextMaskCountKey = 472;
constexpr int kTextMaskKeyPrefix = 1254;
constexpr int kTextDefinitionsSection = 1255;
constexpr int kTextDefinitionCountKey = 1256;
constexpr int kTextDefinitionSectionPrefix = 1257;
