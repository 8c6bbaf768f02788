#pragma once
#include <cstdint>

#include "menus/trees/menu_store_source.h"
// Reading a stored menu tree so that one bad entry never costs the others:
// entries that cannot be read are left out, the shape of what is left is
// repaired, and the caller is told that something was repaired. Shared by
// the menu definitions' trees and the main menu tree; free of windows.
//
// The repair:
//  - an entry whose section, folder flag or depth is missing or bad, or whose
//    Command is refused, is left out;
//  - a folder name over 64 characters is cut to 64;
//  - a root is made when entry 0 is not a folder of depth 0;
//  - an entry deeper than its place allows is lifted to the deepest allowed
//    depth (and an entry of depth 0 after the root goes to depth 1);
//  - shown rows that break the tree list's rules become the root, open,
//    with its first level.

// Makes the program's objects for the entries read. The loader owns what it
// made until it hands the list over.
class MenuEntryMaker {
public:
    // A folder (the name at most 64 bytes, not NUL-terminated).
    virtual void* MakeFolder(const char* name, int32_t length, int32_t iconId) = 0;
    // A command entry read from the entry section; null when refused.
    virtual void* MakeCommand(const char* section) = 0;
    // A new root folder.
    virtual void* MakeRoot() = 0;
    virtual void Discard(void* entry) = 0;

protected:
    ~MenuEntryMaker() = default;
};

struct LoadedEntry {
    void* entry;
    int32_t depth;
    bool folder;
    bool visible;
};

// The entries read, in order. Plain data: the holder frees them with Free
// (after handing them over, or with DiscardAll).
struct LoadedEntries {
    LoadedEntry* items;
    int32_t count;
    int32_t capacity;

    void Init();
    void Append(const LoadedEntry& entry);
    void InsertFront(const LoadedEntry& entry);
    // Discards every entry through the maker, then frees the array.
    void DiscardAll(MenuEntryMaker& maker);
    // Frees the array only.
    void Free();
};

enum class TreeLoadResult : int32_t {
    kMissing,   // no readable tree number or entry count: nothing read
    kLoaded,    // every entry read, shape and rows sound
    kRepaired,  // something was left out or changed
};

// Reads the tree stored under treeSection into *entries (Init'ed by the
// caller), deleting every entry section it reads, and repairs it. With
// kMissing *entries stays empty.
TreeLoadResult LoadMenuTreeEntries(MenuStoreSource& source, const MenuStoreNames& names, const char* treeSection,
                                   MenuEntryMaker& maker, LoadedEntries* entries);

// The shape repair (root, depths); true when anything changed. A made root
// is shown.
bool RepairMenuTreeShape(LoadedEntries* entries, MenuEntryMaker& maker);
// For a sound shape: whether the shown rows follow the tree list's rules: the root shown, and
// exactly the children of the shown open folders shown (a shown folder is
// open when the next shown row is deeper).
bool ShownRowsAreSound(const LoadedEntries& entries);
// The root shown, open, with its first level.
void ShowRootLevel(LoadedEntries* entries);
