/*
 * Has LinesToTextBlock write the paths behind a 20-byte gap, then fills that gap with the header.
 */
#include "app/dragdrop/formats/drop_files_block.h"

#include "foundation/containers/line_list.h"

HGLOBAL WriteDropFilesBlock(const CountedList* paths, POINT point, HGLOBAL block) {
    HGLOBAL written = LinesToTextBlock(paths, true, int32_t(sizeof(DropFilesHeader)), block);
    if (!written) return nullptr;
    auto* header = static_cast<DropFilesHeader*>(GlobalLock(written));
    if (!header) {
        // Frees only a block made for this call.
        if (!block) GlobalFree(written);
        return nullptr;
    }
    *header = {uint32_t(sizeof(DropFilesHeader)), int32_t(point.x), int32_t(point.y), 1, 0};
    GlobalUnlock(written);
    return written;
}
