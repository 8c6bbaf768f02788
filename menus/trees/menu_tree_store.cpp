// The configuration form of menu trees and menu definitions.
#include "app/commands/command.h"
#include "app/icons/icon_store.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/text/text_table.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_definitions_loader.h"
#include "menus/trees/menu_store_config.h"
#include "menus/trees/menu_tree.h"

namespace {

// Tree numbers the loader takes back.
constexpr int32_t kTreeNumberLimit = 100000;

// Joins prefix, tree number, joiner and index, the same four parts in the same order as the loader
// composes, so a change here must be matched there. Tree 12, entry 3 gives the prefix, 12, the
// joiner, 3.
RcString EntrySectionName(int32_t treeNumber, int32_t index) {
    RcString name = ConcatStr(GetText(kTextEntrySectionPrefix), SharedEmptyText());
    AppendDecimal(name, treeNumber);
    AppendStr(name, GetText(kTextNumberJoiner));
    AppendDecimal(name, index);
    return name;
}

RcString MaskKeyName(int32_t index) {
    RcString key = ConcatStr(GetText(kTextMaskKeyPrefix), SharedEmptyText());
    AppendDecimal(key, index);
    return key;
}

}  // namespace

bool MenuTree::Load(const RcString& section, bool* repaired) {
    ConfigStoreSource source;
    MenuNodeMaker maker;
    LoadedEntries entries;
    entries.Init();
    const TreeLoadResult result =
        LoadMenuTreeEntries(source, MenuStoreTextNames(), section.CStr(), maker, &entries);
    if (repaired) *repaired = result == TreeLoadResult::kRepaired;
    // A missing tree reports repaired as false; the false return tells the caller that nothing was
    // read, and the old nodes are replaced by a lone root.
    if (result == TreeLoadResult::kMissing) {
        entries.DiscardAll(maker);
        Reset();
        return false;
    }
    TakeLoadedEntries(this, &entries);
    return true;
}

void MenuTree::Save(const RcString& section) {
    // The remainder keeps the number within 0 to 99999, the range the loader accepts: generation
    // 123456 is stored as 23456, and 100000 wraps to 0. The counter itself moves on with every
    // save.
    const int32_t treeNumber = g_SaveGeneration++ % kTreeNumberLimit;
    WriteMenuNumber(section, kTextTreeNumberKey, treeNumber);
    WriteMenuNumber(section, kTextEntryCountKey, nodes.Count());
    int32_t row = 0;
    for (int32_t i = 0; i < nodes.Count(); ++i) {
        const MenuNode* node = NodeAt(i);
        AutoString entry(EntrySectionName(treeNumber, i));
        CreateConfigSection(entry);
        // visibleRows holds the same node pointers in the same order, so comparing with the next
        // unmatched row is enough to tell whether this node is shown.
        const bool shown = row < RowCount() && RowAt(row) == node;
        if (shown) ++row;
        WriteMenuBool(entry, kTextShownRowKey, shown);
        WriteMenuBool(entry, kTextFolderKey, node->IsFolder());
        WriteMenuNumber(entry, kTextDepthKey, node->depth);
        if (node->IsFolder()) {
            WriteConfigString(entry, GetText(kTextMenuNameKey), *node->name);
            // The key is left out for a folder without an icon; on reading, an absent key yields
            // -1.
            if (node->iconId != kNoNodeIcon) {
                WriteMenuNumber(entry, kTextFolderIconKey, node->iconId);
                KeepIcon(node->iconId);
            }
        } else {
            // The command writes into the same section as the flags and depth, which is where the
            // loader's maker is pointed to read it back.
            node->command->Save(entry);
        }
    }
}

bool MenuDefinition::Read(const RcString& section, bool* repaired) {
    ConfigStoreSource source;
    MenuNodeMaker maker;
    // Tested before anything is changed, so a missing section leaves the definition's present
    // name, masks and tree as they were.
    if (!source.SectionExists(section.CStr())) {
        if (repaired) *repaired = false;
        return false;
    }
    LoadedDefinition loaded;
    const bool changed = ReadMenuDefinitionRecord(source, MenuStoreTextNames(), section.CStr(), maker, &loaded);
    if (repaired) *repaired = changed;
    // Adopting comes first because it still reads the name, masks and entries out of loaded, which
    // the next call frees.
    AdoptLoadedDefinition(&loaded);
    FreeLoadedDefinition(&loaded, maker);
    return true;
}

void MenuDefinition::AdoptLoadedDefinition(LoadedDefinition* loaded) {
    AutoString loadedName(StoreTextString(loaded->name.text, loaded->name.length));
    name.Assign(loadedName);
    // The old masks are cleared before the vector is set up again with its string comparator, so
    // the loaded masks replace the earlier ones instead of joining them.
    ClearStringVector(&masks);
    masks.Init(0, CompareStrings, kStringsAscending);
    for (int32_t j = 0; j < loaded->maskCount; ++j) {
        AutoString mask(StoreTextString(loaded->masks[j].text, loaded->masks[j].length));
        AddMask(mask);
    }
    TakeLoadedEntries(&tree, &loaded->entries);
}

void MenuDefinition::Write(const RcString& section) {
    WriteMenuNumber(section, kTextMaskCountKey, masks.Count());
    for (int32_t j = 0; j < masks.Count(); ++j) {
        AutoString key(MaskKeyName(j));
        WriteConfigString(section, key, *static_cast<const RcString*>(masks.GetAt(j)));
    }
    // The tree stores its number and entry count in this same section, beside the mask count,
    // masks and menu name, so the key names must stay distinct.
    tree.Save(section);
    WriteConfigString(section, GetText(kTextMenuNameKey), name);
}
