/*
 * Matches a dragged item's kind against a drop area's accepted bits, with facts the caller
 * gathered beforehand.
 */
#include "ui/input/drop_rules.h"

bool DropKindAccepted(int32_t kind, uint32_t accepted, const DropItemFacts& facts) {
    switch (kind) {
    case kDragFile:
        return (accepted & kDropFile) != 0;
    case kDragDirectory:
        return (accepted & kDropDirectory) != 0;
    case kDragTextLines:
        return (accepted & kDropTextLines) != 0;
    case kDragCommands:
    case kDragForeignCommands:
        return (accepted & kDropCommands) != 0 || ((accepted & kDropBareCommand) && facts.singleCommandWithoutTarget);
    case kDragFileList:
        // This bit wins over kDropFileList: with both set (0x60) and no path left, the list is
        // refused.
        if (accepted & kDropNormalizedFileList) return facts.normalizedPathsLeft > 0;
        return (accepted & kDropFileList) != 0;
    default:
        return false;
    }
}
