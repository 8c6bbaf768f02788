// Reads arbitrary bytes as configuration text and loads the menu
// definitions and one menu tree from it: whatever the text holds, the result
// must be a sound tree (a root first, the depth rule, the tree list's rules
// for shown rows), every name must follow the name rule and be unique, and
// every entry made must be handed over or discarded. Any crash, sanitizer
// report or abort is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menus/trees/builtin_menus.h"
#include "menus/trees/menu_definitions_loader.h"
#include "menus/trees/menu_name_rules.h"
#include "menus/trees/menu_tree_loader.h"
#include "tests/menus/menu_store_text.h"

namespace {

void Check(bool condition) {
    if (!condition) abort();
}

void CheckTree(const LoadedEntries& entries) {
    Check(entries.count >= 1);
    Check(entries.items[0].folder && entries.items[0].depth == 0 && entries.items[0].visible);
    for (int32_t i = 1; i < entries.count; ++i) {
        const LoadedEntry& previous = entries.items[i - 1];
        const int32_t depth = entries.items[i].depth;
        Check(depth >= 1 && depth <= (previous.folder ? previous.depth + 1 : previous.depth));
        const auto* plain = static_cast<const PlainEntry*>(entries.items[i].entry);
        if (entries.items[i].folder) Check(plain->name.size() <= size_t(kMaxMenuNameLength));
    }
    Check(ShownRowsAreSound(entries));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        TextStore store(text);
        PlainMaker maker(&store);
        LoadedDefinitions definitions;
        definitions.Init();
        const DefinitionsLoadResult result = LoadMenuDefinitionRecords(store, PlainNames(), maker, &definitions);
        if (result == DefinitionsLoadResult::kNoneStored || result == DefinitionsLoadResult::kCountMissing)
            Check(definitions.count == 0);
        Check((definitions.missingBuiltins & ~kAllBuiltinNames) == 0);
        for (int32_t i = 0; i < definitions.count; ++i) {
            const OwnedText& name = definitions.items[i].name;
            Check(CheckMenuName(name.text, name.length, nullptr) == MenuNameFault::kNone);
            TextSpan span;
            CheckMenuName(name.text, name.length, &span);
            Check(span.start == 0 && span.length == name.length);
            for (int32_t k = 0; k < i; ++k)
                Check(definitions.items[k].name.length != name.length ||
                      memcmp(definitions.items[k].name.text, name.text, size_t(name.length)) != 0);
            CheckTree(definitions.items[i].entries);
        }
        definitions.Free(maker);
        Check(maker.Live() == 0);
    }
    {
        TextStore store(text);
        PlainMaker maker(&store);
        LoadedEntries entries;
        entries.Init();
        if (LoadMenuTreeEntries(store, PlainNames(), "Tree", maker, &entries) != TreeLoadResult::kMissing) {
            CheckTree(entries);
            Check(maker.Live() == size_t(entries.count));
        }
        entries.DiscardAll(maker);
        Check(maker.Live() == 0);
    }
    return 0;
}
