#pragma once
#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "menus/trees/menu_node.h"
// The user's own menu that the main menu window shows: folders and commands
// in one node list in pre-order with depths (entry 0 the root folder),
// loaded from the configuration at start and written back at exit. Every
// change marks the configuration as changed.

struct DragItem;
struct Command;
class WindowBase;

class MainMenuTree {
public:
    // The root alone.
    MainMenuTree();
    ~MainMenuTree();

    // Reads the tree stored under a section (its entry sections are deleted
    // as they are read). A damaged tree keeps every entry that could be
    // read; *repaired tells so. false (the root alone) when nothing could
    // be read.
    bool Load(const RcString& section, bool* repaired);
    // Writes the tree under a section made afresh, with a new generation.
    void Save(const RcString& section);

    // A subtree (a node list whose first node is its top; the list is
    // freed, its nodes taken over) becomes the first children of the folder
    // at an index, or the next sibling after the entry at an index and its
    // subtree.
    void InsertAsChildren(CountedList* subtree, int32_t folder);
    void InsertAfter(CountedList* subtree, int32_t entry);

    // A deep copy of the entry's subtree with depths from 0, for the menu
    // clipboard or a drag; null when memory ran low (after text 99).
    [[nodiscard]] CountedList* CopyEntry(int32_t index) const;
    // Removes the entry with its subtree and fixes its parent's last-child
    // link; for the root only its descendants go (it stays, empty).
    void RemoveEntry(int32_t index);
    // Moves every entry of the folder's subtree up one level and removes
    // the folder node. Not for the root.
    void DissolveFolder(int32_t index);

    // The index of a node (by identity), -1 when it is not in the tree.
    int32_t IndexOf(const MenuNode* node) const;
    // True when index lies inside the subtree of top (top included).
    bool IsInSubtree(int32_t top, int32_t index) const;
    // The index of the entry's parent folder (0 for the root itself).
    int32_t ParentIndex(int32_t index) const;
    MenuNode* At(int32_t index) const { return MenuNodeAt(&nodes, index); }
    int32_t Count() const { return nodes.Count(); }

    CountedList nodes;
    TaskLock lock;
};

// Made by the main menu model's start, freed at exit; null before.
extern MainMenuTree* g_MainMenuTree;

// The entries for something dropped on the main menu window: a file gives
// one command entry, a directory or several files a folder named after
// their directory with a command per operand (operands without a command
// are skipped), the dragged directory itself a Show Directory command
// confirmed in its dialog. A new node list, or null when nothing could be
// made.
[[nodiscard]] CountedList* MakeMenuNodesForDrop(DragItem* item, WindowBase* window);
// A Show Directory command on a path, named after it, confirmed by the user
// in the directory-command dialog; null when cancelled.
[[nodiscard]] Command* MakeDirectoryCommandForDrop(const RcString& path, WindowBase* window);

// Registers the main menu model with the start-up modules and makes the
// menu editor's drops use MakeMenuNodesForDrop; called after
// InstallMenuEditor, which puts the editor's entries back to their defaults.
void InstallMainMenuTree();
