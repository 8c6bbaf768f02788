// The menu entries made for something dropped on the main menu window.
#include "app/commands/command.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/main_menu/tree/main_menu_tree_neighbours.h"
#include "menus/trees/menu_definitions_loader.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr int kTextDirectoryCommandName = 1662;
constexpr int kTextCancelMarker = 23;

const RcString& PathAt(const CountedList* paths, int32_t index) {
    return *static_cast<const RcString*>(paths->GetAt(index));
}

// A folder name taken from a path: blanks trimmed, control characters
// blanked, cut to the 64 characters a stored folder name may have, so that
// the next start takes it back. The path itself (a drive root has no name
// part) when the name part is empty.
RcString FolderNameFromPath(const RcString& path) {
    AutoString namePart(GetNamePart(path));
    const RcString& source = namePart->IsEmpty() ? path : namePart.Get();
    bool changed = false;
    OwnedText kept = NormalizeMenuName(source.CStr(), source.GetLength(), "", &changed);
    RcString name;
    name.InitBuffer(kept.text, kept.length);
    delete[] kept.text;
    return name;
}

// The folder for several operands: named after the dropped directory, or
// for several files after the directory that holds them.
RcString FolderNameForDrop(const DragItem& item, const CountedList& operands) {
    if (item.kind == kDragFileList) {
        AutoString directory(GetDirPart(PathAt(&operands, 0)));
        return FolderNameFromPath(directory);
    }
    return FolderNameFromPath(*static_cast<const RcString*>(item.data));
}

// Text 1662 and the path, whose '&' are doubled: a single one would mark
// the next character as the entry's accelerator.
RcString DirectoryCommandName(const RcString& path) {
    RcString name = ConcatStr(GetText(kTextDirectoryCommandName), SharedEmptyText());
    int32_t from = 0;
    for (int32_t at = path.Find(0, '&'); at >= 0; at = path.Find(at + 1, '&')) {
        AppendOwned(name, path.Mid(from, at + 1 - from));
        AppendCStr(name, "&");
        from = at + 1;
    }
    AppendOwned(name, path.Mid(from, path.GetLength() - from));
    return name;
}

CountedList* SingleNodeList(Command* command) { return command ? NewSingleCommandList(command) : nullptr; }

// A folder with a command entry per operand that gives one; null when none
// does.
CountedList* FolderOfOperands(const DragItem& item, const CountedList& operands) {
    AutoString name(FolderNameForDrop(item, operands));
    MenuNode* folder = NewFolderNode(nullptr, name, kNoNodeIcon);
    CountedList* list = NewCountedList();
    list->InsertAt(folder, 0);
    for (int32_t i = 0; i < operands.Count(); ++i) {
        Command* command = g_MainMenuTreeNeighbours.makeCommandForFile(PathAt(&operands, i), item.mode);
        if (!command) continue;
        MenuNode* entry = NewCommandNode(folder, command);
        list->InsertAt(entry, list->Count());
        folder->lastChild = entry;
    }
    if (list->Count() == 1) {
        DeleteMenuNodeList(list);
        return nullptr;
    }
    return list;
}

}  // namespace

CountedList* MakeMenuNodesForDrop(DragItem* item, WindowBase* window) {
    // Only paths make entries: a file, a directory, several files.
    if (!item || !item->data) return nullptr;
    if (item->kind != kDragFile && item->kind != kDragDirectory && item->kind != kDragFileList) return nullptr;
    if (item->kind == kDragFile) {
        return SingleNodeList(
            g_MainMenuTreeNeighbours.makeCommandForFile(*static_cast<const RcString*>(item->data), item->mode));
    }
    const bool dropped = item->kind == kDragFileList;
    CountedList* operands = dropped ? static_cast<CountedList*>(item->data)
                                    : g_MainMenuTreeNeighbours.buildOperandList(item, window);
    CountedList* result = nullptr;
    if (operands && operands->Count() > 1) {
        result = FolderOfOperands(*item, *operands);
    } else if (operands && operands->Count() == 1) {
        const RcString& operand = PathAt(operands, 0);
        const bool draggedDirectory =
            item->kind == kDragDirectory && operand.Equals(*static_cast<const RcString*>(item->data));
        result = SingleNodeList(draggedDirectory ? MakeDirectoryCommandForDrop(operand, window)
                                                 : g_MainMenuTreeNeighbours.makeCommandForFile(operand, item->mode));
    }
    if (!dropped) DeleteLineListIfAny(operands);
    return result;
}

Command* MakeDirectoryCommandForDrop(const RcString& path, WindowBase* window) {
    auto* command = new Command(kCommandShowDirectory, CommandPath{path}, CommandMode{kFirstWindowType},
                                CommandArguments{SharedEmptyText()});
    AutoString name(DirectoryCommandName(path));
    command->name.Assign(name);
    g_MainMenuTreeNeighbours.editDirectoryCommand(*command, window);
    if (command->path.Equals(GetText(kTextCancelMarker))) {
        delete command;
        return nullptr;
    }
    return command;
}
