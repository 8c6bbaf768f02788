/*
 * Loads a file's icons as large and small pairs into a caller's list. AppendFileIcons gets the
 * count, then one pair per index, through the replaceable entries, and adds to what the list
 * already holds. FreeFileIcons later deletes the records while the array still has their pointers.
 */
#include "menus/icon_chooser/file_icons.h"

#include <shellapi.h>

#include "app/icons/icon_store.h"

namespace {

constexpr UINT kCountIndex = static_cast<UINT>(-1);

RcString PlainFile(const RcString&) {
    RcString none;
    none.InitCopy(SharedEmptyText());
    return none;
}

uintptr_t CountWithExtractIcon(const char* path) {
    // The count comes back in the handle: read it at the handle's full width.
    return reinterpret_cast<uintptr_t>(ExtractIconA(GetModuleHandleA(nullptr), path, kCountIndex));
}

void ExtractWithIconEx(const char* path, int32_t index, HICON* large, HICON* small) {
    ExtractIconExA(path, index, large, small, 1);
}

const IconChooserNeighbours kDefaultNeighbours = {PlainFile, CountWithExtractIcon, ExtractWithIconEx};

}  // namespace

IconChooserNeighbours g_IconChooserNeighbours = kDefaultNeighbours;

void ResetIconChooserNeighbours() { g_IconChooserNeighbours = kDefaultNeighbours; }

int32_t AppendFileIcons(const char* path, SortedVector* list) {
    const uintptr_t count = g_IconChooserNeighbours.countIcons(path);
    // Compared at full width before narrowing: a count of 0x80000000 gives kMaxFileIcons, where
    // narrowing first would give a negative limit and no icons.
    const int32_t limit = count > uintptr_t(kMaxFileIcons) ? kMaxFileIcons : int32_t(count);
    int32_t appended = 0;
    for (int32_t index = 0; index < limit; ++index) {
        HICON large = nullptr, small = nullptr;
        g_IconChooserNeighbours.extractPair(path, index, &large, &small);
        if (!large || !small) {
            // Half a pair is no icon the chooser can show; the half that came
            // out is freed.
            if (large) DestroyIcon(large);
            if (small) DestroyIcon(small);
            continue;
        }
        IconRecord* record = NewIconRecord(large, small);
        if (!record) continue;
        // The id is the icon's index in the file, not its list position: when index 1 of three is
        // skipped, the ids are 0 and 2 and the result is 2.
        record->id = index;
        list->Append(record);
        ++appended;
    }
    return appended;
}

void FreeFileIcons(SortedVector* list) {
    for (int32_t i = 0; i < list->Count(); ++i) DeleteIconRecord(static_cast<IconRecord*>(list->GetAt(i)));
    list->FreeArray();
}
