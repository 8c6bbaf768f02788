/*
 * Provides the rows, marks and clicks of two list controls in the options dialog. Neither control
 * keeps data of its own: rows are read from the dialog's drives state through dialog_, and marks
 * are written back to that state and the settings words. After each change of marks the control
 * redraws the rows concerned, which asks for their state again. Clicks on the recent directories
 * are passed to the dialog, which decides what they do.
 */
#include "menus/settings/drive_lists/drive_lists.h"

#include "app/dialogs/entry_dialogs.h"
#include "foundation/text/text_table.h"
#include "fs/drives/drive_table.h"
#include "menus/settings/drive_lists/drive_set_rows.h"
#include "menus/settings/drive_lists/recent_directory_edit.h"
#include "menus/settings/options/options_dialog.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drop_rules.h"

namespace {

void NoDrag(const RcString&) {}

void AskPathInDialog(RcString* path, WindowBase* owner) { PathDialog::Run(path, owner); }

// An icon id of 0 or less means the drive has no icon of its own.
int32_t DriveIconOr(int32_t icon) { return icon > 0 ? icon : kNoDriveIconId; }

constexpr int kTextSecondList = 1140;

}  // namespace

RecentListServices g_RecentListServices = {NoDrag, TrackTextPopupMenu, AskPathInDialog};
void ResetRecentListServices() { g_RecentListServices = RecentListServices{NoDrag, TrackTextPopupMenu, AskPathInDialog}; }

// The word picks the control id by its distance from kFirstDriveSetWord, so it must be one of the
// four words that kDriveSetListIds covers.
DriveSetList::DriveSetList(int32_t left, int32_t top, int32_t right, int32_t bottom, OptionsDialog* owner,
                           int32_t word)
    : MultiSelectListBox(left, top, right, bottom, owner, kDriveSetListIds[word - kFirstDriveSetWord],
                         owner->GetHelpContext()),
      dialog_(owner),
      word_(word) {}

void DriveSetList::GetItem(int32_t item, ListItem* out) {
    const OptionsDriveState& state = dialog_->drives;
    out->accelPosition = -1;
    // The drives come first and any row after them is the second-list row: with three drives, rows
    // 0 to 2 are drives and row 3 is the second list.
    if (item >= 0 && item < state.driveCount) {
        out->text.InitCopy(state.driveNames[item]);
        out->icon = DriveIconOr(state.driveIcons[item]);
        return;
    }
    out->text.InitCopy(GetText(kTextSecondList));
    out->icon = kSecondListIconId;
}

bool DriveSetList::IsMarked(int32_t item) { return IsDriveSetRowShownMarked(dialog_->drives, word_, item); }

void DriveSetList::SetMarks(int32_t first, int32_t last, bool state) {
    TogglePendingDriveRows(&dialog_->drives, word_, first, last, state);
    RedrawItems(first, last);
}

void DriveSetList::OnMarksChanged(int32_t first, int32_t last, bool state) {
    SetDriveSetRows(&dialog_->drives, dialog_->words, word_, first, last, state);
    RedrawItems(first, last);
}

RecentDirectoryList::RecentDirectoryList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         OptionsDialog* owner)
    : ListBox(left, top, right, bottom, owner, kRecentListId, owner->GetHelpContext()), dialog_(owner) {}

void RecentDirectoryList::OnEvent(const ControlEvent& event) {
    constexpr int32_t kRightClickCode = kActionClick << kRightActionShift;
    // These clicks do not reach ListBox::OnEvent, so the letters typed for a search are cleared
    // here.
    if (event.id == GetId() && (event.code == kActionClick || event.code == kRightClickCode)) {
        ClearTypeAhead();
        GetOwner()->DispatchEvent(event);
        return;
    }
    ListBox::OnEvent(event);
}

void RecentDirectoryList::GetItem(int32_t item, ListItem* out) {
    const OptionsDriveState& state = dialog_->drives;
    const int32_t letter = ShownRecentLetter(state);
    out->accelPosition = -1;
    // The letter must be checked before it is used as an index below.
    if (letter < 0 || item < 0 || item >= kRecentEntrySlots) {
        out->text.InitCopy(SharedEmptyText());
        out->icon = 0;
        return;
    }
    const RcString& path = state.recent[letter][item];
    out->text.InitCopy(path);
    // A path of two characters is a drive such as "C:" and shows the drive's icon. The entries are
    // indexed by letter, but the icons by position in the drive list.
    out->icon = path.GetLength() == 2 ? DriveIconOr(state.driveIcons[state.recentDrive]) : kRecentFolderIconId;
}

void RecentDirectoryList::OnRowsRedrawn() {
    GetOwner()->RemoveDropArea(GetId());
    GetOwner()->AddControlDropArea(GetId(), kDropFile | kDropDirectory, GetId());
}

int32_t RecentDirectoryList::ItemAtDropOffset(int32_t y) const {
    // A pitch of 0 would divide by zero, so it counts as 1. With pitch 18, top item 3 and y 40 the
    // drop is on item 5. The result is not limited to the number of entries.
    const int32_t pitch = GetPitch() > 0 ? GetPitch() : 1;
    return (y < 0 ? 0 : y / pitch) + GetTopItem();
}
