/*
 * Builds a dialog with one path field and turns the typed path into a new directory. Both the
 * create button and Enter in the field lead to CreateFromField, which resolves the text into a
 * file system and an inner path and hands both to CreateEntry. The window closes itself after
 * success and stays open when the entry exists or the creation fails, so the user can try another
 * name. Because message boxes can run in between, the window is looked up again by its serial id
 * before it is deleted.
 */
#include "operations/create_directory/create_directory_dialog.h"

#include <algorithm>

#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/path_normalizer.h"
#include "operations/create_directory/directory_path_maker.h"
#include "operations/frame/operation_run.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

namespace {

constexpr uint32_t kDialogStyle = kStyleHelpItem | kStyleNoMinimizeBox;
constexpr int32_t kDialogHelpContext = static_cast<int32_t>(0xB06886A5u);
constexpr int32_t kInvalidPathHelpContext = static_cast<int32_t>(0xE4EB7190u);
constexpr uint32_t kNormalizeFlags = kNormalizeAskContainers | kNormalizeAskShortAlias;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextBackslash = 9;
constexpr int kTextBlankLine = 266;
constexpr int kTextPathLabel = 369;
constexpr int kTextCreateButton = 370;
constexpr int kTextFileThere = 371;
constexpr int kTextDirectoryThere = 372;
constexpr int kTextChooseAnother = 373;
constexpr int kTextInvalidPath = 375;
constexpr int kTextActivity = 376;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int32_t kMargin = 4;
constexpr int32_t kTop = 4;
constexpr int32_t kFieldWidthChars = 25;
constexpr int32_t kLongInfoLine = 1;

int32_t RowHeight() { return g_FontMetrics.controlHeight; }
int32_t LabelColumn() { return TextWidth(GetText(kTextPathLabel)) + 2 * kMargin; }
int32_t ButtonTop() { return kTop + RowHeight() + 8; }
int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }
int32_t DialogWidth() {
    return std::max(g_ConfirmBoxMinWidth, LabelColumn() + kFieldWidthChars * g_FontMetrics.widestLowerChar + kMargin);
}

// The caller owns the result. An empty path stays empty, because a lone backslash would name a
// root; C:\Work becomes C:\Work\.
RcString FieldTextFor(const RcString& path) {
    RcString text;
    text.InitCopy(path);
    if (!path.IsEmpty()) AppendStr(text, GetText(kTextBackslash));
    return text;
}

}  // namespace

// The sizes come from free functions over the font metrics, so they can be worked out before the
// base window exists. pathKind_ has its value before the field receives its address.
CreateDirectoryDialog::CreateDirectoryDialog(const RcString& path, const RcString& title, int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title, kDialogStyle, iconId,
                 kDialogHelpContext, -1),
      pathKind_(kPathIsDirectory) {
    const int32_t width = DialogWidth();
    const int32_t fieldX = LabelColumn();
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, kTop + (RowHeight() - g_FontMetrics.lineHeight) / 2, GetText(kTextPathLabel), -1, kPaneWindow);
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextPathLabel)}, BrowseFilter{&GetText(kTextPathLabel)}};
    AutoString text(FieldTextFor(path));
    auto* field = new EditField(fieldX, kTop, width - fieldX - kMargin, RowHeight(), this, kCreateDirectoryField,
                                SharedEmptyText(), kDialogHelpContext, kEnterToWindow, &pathKind_, &browse, true);
    field->SetTextWithCaret(text, text->GetLength());
    AddControlDropArea(kCreateDirectoryField, kDropFile | kDropDirectory, kCreateDirectoryField);
    const int32_t buttonWidth = CurrentBoxMetrics().standardButtonWidth;
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kCreateDirectoryButton,
                   GetText(kTextCreateButton), kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this,
                   kCreateDirectoryCancel, GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    FocusControlById(kCreateDirectoryField);
}

CreateDirectoryDialog* CreateDirectoryDialog::New(const RcString& path, const RcString& title, int32_t iconId) {
    auto* dialog = new CreateDirectoryDialog(path, title, iconId);
    dialog->FinishConstruction();
    return dialog;
}

void CreateDirectoryDialog::OnDrop(DragItem* item) { DropIntoEditById(item->target, *item); }

int CreateDirectoryDialog::OnEvent(const ControlEvent& event) {
    // SetTaskError is a free function, so nothing of the window is touched after Delete.
    if (event.id == kCreateDirectoryCancel || event.id == kEventCloseRequest) {
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.code == kEditEventCode && event.value == kEditEnterPressed) {
        // Enter in the field is the create button; the field posts it before
        // it lets the input loop go, and creating may ask.
        ReleaseInputLoop();
        CreateFromField();
        // Replaces whatever CreateFromField left, the cancelled error of a closed window included;
        // the button's path keeps that error.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.code == kEditEventCode) return 0;
    if (event.id == kCreateDirectoryButton) CreateFromField();
    return 0;
}

// Resolves the field, creates the directory and closes on success. The id is read first, while the
// window surely exists, because opening the operand and creating the directory can both show
// boxes.
void CreateDirectoryDialog::CreateFromField() {
    const WindowSerialId id = GetId();
    AutoString normal(RcString{});
    FileSystem* fileSystem = OpenOperandFileSystem(this, kCreateDirectoryField, kNormalizeFlags, kTextInvalidPath,
                                                   kInvalidPathHelpContext, &normal.Get());
    if (!fileSystem) return;
    int created = 0;
    {
        // The block ends the activity before the window can be deleted below.
        OperationActivity activity(id, kTextActivity);
        FileNameString inner;
        inner.Init(AutoString(GetInnerPart(normal)), fileSystem->GetCaseMode());
        // CreateEntry gives the file system's reference back, so it is not released here and not
        // used afterwards.
        created = CreateEntry(fileSystem, inner);
        inner.Release();
    }
    // The lookup compares a pointer and touches no member, so it holds even when the window went
    // away during a box. A result of 0 leaves the window open.
    if (created && FindWindowBySerial(id) == this) {
        Delete(1);
        SetTaskError(kErrCancelled);
    }
}

void CreateDirectoryDialog::ReportExistingEntry(const RcString& fullPath, const DirEntry& entry) {
    AutoString text(ConcatStr(GetText(entry.IsDirectory() ? kTextDirectoryThere : kTextFileThere),
                              AutoString(ShortenPathText(fullPath, GetClientWidth()))));
    AppendStr(text.Get(), GetText(kTextBlankLine));
    AppendStr(text.Get(), AutoString(entry.FormatInfoLine(kLongInfoLine)));
    AppendStr(text.Get(), GetText(kTextChooseAnother));
    const BoxPlace place = {this, nullptr, nullptr, true, kNoHelpContext};
    ShowMessage1(text, GetText(kTextOk), place);
}

// The entry pointer is set for kEntryThere alone and belongs to this method, which deletes it
// after the report. The full path is the root path followed by the inner one, such as C: and
// \Work\New.
int CreateDirectoryDialog::CreateEntry(FileSystem* fileSystem, const FileNameString& path) {
    DirEntry* existing = nullptr;
    const MakeDirectoryResult result = MakeDirectoryPath(fileSystem, path, &existing);
    if (existing) {
        AutoString fullPath(ConcatStr(fileSystem->RootPath(), path));
        ReportExistingEntry(fullPath, *existing);
        delete existing;
    }
    // The reference goes last, after RootPath was needed. Release is called under the lock, with
    // no Unlock after it.
    fileSystem->Lock();
    fileSystem->Release(1);
    return result == MakeDirectoryResult::kMade ? 1 : 0;
}

void OpenCreateDirectoryDialog(const CommandOperands& operands) {
    AutoString title;
    title.Get().InitCopy(operands.title);
    // The order counts: the accelerator mark first becomes an ampersand, and the second call then
    // removes it. Swapped, that ampersand would stay in the title.
    title->AccelMarkToAmpersand();
    title->RemoveAmpersands();
    CreateDirectoryDialog::New(operands.path, title, operands.iconId);
}

void InstallCreateDirectoryDialog() { g_CommandTargets.createDirectoryDialog = OpenCreateDirectoryDialog; }
