/*
 * Builds the dialog that chooses two operands and the criteria for comparing them, then runs the
 * comparison. The constructor lays out labels, fields, boxes and buttons from the row helpers and
 * the two box tables, and loads the section's options last. OnEvent leads to Start, which saves
 * the options through the owner on an option page; otherwise StartRun turns the controls into a
 * request and runs it while the dialog is minimized. Browsing and running may outlast the window,
 * so the methods that do either take its serial id first and look it up again before touching a
 * member.
 */
#include "operations/compare/dialog/compare_dialog.h"

#include <algorithm>

#include "app/commands/command_runner.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/sets/file_set/file_set_dialog.h"
#include "menus/settings_sets/dialog_wait.h"
#include "operations/compare/compare_request.h"
#include "operations/compare/compare_result.h"
#include "operations/compare/compare_window.h"
#include "operations/frame/operation_options.h"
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
#include "windows/other/other_window_path.h"

namespace {

constexpr int32_t kCompareCommandKind = 26;
constexpr uint32_t kDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kInvalidPathHelpContext = static_cast<int32_t>(0xE4EB7190u);

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextFirstLabel = 182;
constexpr int kTextFirstKey = 199;
constexpr int kTextSecondKey = 200;
constexpr int kTextIncludeGroup = 292;
constexpr int kTextSecondLabel = 409;
constexpr int kTextStart = 410;
constexpr int kTextCriteriaGroup = 411;
constexpr int kTextActivity = 422;
// The activity of a task waiting for an option page.
constexpr int kTextPropertiesActivity = 1702;

constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kMargin = 4;
constexpr int32_t kFirstRowTop = 4;
constexpr int32_t kRowGap = 4;
constexpr int32_t kFieldWidthChars = 32;
constexpr char kAccelMark = '\b';

// The boxes' keys and the compare flags they set; without a section only
// the contents are compared.
constexpr OperationOptionBox kOptionBoxes[] = {
    {kCompareNoSubDirsBox, "NoSubDirs", kCompareIgnoreSubdirectories, 0, 0},
    {kCompareContentsOnlyBox, "NurInhalt", kCompareUseContents, 0, 0},
    {kComparePatternBox, "Muster", kCompareFilterApplies, 0, 0},
    {kCompareContentsBox, "Cmp_Inhalt", kCompareContents, 0, 1},
    {kCompareLastWriteBox, "Cmp_LWDate", kCompareLastWriteTimes, 0, 0},
    {kCompareCreationBox, "Cmp_CDate", kCompareCreationTimes, 0, 0},
    {kCompareLastAccessBox, "Cmp_LADate", kCompareLastAccessTimes, 0, 0},
    {kCompareAttributesBox, "Cmp_Attribs", kCompareAttributes, 0, 0},
};
constexpr OperationOptionText kOptionTexts[] = {
    {kCompareFirstField, kTextFirstKey},
    {kCompareSecondField, kTextSecondKey},
};
// Loading, saving and BoxFlags go through this one table, so a box's section key and its compare
// flag cannot drift apart between them.
constexpr OperationOptionTable kOptionTable = {kOptionBoxes, 8, kOptionTexts, 2, kComparePatternBox};

// The boxes as they show, by id.
struct BoxFace {
    int32_t id;
    const char* label;
    int32_t helpContext;
};
// The mark stands directly before the accelerator letter, so "c\breation" reads "creation" with r
// as its key. AddBoxes walks the table from the top, which makes its order the order of the rows
// on screen.
constexpr BoxFace kBoxFaces[] = {
    {kCompareNoSubDirsBox, "\bIgnore subdirectories", static_cast<int32_t>(0x81DD0611u)},
    {kCompareContentsOnlyBox, "\bUse the contents instead of the directory", static_cast<int32_t>(0xF9493E66u)},
    {kComparePatternBox, "Apply the \bfile pattern...", static_cast<int32_t>(0xE5212228u)},
    {kCompareContentsBox, "\bSame contents of the files", kCompareHelpContext},
    {kCompareLastWriteBox, "Same date of last \bmodification", kCompareHelpContext},
    {kCompareCreationBox, "Same date of c\breation", kCompareHelpContext},
    {kCompareLastAccessBox, "Same date of last \baccess", kCompareHelpContext},
    {kCompareAttributesBox, "Same file a\bttributes", kCompareHelpContext},
};
// A new box needs a row in both tables, a new count here and in kOptionTable, and a larger
// GroupHeight argument for its group.
static_assert(sizeof(kOptionBoxes) / sizeof(kOptionBoxes[0]) == 8, "the table's box count");
static_assert(sizeof(kBoxFaces) / sizeof(kBoxFaces[0]) == 8, "a face for every box");

RcString Literal(const char* text) {
    RcString string;
    string.InitCStr(text);
    return string;
}

int32_t FieldRowHeight() { return g_FontMetrics.controlHeight; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }
// The wider label decides, with a margin on both sides: labels 50 and 70 wide put the fields at 70
// + 2 * 4 = 78.
int32_t LabelColumn() {
    return std::max(TextWidth(GetText(kTextFirstLabel)), TextWidth(GetText(kTextSecondLabel))) + 2 * kMargin;
}
int32_t SecondRowTop() { return kFirstRowTop + FieldRowHeight() + kRowGap; }
// One title line, the box rows and a gap. The counts passed below, 3 and 5, have to match the id
// ranges the constructor gives AddBoxes (3 to 5 and 6 to 10), or the next group overlaps.
int32_t GroupHeight(int boxes) { return g_FontMetrics.lineHeight + boxes * CheckBoxRowHeight() + kRowGap; }
int32_t IncludeGroupTop() { return SecondRowTop() + FieldRowHeight() + 2 * kRowGap; }
int32_t CriteriaGroupTop() { return IncludeGroupTop() + GroupHeight(3); }
int32_t ButtonTop() { return CriteriaGroupTop() + GroupHeight(5) + kRowGap; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }
// The largest of three needs: the label column with a 32-character field, the widest box label
// with room around it, and two buttons with three margins. It runs while the base class is being
// constructed, so it must not depend on any member of the dialog.
int32_t DialogWidth() {
    int32_t widest = 0;
    for (const BoxFace& box : kBoxFaces) widest = std::max(widest, TextWidth(AutoString(Literal(box.label))));
    const int32_t fields = LabelColumn() + kFieldWidthChars * g_FontMetrics.widestLowerChar + kMargin;
    return std::max({fields, widest + 6 * kMargin, 2 * ButtonWidth() + 3 * kMargin});
}

// A label's text without its accelerator mark, and where the mark stood
// (-1: none).
RcString UnmarkedLabel(const RcString& label, int32_t* accel) {
    *accel = label.Find(0, kAccelMark);
    if (*accel < 0) return label.Mid(0, label.GetLength());
    AutoString before(label.Mid(0, *accel));
    // For "Sa\bve" the mark is at 2, the halves "Sa" and "ve" join to "Save", and 2 is now the
    // index of the accelerator letter v.
    return ConcatStr(before, AutoString(label.Mid(*accel + 1, label.GetLength())));
}

// The refusals whose message carries the help on valid paths.
int32_t RefusalHelp(int textId) {
    return textId == kCompareFirstInvalidText || textId == kCompareSecondInvalidText ? kInvalidPathHelpContext
                                                                                      : kNoHelpContext;
}

}  // namespace

CompareDialog::CompareDialog(const CommandOperands& operands, const RcString& title, TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title, kDialogStyle,
                 operands.iconId, kCompareHelpContext, -1),
      owner_(operands.owner),
      creatorLock_(creatorLock) {
    // The filter has to be ready before the options are loaded at the end, since loading may write
    // into it.
    filter_.Init();
    // Both operands start with the command's mode. The edit fields get pointers to these entries,
    // and StartRun reads them back for the request.
    pathKinds_[0] = pathKinds_[1] = operands.mode;
    SetCommandKind(kCompareCommandKind);
    if (owner_) SetModalOwner(owner_);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);

    const int32_t width = GetClientWidth();
    const int32_t fieldX = LabelColumn();
    // Centres a text line in the taller row: a row of 20 and a line of 14 move the label down by
    // 3.
    const int32_t textOffset = (FieldRowHeight() - g_FontMetrics.lineHeight) / 2;
    const int rowTexts[2] = {kTextFirstLabel, kTextSecondLabel};
    const int32_t rowTops[2] = {kFirstRowTop, SecondRowTop()};
    for (int side = 0; side < 2; ++side) DrawLabel(kMargin, rowTops[side] + textOffset, rowTexts[side]);
    for (int side = 0; side < 2; ++side) {
        const int32_t id = kCompareFirstField + side;
        // Relies on the two field ids being consecutive.
        const EditBrowseTexts browse = {BrowseTitle{&GetText(rowTexts[side])}, BrowseFilter{&GetText(0)}};
        new EditField(fieldX, rowTops[side], width - fieldX - kMargin, FieldRowHeight(), this, id, SharedEmptyText(),
                      kCompareHelpContext, kEnterToWindow, &pathKinds_[side], &browse, false);
        // The area carries the field's own id, which OnDrop finds again as the item's target.
        AddControlDropArea(id, kDropFile | kDropDirectory, id);
    }
    AddBoxes(IncludeGroupTop(), kTextIncludeGroup, kCompareNoSubDirsBox, kComparePatternBox);
    AddBoxes(CriteriaGroupTop(), kTextCriteriaGroup, kCompareContentsBox, kCompareAttributesBox);

    // With an owner the same button id is labelled OK and saves instead of running; Start makes
    // the same distinction.
    const bool page = owner_ != nullptr;
    new PushButton(kMargin, ButtonTop(), ButtonWidth(), ButtonHeight(), this, kCompareStartButton,
                   GetText(page ? kTextOk : kTextStart), page ? kBoxButtonFlagsCreatorCloses : kButtonTakesFocus,
                   kNoHelpContext);
    new PushButton(width - kMargin - ButtonWidth(), ButtonTop(), ButtonWidth(), ButtonHeight(), this, kCompareCancel,
                   GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    SetDefaultButton(kCompareStartButton);
    FocusControlById(kCompareFirstField);
    // Comes after all controls are made, because the loaded values go into the boxes and fields by
    // id.
    LoadOptionsFromSection(operands.section);
}

CompareDialog::~CompareDialog() {
    filter_.Destroy();
    ReleaseModalOwner();
    // Null for a dialog opened without an owner. The release comes last, when the filter and the
    // modal owner are already let go, because the creator waiting in OpenCompareDialog may
    // continue from there.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void CompareDialog::DrawLabel(int32_t x, int32_t y, int textId) {
    // A control made before may have left colours of its own.
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    int32_t accel = -1;
    AutoString text(UnmarkedLabel(GetText(textId), &accel));
    DrawText(x, y, text, accel, kPaneWindow);
}

void CompareDialog::AddBoxes(int32_t top, int groupTextId, int32_t firstId, int32_t lastId) {
    DrawLabel(kMargin, top, groupTextId);
    int32_t boxTop = top + g_FontMetrics.lineHeight;
    for (const BoxFace& box : kBoxFaces) {
        // Both ends belong to the group, and skipped boxes take no row, so the group's rows follow
        // one another without holes.
        if (box.id < firstId || box.id > lastId) continue;
        AutoString label(Literal(box.label));
        new CheckBox(CheckBoxSetup{2 * kMargin, boxTop, this, box.id, false, &label.Get(), box.helpContext});
        boxTop += CheckBoxRowHeight();
    }
}

int CompareDialog::LoadOptions(const RcString& section, int configLocked) {
    return LoadOperationOptions(this, kOptionTable, section, configLocked, &filter_);
}

void CompareDialog::SaveOptions(const RcString& section) {
    SaveOperationOptions(this, kOptionTable, section, &filter_);
}

void CompareDialog::OnDrop(DragItem* item) {
    if (item->target != kCompareFirstField && item->target != kCompareSecondField) return;
    DropIntoEditById(item->target, *item);
}

int32_t CompareDialog::BoxFlags() const { return static_cast<int32_t>(OptionWordFromBoxes(this, kOptionTable)); }

// Fields filled from the section are kept if only one is empty: with "A" in the first and operand
// "B", the second becomes "B" and nothing is asked. With both empty or both full, each gets "B",
// and the equal paths then lead to browsing for the second.
void CompareDialog::PresetOperands(const RcString& operand, int32_t mode) {
    const WindowSerialId id = GetId();
    AutoString first(GetEditTextById(kCompareFirstField));
    AutoString second(GetEditTextById(kCompareSecondField));
    if (operand.IsEmpty()) {
        // The user picks what is missing, the first operand first.
        if (first->IsEmpty() && !BrowseEditById(kCompareFirstField)) return;
        // The window may have gone while the user was browsing, so it is looked up before the next
        // member call.
        if (FindWindowBySerial(id) != this) return;
        if (second->IsEmpty()) BrowseEditById(kCompareSecondField);
        return;
    }
    if (!first->IsEmpty() && !second->IsEmpty()) {
        SetEditTextById(kCompareFirstField, operand);
        SetEditTextById(kCompareSecondField, operand);
        FocusControlById(kCompareSecondField);
    } else {
        if (first->IsEmpty()) {
            SetEditTextById(kCompareFirstField, operand);
            FocusControlById(kCompareFirstField);
        }
        if (second->IsEmpty()) {
            SetEditTextById(kCompareSecondField, operand);
            FocusControlById(kCompareSecondField);
        }
    }
    // The earlier copies still hold the texts from before the fields were set.
    first.Reset(GetEditTextById(kCompareFirstField));
    second.Reset(GetEditTextById(kCompareSecondField));
    if (!first->Equals(second)) return;
    // The same path twice: the second operand is chosen, starting where the
    // file window behind shows.
    const int32_t startingWindow = mode >= 0 ? mode : kNoStartingWindow;
    AutoString start(GetOtherWindowPath(second, startingWindow));
    if (FindWindowBySerial(id) != this) return;
    BrowseEditFromById(kCompareSecondField, start);
}

// Also ends a completed run and an OK on an option page, so the cancelled error does not tell
// these apart from Cancel. Callers must not use the dialog's members afterwards.
void CompareDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

void CompareDialog::Tell(int textId, int32_t helpContext) {
    const BoxPlace place = {this, nullptr, nullptr, true, helpContext};
    ShowMessage1(GetText(textId), GetText(kTextOk), place);
}

int CompareDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kCompareCancel || event.id == kEventCloseRequest) {
        Close();
        return 0;
    }
    if (event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // Enter in a field is the start button. The field posts it before it
        // lets the input loop go: let go here, since the start may ask.
        ReleaseInputLoop();
        Start();
        // Set after Start so that it replaces whatever error Start left, including the one from
        // Close.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kComparePatternBox) {
        // The file set dialog opens only when the box has just been ticked. Cancelling it takes
        // the tick away again, so the pattern flag is not left set by a choice the user gave up.
        if (GetCheckById(kComparePatternBox) &&
            RunFileSetDialog(&filter_, this, kFileSetOpenNormal, nullptr) == kFileSetCancelled) {
            SetCheckById(kComparePatternBox, 0);
        }
        SetTaskError(kErrNone);
        return 0;
    }
    if (event.id == kCompareStartButton) Start();
    return 0;
}

void CompareDialog::Start() {
    if (owner_) {
        // Saving must come before Close, while the controls holding the options still exist.
        owner_->SaveModalChildOptions();
        Close();
        return;
    }
    StartRun();
}

void CompareDialog::StartRun() {
    const WindowSerialId id = GetId();
    AutoString first(GetEditTextById(kCompareFirstField));
    AutoString second(GetEditTextById(kCompareSecondField));
    CompareRequest request;
    // A refusal is the id of the text to show. It returns before the dialog is minimized or the
    // task's activity changed, so there is nothing to restore.
    const int refusal = PrepareCompareRequest(first, second, BoxFlags(), &request);
    if (refusal != 0) {
        Tell(refusal, RefusalHelp(refusal));
        return;
    }
    request.pathKinds[0] = pathKinds_[0];
    request.pathKinds[1] = pathKinds_[1];

    uint32_t kind = 0;
    int32_t activityOwner = kNoWindow;
    RcString* activity = nullptr;
    // The task's previous activity is kept here and put back after the run, whatever its result.
    GetTaskActivity(&kind, &activityOwner, &activity);
    SetTaskActivity(kTaskOperation, id, NewStringCopy(GetText(kTextActivity)));
    Minimize(1);
    AutoString title(RcString{});
    title->InitCopy(GetTitle());
    const int result = RunCompareRequest(request, &filter_, this, title, GetIconId());
    SetTaskActivity(TaskKind(kind), activityOwner, activity);
    ReleaseCompareRequest(&request);
    // The activity and the request belong to the task and this call, so they are settled first;
    // everything below needs the window to be alive.
    if (FindWindowBySerial(id) != this) return;
    if (result == 1) {
        Close();
        return;
    }
    // Cancelled, refused or short of memory: back with all its settings.
    SetTaskError(kErrNone);
    Restore();
    NotifyActivated();
}

void OpenCompareDialog(const CommandOperands& operands) {
    AutoString title(RcString{});
    title->InitCopy(operands.title);
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    if (operands.owner) {
        // The dialog gets this wait's lock and releases it in its destructor, which is what lets
        // Wait return.
        DialogWait wait;
        auto* dialog = new CompareDialog(operands, title, wait.GetLock());
        dialog->Restore();
        wait.Wait(dialog, NewStringCopy(GetText(kTextPropertiesActivity)), operands.owner);
        return;
    }
    auto* dialog = new CompareDialog(operands, title, nullptr);
    const WindowSerialId id = dialog->GetId();
    dialog->FinishConstruction();
    // The lock holds the window while PresetOperands may browse; it is undone below only if the
    // serial id still finds the dialog.
    if (LockWindowBySerial(id) != dialog) return;
    dialog->PresetOperands(operands.path, operands.mode);
    SetTaskError(kErrNone);
    if (FindWindowBySerial(id) == dialog) UnlockWindowBySerial(id);
}

void InstallCompareDialog() { g_CommandTargets.compareDialog = OpenCompareDialog; }
