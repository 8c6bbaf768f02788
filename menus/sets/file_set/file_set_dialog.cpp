/*
 * Runs the modal dialog that edits a file filter: include and exclude patterns, date ranges,
 * attributes, size limits, and named sets of them. All edits go to working_, a copy, which the
 * destructor hands to the caller's filter only when an accept button closed the dialog. Only one
 * page's controls exist at a time, so the field contents live in typed_, dateTexts_ and
 * sizeTexts_: TakePageTexts reads the controls into them, the page layouts fill new controls from
 * them, and ParseDates and ParseSizes turn them into filter values. Code that changes the filter's
 * dates or sizes itself must call BuildTexts and then ShowFreshTexts, or the next layout reads the
 * old fields back.
 */
#include "menus/sets/file_set/file_set_dialog.h"

#include <windows.h>

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/sets/file_set/file_set_fields.h"
#include "menus/sets/file_set/file_set_neighbours.h"
#include "menus/settings_sets/dialog_wait.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "ui/boxes/input_checks.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/controls/tab_strip.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_list.h"

namespace {

constexpr uint32_t kFileSetStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kFileSetIcon = 9031;
// The dialog's help context and its pages' after it (no help file yet:
// the numbers are the program's own).
constexpr int32_t kFileSetHelpContext = 0x4E10;
constexpr int32_t kMargin = 8;
constexpr int32_t kGap = 4;
constexpr int32_t kComboRows = 8;
constexpr int32_t kListRows = 8;
constexpr int32_t kListFrame = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kButtonSlack = 8;
constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
// The lists report both mouse buttons; the right-click action is the click bit shifted by
// kRightActionShift.
constexpr uint32_t kPatternListActions = kActionClick | kRightClick;
// Without kAcceptsRightClick the popup branch of OnAttributeButton would have no right click to
// answer.
constexpr uint32_t kAttributeButtonFlags = kButtonTakesFocus | kAcceptsRightClick;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextDelete = 1149;
constexpr int kTextSetLabel = 1581;
constexpr int kTextSave = 1595;
constexpr int kTextSelect = 1596;
constexpr int kTextDeselect = 1597;
constexpr int kTextTabs = 1598;
constexpr int kTextIncludeLabel = 1599;
constexpr int kTextExcludeLabel = 1600;
constexpr int kTextIncludeMasks = 1601;
constexpr int kTextIncludeClear = 1602;
constexpr int kTextExcludeMasks = 1603;
constexpr int kTextExcludeClear = 1604;
constexpr int kTextFrom = 1606;
constexpr int kTextUntil = 1607;
constexpr int kTextTo = 1423;
constexpr int kTextAttributesLabel = 1610;
constexpr int kTextAllConditions = 1612;
constexpr int kTextNotAllConditions = 1613;

// The three date ranges top to bottom: heading and the filter's dates.
struct DateRow {
    int headingTextId;
    FilterDate from, until;
};
// The row order is tied to the control ids: row n owns the ids kFileSetFirstDateId + 2n (from) and
// + 2n + 1 (until). LayOutDatesPage and DateOfField both read this table, so a reordered row stays
// consistent between them.
const DateRow kDateRows[] = {
    {1605, kLastWriteFrom, kLastWriteTo},
    {1608, kCreationFrom, kCreationTo},
    {1609, kLastAccessFrom, kLastAccessTo},
};
// Must equal the number of rows in kDateRows; it bounds the layout loop and the clamp in
// DateOfField.
constexpr int32_t kDateRowCount = 3;

int32_t ButtonHeight() { return g_FontMetrics.lineHeight + kButtonSlack; }
int32_t PatternRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t FieldHeight() { return g_FontMetrics.controlHeight; }
int32_t LabelHeight() { return g_FontMetrics.lineHeight + kGap; }
// With a line height of 16 this gives 480; at 13 the product is 390 and the minimum of 400
// applies.
int32_t DialogWidth() { return std::max<int32_t>(30 * g_FontMetrics.lineHeight, 400); }
// The names page is the tallest: label, list, field, two buttons.
int32_t PageHeight() {
    // Example with line height 16, small icons 16 and control height 22: 8 + 20 + 8 * 18 + 4 + 4 +
    // 22 + 4 + 24 + 8 = 238. LayOutNamesPage subtracts the same parts again, which leaves its
    // lists exactly eight rows plus the frame; change both together.
    return kMargin + LabelHeight() + kListRows * PatternRowHeight() + kListFrame + kGap + FieldHeight() + kGap +
           ButtonHeight() + kMargin;
}
int32_t TabTop() { return kMargin + FieldHeight() + kMargin; }
int32_t PageBottom() { return TabPageTop(TabTop()) + PageHeight(); }
int32_t DialogHeight() { return PageBottom() + kMargin + ButtonHeight() + kMargin; }

bool IsDateField(int32_t id) { return id >= kFileSetFirstDateId && id <= kFileSetLastDateId; }
bool IsAttributeButton(int32_t id) { return id >= kFileSetReadOnlyId && id <= kFileSetArchiveId; }
// Even offsets from the first date id are the "from" fields. Meaningful only for ids that pass
// IsDateField.
bool IsFromField(int32_t id) { return (id - kFileSetFirstDateId) % 2 == 0; }

// Gives a string of its own to the caller; the callers here hold it in an AutoString.
RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

}  // namespace

// The base number is the dialog's own topic, so the pages start one after it: page 0 has 0x4E11.
int32_t PageHelpContext(int32_t page) { return kFileSetHelpContext + 1 + page; }

FilterDate DateOfField(int32_t id) {
    // Ids outside the date fields are clamped to the first or last one, so the table is never read
    // out of bounds. Example: the id kFileSetFirstDateId + 3 gives index 3, row 1, odd, thus
    // kCreationTo.
    const int32_t index = std::min(std::max(id - kFileSetFirstDateId, 0), 2 * kDateRowCount - 1);
    const DateRow& row = kDateRows[index / 2];
    return index % 2 == 0 ? row.from : row.until;
}

// ---------------------------------------------------------------------------
// Opening and closing.

FileSetDialog::FileSetDialog(FileFilter* filter, WindowBase* owner, int32_t openMode, int32_t* result,
                             TaskLock* creatorLock)
    : SettingsSetDialog(GetText(kTextFileSetFamily), kCentredPosition, kCentredPosition, DialogWidth(),
                        DialogHeight(), &GetText(kTextFileSetTitle), kFileSetStyle, kFileSetIcon,
                        kFileSetHelpContext, -1),
      caller_(filter),
      result_(result),
      openMode_(openMode),
      page_(kFileSetNamesPage),
      combo_(nullptr),
      lists_{nullptr, nullptr},
      creatorLock_(creatorLock),
      requestedPage_(-1),
      freshTexts_(false),
      firstDropToInclude_(openMode == kFileSetOpenWithDrop) {
    *result_ = kFileSetCancelled;
    // A full copy, so that cancelling needs no undo: the caller's filter stays as it was until the
    // destructor assigns to it.
    working_.Init();
    working_.Assign(*filter);
    for (RcString& text : typed_) text.InitCopy(SharedEmptyText());
    for (RcString& text : dateTexts_) text.InitCopy(SharedEmptyText());
    for (RcString& text : sizeTexts_) text.InitCopy(SharedEmptyText());
    SetOptionsSection(GetText(kTextFileSetFamily));
    SetModalOwner(owner);
    // Comes before Resize because the layout fills the edit fields from these texts.
    BuildTexts();
    Resize(DialogWidth(), DialogHeight(), kResizeKeepCentre | kResizeEvenUnchanged);
    SetDefaultButton(kFileSetAcceptId);
}

// Blocks until the dialog is gone. The result variable lives on this stack frame and the dialog
// keeps a pointer to it, so the function must not return before the wait ends.
int32_t FileSetDialog::Run(FileFilter* filter, WindowBase* owner, int32_t openMode, DragItem* drop) {
    int32_t result = kFileSetCancelled;
    DialogWait wait;
    auto* dialog = new FileSetDialog(filter, owner, openMode, &result, wait.GetLock());
    if (drop) {
        const int32_t target = drop->target;
        // The dropped item is handled as if it had landed on the include list, before the wait
        // starts. The caller's own target is put back afterwards, since the item belongs to the
        // caller.
        drop->target = kFileSetIncludeListId;
        dialog->OnDrop(drop);
        drop->target = target;
    }
    wait.Wait(dialog, NewStringCopy(GetText(kTextFileSetActivity)), owner);
    return result;
}

int32_t RunFileSetDialog(FileFilter* filter, WindowBase* owner, int32_t openMode, DragItem* drop) {
    return FileSetDialog::Run(filter, owner, openMode, drop);
}

void InstallFileSetDialog() {}

FileSetDialog::~FileSetDialog() {
    // Both caller_ and result_ point into data of the waiting caller, so they must be used before
    // the wait is released below.
    if (*result_ != kFileSetCancelled) caller_->Assign(working_);
    working_.Destroy();
    for (RcString& text : typed_) text.Release();
    for (RcString& text : dateTexts_) text.Release();
    for (RcString& text : sizeTexts_) text.Release();
    ReleaseModalOwner();
    // Releasing the wait lets Run return, which ends the life of the result variable. It therefore
    // comes last here, after the filter was handed over and the owner released.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

// The result must be stored before Delete, because the destructor reads it to decide whether the
// caller's filter takes the edits. After Delete no member may be used; the error code is a
// parameter for that reason.
void FileSetDialog::Close(int32_t result, int error) {
    *result_ = result;
    Delete(1);
    SetTaskError(error);
}

// ---------------------------------------------------------------------------
// Texts and layout.

void FileSetDialog::BuildTexts() {
    // Changes only the stored texts. Fields already on screen keep what they show until a layout
    // creates them anew.
    for (int32_t i = 0; i < kFilterDateCount; ++i) {
        dateTexts_[i].Release();
        dateTexts_[i] = DateFieldText(working_.dates[i]);
    }
    sizeTexts_[0].Release();
    sizeTexts_[0] = MinimumSizeText(working_.sizeMinimum);
    sizeTexts_[1].Release();
    sizeTexts_[1] = MaximumSizeText(working_.sizeMaximum);
}

// Reads the fields that exist now and leaves the texts of the other pages as they were last taken.
// It can therefore be called from any page and more than once, and it must run before anything
// parses the texts.
void FileSetDialog::TakePageTexts() {
    const int32_t fields[2] = {kFileSetIncludeFieldId, kFileSetExcludeFieldId};
    for (int32_t i = 0; i < 2; ++i) {
        if (!FindControlById(fields[i])) continue;
        typed_[i].Release();
        typed_[i] = GetEditTextById(fields[i]);
    }
    for (int32_t id = kFileSetFirstDateId; id <= kFileSetLastDateId; ++id) {
        if (!FindControlById(id)) continue;
        // The texts are indexed by the filter's date constants and not by field position, as
        // working_.dates is.
        RcString& text = dateTexts_[DateOfField(id)];
        text.Release();
        text = GetEditTextById(id);
    }
    const int32_t sizes[2] = {kFileSetMinimumId, kFileSetMaximumId};
    for (int32_t i = 0; i < 2; ++i) {
        if (!FindControlById(sizes[i])) continue;
        sizeTexts_[i].Release();
        sizeTexts_[i] = GetEditTextById(sizes[i]);
    }
}

void FileSetDialog::BeforeLayout() {
    // Last chance to read the old page's fields. The step is skipped when the stored texts are
    // newer than the fields, as after loading a set.
    if (!freshTexts_) TakePageTexts();
    // A page asked for by SelectPage wins over the tab strip, which still shows the old page.
    // Without a request the strip's selection counts, and without a strip page_ stays as it is.
    if (requestedPage_ >= 0) {
        page_ = requestedPage_;
    } else if (GetTabStrip()) {
        page_ = GetTabStrip()->GetSelected();
    }
    requestedPage_ = -1;
    // These point to controls of the previous layout. A page without lists leaves lists_ null, and
    // users of the pointers test for that.
    combo_ = nullptr;
    lists_[0] = lists_[1] = nullptr;
}

void FileSetDialog::Layout(int32_t width, int32_t height) {
    (void)height;

    // The named sets: label, combo box, Save and Delete.
    const RcString& setLabel = GetText(kTextSetLabel);
    const int32_t labelWidth = TextWidth(setLabel) + kMargin;
    DrawLabel(kMargin, kMargin + 2, setLabel);
    const int32_t buttonWidth = std::max<int32_t>(TextWidth(GetText(kTextDelete)) + 4 * kMargin, 70);
    // Leaves room for two buttons with a gap before each and the right margin. With a width of 480
    // and buttons of 70: 480 - 2 * 74 - 8 = 324, and Delete then ends at 324 + 2 * 4 + 2 * 70 =
    // 472, one margin from the edge.
    const int32_t comboRight = width - 2 * (buttonWidth + kGap) - kMargin;
    combo_ = new NativeComboBox(kMargin + labelWidth, kMargin, comboRight - kMargin - labelWidth, kComboRows, this,
                                kFileSetComboId, GetHelpContext());
    FillSetCombo();
    // Centres the buttons on the combo box: with heights of 24 and 22 they start one pixel above
    // it.
    const int32_t topButtonTop = kMargin - (ButtonHeight() - FieldHeight()) / 2;
    new PushButton(comboRight + kGap, topButtonTop, buttonWidth, ButtonHeight(), this, kFileSetSaveId,
                   GetText(kTextSave), kButtonTakesFocus, GetHelpContext());
    new PushButton(comboRight + 2 * kGap + buttonWidth, topButtonTop, buttonWidth, ButtonHeight(), this,
                   kFileSetDeleteId, GetText(kTextDelete), kButtonTakesFocus, GetHelpContext());

    // The page.
    const int32_t pageRight = width - kMargin;
    // Each page has a help topic of its own, which becomes the window's.
    new TabStrip(kMargin, TabTop(), pageRight, PageBottom(), this, kFileSetTabsId, GetText(kTextTabs), page_,
                 PageHelpContext(page_), 0);
    const int32_t left = 2 * kMargin, top = TabPageTop(TabTop()) + kMargin, right = pageRight - kMargin;
    switch (page_) {
    case kFileSetDatesPage: LayOutDatesPage(left, top, right); break;
    case kFileSetAttributesPage: LayOutAttributesPage(left, top, right); break;
    case kFileSetSizesPage: LayOutSizesPage(left, top, right); break;
    default: LayOutNamesPage(left, top, right, PageBottom() - kMargin); break;
    }

    // The accept buttons and Cancel.
    const int32_t bottomTop = PageBottom() + kMargin;
    // Three columns with four margins, also when the middle one stays empty, so Cancel keeps its
    // place and size in both variants.
    const int32_t bottomWidth = std::max<int32_t>((width - 4 * kMargin) / 3, 60);
    // A filter without directories offers two ways to accept, Select and Deselect, told apart by
    // the result (kFileSetAccepted or kFileSetAcceptedSecond). Otherwise there is one OK button
    // under the first of these ids.
    if (working_.directoryMode == kFilterNoDirs) {
        new PushButton(kMargin, bottomTop, bottomWidth, ButtonHeight(), this, kFileSetAcceptId, GetText(kTextSelect),
                       kButtonTakesFocus, GetHelpContext());
        new PushButton(2 * kMargin + bottomWidth, bottomTop, bottomWidth, ButtonHeight(), this,
                       kFileSetAcceptSecondId, GetText(kTextDeselect), kButtonTakesFocus, GetHelpContext());
    } else {
        new PushButton(kMargin, bottomTop, bottomWidth, ButtonHeight(), this, kFileSetAcceptId, GetText(kTextOk),
                       kButtonTakesFocus, GetHelpContext());
    }
    new PushButton(width - kMargin - bottomWidth, bottomTop, bottomWidth, ButtonHeight(), this, kFileSetCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    // The page's first field takes the focus (the strip takes it back when
    // it had it).
    const int32_t firstFields[] = {kFileSetIncludeFieldId, kFileSetFirstDateId, kFileSetReadOnlyId,
                                   kFileSetMinimumId};
    // The array is indexed by page_, so its order must follow the page constants and each page
    // needs an entry.
    FocusControlById(firstFields[page_]);
}

void FileSetDialog::DrawLabel(int32_t x, int32_t y, const RcString& text) {
    // Controls made since the last label may have left other colours.
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(x, y, text, -1, kPaneWindow);
}

void FileSetDialog::LayOutNamesPage(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Two equal columns with one margin between them: from 16 to 464 that is (448 - 8) / 2 = 220
    // each, the second starting at 16 + 228 = 244.
    const int32_t columnWidth = (right - left - kMargin) / 2;
    const int labels[2] = {kTextIncludeLabel, kTextExcludeLabel};
    const int32_t listIds[2] = {kFileSetIncludeListId, kFileSetExcludeListId};
    const int32_t fieldIds[2] = {kFileSetIncludeFieldId, kFileSetExcludeFieldId};
    const int32_t maskIds[2] = {kFileSetIncludeMasksId, kFileSetExcludeMasksId};
    const int32_t clearIds[2] = {kFileSetIncludeClearId, kFileSetExcludeClearId};
    const int maskTexts[2] = {kTextIncludeMasks, kTextExcludeMasks};
    const int clearTexts[2] = {kTextIncludeClear, kTextExcludeClear};
    // Buttons and field are placed upwards from the bottom edge; the list takes whatever remains
    // below the label.
    const int32_t buttonTop = bottom - ButtonHeight();
    const int32_t fieldTop = buttonTop - kGap - FieldHeight();
    const int32_t listTop = top + LabelHeight();
    const int32_t listBottom = fieldTop - kGap - 1;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t x = left + i * (columnWidth + kMargin);
        DrawLabel(x, top, GetText(labels[i]));
        const bool exclude = i == 1;
        lists_[i] = new PatternList(x, listTop, x + columnWidth - 1, listBottom, this, listIds[i]);
        const SortedVector& patterns = Patterns(exclude);
        // The list starts on row 0, or on -1 when there are no patterns.
        const ListSetup setup = {PatternRowHeight(), 0, patterns.Count(), false, kPatternListActions,
                                 patterns.Count() > 0 ? 0 : -1, 0, 0};
        lists_[i]->Configure(setup);
        OnPatternListRedrawn(listIds[i]);
        // Enter adds a typed pattern; in an empty field it accepts.
        new EditField(x, fieldTop, columnWidth, FieldHeight(), this, fieldIds[i], typed_[i], GetHelpContext(),
                      kEnterKeptUnlessBlank, nullptr, nullptr, false);
        // The two buttons share the column with a gap between: 220 gives 108 each, the second at x
        // + 112.
        const int32_t halfWidth = (columnWidth - kGap) / 2;
        new PushButton(x, buttonTop, halfWidth, ButtonHeight(), this, maskIds[i], GetText(maskTexts[i]),
                       kButtonTakesFocus, GetHelpContext());
        new PushButton(x + halfWidth + kGap, buttonTop, halfWidth, ButtonHeight(), this, clearIds[i],
                       GetText(clearTexts[i]), kButtonTakesFocus, GetHelpContext());
    }
}

void FileSetDialog::LayOutDatesPage(int32_t left, int32_t top, int32_t right) {
    const int32_t labelWidth = std::max(TextWidth(GetText(kTextFrom)), TextWidth(GetText(kTextUntil))) + kMargin;
    // Each half holds a label and a field, with one margin between the halves. Using the wider of
    // the two labels for both keeps the fields of all rows aligned.
    const int32_t fieldWidth = (right - left - 2 * labelWidth - kMargin) / 2;
    int32_t y = top;
    for (int32_t row = 0; row < kDateRowCount; ++row) {
        DrawLabel(left, y, GetText(kDateRows[row].headingTextId));
        y += LabelHeight();
        // The ids must be given out in this pattern, since DateOfField computes the date back from
        // the id.
        const int32_t fromId = kFileSetFirstDateId + 2 * row;
        const int32_t untilX = left + labelWidth + fieldWidth + kMargin;
        DrawLabel(left, y + 2, GetText(kTextFrom));
        new EditField(left + labelWidth, y, fieldWidth, FieldHeight(), this, fromId,
                      dateTexts_[kDateRows[row].from], GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
        DrawLabel(untilX, y + 2, GetText(kTextUntil));
        new EditField(untilX + labelWidth, y, fieldWidth, FieldHeight(), this, fromId + 1,
                      dateTexts_[kDateRows[row].until], GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
        y += FieldHeight() + kMargin;
    }
}

void FileSetDialog::LayOutAttributesPage(int32_t left, int32_t top, int32_t right) {
    DrawLabel(left, top, GetText(kTextAttributesLabel));
    const int32_t buttonTop = top + LabelHeight();
    const int32_t buttonWidth = (right - left - (kAttributeButtons - 1) * kGap) / kAttributeButtons;
    for (int32_t button = 0; button < kAttributeButtons; ++button) {
        // The label shows the state of the condition and not just the attribute's name, so it is
        // composed from the filter here and again in ShowAttributeLabels after each change.
        AutoString label(AttributeButtonLabel(working_.attributeCondition, button));
        new PushButton(left + button * (buttonWidth + kGap), buttonTop, buttonWidth, ButtonHeight(), this,
                       kFileSetReadOnlyId + button, label, kAttributeButtonFlags, GetHelpContext());
    }
    // One flag drives both boxes, which therefore start out opposite to each other.
    const bool notAll = (working_.attributeCondition & kFilterAnyCondition) != 0;
    const int32_t boxTop = buttonTop + ButtonHeight() + kMargin;
    new CheckBox(CheckBoxSetup{left, boxTop, this, kFileSetAllConditionsId, !notAll, &GetText(kTextAllConditions),
                               GetHelpContext()});
    new CheckBox(CheckBoxSetup{left, boxTop + CheckBoxRowHeight() + kGap, this, kFileSetNotAllConditionsId, notAll,
                               &GetText(kTextNotAllConditions), GetHelpContext()});
}

void FileSetDialog::LayOutSizesPage(int32_t left, int32_t top, int32_t right) {
    const int32_t fromWidth = TextWidth(GetText(kTextFrom)) + kMargin;
    const int32_t toWidth = TextWidth(GetText(kTextTo)) + 2 * kMargin;
    // The fields share the free width but grow no wider than twelve digits plus 8: with a digit
    // width of 7 that is 92, even if 189 were free.
    const int32_t fieldWidth = std::min<int32_t>((right - left - fromWidth - toWidth) / 2, 12 * g_FontMetrics.widestDigit + 8);
    DrawLabel(left, top + 2, GetText(kTextFrom));
    new EditField(left + fromWidth, top, fieldWidth, FieldHeight(), this, kFileSetMinimumId, sizeTexts_[0],
                  GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
    const int32_t toX = left + fromWidth + fieldWidth + kMargin;
    DrawLabel(toX, top + 2, GetText(kTextTo));
    // toWidth holds a margin on either side of the label. The one before it is already in toX, so
    // it is taken off here.
    new EditField(toX + toWidth - kMargin, top, fieldWidth, FieldHeight(), this, kFileSetMaximumId, sizeTexts_[1],
                  GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
}

// Does nothing when the page is already shown. Otherwise the request must be set before Relayout,
// because BeforeLayout consumes it. Texts typed on the old page survive, so a faulty date is still
// there to be corrected.
void FileSetDialog::SelectPage(int32_t page) {
    if (page == page_) return;
    requestedPage_ = page;
    Relayout();
}

void FileSetDialog::ShowFreshTexts() {
    // Covers just this one layout. If the flag stayed set, the next page change would drop what
    // the user typed since.
    freshTexts_ = true;
    Relayout();
    freshTexts_ = false;
}

// ---------------------------------------------------------------------------
// The set combo box.

int32_t FileSetDialog::SetRowCount() const { return GetSets().Count(); }

RcString FileSetDialog::SetRowText(int32_t row) const { return SetNameAt(row); }

int32_t FileSetDialog::SelectedSetRow() const {
    if (!combo_) return -1;
    const LRESULT selected = combo_->GetCurSel();
    // The combo box rows run parallel to GetSets(), so a row is also an index into the sets. No
    // selection (a negative value) and rows beyond the list both give -1.
    return selected >= 0 && selected < GetSets().Count() ? int32_t(selected) : -1;
}

void FileSetDialog::FillSetCombo() {
    if (!combo_) return;
    SortedVector names;
    names.Init(0);
    for (int32_t i = 0; i < GetSets().Count(); ++i) names.Append(NewStringCopy(AutoString(SetNameAt(i))));
    combo_->FillFromList(names, 0);
    ClearStringVector(&names);
    ShowSelectedSet();
}

void FileSetDialog::ShowSelectedSet() {
    if (!combo_) return;
    int32_t row = -1;
    // The filter stores the bare name, while the sets are found by section name, hence the prefix.
    // An empty or unknown name leaves row -1, which shows no selection.
    if (!working_.selectionText.IsEmpty()) {
        AutoString section(ConcatStr(GetPrefix(), working_.selectionText));
        row = FindSet(section);
    }
    combo_->SetCurSel(row);
}

// Called after an edit: the filter no longer equals the set it was loaded from or saved to.
// Returning early on an empty name keeps repeated edits, such as each typed character, from
// touching the combo box again.
void FileSetDialog::ClearSelectionName() {
    if (working_.selectionText.IsEmpty()) return;
    working_.selectionText.Assign(SharedEmptyText());
    if (combo_) combo_->SetCurSel(-1);
}

void FileSetDialog::OnSettingsChanged(int32_t code, const RcString& section) {
    if (code == kSettingsSetCreated) {
        // The set list and the combo box must change at the same index, as SelectedSetRow relies
        // on equal rows. A negative index means the list did not change, and the box is then left
        // alone.
        const int32_t index = InsertSet(section);
        if (index >= 0 && combo_) {
            AutoString name(SetNameAt(index));
            combo_->InsertString(name, index);
        }
    } else {
        const int32_t index = RemoveSet(section);
        if (index >= 0 && combo_) combo_->DeleteString(index);
        // The selection named after a set equals none once it is gone.
        AutoString named(ConcatStr(GetPrefix(), working_.selectionText));
        if (!working_.selectionText.IsEmpty() && named->Equals(section))
            working_.selectionText.Assign(SharedEmptyText());
    }
    // Rows may have shifted, so the selection is looked up again by name.
    ShowSelectedSet();
}

// An empty section resets the filter's selection instead of loading one. Returns 0 when the
// section could not be loaded, and then name and texts stay untouched.
int FileSetDialog::LoadOptions(const RcString& section, int configLocked) {
    int loaded = 1;
    if (section.IsEmpty()) {
        working_.ResetSelection();
    } else {
        loaded = working_.LoadSelection(section);
    }
    // A nonzero configLocked hands the caller's lock over to this function. It is released on
    // success and on failure alike, and before any layout work.
    if (configLocked) UnlockConfig();
    if (!loaded) return 0;
    AutoString name(SetNameOfSection(section));
    working_.selectionText.Assign(name);
    // Patterns typed but not yet added belonged to the previous selection; left in the fields,
    // they would be added to the loaded set on accepting.
    for (RcString& text : typed_) text.Assign(SharedEmptyText());
    BuildTexts();
    ShowFreshTexts();
    return 1;
}

// Stores what the dialog shows, including texts not parsed yet. The parsing is silent here: a
// faulty date keeps the filter's old value, because SaveSet has already reported mistakes.
void FileSetDialog::SaveOptions(const RcString& section) {
    TakePageTexts();
    ParseSizes(false);
    ParseDates(false);
    AddTypedPattern(false, false);
    AddTypedPattern(true, false);
    AutoString name(SetNameOfSection(section));
    working_.selectionText.Assign(name);
    working_.Save(section);
    // The fields now show the values as the filter holds them, which replaces texts that could not
    // be read.
    BuildTexts();
    ShowFreshTexts();
}

void FileSetDialog::LoadChosenSet() {
    const int32_t row = SelectedSetRow();
    if (row < 0) return;
    const ConfigSection* chosen = static_cast<const ConfigSection*>(GetSets().GetAt(row));
    if (!chosen) return;
    // A copy of its own, so that the load does not depend on the entry in the set list.
    AutoString section(CopyOf(chosen->name));
    // There is no matching unlock here because LoadOptions, called with 1, gives the lock back
    // itself.
    LockConfig();
    if (!LoadOptions(section, 1)) {
        ShowSetMessage(kTextFileSetUnreadable, GetText(kTextFileSetUnreadable));
        // The box already shows the row the user chose. After a failed load it goes back to the
        // set the filter really came from, or to none.
        ShowSelectedSet();
    }
}

// Checks the input and asks for a name, with the current one proposed; it writes no set itself.
// That happens in SaveOptions.
void FileSetDialog::SaveSet() {
    TakePageTexts();
    // A set holds only dates that can be read back: the mistake is told
    // here, before a name is asked for.
    if (!ParseDates(true)) {
        SelectPage(kFileSetDatesPage);
        return;
    }
    if (!ParseSizes(true)) {
        SelectPage(kFileSetSizesPage);
        return;
    }
    AutoString name(CopyOf(working_.selectionText));
    SetNameDialog::Run(GetOptionsSection(), GetText(kTextFileSetSaveTitle), name, this, nullptr);
}

void FileSetDialog::DeleteChosenSet() {
    const int32_t row = SelectedSetRow();
    if (row < 0) return;
    const ConfigSection* chosen = static_cast<const ConfigSection*>(GetSets().GetAt(row));
    if (!chosen) return;
    // Section and name are copied before the question is asked: the list can change through
    // OnSettingsChanged, and the entry must not be used after that.
    AutoString section(CopyOf(chosen->name));
    AutoString name(SetNameAt(row));
    AutoString question(ComposeNamedText(kTextDeleteSetQuestion, name, kTextQuotedNameEnd));
    if (!AskSetQuestion(kTextDeleteSetQuestion, question)) return;
    DeleteSettingsSet(this, section);
}

// ---------------------------------------------------------------------------
// Attributes.

void FileSetDialog::ShowAttributeLabels() {
    for (int32_t button = 0; button < kAttributeButtons; ++button) {
        // The buttons exist only on the attributes page. Changing their labels in place avoids a
        // new layout.
        if (!FindControlById(kFileSetReadOnlyId + button)) continue;
        AutoString label(AttributeButtonLabel(working_.attributeCondition, button));
        SetControlLabelById(kFileSetReadOnlyId + button, label, 1);
    }
}

void FileSetDialog::OnAttributeButton(int32_t id, int32_t code) {
    const int32_t button = id - kFileSetReadOnlyId;
    // kActionFinal is masked out so that a click counts with or without that bit. A plain click
    // steps to the next state; any other action opens the popup to pick a state directly.
    if ((code & ~int32_t(kActionFinal)) == int32_t(kActionClick)) {
        working_.attributeCondition = CycleAttributeCondition(working_.attributeCondition, button);
    } else {
        // The dialog may be gone when the popup returns. The serial id is looked up again before
        // any member is used; a cancelled popup (-1) or an entry beyond the states also changes
        // nothing.
        const WindowSerialId self = GetId();
        const int32_t chosen = g_FileSetNeighbours.trackPopup(GetText(kTextFileSetAttributePopup));
        if (FindWindowBySerial(self) != this || chosen < 0 || chosen >= int32_t(kAttributeStates)) return;
        working_.attributeCondition = WithAttributeCondition(working_.attributeCondition, button, uint32_t(chosen));
    }
    ShowAttributeLabels();
    ClearSelectionName();
}

// Makes the two boxes act as a pair in which exactly one is checked. Example: unchecking "all
// conditions" passes checked = 0, so notAll becomes true, the other box gets checked and
// kFilterAnyCondition is set.
void FileSetDialog::OnAnyConditionBox(int32_t id, int32_t checked) {
    const bool notAll = id == kFileSetNotAllConditionsId ? checked != 0 : checked == 0;
    SetCheckById(id == kFileSetAllConditionsId ? kFileSetNotAllConditionsId : kFileSetAllConditionsId,
                 checked ? 0 : 1);
    working_.attributeCondition = notAll ? working_.attributeCondition | kFilterAnyCondition
                                         : working_.attributeCondition & ~kFilterAnyCondition;
    ClearSelectionName();
}

// ---------------------------------------------------------------------------
// Dates and sizes.

bool FileSetDialog::ParseDates(bool withMessages) {
    // The results are collected first and stored together, so a reported mistake leaves all of the
    // filter's dates unchanged. Works on dateTexts_, so TakePageTexts must have run before.
    DateTime parsed[kFilterDateCount];
    for (int32_t id = kFileSetFirstDateId; id <= kFileSetLastDateId; ++id) {
        const FilterDate date = DateOfField(id);
        // The parser is told whether the field starts or ends a range. Passing the dialog asks for
        // messages, passing null keeps it silent.
        if (!ParseDateTimeText(dateTexts_[date], IsFromField(id), &parsed[date], withMessages ? this : nullptr,
                               false)) {
            // A faulty date keeps the filter's date.
            if (withMessages) return false;
            parsed[date] = working_.dates[date];
        }
    }
    for (int32_t i = 0; i < kFilterDateCount; ++i) working_.dates[i] = parsed[i];
    return true;
}

// Follows the same scheme as ParseDates: with messages the first bad size stops everything before
// the filter is changed, without them the function always returns true.
bool FileSetDialog::ParseSizes(bool withMessages) {
    uint32_t sizes[2] = {working_.sizeMinimum, working_.sizeMaximum};
    for (int32_t i = 0; i < 2; ++i) {
        // The second argument marks the maximum field.
        if (ParseSizeText(sizeTexts_[i], i == 1, &sizes[i])) continue;
        if (!withMessages) continue;
        ShowSetMessage(kTextFileSetBadSize, GetText(kTextFileSetBadSize));
        return false;
    }
    working_.sizeMinimum = sizes[0];
    working_.sizeMaximum = sizes[1];
    return true;
}

// ---------------------------------------------------------------------------
// Accepting.

void FileSetDialog::Accept(int32_t result) {
    // The checks run in a fixed order, and the first failure brings up its page and leaves the
    // dialog open. Values stored by earlier checks do no harm, since working_ reaches the caller
    // only through Close.
    TakePageTexts();
    if (!ParseDates(true)) {
        SelectPage(kFileSetDatesPage);
        SetTaskError(kErrHandled);
        return;
    }
    if (!ParseSizes(true)) {
        SelectPage(kFileSetSizesPage);
        SetTaskError(kErrHandled);
        return;
    }
    // A pattern still standing in a field counts as meant, so it is added before closing. The
    // include field comes first, and if it fails the exclude field is not tried.
    if (!AddTypedPattern(false, true) || !AddTypedPattern(true, true)) {
        SelectPage(kFileSetNamesPage);
        SetTaskError(kErrHandled);
        return;
    }
    Close(result, openMode_ == kFileSetOpenWithDrop ? kErrHandled : kErrCancelled);
}

// Receives the events of all controls and of the window. Cancel and a close request take the same
// path, so closing the window discards the edits.
int FileSetDialog::OnEvent(const ControlEvent& event) {
    const int32_t id = event.id;
    if (id == kFileSetCancelId || id == kEventCloseRequest) {
        Close(kFileSetCancelled, kErrCancelled);
        return 0;
    }
    if (id == kEventKey || id == kEventMousePressed) {
        // The flag tells the lists whether the keyboard or the mouse is in use. On other pages
        // both pointers are null.
        for (PatternList* list : lists_) {
            if (list) list->SetCurrentHighlight(id == kEventKey);
        }
        return 0;
    }
    switch (id) {
    case kFileSetComboId:
        if (event.code == int32_t(kActionClick)) LoadChosenSet();
        return 0;
    case kFileSetSaveId: SaveSet(); return 0;
    case kFileSetDeleteId: DeleteChosenSet(); return 0;
    case kFileSetIncludeListId:
    case kFileSetExcludeListId: OnPatternListEvent(event, id == kFileSetExcludeListId); return 0;
    case kFileSetIncludeFieldId:
    case kFileSetExcludeFieldId:
        // Other edit events of the pattern fields are ignored, so typing there does not clear the
        // set name: the text is not yet part of the filter.
        if (event.code == kEditEventCode && event.value == kEditEnterPressed) {
            // The field posts Enter before it releases the input loop.
            ReleaseInputLoop();
            AddTypedPattern(id == kFileSetExcludeFieldId, true);
            SetTaskError(kErrHandled);
        }
        return 0;
    case kFileSetIncludeMasksId:
    case kFileSetExcludeMasksId: ChooseMasks(id == kFileSetExcludeMasksId); return 0;
    case kFileSetIncludeClearId:
    case kFileSetExcludeClearId: ClearPatterns(id == kFileSetExcludeClearId); return 0;
    case kFileSetAllConditionsId:
    case kFileSetNotAllConditionsId: OnAnyConditionBox(id, event.code); return 0;
    case kFileSetMinimumId:
    case kFileSetMaximumId:
        // Any real edit detaches the filter from its named set. Enter arrives as an edit event too
        // but changes no text, so it is left out; the date fields below follow the same rule.
        if (event.code == kEditEventCode && event.value != kEditEnterPressed) ClearSelectionName();
        return 0;
    case kFileSetAcceptId: Accept(kFileSetAccepted); return 0;
    case kFileSetAcceptSecondId: Accept(kFileSetAcceptedSecond); return 0;
    default: break;
    }
    if (IsDateField(id)) {
        if (event.code == kEditEventCode && event.value != kEditEnterPressed) ClearSelectionName();
    } else if (IsAttributeButton(id)) {
        OnAttributeButton(id, event.code);
    }
    return 0;
}
