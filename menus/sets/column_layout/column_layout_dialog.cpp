/*
 * Lets the user edit the sort keys, columns and switches of a file filter on two pages, and load,
 * save or delete them as named settings sets. The filter is copied into work_ and its packed words
 * are unpacked into layout_, which the controls show and the events change. A choice made by hand
 * drops the set's name and refreshes the page, while loading a set runs from work_ into layout_.
 * On closing, the destructor packs layout_ into work_ and hands that to the caller unless the
 * dialog was cancelled. The names in names_, the base class's sets and the combo's rows share one
 * numbering, which each insertion and removal must keep.
 */
#include "menus/sets/column_layout/column_layout_dialog.h"

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/system/utilities.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/dialog_wait.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"

namespace {

constexpr uint32_t kLayoutDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kLayoutDialogIcon = 9031;
constexpr int32_t kMargin = 8;
constexpr int32_t kButtonPadding = 24;
constexpr int32_t kComboRows = 8;
// The column page fills all nine rows: six rows of columns and the three switches below them. More
// switches or more rows per side need a larger number here, since DialogHeight is computed from
// it.
constexpr int32_t kPageRows = 9;
constexpr int32_t kColumnRowsPerSide = 6;
constexpr int32_t kCheckBoxGap = 8;
constexpr int32_t kLabelRaise = 4;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextPositionEnd = 95;
constexpr int kTextAcceleratorMark = 452;
constexpr int kTextDirectoriesLabel = 466;
constexpr int kTextContainersLabel = 1268;
constexpr int kTextNamedSetLabel = 1581;
constexpr int kTextSaveLayoutButton = 1595;
constexpr int kTextDeleteSet = 1149;
constexpr int kTextLayoutTitle = 1169;
constexpr int kTextLayoutActivity = 1620;
constexpr int kTextLayoutTabs = 1621;
constexpr int kTextKeyNumberEnd = 1625;
constexpr int kTextDescending = 1627;
constexpr int kTextEighthKeyLabel = 1628;
constexpr int kTextTwelfthPositionLabel = 1634;
constexpr int kTextSwitches[kLayoutSwitches] = {1635, 1636, 1637};
constexpr int kTextSaveLayoutTitle = 1638;

// The menus are reached through a pointer so that a test can answer in the user's place. A
// replacement has to keep the same convention: the index of the chosen entry, or a negative number
// when nothing was chosen.
int32_t CallTextPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }
LayoutPopupFunction g_LayoutPopup = CallTextPopup;

int32_t LayoutOfFilter(const FileFilter& filter) {
    return filter.directoryMode == kFilterDirsPass ? kMultiDirectoryLayout : kDirectoryLayout;
}

int FamilyTextOf(int32_t layout) {
    return layout == kMultiDirectoryLayout ? kTextMultiDirectoryLayouts : kTextDirectoryLayouts;
}

// The filter's words of a layout.
LayoutWords WordsOf(const FileFilter& filter, int32_t layout) {
    const int32_t index = layout == kMultiDirectoryLayout ? 1 : 0;
    LayoutWords words{};
    words.sortWord = filter.sortWords[index];
    words.columnWords[0] = filter.columnWords[2 * index];
    words.columnWords[1] = filter.columnWords[2 * index + 1];
    for (int32_t i = 0; i < kLayoutSwitches; ++i) words.switches[i] = filter.switches[i];
    return words;
}

// The exact reverse of WordsOf; the two must keep the same indexes. The other layout's sort and
// column words stay as they were, but the switches are common, so changing them here changes them
// for both layouts.
void StoreWords(FileFilter* filter, int32_t layout, const LayoutWords& words) {
    const int32_t index = layout == kMultiDirectoryLayout ? 1 : 0;
    filter->sortWords[index] = words.sortWord;
    filter->columnWords[2 * index] = words.columnWords[0];
    filter->columnWords[2 * index + 1] = words.columnWords[1];
    for (int32_t i = 0; i < kLayoutSwitches; ++i) filter->switches[i] = words.switches[i];
}

// Entry index of a popup text (entries end with an empty line), without
// its accelerator mark: the names the buttons show.
RcString PopupEntryName(int textId, int32_t index) {
    AutoString line(GetText(textId).GetLine(2 * index));
    RcString plain;
    int32_t position = -1;
    uint8_t letter = 0;
    SplitAccelerator(line, &plain, &position, &letter);
    return plain;
}

// Measures the names as the buttons show them, without accelerator marks, so that a button is wide
// enough for whichever entry is chosen later and need not be resized.
int32_t WidestPopupEntry(int textId, int32_t count) {
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) widest = std::max(widest, TextWidth(AutoString(PopupEntryName(textId, i))));
    return widest;
}

// Key and column names come from the multi-directory popups for both layouts, because those list
// the entries in the order of the codes. The popup of the directory layout is only used for
// choosing.
RcString KeyName(int32_t key) { return PopupEntryName(kTextMultiDirectoryKeyPopup, key); }
RcString ColumnName(int32_t code) { return PopupEntryName(kTextMultiDirectoryColumnPopup, code); }

// "1." to "7." before the sort keys, the eighth of layout 2 its own text.
RcString KeyNumberLabel(int32_t entry) {
    if (entry == kSortEntries - 1) return ConcatStr(GetText(kTextEighthKeyLabel), SharedEmptyText());
    RcString label = DecimalText(entry + 1);
    AppendStr(label, GetText(kTextKeyNumberEnd));
    return label;
}

// "\b1." to "\b9.", "10.", "11.", the twelfth position its own text.
RcString PositionLabel(int32_t position) {
    if (position == kColumnPositions - 1) return ConcatStr(GetText(kTextTwelfthPositionLabel), SharedEmptyText());
    constexpr int32_t kOneDigit = 9;
    RcString label = ConcatStr(position + 1 <= kOneDigit ? GetText(kTextAcceleratorMark) : SharedEmptyText(),
                               AutoString(DecimalText(position + 1)));
    AppendStr(label, GetText(kTextPositionEnd));
    return label;
}

int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
// With a line height of 16 a button is 24 high and a row 28, which leaves 4 pixels between the
// buttons of neighbouring rows.
int32_t LayoutRowHeight() { return ButtonHeight() + 4; }
int32_t KeyButtonWidth() { return WidestPopupEntry(kTextMultiDirectoryKeyPopup, kSortKeyCodes) + kButtonPadding; }
int32_t PlacementButtonWidth() {
    return std::max(WidestPopupEntry(kTextDirectoryPlacementPopup, kDirectoryPlacements),
                    WidestPopupEntry(kTextContainerPlacementPopup, 2)) +
           kButtonPadding;
}
int32_t ColumnButtonWidth() {
    return WidestPopupEntry(kTextMultiDirectoryColumnPopup, kColumnCodes) + kButtonPadding;
}
// Only the three long labels are measured; the short numbers before the other keys are taken to
// fit in the same column.
int32_t NumberColumnWidth() {
    int32_t widest = std::max(TextWidth(GetText(kTextDirectoriesLabel)), TextWidth(GetText(kTextContainersLabel)));
    widest = std::max(widest, TextWidth(GetText(kTextEighthKeyLabel)));
    return widest + kMargin;
}
// The twelfth position's text stands for all position labels here, so a translation that makes
// another label wider would run into the column button beside it.
int32_t VisibleBoxWidth() {
    return kCheckBoxSize + kCheckBoxGap + TextWidth(GetText(kTextTwelfthPositionLabel)) + kMargin;
}
int32_t PushButtonWidth() {
    int32_t widest = 0;
    for (int text : {kTextOk, kTextCancel, kTextSaveLayoutButton, kTextDeleteSet}) {
        widest = std::max(widest, TextWidth(GetText(text)));
    }
    return widest + kButtonPadding;
}

int32_t DialogWidth() {
    const int32_t sortPage = NumberColumnWidth() + std::max(KeyButtonWidth(), PlacementButtonWidth()) + kMargin +
                             kCheckBoxSize + kCheckBoxGap + TextWidth(GetText(kTextDescending));
    // Must agree with LayOutColumnPage, which places the second side one box, one button and one
    // margin to the right of the first.
    const int32_t columnPage = 2 * (VisibleBoxWidth() + ColumnButtonWidth()) + kMargin;
    int32_t switches = 0;
    for (int text : kTextSwitches) switches = std::max(switches, kCheckBoxSize + kCheckBoxGap + TextWidth(GetText(text)));
    const int32_t page = std::max({sortPage, columnPage, switches, TabWidthTotal(GetText(kTextLayoutTabs))});
    // The second bound is for the top row, which holds the set combo and two buttons. With a line
    // height of 16 it adds 256 pixels to the two buttons; Layout spends 40 of them on margins, so
    // the label and the combo share 216.
    return std::max(page + 4 * kMargin, 2 * PushButtonWidth() + 16 * g_FontMetrics.lineHeight);
}

int32_t TabTop() { return kMargin + ButtonHeight() + kMargin; }
int32_t PageTop() { return TabPageTop(TabTop()) + kMargin; }
int32_t DialogHeight() { return PageTop() + kPageRows * LayoutRowHeight() + 3 * kMargin + ButtonHeight(); }

// The vector holds plain pointers to strings it owns, so each string is freed before the array.
// Afterwards the vector can be filled again, as FillSetList does.
void FreeNames(SortedVector* names) {
    for (int32_t i = 0; i < names->Count(); ++i) DeleteString(static_cast<RcString*>(names->GetAt(i)));
    names->FreeArray();
}

}  // namespace

void SetLayoutPopupFunctionForTesting(LayoutPopupFunction popup) {
    g_LayoutPopup = popup ? popup : CallTextPopup;
}

int32_t RunColumnLayoutDialog(FileFilter* filter, WindowBase* owner, bool closeCode) {
    return ColumnLayoutDialog::Run(filter, owner, closeCode);
}

// Nothing to install yet: the file windows' menu commands call the dialog.
void InstallColumnLayoutDialog() {}

// The result starts as cancelled, so a dialog that goes away without passing through Close leaves
// the caller's filter alone. The filter itself is not written before the destructor runs, so it
// has to outlive the dialog.
ColumnLayoutDialog::ColumnLayoutDialog(FileFilter* filter, WindowBase* owner, bool closeCode, int32_t* result,
                                       TaskLock* creatorLock)
    : SettingsSetDialog(GetText(FamilyTextOf(LayoutOfFilter(*filter))), kCentredPosition, kCentredPosition,
                        DialogWidth(), DialogHeight(), &GetText(kTextLayoutTitle), kLayoutDialogStyle,
                        kLayoutDialogIcon, owner ? owner->GetHelpContext() : kNoHelpContext, -1),
      caller_(filter),
      layout_{},
      page_(kSortPage),
      comboRow_(-1),
      combo_(nullptr),
      result_(result),
      closeCode_(closeCode),
      creatorLock_(creatorLock) {
    *result_ = kColumnLayoutCancelled;
    names_.Init(0);
    work_.Init();
    work_.Assign(*filter);
    SetOptionsSection(GetText(FamilyTextOf(LayoutOfFilter(*filter))));
    SetModalOwner(owner);
    UnpackLayout(LayoutOfFilter(work_), WordsOf(work_, LayoutOfFilter(work_)), &layout_, nullptr);
    FillSetList();
    // The size is the one already given to the base class, hence the flag that resizes even when
    // nothing changed. Layout reads layout_ and names_, so both are filled before this, and it
    // creates the controls that the default button and focus calls below refer to by id.
    Resize(DialogWidth(), DialogHeight(), kResizeKeepCentre | kResizeEvenUnchanged);
    SetDefaultButton(kLayoutOkId);
    FocusControlById(kFirstSortKeyId);
}

// The dialog writes its outcome to a local variable of this method, so the method must not return
// while the dialog lives. It passes the wait's lock to the dialog, whose destructor releases it as
// its last act.
int32_t ColumnLayoutDialog::Run(FileFilter* filter, WindowBase* owner, bool closeCode) {
    int32_t result = kColumnLayoutCancelled;
    DialogWait wait;
    auto* dialog = new ColumnLayoutDialog(filter, owner, closeCode, &result, wait.GetLock());
    wait.Wait(dialog, NewStringCopy(GetText(kTextLayoutActivity)), owner);
    return result;
}

ColumnLayoutDialog::~ColumnLayoutDialog() {
    // The edits live in layout_ alone until this point, so they are packed before work_ is copied
    // to the caller. On a cancel the packing has no effect outside, because work_ is destroyed
    // unused.
    PackIntoFilter();
    if (*result_ != kColumnLayoutCancelled) caller_->Assign(work_);
    work_.Destroy();
    FreeNames(&names_);
    ReleaseModalOwner();
    // Released after everything else: the caller's filter and the result must be complete before
    // the waiting creator goes on.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void ColumnLayoutDialog::PackIntoFilter() {
    LayoutWords words{};
    PackLayout(layout_, &words);
    StoreWords(&work_, layout_.layout, words);
}

RcString ColumnLayoutDialog::SetListName(int32_t index) const {
    RcString name;
    const RcString* found = static_cast<const RcString*>(names_.GetAt(index));
    // A row that does not exist, such as the -1 of no selection, gives the empty text, so callers
    // need not test the row before asking for its name.
    name.InitCopy(found ? *found : SharedEmptyText());
    return name;
}

// Between BeforeLayout and the creation of the new combo the answer comes from comboRow_. A live
// combo is asked directly, and a selection outside names_ counts as none.
int32_t ColumnLayoutDialog::SelectedSet() const {
    if (!combo_) return comboRow_;
    const LRESULT selected = combo_->GetCurSel();
    return selected >= 0 && selected < names_.Count() ? int32_t(selected) : -1;
}

void ColumnLayoutDialog::FillSetList() {
    FreeNames(&names_);
    comboRow_ = -1;
    // Names are appended in the order of the sets, without sorting or skipping, so row i here is
    // set i there. The row whose name equals work_.layoutText becomes the selected one.
    for (int32_t i = 0; i < GetSets().Count(); ++i) {
        RcString* name = NewStringCopy(AutoString(SetNameAt(i)));
        if (!work_.layoutText.IsEmpty() && name->Equals(work_.layoutText)) comboRow_ = i;
        names_.Append(name);
    }
}

// Selects the set that work_.layoutText names. With no name, or a name that is not in the list,
// the row becomes -1 and the combo shows no selection.
void ColumnLayoutDialog::ShowLayoutName() {
    comboRow_ = -1;
    for (int32_t i = 0; i < names_.Count(); ++i) {
        if (!work_.layoutText.IsEmpty() && static_cast<RcString*>(names_.GetAt(i))->Equals(work_.layoutText)) {
            comboRow_ = i;
        }
    }
    if (combo_) combo_->SetCurSel(comboRow_);
}

// Saves the view state before the controls are rebuilt: the selected tab decides which page Layout
// builds, and the combo's row is selected again in the new combo. The row must be read before
// combo_ is cleared, since SelectedSet would otherwise return the older comboRow_.
void ColumnLayoutDialog::BeforeLayout() {
    if (GetTabStrip()) page_ = GetTabStrip()->GetSelected();
    comboRow_ = SelectedSet();
    combo_ = nullptr;
}

void ColumnLayoutDialog::DrawLabels() {
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, kMargin + kLabelRaise, GetText(kTextNamedSetLabel), -1, kPaneWindow);
}

void ColumnLayoutDialog::Layout(int32_t width, int32_t height) {
    DrawLabels();
    const int32_t buttonWidth = PushButtonWidth();
    const int32_t deleteLeft = width - kMargin - buttonWidth;
    const int32_t saveLeft = deleteLeft - kMargin - buttonWidth;
    const int32_t comboLeft = 2 * kMargin + TextWidth(GetText(kTextNamedSetLabel));
    // The only control whose pointer is kept; the others are created with this window as their
    // parent and found again by id. The names go in before the row is selected, as an empty list
    // has no row to select.
    combo_ = new NativeComboBox(comboLeft, kMargin + 2, saveLeft - kMargin - comboLeft, kComboRows, this,
                                kLayoutSetListId, GetHelpContext());
    combo_->FillFromList(names_, 0);
    combo_->SetCurSel(comboRow_);
    new PushButton(saveLeft, kMargin, buttonWidth, ButtonHeight(), this, kLayoutSaveId, GetText(kTextSaveLayoutButton),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(deleteLeft, kMargin, buttonWidth, ButtonHeight(), this, kLayoutDeleteId, GetText(kTextDeleteSet),
                   kButtonTakesFocus, GetHelpContext());
    const int32_t bottomTop = height - kMargin - ButtonHeight();
    // Receives page_ as its selected tab, so a resize stays on the page the user was on.
    new TabStrip(kMargin, TabTop(), width - kMargin, bottomTop - kMargin, this, kLayoutTabsId,
                 GetText(kTextLayoutTabs), page_, kNoHelpContext, 0);
    if (page_ == kColumnPage) {
        LayOutColumnPage(PageTop());
    } else {
        LayOutSortPage(PageTop());
    }
    new PushButton(kMargin, bottomTop, buttonWidth, ButtonHeight(), this, kLayoutOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, bottomTop, buttonWidth, ButtonHeight(), this, kLayoutCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
}

void ColumnLayoutDialog::LayOutSortPage(int32_t top) {
    const int32_t left = 2 * kMargin;
    const int32_t buttonLeft = left + NumberColumnWidth();
    const int32_t buttonWidth = std::max(KeyButtonWidth(), PlacementButtonWidth());
    const int32_t boxLeft = buttonLeft + buttonWidth + kMargin;
    const int32_t keys = LayoutKeyCount(layout_.layout);
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    for (int32_t entry = 0; entry < keys; ++entry) {
        const int32_t y = top + entry * LayoutRowHeight();
        DrawText(left, y + kLabelRaise, AutoString(KeyNumberLabel(entry)), -1, kPaneWindow);
        // A control's id is the first id of its group plus the entry, and OnEvent subtracts it
        // again: the button of the third key has kFirstSortKeyId + 2 and edits entry 2. A sort
        // entry holds the key and the descending bit in one byte, so the key is masked out before
        // its name is looked up.
        new PushButton(buttonLeft, y, buttonWidth, ButtonHeight(), this, kFirstSortKeyId + entry,
                       AutoString(KeyName(layout_.sortEntries[entry] & kSortEntryKeyMask)), kButtonTakesFocus,
                       GetHelpContext());
        // Centres the lower box row on the button beside it: with a button 24 high and a box row
        // 16 high it starts 4 pixels further down.
        new CheckBox(CheckBoxSetup{boxLeft, y + (ButtonHeight() - CheckBoxRowHeight()) / 2, this,
                                   kFirstDescendingId + entry,
                                   (layout_.sortEntries[entry] & kSortEntryDescending) != 0,
                                   &GetText(kTextDescending), GetHelpContext()});
    }
    if (layout_.layout != kDirectoryLayout) return;
    // The directory layout keeps its placement settings in one more element of sortEntries, so
    // this element must never be read as a sort key. Its two settings take the rows directly below
    // the keys.
    const uint8_t placement = layout_.sortEntries[kPlacementEntry];
    const struct {
        int32_t id;
        int labelText;
        int popupText;
        int32_t entry;
    } placements[] = {
        {kDirectoryPlacementId, kTextDirectoriesLabel, kTextDirectoryPlacementPopup,
         placement & kPlacementDirectoryMask},
        {kContainerPlacementId, kTextContainersLabel, kTextContainerPlacementPopup,
         (placement & kPlacementContainersLikeDirectories) != 0 ? 1 : 0},
    };
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t y = top + (keys + i) * LayoutRowHeight();
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        DrawText(left, y + kLabelRaise, GetText(placements[i].labelText), -1, kPaneWindow);
        new PushButton(buttonLeft, y, buttonWidth, ButtonHeight(), this, placements[i].id,
                       AutoString(PopupEntryName(placements[i].popupText, placements[i].entry)), kButtonTakesFocus,
                       GetHelpContext());
    }
}

void ColumnLayoutDialog::LayOutColumnPage(int32_t top) {
    const int32_t columns = LayoutColumnCount(layout_.layout);
    const int32_t sideWidth = VisibleBoxWidth() + ColumnButtonWidth() + kMargin;
    for (int32_t position = 0; position < columns; ++position) {
        // Positions run down the first side and then down the second: position 7 is on side 1, row
        // 1.
        const int32_t x = 2 * kMargin + (position / kColumnRowsPerSide) * sideWidth;
        const int32_t y = top + (position % kColumnRowsPerSide) * LayoutRowHeight();
        new CheckBox(CheckBoxSetup{x, y + (ButtonHeight() - CheckBoxRowHeight()) / 2, this, kFirstVisibleId + position,
                                   (layout_.hidden & (1u << position)) == 0, &AutoString(PositionLabel(position)).Get(),
                                   GetHelpContext()});
        new PushButton(x + VisibleBoxWidth(), y, ColumnButtonWidth(), ButtonHeight(), this, kFirstColumnId + position,
                       AutoString(ColumnName(layout_.columns[position])), kButtonTakesFocus, GetHelpContext());
    }
    for (int32_t i = 0; i < kLayoutSwitches; ++i) {
        const int32_t y = top + (kColumnRowsPerSide + i) * LayoutRowHeight();
        new CheckBox(CheckBoxSetup{2 * kMargin, y, this, kFirstSwitchId + i, layout_.switches[i] != 0,
                                   &GetText(kTextSwitches[i]), GetHelpContext()});
    }
}

// Brings the existing controls up to date without building them anew. It rewrites all rows of the
// page, so a choice that also altered another row shows there too. Each control is looked up
// first, because it may not exist at this moment.
void ColumnLayoutDialog::FillPage() {
    if (page_ == kSortPage) {
        for (int32_t entry = 0; entry < LayoutKeyCount(layout_.layout); ++entry) {
            if (FindControlById(kFirstSortKeyId + entry)) {
                SetControlLabelById(kFirstSortKeyId + entry,
                                    AutoString(KeyName(layout_.sortEntries[entry] & kSortEntryKeyMask)), 1);
            }
            if (FindControlById(kFirstDescendingId + entry)) {
                SetCheckById(kFirstDescendingId + entry, (layout_.sortEntries[entry] & kSortEntryDescending) ? 1 : 0);
            }
        }
        const uint8_t placement = layout_.sortEntries[kPlacementEntry];
        if (layout_.layout == kDirectoryLayout && FindControlById(kDirectoryPlacementId)) {
            SetControlLabelById(kDirectoryPlacementId,
                                AutoString(PopupEntryName(kTextDirectoryPlacementPopup,
                                                          placement & kPlacementDirectoryMask)),
                                1);
            SetControlLabelById(kContainerPlacementId,
                                AutoString(PopupEntryName(kTextContainerPlacementPopup,
                                                          (placement & kPlacementContainersLikeDirectories) ? 1 : 0)),
                                1);
        }
        return;
    }
    for (int32_t position = 0; position < LayoutColumnCount(layout_.layout); ++position) {
        if (FindControlById(kFirstColumnId + position)) {
            SetControlLabelById(kFirstColumnId + position, AutoString(ColumnName(layout_.columns[position])), 1);
        }
        if (FindControlById(kFirstVisibleId + position)) {
            SetCheckById(kFirstVisibleId + position, (layout_.hidden & (1u << position)) ? 0 : 1);
        }
    }
    for (int32_t i = 0; i < kLayoutSwitches; ++i) {
        if (FindControlById(kFirstSwitchId + i)) SetCheckById(kFirstSwitchId + i, layout_.switches[i] ? 1 : 0);
    }
}

void ColumnLayoutDialog::Changed() {
    // The name goes first: a layout changed by hand is no longer the stored set, and
    // ShowLayoutName then finds nothing to select and empties the combo's selection.
    work_.layoutText.Assign(SharedEmptyText());
    ShowLayoutName();
    FillPage();
}

void ColumnLayoutDialog::ChooseKeyByPopup(int32_t entry) {
    const int popupText =
        layout_.layout == kDirectoryLayout ? kTextDirectoryKeyPopup : kTextMultiDirectoryKeyPopup;
    // The directory popup does not number its entries by key code, so the choice is translated for
    // the layout. A negative key means that nothing was chosen, and a choice that changes nothing
    // keeps the set's name.
    const int32_t key = SortKeyOfPopupEntry(layout_.layout, g_LayoutPopup(GetText(popupText)));
    if (key >= 0 && ChooseSortKey(&layout_, entry, key)) Changed();
}

void ColumnLayoutDialog::ChooseColumnByPopup(int32_t position) {
    const int popupText =
        layout_.layout == kDirectoryLayout ? kTextDirectoryColumnPopup : kTextMultiDirectoryColumnPopup;
    // Unlike with sort keys, the entry's index is used as the column code in both layouts, so the
    // two column popups must keep their entries in code order.
    const int32_t code = g_LayoutPopup(GetText(popupText));
    if (code >= 0 && ChooseColumn(&layout_, position, code)) Changed();
}

void ColumnLayoutDialog::ChoosePlacementByPopup(bool containers) {
    const int32_t choice =
        g_LayoutPopup(GetText(containers ? kTextContainerPlacementPopup : kTextDirectoryPlacementPopup));
    if (choice < 0) return;
    // The containers popup has two entries, and its second (index 1) makes containers follow the
    // directories' placement; the directory popup's index is the placement itself.
    const bool changed = containers ? SetContainersLikeDirectories(&layout_, choice == 1)
                                    : SetDirectoryPlacement(&layout_, choice);
    if (changed) Changed();
}

int ColumnLayoutDialog::LoadOptions(const RcString& section, int configLocked) {
    int loaded = 1;
    if (section.IsEmpty()) {
        work_.ResetLayout();
    } else {
        loaded = work_.LoadLayout(section);
    }
    // The lock is given back here whether or not loading worked, so this line has to stay ahead of
    // the early return. A caller that passes configLocked must not unlock again.
    if (configLocked) UnlockConfig();
    if (!loaded) return 0;
    if (!section.IsEmpty()) {
        AutoString name(SetNameOfSection(section));
        work_.layoutText.Assign(name);
    }
    // The kind of layout stays the one the dialog opened with; the loaded set only supplies the
    // words for it. The controls are filled from layout_, so unpacking comes before FillPage.
    UnpackLayout(layout_.layout, WordsOf(work_, layout_.layout), &layout_, nullptr);
    FillPage();
    ShowLayoutName();
    return 1;
}

void ColumnLayoutDialog::SaveOptions(const RcString& section) {
    // Save writes work_, which lacks the latest edits until layout_ has been packed into it. From
    // here on the layout counts as the set of this name until the next change by hand.
    PackIntoFilter();
    AutoString name(SetNameOfSection(section));
    work_.layoutText.Assign(name);
    work_.Save(section);
    ShowLayoutName();
}

void ColumnLayoutDialog::LoadChosenSet() {
    const int32_t row = SelectedSet();
    if (row < 0) return;
    AutoString section(ConcatStr(GetPrefix(), *static_cast<RcString*>(names_.GetAt(row))));
    // Taken here and released inside LoadOptions, which is told so by the 1.
    LockConfig();
    if (!LoadOptions(section, 1)) {
        ShowSetMessage(kTextLayoutSetUnreadable, GetText(kTextLayoutSetUnreadable));
        // The combo already shows the row the user picked; this puts it back on the set that
        // work_.layoutText names, or on none.
        ShowLayoutName();
    }
}

void ColumnLayoutDialog::SaveSet() {
    // The name passed along is that of the set last loaded or saved, and is empty once the layout
    // has been changed by hand.
    SetNameDialog::Run(GetOptionsSection(), GetText(kTextSaveLayoutTitle), work_.layoutText, this, nullptr);
}

void ColumnLayoutDialog::DeleteChosenSet() {
    const int32_t row = SelectedSet();
    if (row < 0) return;
    // A copy made before the question is asked, so the set deleted is the one named in it even if
    // rows move while the question is open. The row itself is not removed here; OnSettingsChanged
    // takes it out of names_ and the combo.
    AutoString name(SetListName(row));
    AutoString question(ComposeNamedText(kTextDeleteSetQuestion, name, kTextQuotedNameEnd));
    if (!AskSetQuestion(kTextDeleteSetQuestion, question)) return;
    DeleteSettingsSet(this, AutoString(ConcatStr(GetPrefix(), name)));
}

void ColumnLayoutDialog::Close(int32_t result) {
    *result_ = result;
    // The destructor reads *result_ to decide whether the caller gets the layout, so the result
    // has to be stored before this call.
    Delete(1);
    SetTaskError(result != kColumnLayoutCancelled && closeCode_ ? kErrHandled : kErrCancelled);
}

int ColumnLayoutDialog::OnEvent(const ControlEvent& event) {
    const int32_t id = event.id;
    // Tested ahead of the sign test below, so a close request gets through whatever the sign of
    // its id, and has the same effect as the cancel button.
    if (id == kLayoutCancelId || id == kEventCloseRequest) {
        Close(kColumnLayoutCancelled);
        return 0;
    }
    if (id == kLayoutOkId) {
        Close(kColumnLayoutTaken);
        return 0;
    }
    if (id < 0) return 0;
    if (id == kLayoutSetListId) {
        if (event.code == kActionClick) LoadChosenSet();
        return 0;
    }
    if (id == kLayoutSaveId) {
        SaveSet();
        return 0;
    }
    if (id == kLayoutDeleteId) {
        DeleteChosenSet();
        return 0;
    }
    // The ranges end at the counts of the present layout, so an id for an entry this layout does
    // not have falls through and changes nothing.
    const int32_t keys = LayoutKeyCount(layout_.layout);
    const int32_t columns = LayoutColumnCount(layout_.layout);
    if (id >= kFirstSortKeyId && id < kFirstSortKeyId + keys) {
        ChooseKeyByPopup(id - kFirstSortKeyId);
    } else if (layout_.layout == kDirectoryLayout && (id == kDirectoryPlacementId || id == kContainerPlacementId)) {
        ChoosePlacementByPopup(id == kContainerPlacementId);
    } else if (id >= kFirstDescendingId && id < kFirstDescendingId + keys) {
        ToggleDescending(&layout_, id - kFirstDescendingId);
        Changed();
    } else if (id >= kFirstVisibleId && id < kFirstVisibleId + columns) {
        ToggleHidden(&layout_, id - kFirstVisibleId);
        Changed();
    } else if (id >= kFirstSwitchId && id < kFirstSwitchId + kLayoutSwitches) {
        ToggleSwitch(&layout_, id - kFirstSwitchId);
        Changed();
    } else if (id >= kFirstColumnId && id < kFirstColumnId + columns) {
        ChooseColumnByPopup(id - kFirstColumnId);
    }
    return 0;
}

void ColumnLayoutDialog::OnSettingsChanged(int32_t code, const RcString& section) {
    // The name is copied while the old numbering still holds, because an insertion or removal
    // above the shown row moves it. The flag tells a missing selection apart from a set, since
    // both give a string.
    AutoString shown(SetListName(SelectedSet()));
    const bool anyShown = SelectedSet() >= 0;
    if (code == kSettingsSetCreated) {
        const int32_t index = InsertSet(section);
        // A negative index means that there is no row to add or drop, so names_ and the combo stay
        // as they are.
        if (index < 0) return;
        AutoString name(SetNameAt(index));
        names_.Append(nullptr);
        // Opens a gap from the end backwards, so no pointer is overwritten before it has moved.
        // Inserting B at 1 into A, C first gives A, C, null, then A, C, C, and the next line puts
        // B over the first C.
        for (int32_t i = names_.Count() - 1; i > index; --i) names_.items[i] = names_.items[i - 1];
        names_.items[index] = NewStringCopy(name);
        if (combo_) combo_->InsertString(name, index);
    } else {
        const int32_t index = RemoveSet(section);
        if (index < 0) return;
        DeleteString(static_cast<RcString*>(names_.GetAt(index)));
        names_.RemoveAt(index);
        if (combo_) combo_->DeleteString(index);
    }
    // The combo keeps showing the set it showed, wherever it moved.
    comboRow_ = -1;
    // If the removed set was the shown one, no name matches and the combo ends with no selection.
    for (int32_t i = 0; anyShown && i < names_.Count(); ++i) {
        if (static_cast<RcString*>(names_.GetAt(i))->Equals(shown)) comboRow_ = i;
    }
    if (combo_) combo_->SetCurSel(comboRow_);
}
