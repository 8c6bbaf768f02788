/*
 * Keeps a node list built from the Taskbar definition and answers the tray code's questions about
 * it by index. InstallTaskbarMenu hands the functions over as pointers, so the tray side works
 * with plain indices. RebuildTaskbarMenu replaces the whole list at once, and lookups by index
 * pass through TaskbarNode, so an index out of range gets a neutral answer. Running an entry or
 * opening a folder works on a copy, which lets the list be replaced meanwhile.
 */
#include "menus/context/taskbar_menu.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/tray/taskbar_actions.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/counted_list.h"
#include "foundation/tasks/tasks.h"
#include "menus/context/context_menu.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_node.h"

CountedList* g_TaskbarMenu = nullptr;

namespace {

const MenuNode* TaskbarNode(int32_t index) {
    if (!g_TaskbarMenu || index < 0 || index >= g_TaskbarMenu->Count()) return nullptr;
    return MenuNodeAt(g_TaskbarMenu, index);
}

int32_t NodeCount() { return g_TaskbarMenu ? g_TaskbarMenu->Count() : 0; }

// The 0 given for an index that is no node is itself a valid index, so a caller checks the range
// against NodeCount first.
int32_t NodeParent(int32_t index) {
    const MenuNode* node = TaskbarNode(index);
    return node ? FindParentIndex(*g_TaskbarMenu, node->parent, index) : 0;
}

RcString NodeName(int32_t index) {
    RcString name;
    const MenuNode* node = TaskbarNode(index);
    if (node && node->name)
        name.InitCopy(*node->name);
    else if (node && node->command)
        name.InitCopy(node->command->name);
    else
        name.InitCopy(SharedEmptyText());
    return name;
}

// A command's icon goes before the node's own, the reverse of NodeName, where the node's own name
// wins.
int32_t NodeIcon(int32_t index) {
    const MenuNode* node = TaskbarNode(index);
    if (!node) return kNoNodeIcon;
    return node->command ? node->command->iconId : node->iconId;
}

bool NodeIsSubmenu(int32_t index) {
    const MenuNode* node = TaskbarNode(index);
    return node && node->IsFolder();
}

}  // namespace

void RebuildTaskbarMenu() {
    FreeTaskbarMenuNodes();
    // The menu editor rebuilds the icons while it still holds the lock.
    MenuDefinitionLock()->LockRecursive();
    // Without a Taskbar definition the list stays as NewRootNodeList made it, not null.
    g_TaskbarMenu = NewRootNodeList();
    if (const MenuDefinition* taskbar = FindBuiltinMenuDefinition(kBuiltinTaskbar))
        taskbar->AppendEntriesTo(g_TaskbarMenu);
    MenuDefinitionLock()->Unlock();
}

void FreeTaskbarMenuNodes() {
    DeleteMenuNodeList(g_TaskbarMenu);
    // With the pointer null, TaskbarNode and NodeCount report no nodes instead of reading freed
    // ones.
    g_TaskbarMenu = nullptr;
}

CountedList* CopyTaskbarSubmenu(const CountedList* nodes, int32_t index) {
    if (!nodes || index < 0 || index >= nodes->Count()) return nullptr;
    return CopyMenuSubtree(*nodes, index, true);
}

void RunTaskbarEntryCommand(int32_t nodeIndex) {
    const MenuNode* node = TaskbarNode(nodeIndex);
    if (!node || !node->command || node->command->kind == kCommandSeparator) return;
    StartCommand(Command::NewCopy(*node->command));
}

void ShowTaskbarEntrySubmenu(int32_t nodeIndex) {
    if (!NodeIsSubmenu(nodeIndex)) return;
    // The copy is the task's: the menu may be rebuilt while it is up.
    if (CountedList* submenu = CopyTaskbarSubmenu(g_TaskbarMenu, nodeIndex))
        CreateTask(ShowCommandMenuTask, submenu, kTaskOrdinary);
}

void InstallTaskbarMenu() {
    g_TaskbarIconServices.rebuildMenu = RebuildTaskbarMenu;
    g_TaskbarIconServices.freeMenu = FreeTaskbarMenuNodes;
    g_TaskbarIconServices.menuNodeCount = NodeCount;
    g_TaskbarIconServices.menuNodeParent = NodeParent;
    g_TaskbarIconServices.menuNodeName = NodeName;
    g_TaskbarIconServices.menuNodeIcon = NodeIcon;
    g_TaskbarIconServices.menuNodeIsSubmenu = NodeIsSubmenu;
    g_TaskbarActionServices.runEntryCommand = RunTaskbarEntryCommand;
    g_TaskbarActionServices.showEntrySubmenu = ShowTaskbarEntrySubmenu;
}
