/*
 * Builds the list of paths that an operation on an item works on. A selection from a window is
 * read from that window under its lock; other cases yield a list of one path. The caller owns the
 * list and must expect null.
 */
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "ui/window/window_list.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/items/item_commands.h"

namespace {

// Each path is an element of its own: nothing here joins them into one
// text, so a name holding blanks or '&' stays one operand.
CountedList* ListOfOne(RcString path) {
    CountedList* list = NewCountedList();
    list->InsertAt(NewStringCopy(path), 0);
    // The list has its own copy, so the string handed in is released here; callers must not use it
    // afterwards.
    path.Release();
    return list;
}

CountedList* MarkedPathsOf(const RcString& path, WindowSerialId source, uint32_t flags) {
    FileWindow* window = LockFileWindowBySerial(source);
    if (!window) return nullptr;
    CountedList* paths = nullptr;
    // A window that has moved on to another path gives no operands, since its marks belong to
    // other entries.
    if (!window->IsViewClosed() && FileWindowShowsPath(*window, path)) paths = window->GetEntryPaths(flags);
    UnlockWindowBySerial(source);
    // An empty list is deleted and reported as null.
    if (paths && paths->Count() == 0) {
        DeleteStringList(paths);
        paths = nullptr;
    }
    return paths;
}

}  // namespace

CountedList* BuildOperandList(const RcString& path, int32_t source, bool selection, uint32_t flags) {
    if (selection) {
        // Serial ids are 0 or above; negative values are item modes.
        if (source >= 0) return MarkedPathsOf(path, source, flags);
        if (flags & kOperandsSelectionOnly) return nullptr;
        if (flags & kOperandsAddBackslash) return ListOfOne(ConcatStrCStr(path, "\\"));
        RcString copy;
        copy.InitCopy(path);
        return ListOfOne(copy);
    }
    if (flags & kOperandsSelectionOnly) return ListOfOne(GetNamePart(path));
    RcString copy;
    copy.InitCopy(path);
    return ListOfOne(copy);
}
