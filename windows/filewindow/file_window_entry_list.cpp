// What the entry list asks of its file window: the rows, the columns and
// the display switches, the marks it set, the width grips and Tab; and what
// the header's buttons ask for: sorting, a file mask, the column popup.
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/input/click_interpreter.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_base.h"
#include "windows/columns/header_popup.h"
#include "windows/columns/sort_keys.h"
#include "windows/filewindow/file_window.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// Line prefixes of the popup: a check mark, and a line that cannot be
// chosen (a position whose word names no column).
constexpr int kTextCheckPrefix = 483;
constexpr int kTextGreyedPrefix = 527;
constexpr uint32_t kHeaderRightClick = uint32_t(kActionClick) << kRightActionShift;

HeaderMenuFunction g_HeaderMenu = TrackTextPopupMenu;

// The display switches of a window's filter, in their order.
constexpr int kSwitchSizesWithRatio = 0;
constexpr int kSwitchDigitGrouping = 1;
constexpr int kSwitchNamesWhole = 2;

const SortedVector& NoRows() {
    static SortedVector empty = {nullptr, 0, 0, 0, 0, nullptr};
    return empty;
}

}  // namespace

RcString HeaderPopupText(const ColumnLayout& layout, const HeaderPopupState& state) {
    HeaderPopupLine lines[kMaxHeaderPopupLines];
    const int32_t count = ListHeaderPopupLines(layout, state, lines);
    RcString text;
    text.InitCStr("");
    for (int32_t i = 0; i < count; ++i) {
        const HeaderPopupLine& line = lines[i];
        if (line.checked) AppendStr(text, GetText(kTextCheckPrefix));
        if (!line.isPosition) {
            AppendStr(text, GetText(line.textId));
            continue;
        }
        if (line.columnCode == kNoColumn) AppendStr(text, GetText(kTextGreyedPrefix));
        AppendCStr(text, ColumnName(line.columnCode));
        AppendStr(text, GetText(kTextEntryEnd));
    }
    return text;
}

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

void FileWindow::CycleFileWindows(bool backward) { ActivateNextInCycle(GetId(), backward); }

void FileWindow::StoreColumnWidth(int32_t code, int32_t width) {
    if (code == kColumnName) description_.nameWidth = width;
    if (code == kColumnExtension) description_.extWidth = width;
    // A window whose columns the user changed no longer shows its settings
    // set as it is.
    description_.DetachSettingsSet();
    ComputeColumns();
}

void SetHeaderMenuFunctionForTesting(HeaderMenuFunction track) { g_HeaderMenu = track ? track : TrackTextPopupMenu; }

int FileWindow::OnHeaderEvent(const ControlEvent& event) {
    const int32_t code = event.id - kFirstHeaderButtonId;
    const uint32_t action = uint32_t(event.code);
    if (action == kHeaderRightClick) {
        ShowHeaderPopup();
    } else if (action == kActionClick && code == kColumnIcon) {
        ChooseMask();
    } else if (action == kActionClick) {
        SortByColumn(SortCriterionOfColumn(code));
    }
    return 0;
}

void FileWindow::TakeFilterChange(bool reload) {
    description_.DetachSettingsSet();
    RebuildMenus();
    // Lays the header out again and sets the item count anew, which
    // measures and draws the rows with the new columns and switches.
    ComputeColumns();
    if (reload) Reload(SharedEmptyText());
}

void FileWindow::ShowHeaderPopup() {
    const LayoutChoice choice = ChooseLayout(description_.filter.directoryMode);
    FileFilter& filter = description_.filter;
    HeaderPopupState state = {filter.columnWords[choice.columnWordIndex + 1],
                              {filter.switches[0], filter.switches[1], filter.switches[2]},
                              filter.sortWords[choice.sortWordIndex]};
    AutoString lines(HeaderPopupText(layout_, state));
    const int32_t answer = g_HeaderMenu(lines, false);
    const HeaderPopupEffect effect = ApplyHeaderPopupAnswer(answer, choice.positionCount, &state);
    if (effect == kPopupNoChange) return;
    filter.columnWords[choice.columnWordIndex + 1] = state.secondColumnWord;
    for (int32_t i = 0; i < kDisplaySwitchCount; ++i) filter.switches[i] = state.switches[i];
    filter.sortWords[choice.sortWordIndex] = state.sortWord;
    filter.layoutText.Assign(SharedEmptyText());
    TakeFilterChange(effect == kPopupSortChanged);
}

void FileWindow::ChooseMask() {
    CountedList* masks = nullptr;
    const int chosen = g_UiUpcalls.chooseFileMasks(this, SharedEmptyText(), false, &masks);
    // A window closed while the mask list was open goes now.
    if (AfterNestedDialog(0)) {
        DeleteLineListIfAny(masks);
        return;
    }
    if (chosen && masks && masks->Count() > 0) {
        FileFilter& filter = description_.filter;
        filter.ResetSelection();
        filter.selectionText.Assign(SharedEmptyText());
        filter.nameLists.include.Insert(NewStringCopy(*static_cast<const RcString*>(masks->GetAt(0))));
        TakeFilterChange(true);
    }
    DeleteLineListIfAny(masks);
}

// The reload names no entry to keep: the current row stays where it was on
// the screen, over whatever entry the new order puts there.
void FileWindow::SortByColumn(int32_t criterion) {
    if (criterion == kNoSortCriterion || !entries_) return;
    const LayoutChoice choice = ChooseLayout(description_.filter.directoryMode);
    uint32_t& word = description_.filter.sortWords[choice.sortWordIndex];
    word = SortWordByCriterion(word, choice.sortKeyCount, criterion);
    description_.filter.layoutText.Assign(SharedEmptyText());
    TakeFilterChange(true);
}
