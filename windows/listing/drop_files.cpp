/*
 * Makes a drop-file block from a window's entry paths and the cursor position; the path list lives
 * only while the block is written.
 */
#include "windows/listing/drop_files.h"

#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/line_list.h"
#include "windows/filewindow/file_window.h"

namespace {

// "C:" and the like: a longer container part names a container file.
constexpr int32_t kDriveRootLength = 2;

}  // namespace

HGLOBAL BuildDropFilesBlock(const CountedList* paths, POINT point) {
    return WriteDropFilesBlock(paths, point, nullptr);
}

HGLOBAL MakeDropFiles(FileWindow& window, bool all) {
    // A root part "C:" has length 2 and passes; anything longer gets no block.
    if (window.GetDescription().rootPart.GetLength() > kDriveRootLength) return nullptr;
    CountedList* paths = window.GetEntryPaths(all ? kPathsAllEntries : 0);
    // Stays at 0, 0 if the cursor position cannot be read.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    HGLOBAL block = BuildDropFilesBlock(paths, cursor);
    DeleteLineListIfAny(paths);
    return block;
}
