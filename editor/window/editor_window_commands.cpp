/*
 * Carries out the editor's commands and actions on the document and then brings the view, status
 * line and menu bar into step. Perform handles key and menu actions and passes commands on to
 * Execute; an edit gives an EditOutcome, which ShowOutcome turns into redrawing, a message and a
 * menu update. Loading, saving, printing and the clipboard move whole sets of lines in or out of
 * the document and share the file name, tab width and option word. A result of 0 tells the caller
 * that the window is gone, so it must not be used further; 1 means it stays.
 */
#include <algorithm>

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "editor/view/editor_text_view.h"
#include "editor/window/editor_dialog_entries.h"
#include "editor/window/editor_file_access.h"
#include "editor/window/editor_line_lists.h"
#include "editor/window/editor_menus.h"
#include "editor/window/editor_window_texts.h"
#include "editor/window/text_editor_window.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/line_list.h"
#include "foundation/system/clipboard.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "foundation/paths/paths.h"

namespace {

constexpr int32_t kPrintLinesKind = 30;
constexpr int32_t kEditLinesKind = 31;
constexpr int32_t kViewFileKind = 29;
constexpr int32_t kViewFileMode = 0;
// The buttons are answered by their position counted from 1, so the order of these arrays must
// agree with kAnswerYes and kAnswerNo.
constexpr int kYesNoCancel[] = {kTextYes, kTextNo, kTextCancelButton};
constexpr int kYesNo[] = {kTextYes, kTextNo};
constexpr int32_t kAnswerYes = 1;
constexpr int32_t kAnswerNo = 2;

// Asks the tab width at the first tab of a load, through the number picker.
class TabWidthPicker : public TabWidthQuestion {
public:
    explicit TabWidthPicker(WindowBase* owner) : owner_(owner) {}
    int32_t AskTabWidth(int32_t proposed) override {
        int32_t value = proposed;
        // If the picker is left without OK, the proposal stands, whatever the picker has put into
        // value.
        if (g_EditorDialogs.numberPicker(owner_, kTabWidthLowest, kTabWidthHighest, &value) != kEditorDialogOk)
            return proposed;
        return value;
    }

private:
    WindowBase* owner_;
};

// True for an empty name and for a bare directory such as "C:\docs\". The empty test comes first
// because the last character would otherwise be read at index -1.
bool NamesNoFile(const RcString& name) {
    return name.IsEmpty() || name.CStr()[name.GetLength() - 1] == '\\';
}

// Hands the list to the new command; callers must not delete it afterwards, unlike a list written
// to the clipboard.
void StartLinesCommand(int32_t kind, CountedList* lines) {
    StartCommand(Command::NewWithLines(kind, lines));
}

bool IsWordCharacter(uint8_t c) { return !IsWordSeparator(c); }

}  // namespace

// Commands that break out of the switch leave their result in outcome, which is shown once at the
// end. Those that return directly do their own display, and most report 1 even when the user
// cancelled or the operation failed, since the window still exists.
int TextEditorWindow::Execute(EditorCommand command) {
    EditOutcome outcome = {nullptr, RedrawScope::kNothing, 0, 0};
    switch (command) {
    // The empty path makes OpenFile show its dialog. Loading a file with a NUL byte can end with
    // this window deleted in favour of the viewer, so the handle decides the result.
    case EditorCommand::kOpenFile: OpenFile(SharedEmptyText()); return GetHandle() ? 1 : 0;
    case EditorCommand::kSaveAs: Save(true); return 1;
    case EditorCommand::kSave: Save(false); return 1;
    case EditorCommand::kClose: return Close();
    case EditorCommand::kMarkBlockStart: outcome = document_.MarkBlockStart(); break;
    case EditorCommand::kMarkBlockEnd: outcome = document_.MarkBlockEnd(); break;
    case EditorCommand::kReadFile: ReadFileIntoDocument(); return 1;
    case EditorCommand::kWriteBlock: WriteBlock(); return 1;
    case EditorCommand::kDeleteBlock: outcome = document_.DeleteBlock(); break;
    case EditorCommand::kMoveBlock: outcome = document_.MoveBlock(); break;
    case EditorCommand::kCopyBlock: outcome = document_.CopyBlock(); break;
    case EditorCommand::kIndent: outcome = document_.IndentBlock(); break;
    case EditorCommand::kUnindent: outcome = document_.UnindentBlock(); break;
    case EditorCommand::kTab: outcome = document_.InsertTab(); break;
    case EditorCommand::kDeleteLine: outcome = document_.DeleteLine(); break;
    case EditorCommand::kFindAgain: FindNext(false); return 1;
    case EditorCommand::kFind: FindNext(true); return 1;
    case EditorCommand::kReplace: FindNext(true, true); return 1;
    case EditorCommand::kPrint: PrintLines(false); return 1;
    case EditorCommand::kPrintBlock: PrintLines(true); return 1;
    case EditorCommand::kNew: NewDocument(); return 1;
    case EditorCommand::kUndo: outcome = document_.Undo(); break;
    case EditorCommand::kRedo: outcome = document_.Redo(); break;
    case EditorCommand::kCopy: ToClipboard(false); return 1;
    case EditorCommand::kPaste: FromClipboard(); return 1;
    case EditorCommand::kCut: ToClipboard(true); return 1;
    case EditorCommand::kCharacterSet:
        // Switching the character set changes how the text is shown and not one particular row, so
        // the whole view is redrawn.
        document_.SetAnsi(!document_.IsAnsi());
        outcome.redraw = RedrawScope::kAll;
        break;
    case EditorCommand::kEditBlock: EditBlockInNewWindow(); return 1;
    }
    ShowOutcome(outcome);
    return 1;
}

// Works like Execute: a case that breaks has its outcome shown at the end, while one that returns
// has nothing to show or has updated the display itself.
int TextEditorWindow::Perform(const EditorActionItem& item) {
    EditOutcome outcome = {nullptr, RedrawScope::kNothing, 0, 0};
    // Overwrites outcome at each call, so after repeated moves only the last result remains.
    const auto move = [&](CaretMove m) { outcome = document_.MoveCaret(m, item.extend); };
    switch (item.action) {
    case EditorAction::kNone:
    case EditorAction::kKeyPrefix: return 1;
    case EditorAction::kCommand: return Execute(static_cast<EditorCommand>(item.value));
    case EditorAction::kInsertCharacter: outcome = document_.InsertCharacter(static_cast<uint8_t>(item.value)); break;
    case EditorAction::kBackspace: outcome = document_.Backspace(); break;
    case EditorAction::kDeleteForward: outcome = document_.DeleteForward(); break;
    case EditorAction::kSplitLine: outcome = document_.SplitLine(); break;
    case EditorAction::kMoveCaret: move(static_cast<CaretMove>(item.value)); break;
    case EditorAction::kWordLeft:
    case EditorAction::kWordRight: MoveByWord(item.action == EditorAction::kWordRight, item.extend); return 1;
    case EditorAction::kPageUp:
    case EditorAction::kPageDown: {
        EditorTextView* view = View();
        // A page is one row less than the view shows, and at least one: 25 visible rows move the
        // caret by 24. Without a view it moves by one row.
        const int32_t rows = view ? std::max(view->GetVisibleRows() - 1, 1) : 1;
        for (int32_t i = 0; i < rows; ++i) move(item.action == EditorAction::kPageUp ? CaretMove::kUp : CaretMove::kDown);
        // The repeated moves kept just the last outcome, which can't describe the rows passed on
        // the way, for example while extending a selection.
        outcome.redraw = RedrawScope::kAll;
        break;
    }
    case EditorAction::kUpperCase: outcome = document_.ChangeCase(CaseChange::kUpper); break;
    case EditorAction::kLowerCase: outcome = document_.ChangeCase(CaseChange::kLower); break;
    case EditorAction::kSaveAndClose:
        // A failed or cancelled save keeps the window open, so unsaved text is not lost.
        if (!Save(false)) return 1;
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    case EditorAction::kGoToLine: GoToLine(); return 1;
    case EditorAction::kTabWidth: ChooseTabWidth(); return 1;
    case EditorAction::kPopupMenu: {
        const TextPosition caret = document_.Caret();
        // The command chosen in the popup may close the window, so the handle is tested afterwards
        // instead of returning 1 outright.
        ShowPopup(caret.column, caret.row, true);
        return GetHandle() ? 1 : 0;
    }
    case EditorAction::kSelectAll: outcome = document_.SelectAll(); break;
    // The option toggles leave outcome empty; the ShowOutcome call at the end is still needed,
    // because it rebuilds the menu bar from the changed option word.
    case EditorAction::kToggleBackup: options_ ^= kOptionBackup; break;
    case EditorAction::kToggleContainerBackup: options_ ^= kOptionNoContainerBackup; break;
    case EditorAction::kBackupNameForm:
        // Clears the two name form bits before setting the new form. With the default word 290
        // (0x122) and value 2, clearing gives 0x22 and the result is 0x222, or 546.
        options_ = (options_ & ~kOptionNameFormMask) | (static_cast<uint32_t>(item.value) << kOptionNameFormShift);
        break;
    case EditorAction::kTogglePersistentBlocks:
        options_ ^= kOptionPersistentBlocks;
        ApplyOptionWord();
        break;
    case EditorAction::kStoreOptionsAsDefaults: StoreOptionsAsDefaults(kEditorCommandKind, this); return 1;
    }
    ShowOutcome(outcome);
    return 1;
}

// Moves by single caret steps so that extend works as in plain caret movement. Going right skips
// the rest of the word and then the separators; going left skips separators and then the word,
// stopping at its first character. In "ab cd", with the blank as separator, right from column 0
// and left from column 5 both stop at column 3. At a line's edge it crosses to the neighbouring
// row instead, if there is one.
void TextEditorWindow::MoveByWord(bool right, bool extend) {
    const TextLines& lines = document_.Lines();
    const auto step = [&](CaretMove m) { document_.MoveCaret(m, extend); };
    TextPosition caret = document_.Caret();
    // The caret may stand beyond the text of its row, where there are no bytes to read; a blank
    // stands in for them.
    const auto at = [&](int32_t column) {
        return column < lines.Length(caret.row) ? static_cast<uint8_t>(lines.Bytes(caret.row)[column]) : ' ';
    };
    if (right) {
        // The last row has no successor, so there the else branch runs and both loops end at once,
        // leaving the caret where it is.
        if (caret.column >= lines.Length(caret.row) && caret.row < lines.LastIndex()) {
            step(CaretMove::kDown);
            step(CaretMove::kHome);
        } else {
            while (caret.column < lines.Length(caret.row) && IsWordCharacter(at(caret.column))) {
                step(CaretMove::kRight);
                // caret is a copy, so it must be fetched again after each step; otherwise the loop
                // condition would never change.
                caret = document_.Caret();
            }
            while (caret.column < lines.Length(caret.row) && !IsWordCharacter(at(caret.column))) {
                step(CaretMove::kRight);
                caret = document_.Caret();
            }
        }
    } else if (caret.column == 0 && caret.row > 0) {
        step(CaretMove::kUp);
        step(CaretMove::kEnd);
    } else {
        // Beyond the end of the text there is nothing to skip, so the caret first returns to the
        // end and the word search starts from real characters.
        if (caret.column > lines.Length(caret.row)) {
            step(CaretMove::kEnd);
            caret = document_.Caret();
        }
        while (caret.column > 0 && !IsWordCharacter(at(caret.column - 1))) {
            step(CaretMove::kLeft);
            caret = document_.Caret();
        }
        while (caret.column > 0 && IsWordCharacter(at(caret.column - 1))) {
            step(CaretMove::kLeft);
            caret = document_.Caret();
        }
    }
    // The outcomes of the single steps were dropped, so one full redraw covers them together.
    ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
}

// Redraws as much as the outcome asks for, scrolls the caret into view, then shows the message and
// updates status line and menu bar. Works without a view too, in which case the drawing is left
// out.
void TextEditorWindow::ShowOutcome(const EditOutcome& outcome) {
    EditorTextView* view = View();
    if (view) {
        const int32_t rows = view->GetVisibleRows();
        bool all = outcome.redraw == RedrawScope::kAll;
        // A change of the extent forces a full redraw even if the edit itself touched one row. The
        // first row is read after this call, so the offset below fits the view as it now stands.
        if (view->SetExtent(kEditorColumns, document_.Lines().Count())) all = true;
        const int32_t top = view->GetFirstRow();
        // Converts a document row to a view row: row 120 with first row 100 is view row 20. A
        // negative result lies above the view.
        const int32_t row = outcome.row - top;
        if (all) {
            view->DrawRows(0, rows);
        } else if (outcome.redraw == RedrawScope::kRow && row >= 0 && row <= rows) {
            view->DrawRows(row, row);
        } else if (outcome.redraw == RedrawScope::kFromRow && row <= rows) {
            // A change that began above the view still affects the visible rows, so drawing starts
            // at 0, whereas a single changed row above the view needs no drawing.
            view->DrawRows(std::max(row, 0), rows);
        }
        ScrollCaretIntoView();
    }
    // The message waits until the view is drawn, so the text behind it already shows the result of
    // the edit.
    if (outcome.messageId) EditorMessage(this, outcome.messageId);
    UpdateStatusLine();
    RebuildMenuBar();
}

// Scrolls no further than needed. With 80 columns from column 0, a caret at column 100 gives first
// column 21, so the caret sits at the right edge; with first column 20, a caret at 5 gives 5. Rows
// work the same way. If nothing has to scroll, just the caret is updated.
void TextEditorWindow::ScrollCaretIntoView() {
    EditorTextView* view = View();
    if (!view) return;
    const TextPosition caret = document_.Caret();
    int32_t column = view->GetFirstColumn(), row = view->GetFirstRow();
    const int32_t columns = std::max(view->GetVisibleColumns(), 1), rows = std::max(view->GetVisibleRows(), 1);
    column = std::min(std::max(column, caret.column - columns + 1), caret.column);
    row = std::min(std::max(row, caret.row - rows + 1), caret.row);
    if (column != view->GetFirstColumn() || row != view->GetFirstRow()) {
        view->ScrollTo(column, row, 1);
    } else {
        view->UpdateCaret(true);
    }
}

// Starts the view again at the top left after a load or a new document. The result of SetExtent
// doesn't matter here, because ScrollTo is told to redraw all rows.
void TextEditorWindow::AfterDocumentReplaced() {
    EditorTextView* view = View();
    if (view) {
        view->SetExtent(kEditorColumns, document_.Lines().Count());
        view->ScrollTo(0, 0, kRedrawAllRows);
    }
    UpdateStatusLine();
    UpdateTitle();
    RebuildMenuBar();
}

// Returns whether the caller may discard the document. Yes leads back to the loop test: a
// successful save clears the modified state and ends it, while a failed or cancelled one brings
// the question up again. No gives up the changes, and another answer stops the caller's action.
bool TextEditorWindow::AskToSave() {
    while (document_.Modified()) {
        const int32_t answer = EditorQuestion(this, kTextSaveChanges, kYesNoCancel, 3);
        if (answer == kAnswerYes) {
            Save(false);
        } else if (answer == kAnswerNo) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// Returns 1 if the user keeps the window, otherwise 0 after deleting it.
int TextEditorWindow::Close() {
    if (!AskToSave()) return 1;
    Delete(1);
    SetTaskError(kErrCancelled);
    return 0;
}

// Returns true once the file is written. The dialog works on a copy of the name, and fileName_
// takes it over only after a successful save, so a cancel or an error leaves the document tied to
// its old file.
bool TextEditorWindow::Save(bool withDialog) {
    RcString name;
    name.InitCopy(fileName_);
    AutoString owned(name);
    int32_t tabWidth = tabWidth_;
    if (withDialog || NamesNoFile(owned)) {
        if (g_EditorDialogs.fileName(this, kFileNameDialogSave, kTextSaveCaption, &owned.Get(), &tabWidth) !=
            kEditorDialogOk)
            return false;
        tabWidth_ = std::min(std::max(tabWidth, kTabWidthLowest), kTabWidthHighest);
        if (NamesNoFile(owned)) return false;
    }
    // The last member says whether the target differs from the current file, so the request must
    // be built before fileName_ is reassigned.
    const EditorSaveRequest request = {&document_.Lines(), tabFormat_, tabWidth_, endOfFileMark_, options_,
                                       !owned->Equals(fileName_)};
    const int32_t saved = SaveEditorFile(owned, request);
    if (saved != kSaveDone) {
        // A save the user declined needs no message, but still counts as not saved.
        if (saved != kSaveDeclined) EditorMessage(this, saved);
        return false;
    }
    fileName_.Assign(owned);
    {
        const NoSwitchRegion region;
        document_.MarkSaved();
    }
    UpdateStatusLine();
    UpdateTitle();
    RebuildMenuBar();
    return true;
}

// Keeps the directory of the old file as the proposal for the next save: "C:\docs\a.txt" becomes
// "C:\docs\". Since that names no file, Save will then ask for a name.
void TextEditorWindow::NewDocument() {
    if (!AskToSave()) return;
    const EditOutcome outcome = document_.NewDocument();
    if (outcome.messageId) {
        EditorMessage(this, outcome.messageId);
        return;
    }
    if (!NamesNoFile(fileName_)) {
        AutoString directory(GetDirPart(fileName_));
        fileName_.Assign(directory);
        if (fileName_.IsEmpty() || fileName_.CStr()[fileName_.GetLength() - 1] != '\\')
            AppendStr(fileName_, GetText(kTextBackslash));
    }
    // The format and end mark belonged to the previous file and would otherwise be used when the
    // new text is saved.
    tabFormat_ = kTabFormatNone;
    endOfFileMark_ = false;
    AfterDocumentReplaced();
}

// Opens the given path, or asks for one if it is empty.
void TextEditorWindow::OpenFile(const RcString& path) {
    if (!AskToSave()) return;
    AutoString name(RcString{});
    name->InitCopy(path);
    // A negative width marks a proposal rather than a choice: with width 4, -4 is passed and
    // LoadIntoDocument adopts the width the loader reports. A width from the dialog is positive
    // and stays as chosen.
    int32_t tabWidth = -tabWidth_;
    if (path.IsEmpty()) {
        name->Assign(fileName_);
        tabWidth = tabWidth_;
        if (g_EditorDialogs.fileName(this, kFileNameDialogOpen, kTextOpenCaption, &name.Get(), &tabWidth) !=
            kEditorDialogOk)
            return;
        tabWidth_ = std::min(std::max(tabWidth, kTabWidthLowest), kTabWidthHighest);
        ApplyOptionWord();
    }
    if (name->IsEmpty()) {
        UpdateStatusLine();
        UpdateTitle();
        return;
    }
    // Must precede the load, which takes the name from fileName_.
    fileName_.Assign(name);
    LoadIntoDocument(tabWidth, false, false);
}

// Loads fileName_ and returns 1 if the window remains, 0 if it was deleted. The loaded lines pass
// to the document, by Adopt while the window is being constructed and by Open afterwards, so they
// are not deleted here.
int TextEditorWindow::LoadIntoDocument(int32_t tabWidth, bool atConstruction, bool restoring) {
    TabWidthPicker picker(this);
    LineLoadResult result;
    TextLines* lines = LoadEditorFile(fileName_, tabWidth, &picker, &result);
    if (lines) {
        if (atConstruction) {
            document_.Adopt(lines);
        } else {
            document_.Open(lines);
        }
        document_.SetAnsi(result.guessedAnsi);
        tabFormat_ = result.tabFormat;
        endOfFileMark_ = result.endOfFileMark;
        if (tabWidth < 0) {
            tabWidth_ = result.tabWidth;
            ApplyOptionWord();
        }
        AfterDocumentReplaced();
        if (result.splitLongLines) EditorErrorBox(kTextLinesSplit);
        return 1;
    }
    // After a failed load a running window is emptied, so the old text does not appear under the
    // new name. The error is reported once the view shows this.
    if (!atConstruction) document_.NewDocument();
    AfterDocumentReplaced();
    return ReportLoadError(result.error, atConstruction, restoring);
}

// Read errors keep the window. A NUL byte offers the viewer instead, and lack of memory removes a
// window still under construction but leaves a running one open.
int TextEditorWindow::ReportLoadError(int32_t error, bool atConstruction, bool restoring) {
    switch (error) {
    case kLoadErrorRead:
        if (restoring) {
            EditorErrorBox(kTextCannotReadFile);
        } else {
            EditorMessage(this, kTextCannotReadFile);
        }
        // Drops the unreadable file's name but keeps its directory, so a later save does not
        // silently go to that name. While restoring, the full name is kept.
        if (atConstruction && !restoring) {
            AutoString directory(GetDirPart(fileName_));
            fileName_.Assign(directory);
            if (!fileName_.IsEmpty() && fileName_.CStr()[fileName_.GetLength() - 1] != '\\')
                AppendStr(fileName_, GetText(kTextBackslash));
            UpdateTitle();
        }
        return 1;
    case kLoadErrorNulByte:
        if (EditorQuestion(this, kTextFileHoldsNul, kYesNo, 2) == kAnswerYes) {
            // The viewer is started before Delete because its command takes the name from this
            // window.
            RunNewCommand(kViewFileKind, fileName_, kViewFileMode, SharedEmptyText());
            Delete(1);
            SetTaskError(kErrCancelled);
            return 0;
        }
        return 1;
    case kLoadErrorMemory:
        EditorErrorBox(atConstruction ? kTextEditorMemoryShort : kTextOpenMemoryShort);
        if (!atConstruction) return 1;
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    default: return 1;
    }
}

// Gives the caller a list it must pass on or delete. On failure it shows the given text and
// returns null, so callers need no message of their own.
CountedList* TextEditorWindow::TransferLines(bool selectionOnly, int32_t failureTextId) {
    CountedList* list = nullptr;
    if (selectionOnly) {
        TextLines* selected = document_.CopySelection();
        if (selected) list = NewLineListOf(*selected);
        DeleteTextLines(selected);
    } else {
        list = NewLineListOf(document_.Lines());
    }
    if (!list) EditorErrorBox(failureTextId);
    return list;
}

void TextEditorWindow::PrintLines(bool selectionOnly) {
    if (selectionOnly && !document_.SelectionExists()) return;
    CountedList* list = TransferLines(selectionOnly, kTextCopyFailed);
    if (!list) return;
    // Printing gets ANSI text, so OEM lines are converted in the list; the document keeps its own
    // characters.
    if (!document_.IsAnsi()) LinesOemToAnsi(list);
    StartLinesCommand(kPrintLinesKind, list);
}

void TextEditorWindow::EditBlockInNewWindow() {
    if (!document_.SelectionExists()) return;
    CountedList* list = TransferLines(true, kTextCopyFailed);
    if (list) StartLinesCommand(kEditLinesKind, list);
}

// Inserts a file at the caret. The name is remembered apart from fileName_, so reading or writing
// a block does not change which file the document belongs to.
void TextEditorWindow::ReadFileIntoDocument() {
    AutoString name(RcString{});
    name->InitCopy(blockFileName_);
    int32_t tabWidth = tabWidth_;
    if (g_EditorDialogs.fileName(this, kFileNameDialogOpen, kTextReadFileCaption, &name.Get(), &tabWidth) !=
        kEditorDialogOk)
        return;
    if (name->IsEmpty()) {
        UpdateStatusLine();
        return;
    }
    blockFileName_.Assign(name);
    TabWidthPicker picker(this);
    LineLoadResult result;
    TextLines* lines = LoadEditorFile(name, tabWidth, &picker, &result);
    if (!lines) {
        if (result.error == kLoadErrorMemory) {
            EditorErrorBox(kTextReadFileMemoryShort);
        } else {
            const bool holdsNul = result.error == kLoadErrorNulByte;
            EditorMessage(this, holdsNul ? kTextReadFileHoldsNul : kTextReadFileCannotRead);
        }
        return;
    }
    // The lower of the two format values wins, so inserted text can lower the document's tab
    // format but not raise it.
    tabFormat_ = std::min(tabFormat_, result.tabFormat);
    // The lines now belong to the document and are not deleted here.
    ShowOutcome(document_.InsertLines(lines, kTextReadFileTooLong));
}

void TextEditorWindow::WriteBlock() {
    if (!document_.SelectionExists()) return;
    AutoString name(RcString{});
    name->InitCopy(blockFileName_);
    int32_t tabWidth = tabWidth_;
    if (g_EditorDialogs.fileName(this, kFileNameDialogSave, kTextWriteBlockCaption, &name.Get(), &tabWidth) !=
        kEditorDialogOk)
        return;
    if (NamesNoFile(name)) return;
    blockFileName_.Assign(name);
    TextLines* selected = document_.CopySelection();
    if (!selected) {
        EditorErrorBox(kTextCopyFailed);
        return;
    }
    // The block is a separate file: it gets no end-of-file mark, and the last member is true as
    // for a save under a different name.
    const EditorSaveRequest request = {selected, tabFormat_, tabWidth_, false, options_, true};
    const int32_t saved = SaveEditorFile(name, request);
    if (saved != kSaveDone && saved != kSaveDeclined) EditorMessage(this, saved);
    // The copied selection stays ours during the save and is released whether or not that
    // succeeded.
    DeleteTextLines(selected);
}

void TextEditorWindow::ChooseTabWidth() {
    int32_t value = tabWidth_;
    if (g_EditorDialogs.numberPicker(this, kTabWidthLowest, kTabWidthHighest, &value) != kEditorDialogOk) return;
    tabWidth_ = std::min(std::max(value, kTabWidthLowest), kTabWidthHighest);
    ApplyOptionWord();
}

void TextEditorWindow::GoToLine() {
    int32_t value = document_.Caret().row + 1;
    if (g_EditorDialogs.numberEntry(this, kTextLineLabel, kTextGoToLineCaption, 1, document_.Lines().Count(),
                                    &value) != kEditorDialogOk)
        return;
    const int32_t row = std::min(std::max(value, 1), document_.Lines().Count()) - 1;
    document_.SetCaret(TextPosition{0, row});
    // Without persistent blocks a jump drops the selection, by setting both of its ends to the
    // caret.
    if (!document_.PersistentBlocks()) document_.SetSelection(document_.Caret(), document_.Caret());
    EditorTextView* view = View();
    if (view) view->ScrollTo(0, row, kRedrawAllRows);
    UpdateStatusLine();
    RebuildMenuBar();
}

void TextEditorWindow::ToClipboard(bool cut) {
    if (!document_.SelectionExists()) return;
    CountedList* list = TransferLines(true, kTextCopyFailed);
    if (!list) return;
    const bool written = WriteClipboardLines(list, !document_.IsAnsi(), nullptr);
    DeleteStringList(list);
    // The block is deleted only after the clipboard has taken it, so a failed write loses no text.
    if (written && cut) ShowOutcome(document_.DeleteBlock());
}

// Turns the clipboard's list into document lines and inserts them. Without a list it does nothing;
// the intermediate list is deleted whether or not the conversion succeeded.
void TextEditorWindow::FromClipboard() {
    CountedList* list = ReadClipboardLines(!document_.IsAnsi(), document_.Caret().column, kMaxCaretColumn, tabWidth_);
    if (!list) return;
    TextLines* lines = NewTextLinesOf(*list);
    DeleteStringList(list);
    if (!lines) {
        EditorErrorBox(kTextCopyFailed);
        return;
    }
    ShowOutcome(document_.InsertLines(lines, kTextLineTooLong));
}
