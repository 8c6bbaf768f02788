#pragma once
#include <cstdint>

#include "menus/trees/menu_store_source.h"
#include "menus/trees/menu_tree_loader.h"
// Reading the stored menu definitions so that what can be read is kept:
//  - each definition keeps its entries (the tree repaired) and its masks up
//    to the first missing mask key; a missing definition section ends the
//    walk (so a count of 2^31 - 1 costs nothing);
//  - a name is made to follow the name rule (control characters become
//    blanks, trimmed, cut to 64; an empty one named by the caller's word)
//    and a repeated name gets " 2", " 3", ... appended;
//  - the built-in names: both languages complete, or English complete, stay
//    as they are; German complete alone, or German ahead when neither is
//    complete, swaps every built-in name to the other language of its pair
//    (English wins a tie); built-in menus then still missing are reported,
//    for the caller to take from the defaults.
// Free of windows.

struct OwnedText {
    char* text;  // new[], NUL-terminated
    int32_t length;
};

struct LoadedDefinition {
    OwnedText name;
    OwnedText* masks;  // new[]
    int32_t maskCount;
    LoadedEntries entries;
};

struct LoadedDefinitions {
    LoadedDefinition* items;
    int32_t count;
    int32_t capacity;
    // Bit n - 1: built-in menu n has no definition of its English name.
    uint32_t missingBuiltins;

    void Init();
    // Frees the names, masks and arrays; the entries are discarded through
    // the maker unless they were handed over (count set to 0).
    void Free(MenuEntryMaker& maker);
};

enum class DefinitionsLoadResult : int32_t {
    kNoneStored,    // no definitions section: nothing was ever stored
    kCountMissing,  // the section holds no readable count
    kLoaded,        // everything read as stored
    kRepaired,      // something was left out, renamed or changed
};

DefinitionsLoadResult LoadMenuDefinitionRecords(MenuStoreSource& source, const MenuStoreNames& names,
                                                MenuEntryMaker& maker, LoadedDefinitions* definitions);

// One definition from its section (masks, tree, name); true when anything
// was repaired. The section is left in place.
bool ReadMenuDefinitionRecord(MenuStoreSource& source, const MenuStoreNames& names, const char* section,
                              MenuEntryMaker& maker, LoadedDefinition* definition);
// Frees one definition's name, masks and entries.
void FreeLoadedDefinition(LoadedDefinition* definition, MenuEntryMaker& maker);

// The rule-1 form of a stored name (see above), as a new text; *changed
// tells whether it differs.
OwnedText NormalizeMenuName(const char* text, int32_t length, const char* unnamed, bool* changed);
// Gives every definition after the first of a name a free numbered name;
// true when any was renamed.
bool NumberRepeatedNames(LoadedDefinitions* definitions);
// The language rule on the built-in names; sets missingBuiltins. True when
// neither language was complete (a swap of a complete German set is no
// repair).
bool ApplyBuiltinLanguageRule(LoadedDefinitions* definitions);
