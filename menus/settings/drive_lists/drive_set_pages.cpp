// Pages 4 to 6 of the options dialog: the drive sets, the directory
// settings with the recent-directory list, and the colours and fonts.
#include <algorithm>

#include "app/dialogs/entry_dialogs.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/settings/drive_lists/colour_chooser.h"
#include "menus/settings/drive_lists/drive_lists.h"
#include "menus/settings/drive_lists/drive_set_rows.h"
#include "menus/settings/drive_lists/options_drive_values.h"
#include "menus/settings/drive_lists/recent_directory_edit.h"
#include "menus/settings/options/options_dialog.h"
#include "menus/settings/options/options_layout.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/font_chooser.h"
#include "ui/controls/check_box.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_keys.h"
#include "ui/fields/native_controls.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"

namespace {

constexpr int32_t kGap = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kComboRows = 8;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
// The actions a list reports are given as one bit set. The recent list leaves out the double
// click.
constexpr uint32_t kDriveSetActions = kActionClick | kActionDoubleClick | kRightClick | kActionDrag;
constexpr uint32_t kRecentActions = kActionClick | kRightClick | kActionDrag;
// These are line positions in the popup text kTextRecentPopup, so its lines must keep this order.
constexpr int32_t kPopupDelete = 0;
constexpr int32_t kPopupInsert = 1;

// Texts.
constexpr int kTextDirectoriesCaption = 466;
constexpr int kTextGreyedEntry = 527;
constexpr int kTextTaskbarCaption = 1186;
constexpr int kTextMouseCaption = 1207;
constexpr int kTextDrivesCaption = 1211;
constexpr int kTextLocalDrives = 1212;
constexpr int kTextWatchedDrives = 1213;
constexpr int kTextNetworkDrives = 1214;
constexpr int kTextTemporaryDrive = 1217;
constexpr int kTextNoListingsCaption = 1218;
constexpr int kTextNoSubdirectoriesCaption = 1219;
constexpr int kTextCompressedCaption = 1220;
constexpr int kTextRecentCaption = 1221;
constexpr int kTextFirstColourButton = 1222;
constexpr int kTextWindowFontButton = 1226;
constexpr int kTextFixedFontButton = 1227;
constexpr int kTextColoursCaption = 1230;
constexpr int kTextFontsCaption = 1231;
constexpr int kTextMenusCaption = 1232;
constexpr int kTextFullListStart = 1234;
constexpr int kTextFullListEnd = 1235;
constexpr int kTextRecentPopup = 1243;
constexpr const char* kDriveSetLabels[kDriveSetCount] = {"Taskbar:", "Main Menu:", "Control Window:",
                                                         "Drive Register:"};

// Word 0: the temporary drive's letter minus 'A' and the standard fonts.
constexpr int32_t kTemporaryDriveShift = 14;
// Five bits, 14 to 18, hold the letter as a number from A = 0: drive D is 3 and is stored as
// 0xC000. Writers clear the whole mask first, so that no bit of the old letter remains.
constexpr uint32_t kTemporaryDriveMask = 0x1Fu << kTemporaryDriveShift;

// The check boxes of pages 4 to 6 and the bit each shows.
struct BitBox {
    int32_t id;
    int textId;
    // An index into the dialog's words. They are signed, so the code turns them to unsigned before
    // it works on bits.
    int32_t word;
    uint32_t bit;
    bool inverted;  // checked while the bit is clear
};
// AddBitBox and the event handler both read this table, so a new check box needs a row here and a
// call in a layout function. Each id must be unique, because the search stops at the first match.
constexpr BitBox kBitBoxes[] = {
    {105, 1208, 0, 1u << 28, false}, {106, 1209, 8, 1u << 3, false},  {107, 1210, 8, 1u << 6, false},
    {122, 1212, 0, 1u << 4, false},  {124, 1213, 0, 1u << 5, false},  {126, 1214, 0, 1u << 6, false},
    {123, 1212, 8, 1u << 13, true},  {125, 1213, 8, 1u << 12, false}, {127, 1214, 8, 1u << 14, false},
    {128, 1215, 8, 1u << 2, false},  {148, 1229, 0, 1u << 10, false}, {147, 1228, 0, kDefaultFontsBit, false},
};

const BitBox* FindBitBox(int32_t id) {
    for (const BitBox& box : kBitBoxes)
        if (box.id == id) return &box;
    return nullptr;
}

// A row must hold the taller of text and icon: a line height of 13 and an icon height of 16 give
// 18.
int32_t ListRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t ComboHeight() { return g_FontMetrics.controlHeight + kGap; }

}  // namespace

// --- layout

namespace {

// A label that is not a text of the table, on the window's own pane.
void DrawPlainLabel(OptionsDialog* dialog, int32_t x, int32_t y, const char* text) {
    AutoString label(RcString{});
    label->InitCStr(text);
    dialog->SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    dialog->SelectFont(kFontWindow, kPaneWindow);
    dialog->DrawText(x, y, label, -1, kPaneWindow);
}

// A check box of the page's table showing its bit; answers the next row.
int32_t AddBitBox(OptionsDialog* dialog, int32_t x, int32_t y, int32_t id) {
    // The id must be in the table, since the result of the search is used without a check.
    const BitBox& box = *FindBitBox(id);
    // For an inverted box the shown state is the opposite of the bit: box 123 is checked while bit
    // 13 of word 8 is clear.
    const bool set = (static_cast<uint32_t>(dialog->words[box.word]) & box.bit) != 0;
    new CheckBox(CheckBoxSetup{x, y, dialog, id, set != box.inverted, &GetText(box.textId),
                               dialog->GetHelpContext()});
    // The row is returned so that boxes and captions can be stacked by passing y from call to
    // call.
    return y + OptionsRowHeight();
}

NativeComboBox* AddDriveCombo(OptionsDialog* dialog, int32_t id, int32_t x, int32_t y, int32_t width,
                              int32_t selected) {
    auto* combo = new NativeComboBox(x, y, width, kComboRows, dialog, id, dialog->GetHelpContext());
    // Each name is inserted at its own index, so the combo's selection is also an index into
    // driveNames. The handlers of both combos rely on this.
    for (int32_t i = 0; i < dialog->drives.driveCount; ++i) combo->InsertString(dialog->drives.driveNames[i], i);
    if (dialog->drives.driveCount > 0) combo->SetCurSel(selected);
    return combo;
}

int32_t CurrentWithin(int32_t current, int32_t count) {
    // A saved row may no longer exist: row 9 of a list that now has 4 rows becomes 3, a negative
    // row becomes 0, and an empty list gives -1.
    return count == 0 ? -1 : std::min(std::max(current, 0), count - 1);
}

}  // namespace

void OptionsDialog::LayoutDriveSetsPage(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The edges are inclusive, hence the + 1. With four sets, a width of 412 less three gaps of 4
    // gives columns of 100, and a remainder is left free at the right.
    const int32_t columnWidth = (right - left + 1 - (kDriveSetCount - 1) * kGap) / kDriveSetCount;
    const int32_t listTop = top + g_FontMetrics.lineHeight + kGap;
    // Below the lists: a caption and a box in each of three columns.
    const int32_t boxesTop = bottom + 1 - OptionsRowHeight() - (g_FontMetrics.lineHeight + kGap);
    const int32_t listBottom = boxesTop - kGap - 1;
    for (int32_t set = 0; set < kDriveSetCount; ++set) {
        const int32_t x = left + set * (columnWidth + kGap);
        const int32_t word = kFirstDriveSetWord + set;
        DrawPlainLabel(this, x, top, kDriveSetLabels[set]);
        auto* list = new DriveSetList(x, listTop, x + columnWidth - 1, listBottom, this, word);
        // The pointer is kept for highlighting and for saving the position. KeepDriveListPositions
        // clears it again.
        drives.setLists[set] = list;
        const ListPosition& at = drives.setPositions[set];
        // The count is taken anew and the saved current row is fitted to it, while the saved top
        // row and offset are passed on unchanged.
        const int32_t count = DriveSetRowCount(drives, word);
        const ::ListSetup setup = {ListRowHeight(), 0, count, false, kDriveSetActions, CurrentWithin(at.current, count),
                                   at.top, at.offset};
        list->Configure(setup);
    }
    const int32_t thirdWidth = (right - left + 1) / 3;
    const int captions[] = {kTextTaskbarCaption, kTextDrivesCaption, kTextMouseCaption};
    const int32_t boxes[] = {kLetterIconsBoxId, kLatestDirectoryBoxId, kNoDriveBarBoxId};
    // Captions and boxes are paired by index, so both arrays must keep the same order.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t x = left + i * thirdWidth;
        AddBitBox(this, x, DrawGroupCaption(x, boxesTop, captions[i]), boxes[i]);
    }
}

void OptionsDialog::LayoutDirectoriesPage(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t middle = left + (right - left + 1) / 2;
    // The temporary drive: the stored one, or the first listed drive,
    // which then becomes the working value.
    const int32_t letter = int32_t((uint32_t(words[0]) & kTemporaryDriveMask) >> kTemporaryDriveShift);
    int32_t selected = DriveListIndexOfLetter(drives, letter);
    if (selected < 0 && drives.driveCount > 0) {
        selected = 0;
        const uint32_t first = uint32_t(RecentLetterOfPath(drives.driveNames[0]));
        // Only the letter's bits change. If the stored letter is not listed and the first drive is
        // C:, the field becomes 2 and the other settings in word 0 stay.
        words[0] = int32_t((uint32_t(words[0]) & ~kTemporaryDriveMask) | (first << kTemporaryDriveShift));
    }
    int32_t labelWidth = 0;
    // The wider of the two labels sets the width for both, so the two combos start at the same x.
    for (int textId : {kTextTemporaryDrive, kTextRecentCaption})
        labelWidth = std::max(labelWidth, TextWidth(GetText(textId)));
    labelWidth += 2 * kGap;
    int32_t y = top;
    DrawGroupCaption(left, y + kRowSlack, kTextTemporaryDrive);
    AddDriveCombo(this, kTemporaryDriveListId, left + labelWidth, y, middle - left - labelWidth, selected);
    y += ComboHeight() + kGap;
    y = DrawGroupCaption(left, y, kTextDirectoriesCaption);
    // The right caption is drawn before the left one, because the left call moves y on to the next
    // row.
    DrawGroupCaption(middle, y, kTextNoSubdirectoriesCaption);
    y = DrawGroupCaption(left, y, kTextNoListingsCaption);
    const int32_t leftBoxes[] = {122, 124, 126};
    const int32_t rightBoxes[] = {123, 125, 127};
    for (int32_t i = 0; i < 3; ++i) {
        // The right box comes first for the same reason: y advances only with the left box, which
        // keeps each pair on one row.
        AddBitBox(this, middle, y, rightBoxes[i]);
        y = AddBitBox(this, left, y, leftBoxes[i]);
    }
    y = AddBitBox(this, left, DrawGroupCaption(left, y + kGap, kTextCompressedCaption), kCompressedSizesBoxId) + kGap;
    DrawGroupCaption(left, y + kRowSlack, kTextRecentCaption);
    AddDriveCombo(this, kRecentDriveListId, left + labelWidth, y, middle - left - labelWidth, drives.recentDrive);
    y += ComboHeight() + kGap;
    auto* list = new RecentDirectoryList(left, y, right, bottom, this);
    drives.recentList = list;
    const int32_t count = CountRecentEntries(drives, ShownRecentLetter(drives));
    const ListPosition& at = drives.recentPosition;
    const ::ListSetup setup = {ListRowHeight(), 0, count, false, kRecentActions, CurrentWithin(at.current, count),
                               at.top, at.offset};
    list->Configure(setup);
    // The list takes drops from the layout on. Any earlier area goes first, as it does when
    // OnRowsRedrawn renews it.
    RemoveDropArea(kRecentListId);
    AddControlDropArea(kRecentListId, kDropFile | kDropDirectory, kRecentListId);
}

void OptionsDialog::LayoutAppearancePage(int32_t left, int32_t top, int32_t right, int32_t) {
    const int32_t buttonHeight = OptionsButtonHeight();
    int32_t buttonWidth = OptionsButtonWidth();
    // The widest colour label sets one common width for all buttons, the font buttons on the right
    // included.
    for (int32_t i = 0; i < kChoosableColours; ++i)
        buttonWidth = std::max(buttonWidth, TextWidth(GetText(kTextFirstColourButton + i)) + 4 * kGap);
    // The cap keeps button, gap and square within the left half. With a half of 200 and a button
    // height of 24 the limit is 168, and 168 + 8 + 24 fills the 200 exactly.
    buttonWidth = std::min(buttonWidth, (right - left + 1) / 2 - buttonHeight - 2 * kGap);
    int32_t y = DrawGroupCaption(left, top, kTextColoursCaption);
    for (int32_t i = 0; i < kChoosableColours; ++i) {
        new PushButton(left, y, buttonWidth, buttonHeight, this, kFirstColourButtonId + i,
                       GetText(kTextFirstColourButton + i), kButtonTakesFocus, GetHelpContext());
        // The sunken square filled with the colour's brush, which a chosen
        // colour replaces before every window is redrawn.
        const int32_t squareLeft = left + buttonWidth + 2 * kGap;
        DrawBevel(squareLeft, y, squareLeft + buttonHeight - 1, y + buttonHeight - 1, 1, kPaneWindow);
        SetColors(kNoColour, kColourMarkedBackground + i, kPaneWindow);
        // The fill stays two pixels inside the frame on each side: a square of 24 covers 0 to 23
        // and its fill 2 to 21.
        FillRect(squareLeft + 2, y + 2, squareLeft + buttonHeight - 3, y + buttonHeight - 3, kPaneWindow);
        y += buttonHeight + kGap;
    }
    const int32_t middle = left + (right - left + 1) / 2;
    y = DrawGroupCaption(middle, top, kTextFontsCaption);
    const int fontTexts[] = {kTextWindowFontButton, kTextFixedFontButton};
    const int32_t fontIds[] = {kWindowFontButtonId, kFixedFontButtonId};
    for (int32_t i = 0; i < 2; ++i) {
        new PushButton(middle, y, buttonWidth, buttonHeight, this, fontIds[i], GetText(fontTexts[i]),
                       kButtonTakesFocus, GetHelpContext());
        y += buttonHeight + kGap;
    }
    y = AddBitBox(this, middle, y, kStandardFontsBoxId);
    AddBitBox(this, middle, DrawGroupCaption(middle, y + kGap, kTextMenusCaption), kMenuIconsBoxId);
}

void OptionsDialog::KeepDriveListPositions() {
    for (int32_t set = 0; set < kDriveSetCount; ++set) {
        // Must run while the controls still exist, since the positions are read from them. A list
        // that is not on the shown page has a null pointer here, and the position saved for it
        // earlier stays.
        if (DriveSetList* list = drives.setLists[set]) {
            drives.setPositions[set] = ListPosition{list->GetTopItem(), list->GetCurrent(), list->GetOffset()};
        }
        // With the pointer cleared, later events and drops cannot reach a control that has gone
        // with its page.
        drives.setLists[set] = nullptr;
    }
    if (RecentDirectoryList* list = drives.recentList) {
        drives.recentPosition = ListPosition{list->GetTopItem(), list->GetCurrent(), list->GetOffset()};
    }
    drives.recentList = nullptr;
}

// --- events

bool OptionsDialog::OnDriveListOrAppearanceEvent(const ControlEvent& event) {
    // A key shows the highlight of the current row and a mouse press hides it. The answer is false
    // because the event is only watched here and still has to be dealt with elsewhere.
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        const bool show = event.id == kEventKey;
        for (DriveSetList* list : drives.setLists)
            if (list) list->SetCurrentHighlight(show);
        if (drives.recentList) drives.recentList->SetCurrentHighlight(show);
        return false;
    }
    // An id from the table ends here even when the code is no state, so later branches never see a
    // check box.
    if (const BitBox* box = FindBitBox(event.id)) {
        // A box reports its new state; its help request is not a change.
        if (event.code != 0 && event.code != 1) return true;
        // Undoes the inversion of AddBitBox: checking box 123 reports 1, which gives false and
        // clears its bit.
        const bool set = (event.code != 0) != box->inverted;
        const uint32_t value = uint32_t(words[box->word]);
        words[box->word] = int32_t(set ? value | box->bit : value & ~box->bit);
        // Must come after the word is stored, because OnStandardFontsBox reads the new bit from
        // words[0].
        if (event.id == kStandardFontsBoxId) OnStandardFontsBox();
        return true;
    }
    // Nothing is left to do for the drive sets, as the lists write their marks to the words
    // themselves. The events only count as handled.
    for (int32_t set = 0; set < kDriveSetCount; ++set)
        if (event.id == kDriveSetListIds[set]) return true;
    switch (event.id) {
    case kTemporaryDriveListId:
        ChooseTemporaryDrive();
        return true;
    case kRecentDriveListId: {
        auto* combo = static_cast<NativeComboBox*>(FindControlById(kRecentDriveListId));
        // A missing combo counts as no selection. The range check below turns away this -1 and any
        // other index without a drive.
        const int32_t chosen = combo ? int32_t(combo->GetCurSel()) : -1;
        if (chosen >= 0 && chosen < drives.driveCount) {
            drives.recentDrive = chosen;
            // The old position belonged to another drive's entries, so the new drive starts at its
            // first row.
            drives.recentPosition = ListPosition{0, 0, 0};
            ShowRecentEntries(0);
        }
        return true;
    }
    case kRecentListId:
        // OnRecentListEvent uses the list without a check of its own, so this test must stay.
        if (drives.recentList) OnRecentListEvent(event);
        return true;
    case kWindowFontButtonId:
    case kFixedFontButtonId:
        OnFontButton(event.id == kFixedFontButtonId);
        return true;
    default:
        break;
    }
    if (event.id >= kFirstColourButtonId && event.id < kFirstColourButtonId + kChoosableColours) {
        // The button's distance from the first id is the colour's index, so id 143 changes colour
        // 2. The result is not needed: the chooser stores the colour and redraws by itself.
        ChooseConfiguredColour(this, event.id - kFirstColourButtonId);
        return true;
    }
    return false;
}

void OptionsDialog::ChooseTemporaryDrive() {
    auto* combo = static_cast<NativeComboBox*>(FindControlById(kTemporaryDriveListId));
    const int32_t chosen = combo ? int32_t(combo->GetCurSel()) : -1;
    if (chosen < 0 || chosen >= drives.driveCount) return;
    // A position in the list is not a letter: with drives A, C and D, position 1 is C, letter 2.
    const int32_t letter = RecentLetterOfPath(drives.driveNames[chosen]);
    // A negative letter shifted into place would set bits of other settings in word 0.
    if (letter < 0) return;
    words[0] = int32_t((uint32_t(words[0]) & ~kTemporaryDriveMask) | (uint32_t(letter) << kTemporaryDriveShift));
}

void OptionsDialog::OnFontButton(bool fixedFont) {
    ChosenFont chosen = {};
    const int result = fixedFont ? ChooseFixedFont(this, &chosen) : ChooseWindowFont(this, &chosen);
    // On cancel neither the fonts nor the bit for the standard fonts change.
    if (!result) return;
    // The font is written straight to g_UiSettings, unlike the bits, which are changed in words.
    FontSetting& font = fixedFont ? g_UiSettings.fixedFont : g_UiSettings.windowFont;
    font.face.AssignCStr(chosen.face);
    font.height = chosen.height;
    font.weight = chosen.weight;
    // A chosen font and the standard fonts exclude each other, so the bit is cleared and the box,
    // if it is shown, is unchecked to match.
    words[0] = int32_t(uint32_t(words[0]) & ~kDefaultFontsBit);
    if (FindControlById(kStandardFontsBoxId)) SetCheckById(kStandardFontsBoxId, 0);
}

void OptionsDialog::OnStandardFontsBox() {
    // Acts only when the box has just been checked. Unchecking it leaves the fonts as they are.
    if (uint32_t(words[0]) & kDefaultFontsBit) RestoreFontsOfOpening(drives);
}

// --- the recent-directory list

void OptionsDialog::ShowRecentEntries(int32_t current) {
    if (auto* combo = static_cast<NativeComboBox*>(FindControlById(kRecentDriveListId))) {
        // The combo is touched only when it shows another drive, as after a change of recentDrive
        // that did not come from it.
        if (combo->GetCurSel() != drives.recentDrive) combo->SetCurSel(drives.recentDrive);
    }
    RecentDirectoryList* list = drives.recentList;
    if (!list) return;
    const int32_t count = CountRecentEntries(drives, ShownRecentLetter(drives));
    // Every row anew: an entry deleted, inserted or moved, or another drive.
    list->SetItemCount(count);
    // The row is limited to the new count: if row 4 of five entries was deleted, row 3 becomes
    // current. An empty list gets no current row.
    if (count > 0) list->SetCurrent(std::min(std::max(current, 0), count - 1), true);
}

void OptionsDialog::InsertRecentDirectory(const RcString& path, int32_t row) {
    AutoString directory(RecentDirectoryOf(path));
    int32_t at = row;
    // The row is passed by address, and the value it holds after the insertion is the one made
    // current below.
    const RecentInsertResult result = InsertRecentEntry(&drives, ShownRecentLetter(drives), directory, &at);
    // A full list is reported with its limit and keeps its entries. A result that is neither full
    // nor inserted ends without a message or a redraw.
    if (result == RecentInsertResult::kFull) {
        AutoString count(DecimalText(kRecentEntrySlots));
        AutoString message(ComposeNamedText(kTextFullListStart, count, kTextFullListEnd));
        ShowSetMessage(kTextFullListStart, message);
        return;
    }
    if (result == RecentInsertResult::kInserted) ShowRecentEntries(at);
}

void OptionsDialog::AskRecentDirectory(int32_t row) {
    const int32_t letter = ShownRecentLetter(drives);
    // Without a shown drive there is no list to insert into, so the user is not asked.
    if (letter < 0) return;
    RcString path;
    // The path dialog starts with the shown drive: letter 2 gives "C:".
    const char root[] = {char('A' + letter), ':', 0};
    path.InitCStr(root);
    g_RecentListServices.askPath(&path, this);
    if (!path.IsEmpty()) InsertRecentDirectory(path, row);
    path.Release();
}

void OptionsDialog::PopUpRecentMenu(int32_t row, bool belowEntries) {
    // Below the entries the greying text is put in front, which marks the first line, delete. Both
    // branches build a new string, so AutoString can free either one.
    AutoString lines(belowEntries ? ConcatStr(GetText(kTextGreyedEntry), GetText(kTextRecentPopup))
                                  : ConcatStr(SharedEmptyText(), GetText(kTextRecentPopup)));
    const int32_t choice = g_RecentListServices.trackPopup(lines, false);
    // The pointer is read after the popup has closed, because it is null once the page has been
    // left.
    RecentDirectoryList* list = drives.recentList;
    if (!list) return;
    if (choice == kPopupDelete && !belowEntries) {
        // Delete works on the list's current row, while row serves only the insertion. The caller
        // must have made the clicked row current before.
        DeleteRecentEntry(&drives, ShownRecentLetter(drives), list->GetCurrent());
        // After the deletion the same index means the next entry, or one past the end, which
        // ShowRecentEntries corrects.
        ShowRecentEntries(list->GetCurrent());
    } else if (choice == kPopupInsert) {
        AskRecentDirectory(row);
    }
}

void OptionsDialog::OnRecentListEvent(const ControlEvent& event) {
    RecentDirectoryList* list = drives.recentList;
    const int32_t letter = ShownRecentLetter(drives);
    const int32_t count = CountRecentEntries(drives, letter);
    if (event.code == kActionClick || event.code == kRightClick) {
        const int32_t item = list->GetTopItem() + event.value2;
        if (item >= 0 && item < count) list->SetCurrent(item, false);
        // A click below the entries inserts at the end: with top item 2, value 3 and four entries
        // the item is 5, so row 4 is passed and delete is greyed.
        PopUpRecentMenu(std::min(std::max(item, 0), count), item >= count);
        return;
    }
    if (event.code == kActionDrag) {
        const int32_t item = list->GetTopItem() + event.value2;
        // Only a drag that starts on an entry is passed on. The empty area below the last entry
        // has no directory to give.
        if (item >= 0 && item < count) g_RecentListServices.startDrag(drives.recent[letter][item]);
        return;
    }
    if (event.code <= kKeyEventCode) return;
    const int32_t key = event.code - kKeyEventCode;
    // Keys come before the input loop is released.
    if (key == kKeySpace || key == kKeyApps || key == kKeyShiftF10) {
        ReleaseInputLoop();
        // An empty list has no current row, so the menu opens for row 0 with delete greyed.
        PopUpRecentMenu(count == 0 ? 0 : list->GetCurrent(), count == 0);
    } else if (key == kKeyDelete) {
        ReleaseInputLoop();
        // On an empty list the key does nothing but still counts as handled.
        if (count > 0) {
            DeleteRecentEntry(&drives, letter, list->GetCurrent());
            ShowRecentEntries(list->GetCurrent());
        }
    } else if (key == kRecentListInsertCode) {
        ReleaseInputLoop();
        // A new entry goes in at the current row, or at row 0 when the list is empty.
        AskRecentDirectory(count == 0 ? 0 : list->GetCurrent());
    } else {
        HandleAcceleratorKey(key);
    }
    // Clicks and drags return earlier, so only keys are marked as handled here.
    SetTaskError(kErrHandled);
}

void OptionsDialog::DropOnRecentDirectories(DragItem* item) {
    // The page may have changed since the drag began, so both the target id and the list itself
    // are checked.
    if (!item || item->target != kRecentListId || !drives.recentList) return;
    RcString text;
    if (!DroppedPathText(*item, &text)) return;
    // The drop's y becomes a row that may lie past the last entry, as ItemAtDropOffset does not
    // look at the count.
    InsertRecentDirectory(text, drives.recentList->ItemAtDropOffset(item->y));
    text.Release();
}
