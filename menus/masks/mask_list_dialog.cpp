/*
 * Shows the dialog that picks one mask or marks several, and lets the user add and delete masks in
 * the shared list. Run creates the dialog and waits; the result is a vector of copied masks, or
 * null after a cancel, written before the destructor releases the wait. Open dialogs are linked in
 * a ring, because a change made in one shifts the row indexes and marks in the others. A change
 * therefore locks the other dialogs and the list, alters g_FileMasks, tells every dialog and
 * unlocks.
 */
#include "menus/masks/mask_list_dialog.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/config_store.h"
#include "foundation/containers/comparators.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "menus/masks/file_mask_list.h"
#include "menus/masks/typed_mask.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

// The ring's head carries no dialog. An empty ring points at itself, and walks start at its next
// link and stop on reaching its address again.
MaskDialogLink g_OpenMaskDialogs = {&g_OpenMaskDialogs, &g_OpenMaskDialogs, nullptr};

namespace {

constexpr uint32_t kMaskDialogStyle = kStyleResizable | kStyleHelpItem;
constexpr int32_t kMargin = 8;
constexpr int32_t kPreferredRows = 12;
constexpr int32_t kMinimumRows = 3;
constexpr int32_t kButtons = 3;
constexpr int32_t kMinButtonWidth = 60;
// The preferred width gives the masks this many line heights beyond the
// least width.
constexpr int32_t kExtraWidthLines = 8;
// The list's sunken frame, top and bottom together.
constexpr int32_t kListFrame = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kButtonSlack = 8;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kChoiceActions = kActionClick | kActionDoubleClick | kRightClick;
constexpr uint32_t kMarkActions = kChoiceActions | kActionDrag;
constexpr int32_t kPopupDelete = 0;

int32_t MaskRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + kButtonSlack; }
// The button row needs 3 x 60 + 4 x 8 = 212 pixels, so the list's least width decides only when it
// exceeds 196.
int32_t MinimumWidth() {
    return std::max<int32_t>(g_MinListWidth + 2 * kMargin, kButtons * kMinButtonWidth + (kButtons + 1) * kMargin);
}
// Gap, edit field, gap, buttons, gap. Layout places the same pieces upwards from the bottom edge,
// so a change to either must be made in both, or the list no longer shows the intended number of
// rows.
int32_t BelowList() { return kMargin + g_FontMetrics.controlHeight + kMargin + ButtonHeight() + kMargin; }
int32_t HeightFor(int32_t rows) { return kMargin + rows * MaskRowHeight() + kListFrame + BelowList(); }

// The reference points into the shared list and holds only while that mask stays there; code that
// waits or deletes must copy the text first. An index without a mask yields the shared empty text.
const RcString& MaskAt(int32_t index) {
    const RcString* mask = static_cast<const RcString*>(g_FileMasks.GetAt(index));
    return mask ? *mask : SharedEmptyText();
}

// The icon a file named as the mask would show.
int32_t MaskIconId(const RcString& mask) {
    // A mask without an extension, or one whose file type has no icon (id 0), gets the plain file
    // icon.
    AutoString extension(GetExtension(mask));
    const int32_t id = extension->IsEmpty() ? 0 : g_EntryIconServices.fileTypeIcon(extension);
    return id != 0 ? id : kIconPlainFile;
}

bool AnotherDialogBusy(const MaskListDialog* self) {
    bool busy = false;
    // IsHeld marks each busy lock's waiter, so every holder gives way.
    for (MaskDialogLink* link = g_OpenMaskDialogs.next; link != &g_OpenMaskDialogs; link = link->next) {
        if (link->dialog != self && link->dialog->Lock().IsHeld()) busy = true;
    }
    return busy;
}

template <typename Tell>
void TellEveryDialog(Tell tell) {
    for (MaskDialogLink* link = g_OpenMaskDialogs.next; link != &g_OpenMaskDialogs; link = link->next)
        tell(link->dialog);
}

// Results hold copies, so later changes to the shared list cannot affect them. Whoever receives
// the vector owns both it and its strings.
SortedVector* NewMaskVector() {
    auto* masks = new SortedVector;
    masks->Init(0, CompareStrings, kStringsAscending);
    return masks;
}

}  // namespace

int32_t CountOpenMaskDialogs() {
    int32_t count = 0;
    for (MaskDialogLink* link = g_OpenMaskDialogs.next; link != &g_OpenMaskDialogs; link = link->next) ++count;
    return count;
}

// --- marks

void MaskMarks::Reset(int32_t count) {
    // Marks match g_FileMasks by position, one byte per mask, so the count given must be the
    // list's current count. All start unmarked.
    delete[] bytes_;
    count_ = count;
    // One spare byte: an empty list still has marks that exist.
    bytes_ = new uint8_t[size_t(count) + 1];
    std::memset(bytes_, 0, size_t(count) + 1);
}

// Having no marks at all differs from having none set: the destructor builds a result only while
// marks exist, so dropping them is how a cancelled multiple choice leaves the result null.
void MaskMarks::Drop() {
    delete[] bytes_;
    bytes_ = nullptr;
    count_ = 0;
}

// Opens an unmarked slot so that later marks stay with their masks; an index equal to the count
// appends. With three marks and index 1, byte 0 is copied, byte 1 cleared, and the last two marks
// move to 2 and 3, with the spare byte behind them.
void MaskMarks::InsertAt(int32_t index) {
    if (!bytes_ || index < 0 || index > count_) return;
    auto* bytes = new uint8_t[size_t(count_) + 2];
    std::memcpy(bytes, bytes_, size_t(index));
    bytes[index] = 0;
    std::memcpy(bytes + index + 1, bytes_ + index, size_t(count_ - index) + 1);
    delete[] bytes_;
    bytes_ = bytes;
    ++count_;
}

void MaskMarks::RemoveAt(int32_t index) {
    if (!Valid(index)) return;
    // The new block has room for one mark fewer plus the spare byte, which is exactly the old
    // count.
    auto* bytes = new uint8_t[size_t(count_)];
    std::memcpy(bytes, bytes_, size_t(index));
    std::memcpy(bytes + index, bytes_ + index + 1, size_t(count_ - index));
    delete[] bytes_;
    bytes_ = bytes;
    --count_;
}

bool MaskMarks::IsShownMarked(int32_t index) const {
    if (!Valid(index)) return false;
    const uint8_t byte = bytes_[index];
    // A pending change is shown before it is settled, and a pending unmark wins over a settled
    // mark.
    return (byte & (kMarked | kPendingMark)) != 0 && (byte & kPendingUnmark) == 0;
}

bool MaskMarks::AnyMarked() const {
    // Looks at settled marks only; pending ones do not count.
    for (int32_t index = 0; index < count_; ++index)
        if (bytes_[index] & kMarked) return true;
    return false;
}

// Calling twice with the same state cancels the pending change, while the opposite state replaces
// it. The settled mark is never touched here, so it shows again once nothing is pending.
void MaskMarks::TogglePending(int32_t index, bool state) {
    if (!Valid(index)) return;
    const uint8_t pending = state ? kPendingMark : kPendingUnmark;
    const bool undo = (bytes_[index] & pending) != 0;
    bytes_[index] &= uint8_t(~(kPendingMark | kPendingUnmark));
    if (!undo) bytes_[index] |= pending;
}

void MaskMarks::Set(int32_t index, bool state) {
    // Overwrites the whole byte, which settles the mark and clears anything pending.
    if (Valid(index)) bytes_[index] = state ? kMarked : 0;
}

// --- lists

MaskChoiceList::MaskChoiceList(int32_t left, int32_t top, int32_t right, int32_t bottom, MaskListDialog* owner,
                               int32_t id)
    : ListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

// The list box keeps no mask text; each row is read from the shared list through the dialog when
// it is asked for.
void MaskChoiceList::GetItem(int32_t item, ListItem* out) { dialog_->FillItem(item, out); }

void MaskChoiceList::OnCurrentChanged() { dialog_->ShowCurrentMask(); }

MaskMarkList::MaskMarkList(int32_t left, int32_t top, int32_t right, int32_t bottom, MaskListDialog* owner,
                           int32_t id)
    : MultiSelectListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

void MaskMarkList::GetItem(int32_t item, ListItem* out) { dialog_->FillItem(item, out); }

bool MaskMarkList::IsMarked(int32_t item) { return dialog_->Marks().IsShownMarked(item); }

// Changes only the pending flags of the range, both ends included. OnMarksChanged later settles a
// range by overwriting them.
void MaskMarkList::SetMarks(int32_t first, int32_t last, bool state) {
    for (int32_t item = first; item <= last; ++item) dialog_->Marks().TogglePending(item, state);
    RedrawItems(first, last);
}

void MaskMarkList::OnMarksChanged(int32_t first, int32_t last, bool state) {
    for (int32_t item = first; item <= last; ++item) dialog_->Marks().Set(item, state);
    RedrawItems(first, last);
}

// Enter is claimed for the list so that OnListEvent can add the typed mask and close the dialog
// with the marks.
bool MaskMarkList::WantsKey(int32_t key) { return key == kKeyEnter || MultiSelectListBox::WantsKey(key); }

// --- the ring's lock rule

void LockOtherMaskDialogs(MaskListDialog* self) {
    // Takes all the locks or none. The test and the taking happen in one no-switch region, so no
    // other task can grab a lock in between, and a task never waits here while holding part of the
    // set, which could leave two dialogs waiting for each other. Pair each call with
    // UnlockOtherMaskDialogs for the same dialog.
    for (;;) {
        EnterNoSwitch();
        const bool busy = AnotherDialogBusy(self);
        if (!busy && !g_FileMaskLock.IsHeld()) break;
        // The region must end before yielding, or the holders could not run and release their
        // locks.
        LeaveNoSwitch();
        YieldWaiting();
    }
    // Every lock is free: taking them does not wait.
    for (MaskDialogLink* link = g_OpenMaskDialogs.next; link != &g_OpenMaskDialogs; link = link->next) {
        if (link->dialog != self) link->dialog->Lock().Lock();
    }
    g_FileMaskLock.Lock();
    LeaveNoSwitch();
}

// The caller's own lock is skipped, as it was not taken by LockOtherMaskDialogs.
void UnlockOtherMaskDialogs(MaskListDialog* self) {
    EnterNoSwitch();
    for (MaskDialogLink* link = g_OpenMaskDialogs.next; link != &g_OpenMaskDialogs; link = link->next) {
        if (link->dialog == self) continue;
        // Released without yielding inside the walk (waiters poll and find
        // the lock free); their turn comes with the list's lock.
        TaskLock& lock = link->dialog->Lock();
        lock.waiter = 0;
        lock.Unlock();
    }
    LeaveNoSwitch();
    g_FileMaskLock.Unlock();
}

// --- the dialog

MaskListDialog::MaskListDialog(WindowBase* owner, MaskChoice mode, SortedVector** result, TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, MinimumWidth(), HeightFor(kPreferredRows),
                 &GetText(kTextMaskDialogTitle), kMaskDialogStyle, kIconMaskDialog,
                 owner ? owner->GetHelpContext() : kNoHelpContext, -1),
      ringLink_{&ringLink_, &ringLink_, this},
      result_(result),
      mode_(mode),
      creatorLock_(creatorLock),
      list_(nullptr),
      listTop_(0),
      listCurrent_(0),
      listOffset_(0),
      removedWidth_(0),
      editText_{},
      layingOut_(false) {
    *result_ = nullptr;
    // Still inside the constructor's no-switch region: no change of the
    // list comes between the marks made and the ring joined.
    marks_.Reset(g_FileMasks.Count());
    // A single choice starts with the first mask in the field, matching the list's first row; a
    // multiple choice starts with an empty field for new masks.
    editText_.InitCopy(mode_ == MaskChoice::kSingle ? MaskAt(0) : SharedEmptyText());
    ringLink_.prev = &g_OpenMaskDialogs;
    // The old first link must be read and redirected before the head is pointed at this dialog, or
    // the rest of the ring would be lost.
    ringLink_.next = g_OpenMaskDialogs.next;
    g_OpenMaskDialogs.next->prev = &ringLink_;
    g_OpenMaskDialogs.next = &ringLink_;
    SetModalOwner(owner);
    int32_t width = g_WorkArea.width, height = g_WorkArea.height;
    // The work area goes in as the upper limit and the preferred size comes back.
    GetPreferredSize(&width, &height);
    Resize(width, height, kResizeKeepCentre | kResizeEvenUnchanged);
    // Both calls name controls that Layout creates, so they must follow the resize.
    SetDefaultButton(kMaskOkId);
    FocusControlById(kMaskListId);
}

SortedVector* MaskListDialog::Run(WindowBase* owner, MaskChoice mode) {
    // The dialog keeps this variable's address and writes through it as late as its destructor, so
    // Run must not return before the wait is released.
    SortedVector* result = nullptr;
    DialogWait wait;
    auto* dialog = new MaskListDialog(owner, mode, &result, wait.GetLock());
    wait.Wait(dialog, NewStringCopy(GetText(kTextMaskDialogActivity)), owner);
    return result;
}

MaskListDialog::~MaskListDialog() {
    ReleaseModalOwner();
    // Covers closing with marks only. The result is a vector even when nothing is marked, which
    // tells an empty choice from a cancelled one. CloseWith has already stored its own result.
    if (mode_ == MaskChoice::kMultiple && marks_.Exist()) {
        SortedVector* chosen = NewMaskVector();
        for (int32_t index = 0; index < g_FileMasks.Count() && index < marks_.Count(); ++index) {
            if (marks_.IsMarked(index)) chosen->Append(NewStringCopy(MaskAt(index)));
        }
        *result_ = chosen;
    }
    // No other task is between its lock and its unlock of the ring's
    // dialogs now: it would hold this dialog's lock, and a window is not
    // destroyed while another task holds it. A region suffices.
    EnterNoSwitch();
    ringLink_.prev->next = ringLink_.next;
    ringLink_.next->prev = ringLink_.prev;
    ringLink_.prev = ringLink_.next = &ringLink_;
    LeaveNoSwitch();
    editText_.Release();
    // Comes last: once the wait is released, Run may return and the variable behind result_ is
    // gone.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

// The sizes passed in are upper limits. With a line height of 13, the preferred width is the least
// width plus 104 pixels.
void MaskListDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    *width = std::min(*width, MinimumWidth() + kExtraWidthLines * g_FontMetrics.lineHeight);
    *height = std::min(*height, HeightFor(kPreferredRows));
}

void MaskListDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = MinimumWidth();
    *height = HeightFor(kMinimumRows);
}

// Saves what the user sees from the old controls so that Layout can restore it in the new ones. On
// the first layout there are none, and the constructor's values are used.
void MaskListDialog::BeforeLayout() {
    if (list_) {
        listTop_ = list_->GetTopItem();
        listCurrent_ = list_->GetCurrent();
        listOffset_ = list_->GetOffset();
        // Cleared so that nothing reaches the old list before Layout stores the new one.
        list_ = nullptr;
    }
    if (FindControlById(kMaskFieldId)) {
        editText_.Release();
        editText_ = GetEditTextById(kMaskFieldId);
    }
}

void MaskListDialog::Layout(int32_t width, int32_t height) {
    // Keeps ShowCurrentMask quiet while the list is set up; otherwise selecting the current row
    // could replace the text just restored to the field.
    layingOut_ = true;
    const int32_t buttonTop = height - kMargin - ButtonHeight();
    const int32_t fieldTop = buttonTop - kMargin - g_FontMetrics.controlHeight;
    // At the least button row of 212 pixels this gives (212 - 32) / 3 = 60.
    const int32_t buttonWidth = (width - (kButtons + 1) * kMargin) / kButtons;
    const int32_t ids[kButtons] = {kMaskOkId, kMaskAddId, kMaskCancelId};
    const int texts[kButtons] = {kTextOk, kTextMaskAdd, kTextCancel};
    for (int32_t i = 0; i < kButtons; ++i) {
        new PushButton(kMargin + i * (buttonWidth + kMargin), buttonTop, buttonWidth, ButtonHeight(), this, ids[i],
                       GetText(texts[i]), kButtonTakesFocus, GetHelpContext());
    }
    new EditField(kMargin, fieldTop, width - 2 * kMargin, g_FontMetrics.controlHeight, this, kMaskFieldId, editText_,
                  GetHelpContext(), kEnterKept, nullptr, nullptr, false);
    // The list takes its right and bottom edges as inclusive coordinates, hence the extra 1.
    const int32_t right = width - kMargin - 1, bottom = fieldTop - kMargin - 1;
    const bool single = mode_ == MaskChoice::kSingle;
    if (single) {
        list_ = new MaskChoiceList(kMargin, kMargin, right, bottom, this, kMaskListId);
    } else {
        list_ = new MaskMarkList(kMargin, kMargin, right, bottom, this, kMaskListId);
    }
    const int32_t count = g_FileMasks.Count();
    // The saved row may be gone by now: with five masks, 7 becomes 4 and -1 becomes 0. An empty
    // list has current row -1.
    const int32_t current = count == 0 ? -1 : std::min(std::max(listCurrent_, 0), count - 1);
    const ::ListSetup setup = {MaskRowHeight(), 0, count, single, single ? kChoiceActions : kMarkActions, current,
                               listTop_, listOffset_};
    list_->Configure(setup);
    layingOut_ = false;
}

void MaskListDialog::FillItem(int32_t item, ListItem* out) const {
    out->text.InitCopy(MaskAt(item));
    out->icon = MaskIconId(out->text);
    out->accelPosition = -1;
}

void MaskListDialog::ShowCurrentMask() {
    if (layingOut_ || !list_ || !FindControlById(kMaskFieldId)) return;
    SetEditTextById(kMaskFieldId, MaskAt(list_->GetCurrent()));
}

// Runs in every open dialog after the mask is in the shared list. The marks shift first, so that
// rows the list then draws find their own marks.
void MaskListDialog::OnMaskInserted(int32_t index) {
    marks_.InsertAt(index);
    if (list_) list_->ItemInserted(index, false);
}

// Must run before the mask is removed, while its text can still be measured; OnMaskRemoved passes
// the width on to the list.
void MaskListDialog::NoteRemovedWidth(int32_t index) { removedWidth_ = list_ ? list_->ItemWidth(index) : 0; }

void MaskListDialog::OnMaskRemoved(int32_t index) {
    marks_.RemoveAt(index);
    if (list_) list_->ItemDeleted(index, removedWidth_, false);
}

// Returns false only when the typed mask is refused. An empty field counts as success, so OK can
// close a multiple choice on its marks alone.
bool MaskListDialog::AddTypedMask() {
    AutoString typed(GetEditTextById(kMaskFieldId));
    AutoString mask(RcString{});
    const TypedMaskCheck check = CheckTypedMask(typed, this, &mask.Get());
    if (check == TypedMaskCheck::kRefused) return false;
    if (check == TypedMaskCheck::kEmpty) {
        SetEditTextById(kMaskFieldId, SharedEmptyText());
        return true;
    }
    LockOtherMaskDialogs(this);
    // Searched under the locks, so the index stays right until the insertion. A mask already
    // listed is not added again, but is still marked below in a multiple choice.
    int32_t index = FindFileMask(mask);
    if (index < 0) {
        g_ConfigModified = 1;
        index = InsertFileMask(mask);
        TellEveryDialog([index](MaskListDialog* dialog) { dialog->OnMaskInserted(index); });
    }
    UnlockOtherMaskDialogs(this);
    if (mode_ == MaskChoice::kMultiple) {
        marks_.Set(index, true);
        // The cast holds because Layout creates a MaskMarkList in this mode.
        if (list_) static_cast<MaskMarkList*>(list_)->RedrawMaskRows(index, index);
    }
    SetEditTextById(kMaskFieldId, SharedEmptyText());
    return true;
}

// The caller must hold the locks from LockOtherMaskDialogs. Every dialog measures the row, then
// the mask is removed, then every dialog drops the row and its mark.
void MaskListDialog::DeleteMaskAt(int32_t index) {
    if (index < 0 || index >= g_FileMasks.Count()) return;
    g_ConfigModified = 1;
    TellEveryDialog([index](MaskListDialog* dialog) { dialog->NoteRemovedWidth(index); });
    RemoveStringAt(&g_FileMasks, index);
    TellEveryDialog([index](MaskListDialog* dialog) { dialog->OnMaskRemoved(index); });
}

void MaskListDialog::DeleteMarkedMasks() {
    LockOtherMaskDialogs(this);
    // Runs from the end because each deletion moves later masks down. With marks at 1 and 3,
    // removing 1 first would put the other at 2; removing 3 first leaves 1 in place.
    for (int32_t index = std::min(marks_.Count(), g_FileMasks.Count()) - 1; index >= 0; --index) {
        if (marks_.IsMarked(index)) DeleteMaskAt(index);
    }
    UnlockOtherMaskDialogs(this);
}

void MaskListDialog::DeleteFromPopup() {
    if (!list_ || list_->GetCount() == 0) return;
    // The popup waits for the user, so another dialog may change the list
    // meanwhile: the current mask is found again by its value.
    AutoString current(RcString{});
    // Copied, because the string in the shared list may be freed while the popup is open.
    current->InitCopy(MaskAt(list_->GetCurrent()));
    if (TrackTextPopupMenu(GetText(kTextMaskPopup), false) != kPopupDelete || !list_) return;
    DeleteChosenInPopup(current);
}

void MaskListDialog::DeleteChosenInPopup(const RcString& currentMask) {
    if (!list_) return;
    // When the current row is one of the marked ones, the command applies to all marked masks;
    // otherwise it deletes the current mask alone.
    if (mode_ == MaskChoice::kMultiple && marks_.IsMarked(list_->GetCurrent())) {
        DeleteMarkedMasks();
        return;
    }
    LockOtherMaskDialogs(this);
    // The mask may have moved, or been deleted by another dialog, in which case nothing is left to
    // do.
    const int32_t index = FindFileMask(currentMask);
    if (index >= 0) {
        list_->SetCurrent(index, false);
        DeleteMaskAt(index);
    }
    UnlockOtherMaskDialogs(this);
}

void MaskListDialog::Cancel() {
    // Without marks the destructor leaves the result null, which callers read as cancelled.
    marks_.Drop();
    Delete(1);
    SetTaskError(kErrCancelled);
}

// Takes over the vector and passes it to the code waiting in Run.
void MaskListDialog::CloseWith(SortedVector* result) {
    marks_.Drop();
    *result_ = result;
    Delete(1);
    SetTaskError(kErrHandled);
}

void MaskListDialog::CloseWithMarks() {
    // The destructor gives the marked masks.
    Delete(1);
    SetTaskError(kErrHandled);
}

void MaskListDialog::ChooseTyped() {
    AutoString typed(GetEditTextById(kMaskFieldId));
    AutoString mask(RcString{});
    // Blanks alone choose nothing either: the dialog stays open.
    if (CheckTypedMask(typed, this, &mask.Get()) != TypedMaskCheck::kAccepted) return;
    // The typed mask goes only into the result; choosing it does not add it to the shared list.
    SortedVector* chosen = NewMaskVector();
    chosen->Append(NewStringCopy(mask));
    CloseWith(chosen);
}

void MaskListDialog::OnListEvent(const ControlEvent& event) {
    // The event gives the row relative to the first visible one: with item 10 on top, row 3 is
    // item 13.
    const int32_t item = list_->GetTopItem() + event.value2;
    if (event.code == kActionDoubleClick) {
        if (item < 0 || item >= g_FileMasks.Count()) return;
        if (mode_ == MaskChoice::kSingle) {
            SortedVector* chosen = NewMaskVector();
            chosen->Append(NewStringCopy(MaskAt(item)));
            CloseWith(chosen);
            return;
        }
        // A double click chooses this one mask, so all earlier marks are replaced.
        for (int32_t index = 0; index < marks_.Count(); ++index) marks_.Set(index, index == item);
        CloseWithMarks();
        return;
    }
    if (event.code == kRightClick) {
        if (item < 0 || item >= list_->GetCount()) return;
        list_->SetCurrent(item, false);
        DeleteFromPopup();
        return;
    }
    // Key events carry the key added to kKeyEventCode; lower codes have no key to handle.
    if (event.code <= kKeyEventCode) return;
    const int32_t key = event.code - kKeyEventCode;
    // Keys come before the input loop is released.
    if (key == kKeySpace || key == kKeyApps || key == kKeyShiftF10) {
        // Released before the popup opens, since that waits for the user.
        ReleaseInputLoop();
        DeleteFromPopup();
    } else if (key == kKeyDelete) {
        ReleaseInputLoop();
        if (list_->GetCount() > 0) {
            LockOtherMaskDialogs(this);
            DeleteMaskAt(list_->GetCurrent());
            UnlockOtherMaskDialogs(this);
        }
    } else if (key == kKeyEnter && mode_ == MaskChoice::kMultiple) {
        ReleaseInputLoop();
        if (AddTypedMask()) {
            // A typed mask has just been marked by AddTypedMask, so the current row is taken only
            // when neither typing nor marking chose anything.
            if (!marks_.AnyMarked()) marks_.Set(list_->GetCurrent(), true);
            CloseWithMarks();
            // CloseWithMarks has already deleted the dialog and reported the key as handled.
            return;
        }
    } else {
        HandleAcceleratorKey(key);
    }
    SetTaskError(kErrHandled);
}

int MaskListDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kMaskCancelId || event.id == kEventCloseRequest) {
        Cancel();
        return 0;
    }
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        if (list_) list_->SetCurrentHighlight(event.id == kEventKey);
        return 0;
    }
    if (event.id == kMaskOkId) {
        if (mode_ == MaskChoice::kSingle) {
            // A single choice takes the field's text, which follows the current row until the user
            // edits it.
            ChooseTyped();
        } else if (AddTypedMask()) {
            CloseWithMarks();
        }
        return 0;
    }
    if (event.id == kMaskAddId) {
        // Focus returns to the field so that the next mask, or a correction, can be typed at once.
        FocusControlById(kMaskFieldId);
        AddTypedMask();
        return 0;
    }
    if (event.id == kMaskFieldId && event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // The field posts Enter before it releases the input loop.
        ReleaseInputLoop();
        if (mode_ == MaskChoice::kSingle) {
            ChooseTyped();
        } else {
            AddTypedMask();
        }
        // A successful ChooseTyped has already set its own task error, so this one is set only
        // when none is found.
        if (TakeTaskError(0) == 0) SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kMaskListId && list_) OnListEvent(event);
    return 0;
}

int ChooseFileMasks(WindowBase* window, const RcString& start, bool multiple, CountedList** masks) {
    (void)start;
    *masks = nullptr;
    SortedVector* chosen = MaskListDialog::Run(window, multiple ? MaskChoice::kMultiple : MaskChoice::kSingle);
    // Null means cancelled: the caller gets 0 and no list. A multiple choice without marks still
    // returns 1, with an empty list.
    if (!chosen) return 0;
    CountedList* lines = NewCountedList();
    for (int32_t index = 0; index < chosen->Count(); ++index)
        lines->InsertAt(NewStringCopy(*static_cast<const RcString*>(chosen->GetAt(index))), index);
    // The lines hold their own copies, so the strings and then the vector can be freed here.
    ClearStringVector(chosen);
    delete chosen;
    *masks = lines;
    return 1;
}
