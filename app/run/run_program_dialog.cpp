/*
 * Shows a form of a program, a directory and four parameter rows, and either starts the program
 * through the shell or, when it has an owner window, edits stored options. Ticked rows are filled
 * from a list of operands: FillFromNextOperand puts one operand into them, RunProgramOnce reads
 * the rows back and starts the program, and RunForOperands repeats the two while the for-all box
 * is ticked. itemRow_ marks the rows whose text came from an item. The window can be gone after a
 * question or a start, so the run code keeps its serial id in a local and looks it up before going
 * on.
 */
#include "app/run/run_program_dialog.h"

#include <windows.h>

#include <algorithm>

#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "app/programs/command_path_text.h"
#include "app/programs/program_lookup.h"
#include "app/programs/path_checks.h"
#include "app/programs/shell_start.h"
#include "app/run/program_line.h"
#include "app/startup/platform_binding.h"
#include "app/startup/program_paths.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/containers/archive_driver_bridge.h"
#include "fs/drives/drive_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/startup/label_widths.h"
#include "ui/window/window_list.h"
#include "windows/items/item_commands.h"

namespace {

constexpr uint32_t kRunDialogStyle = kStyleHelpItem | kStyleCreatedHidden | kStyleNoMinimizeBox;
constexpr int32_t kRunDialogHelpContext = static_cast<int32_t>(0xBDC6FD6Eu);
constexpr int32_t kOptionBoxHelpContext = static_cast<int32_t>(0xD5CB14BBu);
constexpr int32_t kInvalidDirectoryHelpContext = static_cast<int32_t>(0xE4EB7190u);
constexpr int32_t kProgramRowHelp = static_cast<int32_t>(0xDD8E177Au);
constexpr int32_t kDirectoryRowHelp = static_cast<int32_t>(0xD6DFE8DFu);
constexpr int32_t kParameterRowHelp = static_cast<int32_t>(0xB1D08450u);
// Indexed by row; the four parameter rows share one context.
constexpr int32_t kRowHelpContexts[kRunRowCount] = {kProgramRowHelp,   kDirectoryRowHelp, kParameterRowHelp,
                                                    kParameterRowHelp, kParameterRowHelp, kParameterRowHelp};
// The path kinds of the rows' browse buttons: a program, a directory, any file.
constexpr int32_t kProgramBrowseKind = -9015;
constexpr int32_t kDirectoryBrowseKind = -9037;
constexpr int32_t kParameterBrowseKind = -9040;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextNumberSeparator = 18;
constexpr int kTextQuote = 20;
constexpr int kTextBlank = 23;
constexpr int kTextFlagsKey = 60;
constexpr int kTextProgramKey = 77;
constexpr int kTextDirectoryKey = 84;
constexpr int kTextDirectoryLabel = 133;
constexpr int kTextAllFiles = 197;
constexpr int kTextFlagSet = 459;
constexpr int kTextFlagClear = 570;
constexpr int kTextParametersLabel = 610;
constexpr int kTextOpenCount = 653;
constexpr int kTextCloseCount = 654;
constexpr int kTextProgramFilter95 = 1010;
constexpr int kTextProgramFilterNt = 1011;
constexpr int kTextProgramLabel = 1012;
constexpr int kTextRowBoxTip = 1013;
constexpr int kTextMinimisedBox = 1014;
constexpr int kTextMaximisedBox = 1015;
constexpr int kTextForAllBox = 1016;
constexpr int kTextRunButton = 1017;
constexpr int kTextTickedRowsNote = 1018;
constexpr int kTextNoUsableItems = 1019;
constexpr int kTextDefaultFlags = 1020;
// The keys of the four parameter rows must stay consecutive, 1021 to 1024: loading and saving
// reach them by adding 0 to 3.
constexpr int kTextFirstParameterKey = 1021;
constexpr int kTextVerbKey = 1025;
constexpr int kTextForAllQuestion = 1026;
constexpr int kTextForAllQuestionEnd = 1027;
constexpr int kTextInvalidDirectory = 1029;
constexpr int kTextInvalidProgram = 1030;

// The flags value: one character for each row box, then boxes 13 to 15.
constexpr int32_t kOptionBoxIds[] = {kRunMinimisedBox, kRunMaximisedBox, kRunForAllBox};
constexpr int32_t kOptionBoxCount = 3;
// Six rows and three option boxes make 9 characters; LoadOptions turns down a text of any other
// length.
constexpr int32_t kFlagCount = kRunRowCount + kOptionBoxCount;
constexpr char kFlagSetCharacter = 'T';
// Has to match the bit RowBoxBits gives row 1. Start compares the whole mask with it, so the
// directory row must be the only one ticked.
constexpr int32_t kDirectoryRowBit = 1 << 1;
constexpr int32_t kParameterRowCount = 4;
constexpr int32_t kFirstParameterRow = 2;
constexpr int32_t kProgramRow = 0;
constexpr int32_t kDirectoryRow = 1;
// A drive's container part, "X:".
constexpr int32_t kDriveContainerLength = 2;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kTop = 2;
constexpr int32_t kMargin = 4;
constexpr int32_t kFieldWidthChars = 25;
constexpr int32_t kBoxColumnWidth = kCheckBoxSize + 4;
// The label group of the directory and parameter labels.
constexpr int32_t kRunLabelGroup = 112;

int32_t RowHeight() { return g_FontMetrics.controlHeight; }
// Rows 0 and 1 stand 2 and 6 pixels down; each parameter row 2 pixels
// further apart than the one before.
int32_t RowTop(int32_t row) {
    if (row == kProgramRow) return kTop;
    if (row == kDirectoryRow) return RowHeight() + 6;
    // With a row height of 20 the parameter rows stand at 50, 72, 94 and 116, a steady 22 apart.
    return row * RowHeight() + 10 + 2 * (row - kFirstParameterRow);
}
int32_t LabelColumn() {
    // The group width covers the directory and parameter labels, so the program label is measured
    // separately and the wider one counts.
    const int32_t widest = std::max(g_LabelWidths[kRunLabelGroup], TextWidth(GetText(kTextProgramLabel)));
    return widest + 2 * kMargin;
}
// From here down each position is built on the one above it: note, option boxes, buttons, window
// height. A change to the row spacing therefore moves the whole lower half. The constructor calls
// the size functions before its base class exists, so they must not depend on members of the
// dialog.
int32_t NoteTop() { return RowTop(kRunRowCount - 1) + RowHeight() + 6; }
int32_t FirstOptionTop() { return NoteTop() + g_FontMetrics.lineHeight + 6; }
int32_t ButtonTop() { return FirstOptionTop() + kOptionBoxCount * CheckBoxRowHeight() + 6; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }
int32_t DialogWidth() {
    // The same parts that AddControls subtracts again to get the field width. When one of the
    // other two widths wins, the fields take up the difference.
    const int32_t fitted = kFieldWidthChars * g_FontMetrics.widestLowerChar + LabelColumn() + kBoxColumnWidth + 4;
    const int32_t buttons = 2 * CurrentBoxMetrics().standardButtonWidth + 3 * kMargin;
    return std::max({fitted, g_ConfirmBoxMinWidth, buttons});
}

bool EndsWith(const RcString& text, char character) {
    return text.GetLength() > 0 && text.CStr()[text.GetLength() - 1] == character;
}

RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

// True for "C:" but not for "C:\", which has three characters.
bool IsBareDrive(const RcString& path) { return path.GetLength() == kDriveContainerLength && EndsWith(path, ':'); }

// A program the shell can be given: a path on a drive (a bare drive is
// allowed its colon), or a plain name it finds itself.
bool IsStartableProgram(const RcString& program) {
    if (IsValidCompositePath(program)) {
        // The search starts behind the drive's own colon. "C:\a.exe" has no other and passes;
        // "C:\a.zip:b.exe" has one at index 8 and is refused, since it still names something
        // inside a container and not a local copy.
        const int32_t secondColon = program.Find(kDriveContainerLength, ':');
        return secondColon < 0;
    }
    return IsValidNameString(program);
}

int32_t ShowCommandOf(bool minimised, bool maximised) {
    // Minimised is tested first and wins if both boxes are ticked, which loaded flags can bring
    // about.
    if (minimised) return SW_SHOWMINNOACTIVE;
    return maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

}  // namespace

// A null owner means a dialog that runs programs, any other an options editor. The order of the
// body matters: DrawLabels finds the accelerator that AddControls gives to the program field,
// pathKinds_ is filled before the fields receive pointers into it, and the options come last
// because loading them writes to the controls.
RunProgramDialog::RunProgramDialog(const RcString& section, WindowBase* owner, const RcString& title, int32_t iconId,
                                   TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), nullptr, kRunDialogStyle, iconId,
                 kRunDialogHelpContext, -1),
      operands_(nullptr),
      current_(0),
      owner_(owner),
      creatorLock_(creatorLock),
      programAccelerator_(0) {
    // The blank at the end separates the title from the operand count that FillFromNextOperand
    // appends.
    baseTitle_ = ConcatStr(title, GetText(kTextBlank));
    verb_.InitCopy(SharedEmptyText());
    SetTitle(baseTitle_, baseTitle_);
    SetCommandKind(kCommandExecute);
    for (int32_t row = 0; row < kRunRowCount; ++row) itemRow_[row] = false;
    pathKinds_[kProgramRow] = kProgramBrowseKind;
    pathKinds_[kDirectoryRow] = kDirectoryBrowseKind;
    for (int32_t row = kFirstParameterRow; row < kRunRowCount; ++row) pathKinds_[row] = kParameterBrowseKind;
    if (owner) SetModalOwner(owner);
    DrawLabels();
    AddControls();
    LoadOptionsFromSection(section);
}

// Passes neither owner nor lock, as nobody waits for this dialog. The window is created hidden;
// the caller goes on with Start, which decides whether it is shown.
RunProgramDialog* RunProgramDialog::NewForCommand(const RcString& section, const RcString& title, int32_t iconId) {
    auto* dialog = new RunProgramDialog(section, nullptr, title, iconId, nullptr);
    dialog->FinishConstruction();
    return dialog;
}

void RunProgramDialog::EditOptions(const RcString& section, WindowBase* owner, const RcString& title,
                                   int32_t iconId) {
    DialogWait wait;
    // The dialog holds the wait's lock until its destructor hands it back. It is not deleted here:
    // Close does that.
    auto* dialog = new RunProgramDialog(section, owner, title, iconId, wait.GetLock());
    dialog->Restore();
    wait.Wait(dialog, NewStringCopy(GetText(kTextPropertiesActivity)), owner);
}

RunProgramDialog::~RunProgramDialog() {
    DeleteLineListIfAny(operands_);
    operands_ = nullptr;
    baseTitle_.Release();
    verb_.Release();
    ReleaseModalOwner();
    // The lock is handed back last, when the strings, the operand list and the modal owner have
    // been let go, so that a waiting caller does not go on while this cleanup is still under way.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void RunProgramDialog::DrawLabels() {
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    // Centres a text line in its row: a row of 22 pixels and a line of 16 give an offset of 3.
    const int32_t textOffset = (RowHeight() - g_FontMetrics.lineHeight) / 2;
    // The program label's letter (Alt with it) takes the focus to the program row.
    RcString programLabel;
    int32_t accelPosition = -1;
    uint8_t accelKey = 0;
    SplitAccelerator(GetText(kTextProgramLabel), &programLabel, &accelPosition, &accelKey);
    DrawText(kMargin, RowTop(kProgramRow) + textOffset, programLabel, accelPosition, kPaneWindow);
    programLabel.Release();
    programAccelerator_ = static_cast<char>(accelKey);
    DrawText(kMargin, RowTop(kDirectoryRow) + textOffset, GetText(kTextDirectoryLabel), -1, kPaneWindow);
    // One label serves all four parameter rows and stands beside the first.
    DrawText(kMargin, RowTop(kFirstParameterRow) + textOffset, GetText(kTextParametersLabel), -1, kPaneWindow);
    DrawText(kMargin, NoteTop(), GetText(kTextTickedRowsNote), -1, kPaneWindow);
}

void RunProgramDialog::AddControls() {
    const int32_t width = DialogWidth();
    const int32_t fieldX = LabelColumn();
    const int32_t fieldWidth = width - fieldX - kBoxColumnWidth - 4;
    const RcString& programFilter = GetText(g_Platform.windows95 ? kTextProgramFilter95 : kTextProgramFilterNt);
    const EditBrowseTexts browseTexts[] = {
        {BrowseTitle{&GetText(kTextProgramLabel)}, BrowseFilter{&programFilter}},
        {BrowseTitle{&GetText(kTextDirectoryLabel)}, BrowseFilter{&GetText(kTextAllFiles)}},
        {BrowseTitle{&GetText(kTextParametersLabel)}, BrowseFilter{&GetText(kTextAllFiles)}},
    };
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        // Rows 2 to 5 all take the third entry, because the index stops at kFirstParameterRow.
        const EditBrowseTexts& browse = browseTexts[std::min(row, kFirstParameterRow)];
        const int32_t field = RunRowField(row);
        auto* edit = new EditField(fieldX, RowTop(row), fieldWidth, RowHeight(), this, field, SharedEmptyText(),
                                   kRowHelpContexts[row], kEnterToWindow, &pathKinds_[row], &browse, false);
        if (row == kProgramRow) edit->SetAccelerator(programAccelerator_);
        // The field's id is also given as the drop target, which is how OnDrop finds the row.
        AddControlDropArea(field, kDropFile | kDropDirectory, field);
        const int32_t boxY = RowTop(row) + (RowHeight() - kCheckBoxSize) / 2;
        new CheckBox(CheckBoxSetup{width - kBoxColumnWidth, boxY, this, RunRowBox(row), false, nullptr,
                                   kRowHelpContexts[row]});
        AddControlToolTip(static_cast<uintptr_t>(RunRowBox(row)), GetText(kTextRowBoxTip), RunRowBox(row),
                          kPaneWindow);
    }
    const int optionTexts[] = {kTextMinimisedBox, kTextMaximisedBox, kTextForAllBox};
    for (int32_t i = 0; i < kOptionBoxCount; ++i) {
        new CheckBox(CheckBoxSetup{kMargin, FirstOptionTop() + i * CheckBoxRowHeight(), this, kOptionBoxIds[i], false,
                                   &GetText(optionTexts[i]), kOptionBoxHelpContext});
    }
    const int32_t buttonWidth = CurrentBoxMetrics().standardButtonWidth;
    const bool editing = owner_ != nullptr;
    // Both modes use the same button id; OnEvent looks at owner_ to choose between saving and
    // running.
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kRunButton,
                   GetText(editing ? kTextOk : kTextRunButton), kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this, kRunCancelButton,
                   GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    if (editing) SetDefaultButton(kRunButton);
    FocusControlById(kRunProgramField);
}

// Fills the controls from a config section, or from the default flags and empty texts when the
// section name is empty. Returns 0 and leaves the controls alone if the flags have the wrong
// length. With configLocked set, the caller's config lock is released here on both ways out, so
// the caller must not release it again.
int RunProgramDialog::LoadOptions(const RcString& section, int configLocked) {
    AutoString flags(section.IsEmpty() ? CopyOf(GetText(kTextDefaultFlags))
                                       : ReadConfigString(section, GetText(kTextFlagsKey)));
    // An error left by the read is dropped; the length test below decides whether the value is
    // usable.
    SetTaskError(kErrNone);
    if (flags->GetLength() != kFlagCount) {
        if (configLocked) UnlockConfig();
        return 0;
    }
    RcString fields[kRunRowCount];
    const int keys[kRunRowCount] = {kTextProgramKey, kTextDirectoryKey, kTextFirstParameterKey,
                                    kTextFirstParameterKey + 1, kTextFirstParameterKey + 2,
                                    kTextFirstParameterKey + 3};
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        fields[row] = section.IsEmpty() ? CopyOf(SharedEmptyText()) : ReadConfigString(section, GetText(keys[row]));
    }
    AutoString verb(section.IsEmpty() ? CopyOf(SharedEmptyText()) : ReadConfigString(section, GetText(kTextVerbKey)));
    SetTaskError(kErrNone);
    // All values have been read by now, so the lock need not be held while the controls change.
    if (configLocked) UnlockConfig();
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        // The character's index is the row, and the option boxes follow at 6 to 8. "T-------T"
        // ticks the program row's box and the for-all box; a character other than T clears its
        // box.
        SetCheckById(RunRowBox(row), flags->CStr()[row] == kFlagSetCharacter);
        SetEditTextById(RunRowField(row), fields[row]);
        // Stored text counts as typed, so RowText expands environment variables in it.
        itemRow_[row] = false;
        // These are plain RcStrings, which are released by hand, unlike an AutoString.
        fields[row].Release();
    }
    for (int32_t i = 0; i < kOptionBoxCount; ++i)
        SetCheckById(kOptionBoxIds[i], flags->CStr()[kRunRowCount + i] == kFlagSetCharacter);
    // The verb has no control in the dialog; it is kept for RunProgramOnce to pass to the shell.
    verb_.Assign(verb);
    return 1;
}

// Writes the flags in the order LoadOptions reads them, rows first and option boxes after. Both
// flag texts must be one character long, or the saved value would miss the length that loading
// asks for.
void RunProgramDialog::SaveOptions(const RcString& section) {
    AutoString flags;
    for (int32_t row = 0; row < kRunRowCount; ++row)
        AppendStr(flags.Get(), GetText(IsChecked(RunRowBox(row)) ? kTextFlagSet : kTextFlagClear));
    for (int32_t id : kOptionBoxIds) AppendStr(flags.Get(), GetText(IsChecked(id) ? kTextFlagSet : kTextFlagClear));
    WriteConfigString(section, GetText(kTextFlagsKey), flags);
    const int keys[kRunRowCount] = {kTextProgramKey, kTextDirectoryKey, kTextFirstParameterKey,
                                    kTextFirstParameterKey + 1, kTextFirstParameterKey + 2,
                                    kTextFirstParameterKey + 3};
    // Empty rows are written as well; if they were skipped, a cleared field would leave its
    // earlier text in the section.
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        AutoString text(GetEditTextById(RunRowField(row)));
        WriteConfigString(section, GetText(keys[row]), text);
    }
}

// Gives row n the bit 1 << n: with the program row and the first parameter row ticked the result
// is 1 + 4 = 5.
uint32_t RunProgramDialog::RowBoxBits() const {
    uint32_t bits = 0;
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        if (IsChecked(RunRowBox(row))) bits |= 1u << row;
    }
    return bits;
}

int32_t RunProgramDialog::OperandCount() const { return operands_ ? operands_->Count() : 0; }

void RunProgramDialog::ShowDialog() {
    Restore();
    BringForward(false);
}

void RunProgramDialog::Close() {
    // Callers return soon after Close without using members again, as the window may be gone. The
    // error is set after the deletion so that nothing done there replaces it.
    Delete(1);
    SetTaskError(kErrCancelled);
}

void RunProgramDialog::Start(const RcString& operandText, int32_t mode) {
    const bool withItems = !operandText.IsEmpty();
    CountedList* operands = nullptr;
    if (withItems) {
        // When the directory row alone is ticked, an operand can serve only as a directory, so the
        // text is read as one whatever mode the command gave.
        const int32_t source = RowBoxBits() == kDirectoryRowBit ? kPathIsDirectory : mode;
        // The backslash option matters later: FillFromNextOperand tells a directory from a file by
        // the backslash at its end.
        operands = BuildOperandList(operandText, source, source != kPathIsFile, kOperandsAddBackslash);
    }
    StartWithOperands(operands, withItems);
}

// Takes over the operand list, which may be null, and deletes it even when the window cannot be
// locked. withItems separates a selection that yielded nothing usable from a start without a
// selection, since both arrive with a null list.
void RunProgramDialog::StartWithOperands(CountedList* operands, bool withItems) {
    // The id is kept in a local because the run below may close the window, and the lock must
    // still be released by it. Each return after a successful lock has to unlock first.
    const WindowSerialId id = GetId();
    if (LockWindowBySerial(id) != this) {
        DeleteLineListIfAny(operands);
        return;
    }
    DeleteLineListIfAny(operands_);
    operands_ = operands;
    if (withItems && !operands_) {
        const BoxPlace place = OverDialog(kNoHelpContext);
        ShowMessage1(GetText(kTextNoUsableItems), GetText(kTextOk), place);
        // The user can still fill in the rows by hand.
        ShowDialog();
        UnlockWindowBySerial(id);
        return;
    }
    if (operands_) {
        // Takes the first operand, so current_ is already 1 when RunForOperands works out how many
        // remain.
        FillFromNextOperand();
        AutoString program(GetEditTextById(kRunProgramField));
        if (!program->IsEmpty()) FocusControlById(kRunButton);
    }
    // Read again because this part also runs without operands. An empty program row opens the
    // dialog and its file browser, a program without the for-all box just opens the dialog, and
    // with that box ticked the run begins without showing it first.
    AutoString program(GetEditTextById(kRunProgramField));
    if (program->IsEmpty()) {
        ShowDialog();
        BrowseEditById(kRunProgramField);
    } else if (!IsChecked(kRunForAllBox)) {
        ShowDialog();
    } else {
        RunForOperands();
    }
    // Clears what the steps above left behind, such as the cancelled error from Close.
    SetTaskError(kErrNone);
    UnlockWindowBySerial(id);
}

// Puts the operand at current_ into the ticked rows and moves on by one; does nothing when the
// list is used up or missing.
void RunProgramDialog::FillFromNextOperand() {
    const int32_t count = OperandCount();
    if (current_ >= count) return;
    if (count > 1) {
        AutoString title(ConcatStr(baseTitle_, GetText(kTextOpenCount)));
        // current_ counts from zero: at 2 of 5 operands the title shows 3 and 5.
        AppendDecimal(title.Get(), current_ + 1);
        AppendStr(title.Get(), GetText(kTextNumberSeparator));
        AppendDecimal(title.Get(), count);
        AppendStr(title.Get(), GetText(kTextCloseCount));
        SetTitle(title, title);
    }
    const RcString& operand = *static_cast<const RcString*>(operands_->GetAt(current_));
    AutoString path(CopyOf(operand));
    AutoString directory;
    // "D:\Work\" gives "D:\Work" both as path and as directory, while "D:\Work\a.txt" keeps its
    // name as path and gives its directory part. The root "C:\" becomes the bare "C:", for which
    // RunProgramOnce puts the backslash back.
    if (EndsWith(path, '\\')) {
        path.Reset(operand.Mid(0, operand.GetLength() - 1));
        directory.Reset(CopyOf(path));
    } else {
        directory.Reset(GetDirPart(path));
    }
    for (int32_t row = 0; row < kRunRowCount; ++row) {
        // An unticked row keeps its text from one operand to the next, so a fixed program can be
        // run with changing parameters.
        if (!IsChecked(RunRowBox(row))) continue;
        if (row == kProgramRow) {
            SetEditTextById(RunRowField(row), path);
        } else if (row == kDirectoryRow) {
            SetEditTextById(RunRowField(row), directory);
        } else {
            // Parameter rows are joined into one command line and so need quoting; the program and
            // directory rows hold bare paths.
            SetEditTextById(RunRowField(row), AutoString(QuoteForCommandLine(path)));
        }
        // Marked after the text is set, because OnEvent clears the mark on an edit event.
        itemRow_[row] = true;
    }
    // From now on current_ is the number of operands taken, including the one in the rows.
    ++current_;
}

void RunProgramDialog::OnDrop(DragItem* item) {
    if (item->kind != kDragFile && item->kind != kDragDirectory) return;
    const int32_t field = item->target;
    // Undoes the numbering of two ids to a row: 5 and 6 both give row 2. The comparison with
    // RunRowField then drops an id that is not a field. Id 0 would also come out as row 0, hence
    // the lower bound.
    const int32_t row = (field - 1) / 2;
    if (field < kRunProgramField || row >= kRunRowCount || field != RunRowField(row)) return;
    const RcString& path = *static_cast<const RcString*>(item->data);
    AutoString text;
    // A file dropped on the directory row stands for the directory it lies in.
    if (field == kRunDirectoryField && item->kind == kDragFile) {
        text.Reset(GetDirPart(path));
    } else if (field == kRunProgramField || field == kRunDirectoryField) {
        text.Reset(CopyOf(path));
    } else {
        text.Reset(QuoteForCommandLine(path));
    }
    SetEditTextById(field, text);
    itemRow_[row] = true;
}

int RunProgramDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kRunCancelButton || event.id == kEventCloseRequest) {
        Close();
        return 0;
    }
    if (event.code == kEditEventCode && event.value == kEditEnterPressed) {
        // Enter in a row is the Run (or OK) button. The field posts it
        // before it lets the input loop go: let go here, since a run may ask.
        ReleaseInputLoop();
        OnEvent(ControlEvent{0, 0, kRunButton, 0});
        // Set after the nested call, since a Close in there leaves the cancelled error.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.code == kEditEventCode) {
        const int32_t row = (event.id - 1) / 2;
        // Once edited, the row no longer holds an item's exact path, so RowText expands variables
        // in it again.
        if (row >= 0 && row < kRunRowCount) itemRow_[row] = false;
        return 0;
    }
    // Ticking one box clears the other, while clearing one leaves the other as it is. Both may be
    // off, which gives a normal window.
    if (event.id == kRunMinimisedBox && IsChecked(kRunMinimisedBox)) SetCheckById(kRunMaximisedBox, 0);
    if (event.id == kRunMaximisedBox && IsChecked(kRunMaximisedBox)) SetCheckById(kRunMinimisedBox, 0);
    if (event.id != kRunButton) return 0;
    if (owner_) {
        // The owner saves before Close, while the rows and boxes still hold their values.
        owner_->SaveModalChildOptions();
        Close();
        return 0;
    }
    RunForOperands();
    return 0;
}

BoxPlace RunProgramDialog::OverDialog(int32_t helpContext) {
    return BoxPlace{this, nullptr, nullptr, true, helpContext};
}

bool RunProgramDialog::AskRunForAll(int32_t remaining) {
    AutoString question(ConcatStr(GetText(kTextForAllQuestion), AutoString(DecimalText(remaining))));
    AppendStr(question.Get(), GetText(kTextForAllQuestionEnd));
    const BoxPlace place = OverDialog(kNoHelpContext);
    // Yes is the first button and gives 1; any other answer counts as no.
    return ShowMessage2(question, GetText(kTextYes), GetText(kTextNo), place) == 1;
}

void RunProgramDialog::RunForOperands() {
    const WindowSerialId id = GetId();
    // The operand in the rows has been counted in current_ but not yet run, hence the + 1: with 5
    // operands and current_ at 3, one is in the rows and two wait, so 3 remain. Without a list
    // there is one run.
    const int32_t remaining = operands_ ? OperandCount() - current_ + 1 : 1;
    if (IsChecked(kRunForAllBox) && remaining > kRunItemsWithoutQuestion) {
        const bool agreed = AskRunForAll(remaining);
        // Compares pointers without touching a member, because the window may have been closed
        // while the question was open.
        if (FindWindowBySerial(id) != this) return;
        if (!agreed) {
            Close();
            return;
        }
    }
    for (;;) {
        // A run that fails ends the series and leaves the remaining operands unused; the dialog,
        // if it still exists, keeps the failed one in its rows for correction.
        if (!RunProgramOnce()) return;
        if (FindWindowBySerial(id) != this) return;
        if (!operands_ || current_ >= OperandCount()) break;
        FillFromNextOperand();
        // Without the for-all box the next operand is only laid out in the rows; the user starts
        // it with the Run button.
        if (!IsChecked(kRunForAllBox)) return;
        Minimize(1);
    }
    Close();
}

RcString RunProgramDialog::RowText(int32_t row) const {
    AutoString text(GetEditTextById(RunRowField(row)));
    // A path from an item is handed over as it is named: "%TEMP%.log" is a
    // file of that name, not a path in the temporary directory.
    if (itemRow_[row]) return text.Detach();
    return ExpandEnvironmentText(text);
}

// Returns false only for a typed directory that is not a valid path, after telling the user. True
// with directory still empty means that the program starts without one, so the caller must pass in
// an empty string.
bool RunProgramDialog::ChooseDirectory(const RcString& fullPath, RcString* directory) {
    AutoString typed(RowText(kDirectoryRow));
    TrimBlanks(typed.Get());
    if (typed->IsEmpty()) {
        // With neither a typed directory nor a found program there is nothing to derive one from.
        if (fullPath.IsEmpty()) return true;
        AutoString programDirectory(GetDirPart(fullPath));
        // An empty row means the program's own directory. A path from the archive driver comes
        // first, then the directory itself if it is on a plain drive; in other cases none is set.
        AutoString served(GetArchiveDriverPath(programDirectory));
        if (!served->IsEmpty()) {
            directory->Assign(served);
        } else if (IsOnPlainDrive(programDirectory)) {
            directory->Assign(programDirectory);
        }
        return true;
    }
    AutoString normal(NormalizePath(typed, kNormalizeThroughContainers, this));
    // The error from normalising is dropped because the validity test below decides and shows its
    // own message.
    SetTaskError(kErrNone);
    if (!IsValidCompositePath(normal)) {
        const BoxPlace place = OverDialog(kInvalidDirectoryHelpContext);
        ShowMessage1(GetText(kTextInvalidDirectory), GetText(kTextOk), place);
        return false;
    }
    AutoString served(GetArchiveDriverPath(normal));
    if (!served->IsEmpty()) {
        directory->Assign(served);
    } else if (!IsOnPlainDrive(normal)) {
        // A directory inside an archive cannot be a process's directory:
        // the program runs in the temporary directory, or without one where
        // the local copies lie.
        directory->Assign(TempDirectory.IsEmpty() ? GetTempDirectoryPath() : TempDirectory);
    } else {
        directory->Assign(normal);
    }
    return true;
}

// Joins the parameter rows, in order, into one line with a single blank between them. Empty rows
// are skipped, so they leave no double blanks.
RcString RunProgramDialog::ParameterText(bool win32) const {
    AutoString parameters;
    for (int32_t i = 0; i < kParameterRowCount; ++i) {
        AutoString line(RowText(kFirstParameterRow + i));
        TrimBlanks(line.Get());
        if (line->IsEmpty()) continue;
        // Only the first token of a row is looked at as a file: if it lies in an archive, its
        // local copy takes its place, and the text behind it stays as typed.
        line.Reset(ResolveProgramLine(line, true));
        // Shortening follows resolving, so a 16-bit program gets the short form of the local copy
        // and not of the path inside the archive.
        if (!win32) line.Reset(ShortenFirstToken(line));
        if (!parameters->IsEmpty()) AppendStr(parameters.Get(), GetText(kTextBlank));
        AppendStr(parameters.Get(), line);
    }
    return parameters.Detach();
}

// Starts the program once with what the rows hold now. Returns true only if the shell started it;
// on false the callers stop.
bool RunProgramDialog::RunProgramOnce() {
    const WindowSerialId id = GetId();
    AutoString line(RowText(kProgramRow));
    TrimBlanks(line.Get());
    // The whole row is the program, as parameters have rows of their own, so a path with blanks
    // needs no quotes here.
    AutoString program(ResolveProgramLine(line, false));
    if (!IsStartableProgram(program)) {
        const BoxPlace place = OverDialog(kNoHelpContext);
        ShowMessage1(GetText(kTextInvalidProgram), GetText(kTextOk), place);
        return false;
    }
    AutoString fullPath(FindProgramPath(program));
    AutoString directory;
    if (!ChooseDirectory(fullPath, &directory.Get())) return false;
    // Has to be known before the parameters are built, since it decides their form. A program that
    // was not found by path is judged by its name.
    const bool win32 = IsWin32Program(fullPath->IsEmpty() ? program : fullPath);
    AutoString parameters(ParameterText(win32));
    const bool setDirectory = !directory->IsEmpty();
    // Changes the directory of this whole process, not just the one passed to the shell, which is
    // why it is set back after the start.
    if (setDirectory) SetCurrentDirectoryTo(directory);
    // The shell takes a bare drive for that drive's current directory.
    AutoString shellDirectory(IsBareDrive(directory) ? ConcatStrCStr(directory, "\\") : CopyOf(directory));
    // The structure holds bare pointers into verb_ and the local strings, so these must stay alive
    // and unchanged until StartWithShell returns.
    ShellStart start = {};
    start.verb = verb_.CStr();
    start.file = program.CStr();
    start.parameters = parameters.CStr();
    // Null, not an empty text, when no directory was chosen.
    start.directory = setDirectory ? shellDirectory.CStr() : nullptr;
    start.showCommand = ShowCommandOf(IsChecked(kRunMinimisedBox), IsChecked(kRunMaximisedBox));
    StartWithShell(start, this);
    // A directory that stays the process's own could be neither removed nor
    // renamed while Velwin runs: the program directory is taken back.
    if (setDirectory) SetCurrentDirectoryTo(ProgramDirectory);
    // Gives up this side's handle; the started program runs on.
    if (start.process) CloseHandle(start.process);
    if (start.started) return true;
    // In a for-all run the dialog may be hidden or minimised, so it is brought up for the user to
    // correct the rows, provided it survived the start.
    if (FindWindowBySerial(id) == this) ShowDialog();
    return false;
}

void OpenRunProgramDialog(const CommandOperands& operands) {
    // The Command's name with its accelerator mark taken out.
    AutoString title(CopyOf(operands.title));
    // The mark is first turned into an ampersand, because the next call removes ampersands only.
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    // A command with an owner wants its options edited and starts nothing; its path and mode are
    // not used.
    if (operands.owner) {
        RunProgramDialog::EditOptions(operands.section, operands.owner, title, operands.iconId);
        return;
    }
    // The dialog is not deleted here: it may stay open after Start returns, and it goes away
    // through Close.
    RunProgramDialog* dialog = RunProgramDialog::NewForCommand(operands.section, title, operands.iconId);
    dialog->Start(operands.path, operands.mode);
}
