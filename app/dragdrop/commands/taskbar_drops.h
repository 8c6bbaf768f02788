#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// An item dropped on a taskbar icon: a copy to a drive, a command run on a
// drive root, an entry's Command pointed at the dropped data.

struct Command;
struct CountedList;
struct DragItem;

// Executes the item dropped on the icon its target names; the item stays
// the caller's (dropped lines that a Command takes are taken out of it).
void DropOnTaskbarIcon(DragItem* item);

// What the Taskbar menu's drops and drags reach; tests replace them.
struct TaskbarDropServices {
    // The Command of a Taskbar menu node, null for folders and nodes that
    // are not there.
    const Command* (*entryCommand)(int32_t nodeIndex);
    // A drive without an icon of its own chosen from a popup ("X:"), after
    // the main window came forward; empty when none was chosen.
    RcString (*chooseOtherDrive)();
};
extern TaskbarDropServices g_TaskbarDropServices;
void ResetTaskbarDropServices();

// Whether dropped menu entries are one command and no folder.
bool IsSingleDroppedCommand(const CountedList* entries);
// Runs a copy of the first dropped command pointed at the path.
void RunDroppedCommandOnPath(const CountedList* entries, const RcString& path, int32_t itemKind, int32_t mode);

// A new node list to drag for a node of the Taskbar menu: a copy of its
// Command alone (*dragKind kDragOneCommand) or of its folder's subtree
// (kDragCommands); null for separators and nodes that are not there.
[[nodiscard]] CountedList* TaskbarEntryDragNodes(int32_t nodeIndex, int32_t* dragKind);
