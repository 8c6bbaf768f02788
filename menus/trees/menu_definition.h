#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "menus/trees/builtin_menus.h"
#include "menus/trees/menu_tree.h"
// A menu definition: a named menu tree, optionally bound to file masks. The
// six built-in menus are definitions with fixed names; every other one is a
// user menu whose entries join the context menu of each file matching one of
// its masks.

class FileNameString;
struct Command;
struct LoadedDefinition;

struct MenuDefinition {
    RcString name;        // unique in g_MenuDefinitions
    SortedVector masks;   // owned RcStrings, ascending byte order
    MenuTree tree;        // modified flag: g_MenuEditorModified; name: text 1253

    explicit MenuDefinition(const RcString& menuName);
    ~MenuDefinition();
    MenuDefinition(const MenuDefinition&) = delete;
    MenuDefinition& operator=(const MenuDefinition&) = delete;

    // Name, copies of the masks and of the tree replace this one's.
    void InitCopy(const MenuDefinition& other);
    [[nodiscard]] static MenuDefinition* NewCopy(const MenuDefinition& other);
    // Frees a definition (an ElementDeleter for the definition vectors).
    static void Destroy(void* definition);

    // Reads the masks, the tree and the name from section; what can be read
    // is kept (masks up to the first missing key, the tree repaired), and
    // *repaired is set when anything was left out or changed. False when the
    // section is missing.
    bool Read(const RcString& section, bool* repaired);
    void Write(const RcString& section);
    // Takes the name, the masks and the entries (MenuNodes) of a definition
    // the loader read; its entries pass to the tree.
    void AdoptLoadedDefinition(LoadedDefinition* loaded);

    // Copies of the entries (all but the root) inserted right after the
    // target's root, in their own order, before what the target held.
    void AppendEntriesTo(CountedList* target) const;
    // AppendEntriesTo when one of the masks matches the name (once at most).
    bool AppendIfMatch(CountedList* target, const FileNameString& fileName) const;
    // A command entry (taking over the Command) at the end of the first
    // level: last node, last visible row, the root's last child.
    void AddCommand(Command* command);
    // Adds a mask copy in order; an equal one already held is not added
    // again.
    void AddMask(const RcString& mask);

    // 1..6 for a built-in menu's name, else 0.
    int32_t BuiltinNumber() const;
};

// Set by editing operations on the definitions' trees (the menu editor).
extern int32_t g_MenuEditorModified;

// Every definition, owning, ordered by name in byte order; and the lock
// guarding the list and every tree in it.
extern SortedVector g_MenuDefinitions;
void LockMenuDefinitions();
void UnlockMenuDefinitions();
TaskLock* MenuDefinitionLock();

// The empty list (and a free lock); an existing list is freed first.
void CreateMenuDefinitionList();
// Frees every definition and empties the list.
void DestroyMenuDefinitionList();
// Inserts in name order; returns the index.
int32_t InsertMenuDefinition(MenuDefinition* definition);
// The definition of that name (exact bytes), or null; its index or -1.
MenuDefinition* FindMenuDefinition(const RcString& name);
int32_t FindMenuDefinitionIndex(const RcString& name);
// The built-in menu of that number (1..6) by its default name, or null.
MenuDefinition* FindBuiltinMenuDefinition(int32_t number);
// Container clean-up of definition vectors.
void ClearMenuDefinitionVector(SortedVector* vector);
void RemoveMenuDefinitionAt(SortedVector* vector, int32_t index);

// 1..6 for either name of a built-in menu (exact bytes, German first within
// a pair), else 0.
int32_t FindBuiltinMenuName(const RcString& name);

// Texts of the menu definitions.
constexpr int kTextMenuTreeName = 1253;
