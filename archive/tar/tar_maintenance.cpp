// Catalog changes of a TAR archive that move no data, through the archive
// base's catalog changes: what TAR adds is the deletion of a member with
// the extension headers in front of it and the rule for new paths. Paths
// the program writes itself fit the 99 bytes of the name field; a member
// whose path lies in an extension header in front of it is not renamed,
// since the name field would not count.
#include <cstring>

#include "archive/tar/tar_archive.h"
#include "foundation/tasks/task_error.h"
#include "fs/file_errors.h"

namespace {

bool HoldsPathElsewhere(const TarEntry* entry) {
    for (const TarEntry* extension = entry->firstExtension; extension != nullptr; extension = extension->nextExtension) {
        if (extension->holdsPath) return true;
    }
    return false;
}

}  // namespace

void TarArchive::DeleteEntry(TarEntry* entry) {
    if (entry->parentNode != nullptr) {
        SortedVector& members = entry->parentNode->entries;
        const int32_t index = members.IndexOf(entry);
        if (index >= 0) {
            RemoveArchiveEntryAt(&members, index);
            return;
        }
    }
    const int32_t loose = looseEntries_.IndexOf(entry);
    if (loose >= 0) {
        RemoveArchiveEntryAt(&looseEntries_, loose);
        return;
    }
    delete entry;
}

void TarArchive::DeleteWithExtensions(TarEntry* entry) {
    while (entry->firstExtension != nullptr) DeleteEntry(entry->firstExtension);
    DeleteEntry(entry);
}

void TarArchive::MarkHeaderChanged(ArchiveEntry* entry) {
    TarEntry* member = static_cast<TarEntry*>(entry);
    member->nameKept = 0;
    member->headerDirty = 1;
}

int32_t TarArchive::CheckStoredPlace(const ArchiveEntry* entry, const uint8_t*, int32_t directoryLength,
                                     const uint8_t*, int32_t nameLength, int directory) {
    const bool fits = directoryLength + nameLength + (directory ? 1 : 0) <= kTarMaxNewPath;
    return fits && !HoldsPathElsewhere(static_cast<const TarEntry*>(entry)) ? 0 : kFileErrPathTooLong;
}

void TarArchive::DeleteMember(ArchiveEntry* entry) { DeleteWithExtensions(static_cast<TarEntry*>(entry)); }
