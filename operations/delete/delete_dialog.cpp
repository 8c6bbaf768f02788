/*
 * Builds the delete dialog and runs the delete it describes. OpenDeleteDialog picks one of two
 * forms: with an owner the dialog edits stored options while the calling task waits, without one
 * it stands alone and can start deletes. Start turns the boxes into a flag word, opens the file
 * system of the typed path, asks about the missing bin and packs the outcome into a DeleteRequest.
 * RunDelete consumes that request: it builds a file set, walks it under a progress window and
 * frees both. Windows may close while a question is open, so they are found again by serial id.
 */
#include "operations/delete/delete_dialog.h"

#include <algorithm>

#include "foundation/config/numeric_settings.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "fs/path_normalizer.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "menus/settings_sets/dialog_wait.h"
#include "operations/delete/container_question.h"
#include "operations/delete/delete_walk.h"
#include "operations/frame/operation_options.h"
#include "operations/frame/operation_run.h"
#include "operations/frame/single_line_progress.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"
#include "windows/other/operand_texts.h"

namespace {

constexpr uint32_t kDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox | 0x40;
constexpr int32_t kDialogHelpContext = static_cast<int32_t>(0xB53A875Fu);
constexpr int32_t kInvalidPathHelpContext = static_cast<int32_t>(0xE4EB7190u);
constexpr int32_t kCommandKindDelete = 4;
// Properties mode: the start button is an OK button that takes the focus
// and closes on Enter.
constexpr uint32_t kPropertiesStartFlags = 0x41;
constexpr uint32_t kStartFlags = kButtonTakesFocus;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextSourceKey = 74;
constexpr int kTextSourceLabel = 182;
constexpr int kTextAskGroup = 190;
constexpr int kTextOptionsGroup = 191;
constexpr int kTextDescribeSuffix = 212;
constexpr int kTextStartLabel = 291;
constexpr int kTextIncludeGroup = 292;
constexpr int kTextDescribePrefix = 293;
constexpr int kTextInvalidPath = 296;
constexpr int kTextActivity = 298;
constexpr int kTextDeletingFile = 300;
constexpr int kTextStopDeleting = 301;

constexpr ProgressTexts kDeleteProgressTexts = {kTextStartLabel, kTextDeletingFile, kTextStopDeleting};

constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kMargin = 6;
constexpr int32_t kTop = 6;
constexpr int32_t kGroupGap = 6;
constexpr int32_t kFieldWidthChars = 34;

// The boxes in the order they stand: their keys and bits, and beside them
// their labels and groups.
constexpr OperationOptionBox kBoxes[] = {
    {kDeleteNoSubDirsId, "NoSubDirs", kDeleteNoSubDirs, 0, 0},
    {kDeleteContentsId, "NurInhalt", kDeleteContents, 0, 0},
    {kDeleteFilterId, "Muster", kDeleteApplyFilter, 0, 0},
    {kDeleteEveryFileId, "Fragen", kDeleteAskEveryFile, 0, 0},
    {kDeleteAttributesId, "Attribute", kDeleteAskProtected, 0, 1},
    {kDeleteDirectoriesId, "Verzeichnisse", kDeleteAskEnterDirectory | kDeleteAskRemoveDirectory, 0, 0},
    // Missing from older sections: the setting's default (given at load).
    {kDeleteUseBinId, "UseBin", kDeleteUseBin, kOptionKeyOptional, 1},
};
constexpr int32_t kBoxCount = sizeof kBoxes / sizeof kBoxes[0];
// Index of the recycle bin box, 6 in a table of 7. LoadOptions puts its default there, so that box
// has to stay last in kBoxes.
constexpr int32_t kUseBinBox = kBoxCount - 1;
struct BoxLabel {
    const char* label;
    int32_t group;  // 0, 1 or 2
};
// Matched to kBoxes by index, so both tables change together. Boxes of a group must stand together
// and the groups must rise, because GroupTop stops at the first box of a later group. A missing
// entry would compile and leave a null label.
constexpr BoxLabel kBoxLabels[kBoxCount] = {
    {"\bIgnore subdirectories", 0}, {"\bUse the contents instead of the directory", 0},
    {"Apply the \bfile pattern...", 0}, {"For e\bvery file", 1},
    {"For RSH \battributes", 1},      {"For direc\btories", 1},
    {"Us\be recycle bin", 2},
};
constexpr OperationOptionText kTexts[] = {{kDeleteSourceId, kTextSourceKey}};
constexpr OperationOptionTable kOptions = {kBoxes, kBoxCount, kTexts, 1, kDeleteFilterId};
constexpr int32_t kGroupHeadings[] = {kTextIncludeGroup, kTextAskGroup, kTextOptionsGroup};
constexpr int32_t kGroupCount = 3;

RcString TextOf(const char* text) {
    RcString result;
    result.InitCStr(text);
    return result;
}

int32_t FieldHeight() { return g_FontMetrics.controlHeight; }
int32_t BoxRow() { return CheckBoxRowHeight(); }
int32_t HeadingColumnWidth() {
    int32_t width = TextWidth(GetText(kTextSourceLabel));
    for (int32_t heading : kGroupHeadings) width = std::max(width, TextWidth(GetText(heading)));
    return width + 2 * kMargin;
}
// Adds a row for each box of the earlier groups and a gap for each of those groups. Group 1 starts
// at 6 + field height + 6 + 3 rows + 6; group 3, one past the last, gives the end of all 7 rows,
// with 18 for the gaps.
int32_t GroupTop(int32_t group) {
    int32_t top = kTop + FieldHeight() + kGroupGap;
    for (const BoxLabel& box : kBoxLabels) {
        if (box.group >= group) break;
        top += BoxRow();
    }
    return top + group * kGroupGap;
}
// Counts the boxes of the same group that stand before this one. Index 4 finds index 3 in group 1
// and stops at index 2 in group 0, so it lies one row below the group's top.
int32_t BoxTop(int32_t index) {
    int32_t top = GroupTop(kBoxLabels[index].group);
    for (int32_t i = index - 1; i >= 0 && kBoxLabels[i].group == kBoxLabels[index].group; --i) top += BoxRow();
    return top;
}
int32_t ButtonTop() { return GroupTop(kGroupCount) + kGroupGap; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }
int32_t DialogWidth() {
    int32_t widest = kFieldWidthChars * g_FontMetrics.widestLowerChar;
    for (const BoxLabel& box : kBoxLabels) {
        widest = std::max(widest, kCheckBoxSize + 8 + TextWidth(AutoString(TextOf(box.label))));
    }
    return std::max(g_ConfirmBoxMinWidth, HeadingColumnWidth() + widest + kMargin);
}

// Relies on two delete flags lying four bits above the set flags they turn into: delete bit 0x10
// would land on set bit 0x1. The mask drops the rest of the word, so a change of either layout has
// to be matched here.
uint32_t SetFlagsOf(uint32_t deleteFlags) { return (deleteFlags >> 4) & (kSetFlagShallow | kSetFlagContents); }

LargeDeleteThresholds CurrentThresholds() {
    return LargeDeleteThresholds{g_NumericSettings[1], g_NumericSettings[2], g_NumericSettings[3]};
}

// What the progress window says of the run: the operands, the path, and the
// totals when the set holds more than was selected.
class DeleteLines {
public:
    DeleteLines(const FileSet& set, const RcString& source, uint32_t flags) {
        OperandSummary summary = {set.sourceKind, set.topLevelFiles, set.topLevelDirectories};
        // The remainder takes a shallow marker off the kind, so a single entry is recognised with
        // or without it. For such an entry first then says whether its contents were asked for, 1
        // or 0.
        if (set.sourceKind % kOperandGroupShallow == kOperandGroupOneEntry) summary.first = (flags & kDeleteContents) != 0;
        texts_[0] = DescribeOperandGroup(GetText(kTextDescribePrefix), GetText(kTextDescribeSuffix),
                                         SharedEmptyText(), summary);
        texts_[1].InitCopy(source);
        texts_[2].InitCopy(SharedEmptyText());
        texts_[3].InitCopy(SharedEmptyText());
        if (SetExceedsSelection(set)) {
            texts_[2].Assign(GetText(kTextTotalsLead));
            texts_[3].Release();
            texts_[3] = DescribeSetTotals(set.allFiles, set.allDirectories);
        }
    }
    ~DeleteLines() {
        for (RcString& text : texts_) text.Release();
    }
    DeleteLines(const DeleteLines&) = delete;
    DeleteLines& operator=(const DeleteLines&) = delete;
    // The lines point into this object, so it has to outlive the window that shows them; in
    // RunDelete it lives to the end of the block.
    ProgressLines Lines() const { return ProgressLines{{&texts_[0], &texts_[1], &texts_[2], &texts_[3]}}; }

private:
    RcString texts_[4];
};

}  // namespace

// The order matters: the filter is initialised before options are loaded into it, the modal owner
// is set before AddControls asks for the mode, and the controls exist before the load fills them.
DeleteDialog::DeleteDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                           TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title, kDialogStyle, iconId,
                 kDialogHelpContext, -1),
      pathKind_(kPathIsDirectory),
      owner_(owner),
      iconId_(iconId),
      creatorLock_(creatorLock) {
    filter_.Init();
    SetCommandKind(kCommandKindDelete);
    SetModalOwner(owner);
    AddControls();
    LoadOptionsFromSection(section);
}

DeleteDialog* DeleteDialog::New(const RcString& source, int32_t pathKind, const RcString& section,
                                const RcString& title, int32_t iconId) {
    auto* dialog = new DeleteDialog(section, nullptr, title, iconId, nullptr);
    // The operand of the Command wins over the stored one.
    if (!source.IsEmpty()) {
        dialog->SetEditTextById(kDeleteSourceId, source);
        dialog->pathKind_ = pathKind;
    }
    // Read after both the stored options and the Command's operand had their turn. If the field is
    // still empty, the browser opens, but not before FinishConstruction.
    AutoString typed(dialog->GetEditTextById(kDeleteSourceId));
    dialog->FinishConstruction();
    if (typed->IsEmpty()) dialog->BrowseEditById(kDeleteSourceId);
    return dialog;
}

// The dialog carries the wait's lock and gives it back in its destructor, which lets this task go
// on. The pointer is not used after Wait.
void DeleteDialog::EditOptions(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId) {
    DialogWait wait;
    auto* dialog = new DeleteDialog(section, owner, title, iconId, wait.GetLock());
    wait.Wait(dialog, NewStringCopy(GetText(kTextActivity)), owner);
}

// The lock is given back last, after the modal owner and the filter are let go, so the waiting
// task does not resume while this body still works on members.
DeleteDialog::~DeleteDialog() {
    ReleaseModalOwner();
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    filter_.Destroy();
    ReleaseDialogWait(lock);
}

void DeleteDialog::AddControls() {
    const int32_t width = DialogWidth();
    const int32_t column = HeadingColumnWidth();
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, kTop + (FieldHeight() - g_FontMetrics.lineHeight) / 2, GetText(kTextSourceLabel), -1,
             kPaneWindow);
    for (int32_t group = 0; group < kGroupCount; ++group) {
        DrawText(kMargin, GroupTop(group) + (BoxRow() - g_FontMetrics.lineHeight) / 2, GetText(kGroupHeadings[group]),
                 -1, kPaneWindow);
    }
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextSourceLabel)}, BrowseFilter{&GetText(kTextSourceLabel)}};
    // The field gets the address of pathKind_, not its value, because New sets the kind after the
    // controls are built.
    new EditField(column, kTop, width - column - kMargin, FieldHeight(), this, kDeleteSourceId, SharedEmptyText(),
                  kDialogHelpContext, kEnterToWindow, &pathKind_, &browse, false);
    AddControlDropArea(kDeleteSourceId, kDropFile | kDropDirectory, kDeleteSourceId);
    for (int32_t i = 0; i < kBoxCount; ++i) {
        AutoString label(TextOf(kBoxLabels[i].label));
        new CheckBox(CheckBoxSetup{column, BoxTop(i), this, kBoxes[i].controlId, false, &label.Get(), kDialogHelpContext});
    }
    const int32_t buttonWidth = CurrentBoxMetrics().standardButtonWidth;
    const bool properties = InPropertiesMode();
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kDeleteStartId,
                   GetText(properties ? kTextOk : kTextStartLabel), properties ? kPropertiesStartFlags : kStartFlags,
                   kNoHelpContext);
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this, kDeleteCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    SetDefaultButton(kDeleteStartId);
    FocusControlById(kDeleteSourceId);
}

// Copies the table's default states and replaces the bin's by the general setting, where anything
// but 0 counts as ticked. A section without the UseBin key takes that value.
int DeleteDialog::LoadOptions(const RcString& section, int configLocked) {
    int32_t defaults[kBoxCount];
    for (int32_t i = 0; i < kBoxCount; ++i) defaults[i] = kBoxes[i].defaultState;
    defaults[kUseBinBox] = UseRecycleBinDefault != 0;
    return LoadOperationOptions(this, kOptions, section, configLocked, &filter_, defaults);
}

void DeleteDialog::SaveOptions(const RcString& section) { SaveOperationOptions(this, kOptions, section, &filter_); }

uint32_t DeleteDialog::FlagsFromBoxes() const { return OptionWordFromBoxes(this, kOptions); }

void DeleteDialog::OnDrop(DragItem* item) { DropIntoEditById(item->target, *item); }

void DeleteDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

int DeleteDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kDeleteCancelId || event.id == kEventCloseRequest) {
        Close();
        return 0;
    }
    if (event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // Enter in the field is the start button; the field posts it before
        // it lets the input loop go, and the start may ask.
        ReleaseInputLoop();
    } else if (event.id == kDeleteFilterId) {
        ChooseFilter();
        return 0;
    } else if (event.id != kDeleteStartId) {
        return 0;
    }
    if (InPropertiesMode()) {
        // Saving comes before Close, while the boxes can still be read.
        owner_->SaveModalChildOptions();
        Close();
        return 0;
    }
    Start();
    return 0;
}

void DeleteDialog::ChooseFilter() {
    if (!GetCheckById(kDeleteFilterId)) return;
    const WindowSerialId id = GetId();
    const int32_t result = RunFileSetDialog(&filter_, this, kFileSetOpenNormal, nullptr);
    // This window may close while the file set dialog is open. Nothing of the object is read until
    // the lookup has shown it is still there.
    if (FindWindowBySerial(id) != this) return;
    // Cancelling takes the tick away, so a delete does not run with a filter the user did not
    // settle.
    if (result == kFileSetCancelled) SetCheckById(kDeleteFilterId, 0);
    SetTaskError(kErrNone);
}

// The flags are taken before the questions, so later changes of the boxes do not reach this run. A
// null file system ends it with nothing to release.
void DeleteDialog::Start() {
    const WindowSerialId id = GetId();
    const uint32_t flags = FlagsFromBoxes();
    AutoString normal(RcString{});
    FileSystem* fileSystem = OpenOperandFileSystem(this, kDeleteSourceId, kNormalizeThroughContainers,
                                                   kTextInvalidPath, kInvalidPathHelpContext, &normal.Get());
    if (!fileSystem) return;
    // The question comes first in the condition, because the window can close while it is open.
    // Either way out gives the reference back, which otherwise passes to RunDelete.
    if (!ConfirmDeleteWithoutRecycleBin(fileSystem, flags, this) || FindWindowBySerial(id) != this) {
        fileSystem->Lock();
        fileSystem->Release(1);
        SetTaskError(kErrNone);
        return;
    }
    // The request takes over the file system's reference, the inner path and a filter of its own;
    // RunDelete releases them and deletes it. It names the dialog by id, since the window may go
    // first.
    auto* request = new DeleteRequest;
    request->fileSystem = fileSystem;
    request->innerPath = GetInnerPart(normal);
    request->dialog = id;
    request->flags = flags;
    request->filter.Init();
    if (flags & kDeleteApplyFilter) request->filter.Assign(filter_);
    OperationActivity activity(id, kTextActivity);
    RunDelete(request);
}

void DeleteDialog::RunDelete(DeleteRequest* request) {
    FileSystem* fileSystem = request->fileSystem;
    auto* set = new FileSet;
    AutoString source(ConcatStr(fileSystem->RootPath(), request->innerPath));
    int built = 0;
    {
        PleaseWaitNotice notice(this);
        const FileFilter* filter = (request->flags & kDeleteApplyFilter) ? &request->filter : nullptr;
        built = set->InitFromSelection(source, kSetModeDelete, kOpDelete, filter, notice.Window(), pathKind_,
                                       SetFlagsOf(request->flags));
    }
    if (built && TakeTaskError(0) == kErrNone) {
        const DeleteLines lines(*set, source, request->flags);
        OperationProgressReport report;
        Minimize(1);
        const WindowSerialId window = report.Open(kDeleteProgressTexts, lines.Lines(), this, GetTitle(), iconId_);
        int result = 0;
        {
            // The walk uses the set and the report; its block ends it before the progress window
            // is destroyed and before the set is deleted.
            DeleteWalk walk(set, request->flags, CurrentThresholds(), &report);
            result = walk.Run();
        }
        fileSystem->Lock();
        // The free space may have changed, so the volume figures are dropped, whatever result the
        // walk gave.
        fileSystem->InvalidateVolumeInfo();
        fileSystem->Unlock();
        DestroyProgressWindow(window);
        // The dialog may be gone after this, so the rest works on locals and the request and
        // touches no member.
        EndOperationDialog(request->dialog, result);
    } else {
        TakeTaskError(1);
    }
    // Held across the clean-up and set again as the last step, so that releasing the set, the file
    // system and the request cannot change what the caller finds.
    const int32_t error = TakeTaskError(1);
    delete set;
    fileSystem->Lock();
    fileSystem->Release(1);
    request->innerPath.Release();
    request->filter.Destroy();
    delete request;
    SetTaskError(error);
}

void OpenDeleteDialog(const CommandOperands& operands) {
    AutoString title;
    title.Get().InitCopy(operands.title);
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    if (operands.owner) {
        DeleteDialog::EditOptions(operands.section, operands.owner, title, operands.iconId);
        return;
    }
    // The Command's mode is the operand's kind when it names one.
    const bool kindGiven = operands.mode >= kPathIsFileList && operands.mode <= kPathIsDirectory;
    // A mode outside the range falls back to a directory. With an empty path New ignores the kind
    // altogether.
    DeleteDialog::New(operands.path, kindGiven ? operands.mode : kPathIsDirectory, operands.section, title,
                      operands.iconId);
}

void InstallDeleteDialog() { g_CommandTargets.deleteDialog = OpenDeleteDialog; }
