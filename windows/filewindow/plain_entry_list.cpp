/*
 * Shows the window's entries as list rows and holds no entry data itself: each query asks the
 * window for the entry at the row's index. A row without an entry is drawn blank and counts as
 * unmarked. Mark changes take two ways, through the window's MarkRange with a redraw, or straight
 * into the entries.
 */
#include "windows/filewindow/plain_entry_list.h"

#include "fs/listing/dir_entry.h"
#include "ui/input/key_routing.h"
#include "windows/filewindow/file_window.h"

PlainEntryList::PlainEntryList(FileWindow* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t id, int32_t helpContext)
    : MultiSelectListBox(left, top, right, bottom, window, id, helpContext), window_(window) {}

void PlainEntryList::GetItem(int32_t item, ListItem* out) {
    out->icon = 0;
    out->accelPosition = -1;
    const DirEntry* entry = window_->GetEntryAt(item);
    if (!entry) {
        out->text.InitCopy(SharedEmptyText());
        return;
    }
    out->icon = entry->IsDirectory() ? kIconDirectorySmall : 0;
    out->text.InitCopy(entry->name);
}

bool PlainEntryList::IsMarked(int32_t item) {
    const DirEntry* entry = window_->GetEntryAt(item);
    return entry && IsShownMarked(entry->stateFlags);
}

bool PlainEntryList::WantsKey(int32_t key) {
    return key == kKeyEnter || key == kKeyEscape || MultiSelectListBox::WantsKey(key);
}

void PlainEntryList::SetMarks(int32_t first, int32_t last, bool state) {
    window_->MarkRange(first, last, state ? 1 : 0);
    RedrawItems(first, last);
}

void PlainEntryList::OnMarksChanged(int32_t first, int32_t last, bool state) {
    // Both ends are included, and rows without an entry are skipped. Nothing is redrawn here.
    for (int32_t i = first; i <= last; ++i) {
        DirEntry* entry = window_->GetEntryAt(i);
        if (entry) entry->stateFlags = state ? 1 : 0;
    }
}
