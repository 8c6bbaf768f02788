/*
 * Decides what a drop on a taskbar icon does from the icon number and the kind of the payload.
 * Entry icons lead to a copy of that entry's Command, aimed at the dropped path or given the
 * dropped lines. Drive icons, and the icon that asks for another drive, first yield a drive text;
 * dropped paths are then copied there, and a single dropped command runs on it. The Commands go
 * out through g_DropCommandServices, and the menu's own Commands are copied, not changed.
 */
#include "app/dragdrop/commands/taskbar_drops.h"

#include "app/commands/command.h"
#include "app/dragdrop/commands/drop_commands.h"
#include "app/tray/taskbar_icons.h"
#include "foundation/containers/counted_list.h"
#include "fs/drives/drive_table.h"
#include "fs/recent_directories.h"
#include "menus/context/taskbar_menu.h"
#include "menus/trees/menu_node.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kDriveTextLength = 2;

const MenuNode* TaskbarNode(int32_t nodeIndex) {
    // The index can come from subtracting a base from an icon number, so it is checked against the
    // menu's present size; outside it the answer is null.
    if (!g_TaskbarMenu || nodeIndex < 0 || nodeIndex >= g_TaskbarMenu->Count()) return nullptr;
    return MenuNodeAt(g_TaskbarMenu, nodeIndex);
}

const Command* TaskbarEntryCommand(int32_t nodeIndex) {
    const MenuNode* node = TaskbarNode(nodeIndex);
    return node && !node->IsFolder() ? node->command : nullptr;
}

RcString ChooseDriveWithoutIcon() {
    if (g_MainWindow) SetForegroundWindow(g_MainWindow);
    // Only drives without a shown icon are offered: with 11100 present and 01000 shown, 10100
    // remains.
    return ChooseDriveFromMenu(GetDriveMask() & ~g_Taskbar.shownDriveMask);
}

const TaskbarDropServices kDefaultServices = {TaskbarEntryCommand, ChooseDriveWithoutIcon};

bool IsCommandDrop(int32_t kind) {
    return kind == kDragCommands || kind == kDragOneCommand || kind == kDragForeignCommands;
}

// An entry's Command, copied, pointed at dropped paths or given dropped
// lines, as far as the Command accepts them.
void DropOnEntry(DragItem* item, int32_t nodeIndex) {
    const Command* entry = g_TaskbarDropServices.entryCommand(nodeIndex);
    if (!entry || !item->data) return;
    const uint32_t accepted = Command::AcceptedDropKinds(entry->kind);
    if ((item->kind == kDragFile && (accepted & kDropFile)) ||
        (item->kind == kDragDirectory && (accepted & kDropDirectory))) {
        // The entry stays in the menu with its own target; the runner takes over the copy.
        Command* command = Command::NewCopy(*entry);
        command->SetTarget(*static_cast<const RcString*>(item->data),
                           item->kind == kDragDirectory ? kItemIsDirectory : kItemIsFile, item->mode);
        g_DropCommandServices.runCommand(command);
    } else if (item->kind == kDragTextLines && (accepted & kDropTextLines)) {
        // Taking the lines empties the payload, so it happens only once the entry is known to
        // accept text.
        CountedList* lines = static_cast<ListingText*>(item->data)->TakeLines();
        if (!lines) return;
        Command* command = Command::NewCopy(*entry);
        command->SetTextLines(lines);
        g_DropCommandServices.runCommand(command);
    }
}

RcString DriveOfIcon(int32_t icon) {
    // Two neighbouring icon numbers share a drive: 4 and 5 both give 'A' + 2, so "C:".
    const char drive[] = {char('A' + icon / 2), ':', 0};
    RcString text;
    text.InitCStr(drive);
    return text;
}

}  // namespace

TaskbarDropServices g_TaskbarDropServices = kDefaultServices;

void ResetTaskbarDropServices() { g_TaskbarDropServices = kDefaultServices; }

bool IsSingleDroppedCommand(const CountedList* entries) {
    if (!entries || entries->Count() != 1) return false;
    const MenuNode* node = MenuNodeAt(entries, 0);
    return node && !node->IsFolder() && node->command && node->command->kind != kCommandSeparator;
}

CountedList* TaskbarEntryDragNodes(int32_t nodeIndex, int32_t* dragKind) {
    const MenuNode* node = TaskbarNode(nodeIndex);
    if (!node) return nullptr;
    if (node->IsFolder()) {
        *dragKind = kDragCommands;
        return CopyTaskbarSubmenu(g_TaskbarMenu, nodeIndex);
    }
    // Absent nodes, separators and nodes without a Command return null with *dragKind left unset.
    if (!node->command || node->command->kind == kCommandSeparator) return nullptr;
    *dragKind = kDragOneCommand;
    return NewSingleCommandList(Command::NewCopy(*node->command));
}

void RunDroppedCommandOnPath(const CountedList* entries, const RcString& path, int32_t itemKind, int32_t mode) {
    for (int32_t i = 0; entries && i < entries->Count(); ++i) {
        const MenuNode* node = MenuNodeAt(entries, i);
        // Entries without a Command are passed over, and the first one that has a Command ends the
        // loop. Separators are not sorted out here, so DropOnTaskbarIcon asks
        // IsSingleDroppedCommand beforehand.
        if (!node || !node->command) continue;
        Command* command = Command::NewCopy(*node->command);
        command->SetTarget(path, itemKind, mode);
        g_DropCommandServices.runCommand(command);
        return;
    }
}

void DropOnTaskbarIcon(DragItem* item) {
    if (!item) return;
    const int32_t icon = item->target;
    if (IsEntryTaskbarIcon(icon)) {
        DropOnEntry(item, icon - kEntryTaskbarIconBase);
        return;
    }
    AutoString drive;
    if (IsDriveTaskbarIcon(icon)) {
        drive.Reset(DriveOfIcon(icon));
    } else if (icon == kOtherDrivesTaskbarIcon) {
        AutoString choice(g_TaskbarDropServices.chooseOtherDrive());
        drive.Reset(choice->Mid(0, kDriveTextLength));
    } else {
        return;  // desktop icons and the main icon take nothing
    }
    // An empty drive text ends the drop here, before any Command is made.
    if (drive->IsEmpty() || !item->data) return;
    // Only these kinds may reach RunCopyForDrop, which reads any payload but a file list as one
    // path string.
    if (item->kind == kDragFile || item->kind == kDragDirectory || item->kind == kDragFileList) {
        RunCopyForDrop(item, drive);
    } else if (IsCommandDrop(item->kind)) {
        const auto* entries = static_cast<const CountedList*>(item->data);
        if (IsSingleDroppedCommand(entries)) RunDroppedCommandOnPath(entries, drive, kItemIsDirectory, kPathIsDriveRoot);
    }
}
