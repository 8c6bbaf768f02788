#pragma once
#include <cstdint>
// The Taskbar menu as its entry icons see it: a node list copied from the
// built-in Taskbar definition whenever the icons are rebuilt, its top-level
// entries shown as icons, a click running an entry's Command or popping up
// an entry's folder.

struct CountedList;

// The current copy, null while none is built.
extern CountedList* g_TaskbarMenu;
// Frees the copy and builds a new one from the Taskbar definition.
void RebuildTaskbarMenu();
void FreeTaskbarMenuNodes();
// A new node list of the node at an index and its subtree, depths counted
// from it; null when the index is no node.
[[nodiscard]] CountedList* CopyTaskbarSubmenu(const CountedList* nodes, int32_t index);
// A copy of an entry's Command started as a task (nothing for folders and
// separators), and an entry folder's popup in a task of its own.
void RunTaskbarEntryCommand(int32_t nodeIndex);
void ShowTaskbarEntrySubmenu(int32_t nodeIndex);
// Puts the functions above into the taskbar's entries.
void InstallTaskbarMenu();
