// What the entry list asks of its file window: the rows, the columns and
// the display switches, the marks it set, the width grips and Tab; and the
// sorting a header click asks for.
#include "foundation/containers/sorted_vector.h"
#include "fs/listing/dir_entry.h"
#include "ui/window/window_base.h"
#include "windows/columns/sort_keys.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// The display switches of a window's filter, in their order.
constexpr int kSwitchSizesWithRatio = 0;
constexpr int kSwitchDigitGrouping = 1;
constexpr int kSwitchNamesWhole = 2;

const SortedVector& NoRows() {
    static SortedVector empty = {nullptr, 0, 0, 0, 0, nullptr};
    return empty;
}

}  // namespace

ListBox* FileWindow::CreateEntryList(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    auto* list = new EntryListBox(this, EntryListPlace{left, top, right, bottom, savedCurrent_, savedTop_, savedOffset_});
    list->SetExplorerMarking(true);
    list->SetItemCount(listShown_ ? GetEntryCount() : 0);
    return list;
}

const SortedVector& FileWindow::ListEntries() { return entries_ ? *entries_ : NoRows(); }

EntryListDisplay FileWindow::ListDisplay() {
    const int32_t* switches = description_.filter.switches;
    return EntryListDisplay{switches[kSwitchSizesWithRatio] != 0, switches[kSwitchDigitGrouping] != 0,
                            switches[kSwitchNamesWhole] != 0, description_.filter.directoryMode};
}

void FileWindow::NoteMarksSet(int32_t first, int32_t last) {
    (void)first, (void)last;
    // The list wrote the final bytes of a range itself: the marked counters
    // are counted again from the rows.
    counters_.markedDirectories = counters_.markedFiles = 0;
    counters_.markedSize = counters_.markedPackedSize = 0;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const CountedEntry counted = CountedOf(*GetEntryAt(i));
        if (counted.marked) CountMarkChanged(&counters_, counted);
    }
    DrawStatus(kStatusMarkedDirectories | kStatusMarkedFiles | kStatusMarkedSize);
}

void FileWindow::CycleFileWindows(bool backward) {
    SortedVector ids;
    ids.Init(0);
    CollectFileWindowIds(&ids, nullptr);
    const WindowSerialId own = GetId();
    int32_t at = -1;
    for (int32_t i = 0; i < ids.Count(); ++i) {
        if (WindowSerialId(intptr_t(ids.GetAt(i))) == own) at = i;
    }
    WindowSerialId next = own;
    if (at >= 0 && ids.Count() > 1) {
        const int32_t step = backward ? ids.Count() - 1 : 1;
        next = WindowSerialId(intptr_t(ids.GetAt((at + step) % ids.Count())));
    }
    ids.FreeArray();
    if (next != own) ActivateWindowBySerial(next, false);
}

void FileWindow::StoreColumnWidth(int32_t code, int32_t width) {
    if (code == kColumnName) description_.nameWidth = width;
    if (code == kColumnExtension) description_.extWidth = width;
    // A window whose columns the user changed no longer shows its settings
    // set as it is.
    description_.DetachSettingsSet();
    ComputeColumns();
}

void FileWindow::SortByColumn(int32_t criterion) {
    if (criterion == kNoSortCriterion || !entries_) return;
    const LayoutChoice choice = ChooseLayout(description_.filter.directoryMode);
    uint32_t& word = description_.filter.sortWords[choice.sortWordIndex];
    word = SortWordByCriterion(word, choice.sortKeyCount, criterion);
    const int32_t current = GetCurrentIndex();
    const DirEntry* entry = current >= 0 ? GetEntryAt(current) : nullptr;
    AutoString keep(RcString{});
    keep->InitCopy(entry ? static_cast<const RcString&>(entry->name) : SharedEmptyText());
    Reload(keep);
}
