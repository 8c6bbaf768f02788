/*
 * Maps the facts of a row to its box, testing root before open before closed, so childCount and
 * subdirState are not looked at for a root.
 */
#include "windows/tree/list/tree_row_box.h"

#include "fs/listing/dir_entry.h"
#include "ui/lists/tree_list.h"

int32_t TreeRowBoxKind(const TreeRowFacts& facts) {
    if (facts.isRoot) return facts.rowCount > 1 ? kTreeExpanded : kTreeNoChildren;
    if (facts.isOpen) return facts.childCount > 0 ? kTreeExpanded : kTreeNoChildren;
    switch (facts.subdirState) {
    case kSubdirsPresent: return kTreeCollapsed;
    case kSubdirsFailed: return kTreeUnknown;
    default: return kTreeNoChildren;
    }
}
