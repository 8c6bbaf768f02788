/*
 * Shows the file windows on a path as rows and waits in Run until the user has picked one or
 * cancelled. The handlers never delete the dialog: they write choice and result through pointers
 * into the caller's variables, and Run's loop sees the result and deletes it. The same loop
 * refills the rows when the file windows' change counter has moved. The wanted id links the parts:
 * row changes and drops set it, and Fill uses it to find the row to make current.
 */
#include "windows/windowlist/window_list_dialog.h"

#include <algorithm>

#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"
#include "windows/description/description_sizes.h"

namespace {

constexpr uint32_t kWindowListStyle = kStyleNoSystemMenu | kStyleResizable | kStyleNoMinimizeBox | kStyleHelpItem;
constexpr int32_t kWindowListIcon = 9031;
constexpr int32_t kPathRowIcon = 9037;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextNumberOpen = 588;
constexpr int kTextNumberClose = 507;
constexpr int32_t kDropAreaId = 1;
constexpr uint32_t kDropKinds = 1u << kDragDirectory;
constexpr uint32_t kListActions = kActionClick | kActionDoubleClick;
constexpr int32_t kHideWindow = 1;
// The list's frame, and the room the buttons take below it.
constexpr int32_t kEdge = 2;
constexpr int32_t kListFrame = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kDefaultRows = 5;

struct RowLook {
    int32_t type;
    int text;
    int32_t icon;
};
const RowLook kRowLooks[] = {
    {kDirectoryWindow, 584, 9034},
    {kMultiDirectoryWindow, 585, 9036},
    {kTreeDirectoryWindow, 587, 9035},
    {kSearchResultWindow, 586, 9014},
};

// An unlisted type, such as the 0 that TypeOfRow gives for a row out of range, gets the look of
// the directory window.
const RowLook& LookOf(int32_t type) {
    for (const RowLook& look : kRowLooks)
        if (look.type == type) return look;
    return kRowLooks[0];
}

// The taller of text and icon decides: a line of 16 and an icon of 18 give rows of 20.
int32_t WindowRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }
// With a button height of 23 this is 23 + 4 + 2 = 29.
int32_t BelowList() { return ButtonHeight() + 2 * kEdge + 2; }
int32_t DefaultWidth() { return std::max(g_MinListWidth + 2 * kEdge, 2 * ButtonWidth() + 4 * kEdge); }
// With rows of 20 and buttons of 23: 2 + 100 + 4 + 29 = 135.
int32_t DefaultHeight() { return kEdge + kDefaultRows * WindowRowHeight() + kListFrame + BelowList(); }

WindowsOnPath ListRealWindows(const RcString& path, WindowSerialId wanted) {
    return ListFileWindowsOnPath(path, wanted);
}

}  // namespace

WindowListSource g_WindowListSource = {ListRealWindows};

void ResetWindowListSource() { g_WindowListSource = {ListRealWindows}; }

RcString WindowListRowText(int32_t windowType, int32_t number, bool numbered) {
    RcString text;
    text.InitCopy(GetText(LookOf(windowType).text));
    if (!numbered) return text;
    AppendStr(text, GetText(kTextNumberOpen));
    AppendDecimal(text, number);
    AppendStr(text, GetText(kTextNumberClose));
    return text;
}

int32_t WindowListRowIcon(int32_t windowType) { return LookOf(windowType).icon; }

WindowListBox::WindowListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowListDialog* owner,
                             int32_t id)
    : ListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

void WindowListBox::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    if (item <= 0) {
        out->text = ConcatStr(GetText(kTextPathRow), dialog_->GetPath());
        out->icon = kPathRowIcon;
        return;
    }
    // Row 0 is the path, so the row index of a window is also the number shown for it.
    const int32_t type = dialog_->TypeOfRow(item);
    // One window needs no number to tell it apart.
    out->text = WindowListRowText(type, item, dialog_->WindowCount() > 1);
    out->icon = WindowListRowIcon(type);
}

void WindowListBox::OnCurrentChanged() { dialog_->FollowCurrentRow(); }

WindowListDialog::WindowListDialog(const RcString& path, int32_t* choice, WindowBase* owner, int32_t* result)
    : WindowBase(kCentredPosition, kCentredPosition, DefaultWidth(), DefaultHeight(), &GetText(kTextWindowListTitle),
                 kWindowListStyle, kWindowListIcon, kWindowListHelpContext, -1),
      list_(nullptr),
      savedTop_(0),
      savedCurrent_(0),
      savedOffset_(0),
      generation_(g_FileWindowChanges),
      result_(result),
      choice_(choice),
      path_{},
      wantedId_(*choice),
      windows_{0, 0, nullptr, nullptr} {
    *result_ = kWindowListOpen;
    path_.InitCopy(path);
    if (owner) owner->Minimize(kHideWindow);
    SetModalOwner(owner);
    // Must come before the sizing calls, because Layout takes its row count and current row from
    // what Fill stores. There is no list yet, so Fill stops after saving the position.
    Fill();
    Resize(DefaultWidth(), DefaultHeight(), kResizeKeepCentre | kResizeEvenUnchanged);
    ApplyPreferredSize();
    SetDefaultButton(kWindowListOkId);
    FocusControlById(kWindowListId);
}

int32_t WindowListDialog::Run(const RcString& path, int32_t* choice, WindowBase* owner) {
    // The wait below yields to the input loop, which the main task runs.
    VEL_ASSERT(CurrentTask() != MainTask());
    int32_t result = kWindowListOpen;
    uint32_t kind = 0;
    int32_t activityOwner = 0;
    RcString* activityName = nullptr;
    // The caller's activity is kept here and put back once the dialog is gone, since the dialog
    // shows its own in the meantime.
    GetTaskActivity(&kind, &activityOwner, &activityName);
    auto* dialog = new WindowListDialog(path, choice, owner, &result);
    const WindowSerialId id = dialog->GetId();
    SetTaskActivity(kTaskOperation, id, NewStringCopy(GetText(kTextWindowListActivity)));
    dialog->FinishConstruction();
    // The dialog follows the windows between the handlers of its events.
    while (result == kWindowListOpen) {
        // Looked up afresh in each round, as the dialog may be deleted while this task yields. Its
        // destructor has then already set the result to cancelled.
        auto* open = static_cast<WindowListDialog*>(FindWindowBySerial(id));
        if (!open) break;
        // Refills only while nobody holds the dialog's lock, so the rows do not change under a
        // running handler. If it is held, the dialog stays out of date and a later round tries
        // again.
        if (open->IsOutOfDate() && open->Lock().count == 0 && LockWindowBySerial(id) == open) {
            open->Fill();
            UnlockWindowBySerial(id);
        }
        YieldWaiting();
    }
    // Has to happen before returning, because the dialog writes to result, a local variable of
    // this function. Nothing is locked or deleted when the dialog has already gone.
    if (WindowBase* open = LockWindowBySerial(id)) open->Delete(1);
    SetTaskActivity(TaskKind(kind), activityOwner, activityName);
    // Deleting the dialog gave the owner's lock back to this task.
    if (owner && FindWindowBySerial(owner->GetId()) == owner) owner->Restore();
    return result;
}

WindowListDialog::~WindowListDialog() {
    // Ended from outside (the program closes): as if cancelled.
    if (*result_ == kWindowListOpen) Finish(kNoWindowChosen, kWindowListCancelled);
    FreeWindowsOnPath(&windows_);
    ReleaseModalOwner();
    path_.Release();
}

int32_t WindowListDialog::TypeOfRow(int32_t row) const {
    return row >= 1 && row <= windows_.count ? windows_.types[row - 1] : 0;
}

// Row 3 reads ids[2]. Row 0 and rows past the end answer with the path row's value, so a stale row
// index never reads outside the array.
WindowSerialId WindowListDialog::IdOfRow(int32_t row) const {
    return row >= 1 && row <= windows_.count ? windows_.ids[row - 1] : kPathRowChosen;
}

void WindowListDialog::FollowCurrentRow() {
    if (list_) wantedId_ = IdOfRow(list_->GetCurrent());
}

void WindowListDialog::Fill() {
    // Listing the windows and noting the counter belong in one region. A change between the two
    // would otherwise be marked as seen without being in the rows.
    EnterNoSwitch();
    FreeWindowsOnPath(&windows_);
    windows_ = g_WindowListSource.listWindows(path_, wantedId_);
    generation_ = g_FileWindowChanges;
    LeaveNoSwitch();
    // A window that is gone leaves the path row current.
    savedCurrent_ = windows_.position;
    if (!list_) return;
    // One more than the windows, for the path row.
    list_->SetCountAndWidth(-1, windows_.count + 1);
    list_->SetCurrent(savedCurrent_, true);
}

void WindowListDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = DefaultWidth();
    *height = DefaultHeight();
}

void WindowListDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    // Before the first Layout there is no list to measure, and the caller's values stay as they
    // are.
    if (!list_) return;
    int32_t minimumWidth = 0, minimumHeight = 0;
    GetMinimumSize(&minimumWidth, &minimumHeight);
    list_->AdjustWindowSize(width, height, 2 * kEdge, ButtonHeight() + 3 * kEdge + 2, minimumWidth, minimumHeight);
}

void WindowListDialog::BeforeLayout() {
    if (!list_) return;
    savedTop_ = list_->GetTopItem();
    savedCurrent_ = list_->GetCurrent();
    savedOffset_ = list_->GetOffset();
    // From here until Layout has made a new list, FollowCurrentRow and Fill find null and leave
    // the list alone. Fill may still update savedCurrent_, which Layout then uses.
    list_ = nullptr;
}

void WindowListDialog::Layout(int32_t width, int32_t height) {
    // For a height of 135 and buttons of 23, the buttons start at 110 and the list's bottom is
    // 105.
    const int32_t buttonTop = height - ButtonHeight() - kEdge;
    auto* list = new WindowListBox(kEdge, kEdge, width - kEdge - 1, height - BelowList() - 1, this, kWindowListId);
    const int32_t count = windows_.count + 1;
    // The saved row is capped at the last one: row 5 with 4 rows becomes row 3.
    const ListSetup setup = {WindowRowHeight(), 0, count, true, kListActions, std::min(savedCurrent_, count - 1),
                             savedTop_, savedOffset_};
    list->Configure(setup);
    // Set only after Configure, so a row change reported during the setup would not overwrite
    // wantedId_.
    list_ = list;
    new PushButton(kEdge, buttonTop, ButtonWidth(), ButtonHeight(), this, kWindowListOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - ButtonWidth() - kEdge, buttonTop, ButtonWidth(), ButtonHeight(), this,
                   kWindowListCancelId, GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    AddDropArea(kDropAreaId, kDropKinds, 0, 0, width - 1, height - 1);
}

// Setting the result is what ends the loop in Run; the dialog itself lives on until Run deletes
// it.
void WindowListDialog::Finish(int32_t choice, int32_t result) {
    *choice_ = choice;
    *result_ = result;
}

// Without a list the choice falls back to row 0, the path itself.
void WindowListDialog::Choose() { Finish(IdOfRow(list_ ? list_->GetCurrent() : 0), kWindowListChosen); }

int WindowListDialog::OnEvent(const ControlEvent& event) {
    // Events can still arrive between the decision and the deletion; ignoring them keeps the first
    // decision.
    if (*result_ != kWindowListOpen) return 0;
    if (event.id == kWindowListCancelId || event.id == kEventCloseRequest) {
        Finish(kNoWindowChosen, kWindowListCancelled);
        return 0;
    }
    if (event.id == kWindowListOkId) {
        Choose();
        return 0;
    }
    if (event.id != kWindowListId || !list_) return 0;
    if (event.code == kActionDoubleClick) {
        // value2 counts from the first visible row: with row 10 on top, a 3 means row 13. Clicks
        // below the last row are dropped by the range check.
        const int32_t row = list_->GetTopItem() + event.value2;
        if (row < 0 || row >= list_->GetCount()) return 0;
        // Choose reads the list's current row, so that row has to be set first.
        list_->SetCurrentNoScroll(row);
        Choose();
        return 0;
    }
    if (event.code & kKeyEventCode) {
        HandleAcceleratorKey(event.code - kKeyEventCode);
        SetTaskError(kErrHandled);
    }
    return 0;
}

void WindowListDialog::OnDrop(DragItem* item) {
    // A file window's selection carries its path and, as mode, its serial id.
    if (!item || item->kind != kDragDirectory || !item->data) return;
    const RcString& dropped = *static_cast<const RcString*>(item->data);
    if (CompareNamesNoCase(dropped.CStr(), path_.CStr(), false) != 0) return;
    // The drop only makes that window's row current; the user still has to confirm it.
    wantedId_ = item->mode;
    Fill();
}
