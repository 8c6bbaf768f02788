// The texts the tree shows beside its rows: the free space of the current
// node's drive in the caption band and the root's volume label after the
// root path; and the current node's path as a file-drop block.
#include <windows.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_texts.h"
#include "fs/file_system.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/holder/directory_holder.h"
#include "windows/listing/drop_files.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"

namespace {

constexpr int kTextLabelSeparator = 23;
constexpr int kFreeSpaceWithUnit = 1;

RcString EmptyText() {
    RcString text;
    text.InitCopy(SharedEmptyText());
    return text;
}

// The file system whose free space the band shows: the one the holder
// keeps while loading, else the current node's, else the root's.
FileSystem* FreeSpaceFileSystem(const TreePart& tree) {
    if (FileSystem* held = tree.host->HostHolder().fileSystem) return held;
    if (TreeNode* node = tree.CurrentNode()) {
        if (node->listingFileSystem) return node->listingFileSystem;
        if (node->fileSystem) return node->fileSystem;
    }
    return tree.NodeCount() > 0 ? tree.NodeAt(0)->listingFileSystem : nullptr;
}

RcString FreeSpaceText(FileSystem* fileSystem) {
    if (!fileSystem) return EmptyText();
    AutoString display(fileSystem->GetDisplayName());
    return GetFreeSpaceText(display, kFreeSpaceWithUnit);
}

// The separator and the bracketed label of the root's file system when the
// tree starts at its root; empty otherwise.
RcString RootSuffix(const TreePart& tree) {
    FileSystem* root = tree.NodeCount() > 0 ? tree.NodeAt(0)->listingFileSystem : nullptr;
    if (!root || !tree.description.innerPath.IsEmpty()) return EmptyText();
    AutoString display(root->GetDisplayName());
    AutoString label(GetLastBracketedPart(display));
    if (label->IsEmpty()) return EmptyText();
    return ConcatStr(GetText(kTextLabelSeparator), label);
}

}  // namespace

void TreePart::UpdateCaptionTexts() {
    EnterNoSwitch();
    captionGeneration = g_SettingsGeneration;
    AutoString freeSpace(FreeSpaceText(FreeSpaceFileSystem(*this)));
    const bool freeSpaceChanged = !freeSpace->Equals(freeSpaceText);
    if (freeSpaceChanged) freeSpaceText.Assign(freeSpace);
    AutoString suffix(RootSuffix(*this));
    const bool suffixChanged = !suffix->Equals(rootSuffix);
    if (suffixChanged) rootSuffix.Assign(suffix);
    LeaveNoSwitch();
    if (!list) return;
    if (freeSpaceChanged) list->RebuildCaptionBand();
    if (suffixChanged) list->DrawRows(0, list->GetVisibleRows());
}

void* TreePart::MakePathBlock() const {
    TreeNode* node = CurrentNode();
    if (!node) return nullptr;
    AutoString path(node->GetPath());
    // Other programs cannot open what lies inside a container.
    AutoString container(GetContainerPart(path));
    if (container->GetLength() > 2) return nullptr;
    CountedList* paths = NewCountedList();
    paths->InsertAt(NewStringCopy(path), 0);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    HGLOBAL block = BuildDropFilesBlock(paths, cursor);
    DeleteStringList(paths);
    return block;
}
