// Attributes of a RAR member: the catalog changes that move no data are the
// archive base's. A change whose header would pass the 16-bit header size
// is refused before anything changes.
#include "archive/rar/rar_archive.h"

void RarArchive::StoreAttributes(HeaderFirstEntry* member, int32_t attributes) {
    RarEntry* entry = static_cast<RarEntry*>(member);
    entry->attributes = attributes;
    // What is set are DOS attributes: a Unix mode gives way to them.
    entry->storedAttributes =
        static_cast<uint32_t>(attributes | (entry->IsDirectory() ? kArchiveDirectoryAttribute : 0));
    entry->host = kRarHostDos;
}
