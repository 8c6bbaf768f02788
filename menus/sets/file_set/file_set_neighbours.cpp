/*
 * Holds the default functions behind the file-set dialog's outside calls and the one global table
 * the dialog calls them through. Entries can be replaced one by one, because kDefaults stays
 * constant and ResetFileSetNeighbours copies it back whole.
 */
#include "menus/sets/file_set/file_set_neighbours.h"

#include <windows.h>

#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "menus/masks/mask_list_dialog.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/input/drag_item.h"

namespace {

CountedList* TakeNoForeignList(const void*, size_t) { return nullptr; }

bool ClipboardHasFileList() { return IsClipboardFormatAvailable(CF_HDROP) != 0; }

CountedList* NoLineNames(void*) { return nullptr; }

CountedList* NamePartOfDroppedPath(DragItem* item) {
    const auto* path = static_cast<const RcString*>(item ? item->data : nullptr);
    if (!path) return nullptr;
    CountedList* names = NewCountedList();
    RcString name = GetNamePart(*path);
    // A path without a name part gives an empty list, while a missing item or path gives null.
    if (!name.IsEmpty()) names->InsertAt(NewStringCopy(name), 0);
    name.Release();
    return names;
}

SortedVector* ChooseSeveralMasks(WindowBase* owner) { return MaskListDialog::Run(owner, MaskChoice::kMultiple); }

int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }

bool IsDirectoryPath(const RcString& path) {
    const DWORD attributes = GetFileAttributesA(path.CStr());
    // FileNamesOfPaths therefore leaves out a file that has vanished or cannot be read.
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The entries are matched by position and must follow the member order of FileSetNeighbours.
const FileSetNeighbours kDefaults = {TakeNoForeignList, ClipboardHasFileList, NoLineNames, NamePartOfDroppedPath,
                                     ChooseSeveralMasks, TrackPopup,           IsDirectoryPath};

}  // namespace

FileSetNeighbours g_FileSetNeighbours = kDefaults;

void ResetFileSetNeighbours() { g_FileSetNeighbours = kDefaults; }
