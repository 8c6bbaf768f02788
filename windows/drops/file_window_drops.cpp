#include "windows/drops/file_window_drops.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "menus/trees/menu_node.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/listing_text.h"
#include "ui/lists/list_box.h"
#include "windows/drops/drop_choice.h"
#include "windows/entrylist/entry_row_texts.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_factory.h"
#include "windows/listing/listing_actions.h"
#include "windows/menubar/menu_actions.h"

FileWindowDropServices g_FileWindowDropServices;

namespace {

// Until the program's copy is installed, every path of a drop gets a Copy
// Command of its own.
void CopyEachDroppedPath(DragItem* item, const RcString& target) {
    const auto copy = [&](const RcString& path, int32_t mode) {
        g_FileWindowDropServices.runCommand(
            new Command(kCommandCopy, CommandPath{path}, CommandMode{mode}, CommandArguments{target}));
    };
    if (!item->data) return;
    if (item->kind == kDragFileList) {
        // A list says nothing of what each path is: the copy finds out
        // from the file system.
        const auto* paths = static_cast<const CountedList*>(item->data);
        for (int32_t i = 0; i < paths->Count(); ++i) copy(*static_cast<const RcString*>(paths->GetAt(i)), kPathIsFile);
    } else {
        copy(*static_cast<const RcString*>(item->data), item->mode);
    }
}

}  // namespace

Command* FirstDroppedCommand(const DragItem& item) {
    const auto* nodes = static_cast<const CountedList*>(item.data);
    for (int32_t i = 0; nodes && i < nodes->Count(); ++i) {
        const MenuNode* node = MenuNodeAt(nodes, i);
        if (node && node->command) return Command::NewCopy(*node->command);
    }
    return nullptr;
}

void ResetFileWindowDropServices() {
    g_FileWindowDropServices.runCommand = StartCommand;
    g_FileWindowDropServices.runCopyForDrop = CopyEachDroppedPath;
    g_FileWindowDropServices.selectWithFileSet = SelectWithFileSet;
    g_FileWindowDropServices.replaceWindow = OpenFileWindowAndWait;
    g_FileWindowDropServices.isUnwatchedDriveRoot = IsUnwatchedDriveRoot;
}

namespace {

struct DefaultsAtStart {
    DefaultsAtStart() { ResetFileWindowDropServices(); }
} g_DefaultsAtStart;


// The row under the drop point of the entry list; null when none.
DirEntry* EntryUnderPoint(FileWindow& window, const DragItem& item) {
    ListBox* list = window.GetEntryList();
    const SubWindow* rows = list ? window.GetSubWindow(list->GetPane()) : nullptr;
    if (!rows) return nullptr;
    // The point is relative to the list's area; the rows start in its pane.
    const int32_t rowsY = item.y + list->GetTop() - rows->y;
    const int32_t row = DropRow(rowsY, list->GetPitch(), list->GetTopItem(), window.GetEntryCount());
    return row >= 0 ? window.GetEntryAt(row) : nullptr;
}

bool ListsSeveralDirectories(const FileWindow& window) {
    return window.GetType() == kMultiDirectoryWindow || window.GetType() == kSearchResultWindow;
}

// The directory an entry lies in: the window's path, or in a window of
// several directories the entry's own listing.
RcString EntryDirectory(const FileWindow& window, const DirEntry& entry) {
    FileSystem* fileSystem = window.GetFileSystem();
    if (!ListsSeveralDirectories(window) || !entry.owner || !fileSystem) return window.GetFullPath();
    FileNameString inner = entry.owner->GetPathFor(fileSystem);
    RcString directory = ConcatStr(fileSystem->RootPath(), inner);
    inner.Release();
    return directory;
}

RcString EntryPath(const FileWindow& window, const DirEntry& entry) {
    AutoString directory(EntryDirectory(window, entry));
    RcString path = ConcatStrCStr(directory, "\\");
    AppendStr(path, entry.name);
    return path;
}

int32_t MarkedCount(const FileWindow& window) {
    return window.GetCounters().markedFiles + window.GetCounters().markedDirectories;
}

void RunCommandsOnLines(FileWindow& window, const DragItem& item, bool all) {
    Command* command = FirstDroppedCommand(item);
    if (!command) return;
    ListingText* listing = BuildListingText(window, all);
    command->SetTextLines(listing->TakeLines());
    DeleteListingText(listing);
    g_FileWindowDropServices.runCommand(command);
}

// On the row under the point, unless it is one of several marked rows;
// else on the window's selection (its path with its serial id as mode).
void RunCommandsOnItem(FileWindow& window, const DragItem& item) {
    Command* command = FirstDroppedCommand(item);
    if (!command) return;
    const DirEntry* entry = item.target == kDropAreaEntryList ? EntryUnderPoint(window, item) : nullptr;
    if (entry && IsShownMarked(entry->stateFlags) && MarkedCount(window) > 1) entry = nullptr;
    if (entry) {
        AutoString path(EntryPath(window, *entry));
        const bool directory = entry->IsDirectory();
        command->SetTarget(path, directory ? kItemIsDirectory : kItemIsFile,
                           directory ? kPathIsDirectory : kPathIsFile);
    } else {
        AutoString path(window.GetFullPath());
        command->SetTarget(path, kItemIsDirectory, window.GetId());
    }
    g_FileWindowDropServices.runCommand(command);
}

// The window's directory; on a row of the list: a directory row's
// directory, a container file's root ("...:"), else the row's directory.
RcString CopyTarget(FileWindow& window, const DragItem& item) {
    const DirEntry* entry = item.target == kDropAreaEntryList ? EntryUnderPoint(window, item) : nullptr;
    if (!entry) return window.GetFullPath();
    const bool container = !entry->IsDirectory() && IsContainerNameEntry(entry->name);
    if (!entry->IsDirectory() && !container) return EntryDirectory(window, *entry);
    RcString target = EntryPath(window, *entry);
    if (container) AppendCStr(target, ":");
    return target;
}

void CopyDropped(FileWindow& window, DragItem* item) {
    AutoString target(CopyTarget(window, *item));
    g_FileWindowDropServices.runCopyForDrop(item, target);
}

bool SameNames(const RcString& a, const RcString& b) { return CompareNamesNoCase(a.CStr(), b.CStr(), false) == 0; }

// The dropped path replaces the window's; its own path (or its drive root,
// dropped as one, on a drive that is not watched) is read again instead.
void OpenDropped(FileWindow& window, const DragItem& item) {
    if (!item.data) return;
    const RcString& dropped = *static_cast<const RcString*>(item.data);
    // A single file opens as a container.
    const bool file = item.kind == kDragFile;
    AutoString container(file ? ConcatStrCStr(dropped, ":") : GetContainerPart(dropped));
    AutoString inner;
    if (!file) inner.Reset(GetInnerPart(dropped));
    AutoString opened(ConcatStr(container, inner));
    AutoString shown(window.GetFullPath());
    const bool unwatchedRoot = item.mode == kPathIsDriveRoot &&
                               g_FileWindowDropServices.isUnwatchedDriveRoot(container) &&
                               SameNames(container, window.GetDescription().rootPart);
    if (unwatchedRoot || SameNames(opened, shown)) {
        const RcString& path = unwatchedRoot ? container.Get() : opened.Get();
        g_FileWindowDropServices.runCommand(new Command(kCommandUpdateDirectory, CommandPath{path},
                                                        CommandMode{kNoMode}, CommandArguments{SharedEmptyText()}));
        return;
    }
    auto* description = new WindowDescription(window.GetDescription());
    description->x = window.GetLeft();
    description->y = window.GetTop();
    description->rootPart.Assign(container);
    description->innerPath.Assign(inner);
    description->currentName.Assign(SharedEmptyText());
    description->minimised = 0;
    description->reportMissing = 1;
    description->doneFlag = nullptr;
    description->settingsSource = kSettingsAlreadyLoaded;
    description->entries = nullptr;
    g_FileWindowDropServices.replaceWindow(description, window.GetId());
}

}  // namespace

void DropOnFileWindow(FileWindow& window, DragItem* item) {
    if (!item) return;
    const DropFacts facts = {item->target, item->kind, item->mode, window.GetType()};
    switch (ChooseDropAction(facts)) {
    case DropAction::kDriveBar: window.GetHolder().OnDriveBarDrop(item); break;
    case DropAction::kCommandsOnAllLines: RunCommandsOnLines(window, *item, true); break;
    case DropAction::kCommandsOnMarkedLines: RunCommandsOnLines(window, *item, false); break;
    case DropAction::kCommandsOnItem: RunCommandsOnItem(window, *item); break;
    case DropAction::kSelectWithFileSet: g_FileWindowDropServices.selectWithFileSet(window, item); break;
    case DropAction::kCopy: CopyDropped(window, item); break;
    case DropAction::kOpen: OpenDropped(window, *item); break;
    case DropAction::kIgnore: break;
    }
}
