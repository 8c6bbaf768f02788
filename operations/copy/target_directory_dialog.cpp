/*
 * Shows two modal dialogs for a copy: one asks for another target directory, the other lets the
 * user choose how much of the sources' common path is rebuilt below the target. Each is run by a
 * static function that creates the window, finishes its construction and then blocks on a TaskLock
 * in its own stack frame. The dialog's event handling sets a result and deletes the window, and
 * the destructor stores that result through a pointer and releases the lock. The copy driver
 * reaches both dialogs through function pointers set by InstallTargetDirectoryDialog.
 */
#include "operations/copy/target_directory_dialog.h"

#include <algorithm>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "operations/copy/source_path_part.h"
#include "operations/copy/copy_dialog.h"
#include "operations/copy/copy_options.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/key_control.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextTargetLabel = 183;
constexpr int kTextFileSystemNotOpened = 204;
constexpr int kTextInvalidTarget = 224;
constexpr int kTextActivity = 225;
constexpr int kTextTargetTitle = 287;
constexpr int kTextCreatedNote = 288;
constexpr int kTextResumeNote = 289;
constexpr int kTextPathPartTitle = 290;

constexpr int32_t kDialogIcon = 9004;
constexpr int32_t kDirectoryIcon = 9038;
constexpr uint32_t kTargetStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr uint32_t kPathPartStyle =
    kStyleNoSystemMenu | kStyleResizable | kStyleNoMinimizeBox | kStyleCreatedHidden | kStyleHelpItem;
constexpr int32_t kTargetHelpContext = static_cast<int32_t>(0xa881c017u);
constexpr int32_t kInvalidTargetHelpContext = static_cast<int32_t>(0xe4eb7190u);
constexpr int32_t kPathPartHelpContext = static_cast<int32_t>(0xe88353f6u);
// A typed path may name a container without ':' and an 8.3 alias.
constexpr uint32_t kNormalizeFlags = kNormalizeAskContainers | kNormalizeAskShortAlias;
constexpr int32_t kOpenExisting = 0;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kMargin = 4;
constexpr int32_t kFieldWidthChars = 40;
constexpr int32_t kLevelIndent = 19;
constexpr int32_t kMinimumRows = 4;
constexpr int32_t kPathPartMinimumWidth = 200;
constexpr uint32_t kPathPartListActions = kActionClick | kActionDoubleClick;
// Must stay negative: rows count from 0, and Choose takes anything below 0 as a cancel.
constexpr int32_t kCancelledRow = -1;
// Includes the closing '\' and the zero, so a kept part can have at most 1022 characters.
constexpr int32_t kMaxPathPartLength = 1024;

int32_t FieldHeight() { return g_FontMetrics.controlHeight; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }

// Target dialog: the field with its label, two rows of notes, the buttons.
int32_t TargetLabelColumn() { return TextWidth(GetText(kTextTargetLabel)) + 2 * kMargin; }
int32_t TargetNotesTop() { return kMargin + FieldHeight() + kMargin; }
// Two rows of notes with a gap of two margins below them. With a field of 20 and lines of 14
// pixels the notes start at 28 and the buttons at 28 + 28 + 8 = 64.
int32_t TargetButtonTop() { return TargetNotesTop() + 2 * g_FontMetrics.lineHeight + 2 * kMargin; }
int32_t TargetHeight() { return TargetButtonTop() + ButtonHeight() + kMargin; }
int32_t TargetWidth() {
    // The wider note needs only a margin on each side. With a label of 60 and a widest letter of 9
    // pixels the field row takes 68 + 360 + 4 = 432, and the largest of the three widths wins.
    const int32_t notes = std::max(TextWidth(GetText(kTextCreatedNote)), TextWidth(GetText(kTextResumeNote)));
    return std::max({g_ConfirmBoxMinWidth, TargetLabelColumn() + kFieldWidthChars * g_FontMetrics.widestLowerChar +
                                                kMargin, notes + 2 * kMargin});
}

// Keeps the running task's activity and names the dialog's while it lives.
class DialogActivity {
public:
    DialogActivity() { GetTaskActivity(&kind_, &owner_, &name_); }
    ~DialogActivity() { SetTaskActivity(TaskKind(kind_), owner_, name_); }
    DialogActivity(const DialogActivity&) = delete;
    DialogActivity& operator=(const DialogActivity&) = delete;
    void Set(WindowSerialId dialog) { SetTaskActivity(kTaskOperation, dialog, NewStringCopy(GetText(kTextActivity))); }

private:
    uint32_t kind_ = 0;
    int32_t owner_ = 0;
    RcString* name_ = nullptr;
};

// The proposal: the old target again, or its next numbered disk image.
RcString ProposeTarget(FileSystem* targetFs, const RcString& targetPath, bool numberImages) {
    RcString proposal;
    if (targetFs) {
        proposal = ConcatStr(targetFs->RootPath(), targetPath);
    } else {
        proposal.InitCopy(targetPath);
    }
    // RedirectToNumberedContainer gives a new string, so the first proposal is released before it
    // is replaced. The caller owns the string returned here, and Run keeps it in an AutoString.
    if (numberImages) {
        RcString next = RedirectToNumberedContainer(proposal);
        proposal.Release();
        proposal = next;
    }
    return proposal;
}

// Path-part dialog: the list of rows above the buttons.
int32_t PathPartRowCount(const RcString& part) { return CountPathPartRows(part.CStr(), part.GetLength()); }
int32_t PathPartPitch() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + 2; }
// The list's bottom edge is one pixel further up than this, which leaves it 6 pixels above the
// buttons: with a window height of 200 and buttons of 22 it ends at 168 and they begin at 174.
int32_t BelowPathPartList() { return ButtonHeight() + 2 * kMargin + 1; }

}  // namespace

// The target-directory dialog.

TargetDirectoryDialog::TargetDirectoryDialog(int* result, FileSystem** targetFs, RcString* chosenTarget,
                                             const RcString& proposal, int32_t oldDriveIndex, WindowBase* owner,
                                             TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, TargetWidth(), TargetHeight(), &GetText(kTextTargetTitle),
                 kTargetStyle, kDialogIcon, kTargetHelpContext, -1),
      resultOut_(result),
      result_(kTargetDirectoryCancelled),
      targetFs_(targetFs),
      chosenTarget_(chosenTarget),
      oldDriveIndex_(oldDriveIndex),
      pathKind_(kPathIsDirectory),
      creatorLock_(creatorLock) {
    if (owner) SetModalOwner(owner);
    const int32_t width = TargetWidth();
    const int32_t fieldX = TargetLabelColumn();
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, kMargin + (FieldHeight() - g_FontMetrics.lineHeight) / 2, GetText(kTextTargetLabel), -1,
             kPaneWindow);
    DrawText(kMargin, TargetNotesTop(), GetText(kTextCreatedNote), -1, kPaneWindow);
    DrawText(kMargin, TargetNotesTop() + g_FontMetrics.lineHeight, GetText(kTextResumeNote), -1, kPaneWindow);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextTargetLabel)}, BrowseFilter{&GetText(kTextTargetLabel)}};
    auto* field = new EditField(fieldX, kMargin, width - fieldX - kMargin, FieldHeight(), this, kTargetDirectoryField,
                                SharedEmptyText(), kTargetHelpContext, kEnterToWindow, &pathKind_, &browse, true);
    field->SetTextWithCaret(proposal, proposal.GetLength());
    AddControlDropArea(kTargetDirectoryField, kDropFile | kDropDirectory, kTargetDirectoryField);
    new PushButton(kMargin, TargetButtonTop(), ButtonWidth(), ButtonHeight(), this, kTargetDirectoryOk,
                   GetText(kTextOk), kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kMargin - ButtonWidth(), TargetButtonTop(), ButtonWidth(), ButtonHeight(), this,
                   kTargetDirectoryCancel, GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    SetDefaultButton(kTargetDirectoryOk);
    FocusControlById(kTargetDirectoryField);
}

TargetDirectoryDialog::~TargetDirectoryDialog() {
    ReleaseModalOwner();
    // resultOut_ and creatorLock_ point into Run's stack frame. The result has to be stored before
    // the lock is released, and neither pointer may be used after that, since Run can return and
    // end both variables.
    EnterNoSwitch();
    *resultOut_ = result_;
    creatorLock_->UnlockForOwner();
    LeaveNoSwitch();
}

// The old file system is released whether or not a new one is chosen. After a cancel *targetFs is
// therefore null while *chosenTarget still holds the old path; after a successful OK both are
// replaced together.
int TargetDirectoryDialog::Run(WindowBase* owner, FileSystem** targetFs, const RcString& targetPath,
                               bool numberImages, RcString* chosenTarget) {
    // This has to come before the release below, because the proposal reads the root path of the
    // old file system.
    AutoString proposal(ProposeTarget(*targetFs, targetPath, numberImages));
    // The drive of the old target: a floppy changed in it is read afresh
    // when the user names the same drive again.
    AutoString drive(proposal->Mid(0, std::min<int32_t>(2, proposal->GetLength())));
    const int32_t oldDriveIndex = DriveIndexOfPath(drive);
    // The job's target is let go while the user chooses, so the disk can
    // be changed; a target the job no longer holds is left alone.
    if (*targetFs) {
        (*targetFs)->Lock();
        (*targetFs)->Release(1);
        *targetFs = nullptr;
    }
    int result = kTargetDirectoryCancelled;
    TaskLock creatorLock;
    creatorLock.Init(1);
    DialogActivity activity;
    auto* dialog =
        new TargetDirectoryDialog(&result, targetFs, chosenTarget, proposal, oldDriveIndex, owner, &creatorLock);
    // The id is read before FinishConstruction, and the dialog pointer is not used after that
    // call, because the window deletes itself when it is answered.
    activity.Set(dialog->GetId());
    dialog->FinishConstruction();
    // Waits until the dialog's destructor releases the lock, so result is final when it is
    // returned.
    creatorLock.Lock();
    return result;
}

void TargetDirectoryDialog::OnDrop(DragItem* item) { DropIntoEditById(kTargetDirectoryField, *item); }

int TargetDirectoryDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kTargetDirectoryCancel || event.id == kEventCloseRequest) {
        result_ = kTargetDirectoryCancelled;
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.code == kEditEventCode && event.value == kEditEnterPressed) {
        // Enter in the field is OK; opening the target may ask.
        ReleaseInputLoop();
        // Accept may leave the window deleted, so only the task error is touched after it. That
        // replaces the code Accept left, also the kErrCancelled of a successful choice.
        Accept();
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.code == kEditEventCode) return 0;
    if (event.id == kTargetDirectoryOk) Accept();
    return 0;
}

// Turns the typed text into a file system and an inner path. The steps can ask the user or fail,
// and on an invalid path or a file system that does not open the dialog stays up for another try.
void TargetDirectoryDialog::Accept() {
    const WindowSerialId id = GetId();
    AutoString typed(GetEditTextById(kTargetDirectoryField));
    AutoString normal(NormalizePath(typed, kNormalizeFlags, this));
    SetTaskError(kErrNone);
    // The dialog may have been deleted while NormalizePath was asking. Looking up the serial id
    // saved at the start tells this without touching a member.
    if (FindWindowBySerial(id) != this) return;
    if (!IsValidCompositePath(normal)) {
        const BoxPlace place = {this, nullptr, nullptr, true, kInvalidTargetHelpContext};
        ShowMessage1(GetText(kTextInvalidTarget), GetText(kTextOk), place);
        return;
    }
    // Only the container part is opened; the inner part is stored as the path and is not checked
    // for existence here.
    FileSystem* opened = OpenFileSystemAfterDiskChange(AutoString(GetContainerPart(normal)), oldDriveIndex_,
                                                       kOpenExisting);
    if (FindWindowBySerial(id) != this) {
        if (opened) {
            // With the dialog gone nobody would take over the opened file system, so its reference
            // is given back here and the caller's variables are not touched.
            opened->Lock();
            opened->Release(1);
        }
        return;
    }
    if (!opened) {
        const BoxPlace place = {this, nullptr, nullptr, true, kNoHelpContext};
        ShowMessage1(GetText(kTextFileSystemNotOpened), GetText(kTextOk), place);
        return;
    }
    // Nothing is handed over before this point, so a failed attempt leaves the caller's variables
    // as they were. The old path is released first because the assignment stores a new string over
    // it.
    chosenTarget_->Release();
    *chosenTarget_ = GetInnerPart(normal);
    *targetFs_ = opened;
    result_ = kTargetDirectoryChosen;
    Delete(1);
    SetTaskError(kErrCancelled);
}

// The source-path-part dialog.

SourcePathPartList::SourcePathPartList(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       SourcePathPartDialog* owner)
    : ListBox(left, top, right, bottom, owner, kSourcePathPartList, kPathPartHelpContext), dialog_(owner) {}

void SourcePathPartList::GetItem(int32_t item, ListItem* out) {
    const RcString& part = dialog_->GetPart();
    const PathPartRow row = GetPathPartRow(part.CStr(), part.GetLength(), item);
    // The name without its leading '\'; the last row shows '\' itself.
    if (row.last) {
        out->text.InitCStr("\\");
    } else {
        out->text = part.Mid(row.start + 1, row.length - 1);
    }
    out->icon = kDirectoryIcon;
    out->accelPosition = -1;
}

void SourcePathPartList::DrawItem(int32_t item, int32_t y) {
    const RcString& part = dialog_->GetPart();
    // For "\a\bc" the rows have levels 0, 1 and 2, the last being the lone '\', so they are
    // indented by 0, 19 and 38 pixels.
    DrawItemAt(item, y, GetPathPartRow(part.CStr(), part.GetLength(), item).level * kLevelIndent);
}

int32_t SourcePathPartList::ItemWidth(int32_t item) {
    const RcString& part = dialog_->GetPart();
    return GetPathPartRow(part.CStr(), part.GetLength(), item).level * kLevelIndent + ListBox::ItemWidth(item);
}

SourcePathPartDialog::SourcePathPartDialog(const RcString& part, int32_t* result, WindowBase* owner,
                                           TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, kPathPartMinimumWidth, kPathPartMinimumWidth,
                 &GetText(kTextPathPartTitle), kPathPartStyle, kDialogIcon, kPathPartHelpContext, -1),
      resultOut_(result),
      result_(kCancelledRow),
      list_(nullptr),
      savedCurrent_(0),
      savedTop_(0),
      savedOffset_(0),
      creatorLock_(creatorLock) {
    // Layout counts its rows from part_, so the copy has to exist before the first Resize.
    part_.InitCopy(part);
    if (owner) SetModalOwner(owner);
    int32_t width = 0, height = 0;
    GetMinimumSize(&width, &height);
    // The base constructor cannot reach this class's Layout, which creates the list and buttons.
    // This resize lays them out, and must come before ApplyPreferredSize because GetPreferredSize
    // does nothing while list_ is null.
    Resize(width, height, kResizeKeepCentre | kResizeEvenUnchanged);
    ApplyPreferredSize();
    Restore();
    SetDefaultButton(kSourcePathPartOk);
    FocusControlById(kSourcePathPartList);
}

void SourcePathPartDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = std::max(kPathPartMinimumWidth, 3 * kMargin + 2 * ButtonWidth());
    *height = kMargin + kMinimumRows * PathPartPitch() + 4 + BelowPathPartList();
}

void SourcePathPartDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    if (!list_) return;
    int32_t minimumWidth = 0, minimumHeight = 0;
    GetMinimumSize(&minimumWidth, &minimumHeight);
    list_->AdjustWindowSize(width, height, 2 * kMargin, BelowPathPartList() + kMargin, minimumWidth, minimumHeight);
}

void SourcePathPartDialog::BeforeLayout() {
    // The rebuilt list takes over the current row and scroll position saved below. On the first
    // layout there is no list yet and the zeros from the constructor are used, so row 0 is
    // current.
    if (!list_) return;
    savedCurrent_ = list_->GetCurrent();
    savedTop_ = list_->GetTopItem();
    savedOffset_ = list_->GetOffset();
    list_ = nullptr;
}

void SourcePathPartDialog::Layout(int32_t width, int32_t height) {
    const int32_t buttonTop = height - ButtonHeight() - kMargin;
    list_ = new SourcePathPartList(kMargin, kMargin, width - kMargin - 1, height - BelowPathPartList() - 1, this);
    const ListSetup setup = {PathPartPitch() - 1, 1, PathPartRowCount(part_), true, kPathPartListActions,
                             savedCurrent_, savedTop_, savedOffset_};
    list_->Configure(setup);
    new PushButton(kMargin, buttonTop, ButtonWidth(), ButtonHeight(), this, kSourcePathPartOk, GetText(kTextOk),
                   kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kMargin - ButtonWidth(), buttonTop, ButtonWidth(), ButtonHeight(), this,
                   kSourcePathPartCancel, GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
}

SourcePathPartDialog::~SourcePathPartDialog() {
    ReleaseModalOwner();
    // The list reads its rows from the part: it goes before the part does.
    list_ = nullptr;
    RemoveControlById(kSourcePathPartList);
    part_.Release();
    // The result goes out before the lock is released, because both live in the frame of Choose.
    EnterNoSwitch();
    *resultOut_ = result_;
    creatorLock_->UnlockForOwner();
    LeaveNoSwitch();
}

void SourcePathPartDialog::Close(int32_t result) {
    result_ = result;
    Delete(1);
    SetTaskError(kErrCancelled);
}

int SourcePathPartDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kSourcePathPartCancel || event.id == kEventCloseRequest) {
        Close(kCancelledRow);
    } else if (event.id == kSourcePathPartOk) {
        Close(list_->GetCurrent());
    } else if (event.id == kSourcePathPartList && event.code == kActionDoubleClick) {
        Close(list_->GetCurrent());
    } else if (event.id == kSourcePathPartList && (event.code & kKeyEventCode)) {
        HandleAcceleratorKey(event.code - kKeyEventCode);
        SetTaskError(kErrHandled);
    }
    return 0;
}

// Returns a new string that the caller deletes, or null when the user cancels or the rebuilt path
// does not fit. An empty part has no rows to offer, so it comes back as an empty copy without a
// dialog.
RcString* SourcePathPartDialog::Choose(const RcString& part, WindowBase* owner) {
    if (part.IsEmpty()) return NewStringCopy(part);
    int32_t row = kCancelledRow;
    {
        TaskLock creatorLock;
        creatorLock.Init(1);
        DialogActivity activity;
        auto* dialog = new SourcePathPartDialog(part, &row, owner, &creatorLock);
        activity.Set(dialog->GetId());
        dialog->FinishConstruction();
        creatorLock.Lock();
    }
    if (row < 0) return nullptr;
    char rebuilt[kMaxPathPartLength];
    const int32_t length = PathPartFromRow(part.CStr(), part.GetLength(), row, rebuilt, sizeof rebuilt);
    if (length < 0) return nullptr;
    RcString text;
    text.InitCStr(rebuilt);
    RcString* result = NewStringCopy(text);
    text.Release();
    return result;
}

namespace {

// The copy driver's entries: the job's target and its path go in, the
// chosen ones come back into the job.
int32_t OpenTargetDirectoryDialog(CopyJob* job, WindowBase* owner) {
    // Run gets the job's path as input and as output, so the input is a copy that stays unchanged
    // when the new path is stored.
    AutoString oldPath;
    oldPath->Assign(job->targetPath);
    return TargetDirectoryDialog::Run(owner, &job->targetFileSystem, oldPath,
                                      (job->options & kCopyOptionNumberImages) != 0, &job->targetPath);
}

// Returns 0 and leaves part alone when nothing was chosen. Otherwise part is replaced, by '\'
// alone if the last row was taken, and the result is 1.
int32_t ChooseSourcePathPart(RcString* part, WindowBase* owner) {
    RcString* chosen = SourcePathPartDialog::Choose(*part, owner);
    if (!chosen) return 0;
    part->Assign(*chosen);
    DeleteString(chosen);
    return 1;
}

}  // namespace

void InstallTargetDirectoryDialog() {
    g_OpenTargetDirectoryDialog = OpenTargetDirectoryDialog;
    g_ChooseSourcePathPart = ChooseSourcePathPart;
}
