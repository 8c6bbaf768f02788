/*
 * Keeps one registered layout per archive type and works through it: building asks for the size
 * first, so an unknown type, a missing layout, an overlong name or too small a capacity is refused
 * before a byte is written.
 */
#include "fs/containers/empty_archive_layout.h"

namespace {

const EmptyArchiveLayout* g_Layouts[kEmptyArchiveTypeCount] = {};

}  // namespace

void SetEmptyArchiveLayout(int32_t type, const EmptyArchiveLayout* layout) {
    if (type >= 0 && type < kEmptyArchiveTypeCount) g_Layouts[type] = layout;
}

int32_t EmptyArchiveSize(int32_t type, int32_t nameLength) {
    if (type < 0 || type >= kEmptyArchiveTypeCount || g_Layouts[type] == nullptr) return -1;
    if (nameLength < 0 || nameLength > kEmptyArchiveMaxName) return -1;
    return g_Layouts[type]->size(nameLength);
}

int32_t BuildEmptyArchive(int32_t type, const EmptyArchiveInfo& info, uint8_t* out, int32_t capacity) {
    const int32_t size = EmptyArchiveSize(type, info.nameLength);
    // A null name is accepted as long as its length is zero.
    if (size < 0 || size > capacity || (info.nameLength > 0 && info.name == nullptr)) return -1;
    g_Layouts[type]->build(info, out);
    return size;
}
