/*
 * Recognises the chooser kinds by the address of their variable and turns a kind's value into an
 * icon id; -9066, for one, gives icon 9066.
 */
#include "ui/fields/browse_kinds.h"

#include "ui/input/drag_item.h"

int32_t BrowseKindMaskList = -9065;
int32_t BrowseKindMask = -9066;
int32_t BrowseKindDrives = -9051;

bool IsBrowseKind(const int32_t* kind) {
    return kind == &BrowseKindMaskList || kind == &BrowseKindMask || kind == &BrowseKindDrives;
}

int32_t BrowseIconOf(int32_t kind) {
    if (IsFixedIconKind(kind)) return -kind;
    if (kind == kPathIsFile) return kIconBrowseFile;
    if (kind == kPathIsFileList || kind >= 0) return kIconBrowseFileList;
    return kIconBrowseDirectory;
}
