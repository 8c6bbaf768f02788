/*
 * Sorts a drop into one action by a chain of tests in which the first match wins: drive bar,
 * commands, status lines, then copy, ignore or open. DropRow separately turns a height in the
 * entry list into an entry index.
 */
#include "windows/drops/drop_choice.h"

#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "windows/description/description_sizes.h"

namespace {

bool IsCommands(int32_t kind) {
    return kind == kDragCommands || kind == kDragOneCommand || kind == kDragForeignCommands;
}
bool IsStatusLine(int32_t area) { return area == kDropAreaStatusLine || area == kDropAreaMarkedStatusLine; }
// A window's selection dragged as a directory carries the window's serial id.
bool IsWindowSelection(const DropFacts& facts) { return facts.kind == kDragDirectory && facts.mode >= 0; }

}  // namespace

DropAction ChooseDropAction(const DropFacts& facts) {
    if (facts.area == kDropAreaDriveBar) return DropAction::kDriveBar;
    if (IsCommands(facts.kind)) {
        if (facts.area == kDropAreaStatusLine) return DropAction::kCommandsOnAllLines;
        if (facts.area == kDropAreaMarkedStatusLine) return DropAction::kCommandsOnMarkedLines;
        return DropAction::kCommandsOnItem;
    }
    // Has to come before the file list test below, or a list dropped on a status line would be
    // copied instead of marking by name.
    if (IsStatusLine(facts.area) &&
        (facts.kind == kDragTextLines || facts.kind == kDragFileList || IsWindowSelection(facts)))
        return DropAction::kSelectWithFileSet;
    if (facts.kind == kDragFileList) return DropAction::kCopy;
    if (facts.kind != kDragFile && facts.kind != kDragDirectory) return DropAction::kIgnore;
    // A drive root dropped on the entry list falls through to open, except in a search result
    // window, which copies it too.
    if ((facts.area == kDropAreaEntryList && facts.mode != kPathIsDriveRoot) ||
        facts.windowType == kSearchResultWindow)
        return DropAction::kCopy;
    return DropAction::kOpen;
}

int32_t DropRow(int32_t rowsY, int32_t pitch, int32_t topItem, int32_t itemCount) {
    // Division rounds towards zero, so without this test -5 / 20 would give 0 and hit the top row.
    if (rowsY < 0 || pitch <= 0) return -1;
    const int32_t row = rowsY / pitch + topItem;
    return row < itemCount ? row : -1;
}
