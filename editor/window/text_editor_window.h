#pragma once
#include <cstdint>

#include "editor/text/document_engine.h"
#include "editor/text/find_matcher.h"
#include "editor/text/line_loader.h"
#include "editor/window/editor_commands.h"
#include "editor/window/editor_keys.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The text editor's top-level window: a menu bar, the text view filling the
// client area and a status line below it. Each window has its own document
// and undo history. Opened on a file (Editor commands), on lines another
// window hands over, or again from a section saved at exit.

class EditorTextView;

constexpr int32_t kEditorViewId = 1;
constexpr int32_t kEditorCommandKind = 5;

// What the status line shows, as last drawn (-1: draw again).
struct EditorStatusCache {
    int32_t line, column, modified, ansi;
};

class TextEditorWindow : public WindowBase {
public:
    // On a file (kind 5): centred, options from the section, shown, loaded.
    TextEditorWindow(const RcString& path, const RcString& section, int32_t iconId);
    // On handed-over lines (kind 31), which the window takes over.
    TextEditorWindow(CountedList* lines, const RcString& section, int32_t iconId);
    // From the section saved at exit.
    TextEditorWindow(const RcString& section, int32_t x, int32_t y, bool minimised, int32_t iconId, int32_t desktop);
    ~TextEditorWindow() override;

    void GetPreferredSize(int32_t* width, int32_t* height) override;
    void GetMinimumSize(int32_t* width, int32_t* height) override;
    void BeforeLayout() override;
    void Layout(int32_t width, int32_t height) override;
    int LoadOptions(const RcString& section, int configLocked) override;
    void SaveOptions(const RcString& section) override;
    int SaveState(const RcString& section) override;
    void OnDrop(DragItem* item) override;
    int OnEvent(const ControlEvent& event) override;

    const TextDocument& Document() const { return document_; }
    TextDocument& MutableDocument() { return document_; }
    const RcString& FileName() const { return fileName_; }
    uint32_t OptionWord() const { return options_; }
    int32_t TabWidth() const { return tabWidth_; }
    int32_t KeptFirstColumn() const { return firstColumn_; }
    int32_t KeptFirstRow() const { return firstRow_; }
    EditorTextView* View() const;
    // How often the menu bar was built (it is built only when its state
    // word changes).
    int32_t MenuBarBuilds() const { return menuBarBuilds_; }
    // What the status line shows now, as drawn.
    const EditorStatusCache& StatusShown() const { return status_; }

    void RebuildMenuBar();
    void UpdateStatusLine();
    void UpdateTitle();
    // Runs one command; 0 when the window was deleted.
    int Execute(EditorCommand command);
    // One action of a key, a menu or a popup; 0 when the window was deleted.
    int Perform(const EditorActionItem& item);
    void OpenFile(const RcString& path);
    // Loads the named file after construction: asking the tab width at the
    // first tab, or with the stored one when restoring. 0 when the window
    // was deleted.
    int StartLoad(bool restoring);
    void GoToLine();

private:
    void InitCommon(const RcString& section, int32_t iconId);
    void ApplyOptionWord();
    void ShowOutcome(const EditOutcome& outcome);
    void ScrollCaretIntoView();
    void AfterDocumentReplaced();
    int HandleKey(int32_t key);
    int HandleMouse(const ControlEvent& event);
    void ShowPopup(int32_t column, int32_t row, bool fromKey);
    void PlaceCaretAt(int32_t column, int32_t row, bool collapse);
    // Asks while modified whether to save; false when the user cancelled
    // (or, with retryFailedSave, a save failed and the user then cancelled).
    bool AskToSave();
    bool Save(bool withDialog);
    int Close();
    void NewDocument();
    // The selection or the whole text as a new line list; null after a box
    // with the failure text.
    CountedList* TransferLines(bool selectionOnly, int32_t failureTextId);
    void PrintLines(bool selectionOnly);
    void EditBlockInNewWindow();
    void ReadFileIntoDocument();
    void WriteBlock();
    void ChooseTabWidth();
    void ToClipboard(bool cut);
    void FromClipboard();
    // 0 when the window was deleted (the view question after a byte 0).
    int ReportLoadError(int32_t error, bool atConstruction, bool restoring);
    // Loads the file named into the document (a negative tab width asks at
    // the first tab); 0 when the window was deleted.
    int LoadIntoDocument(int32_t tabWidth, bool atConstruction, bool restoring);
    void MoveByWord(bool right, bool extend);
    void FindNext(bool ask, bool replace = false);
    bool FindOnce(TextPosition from, TextPosition* match);
    void SelectFound(TextPosition match);
    void ReplaceRun(TextPosition first);

public:
    // One match of a replace run: asks, replaces or skips.
    ReplaceStep ReplaceMatch(TextPosition match);

private:

    TextDocument document_;
    RcString fileName_;
    RcString blockFileName_;
    uint32_t options_;
    int32_t tabWidth_;
    int32_t tabFormat_;
    bool endOfFileMark_;
    int32_t searchMode_;
    RcString findText_;
    RcString replaceText_;
    int32_t findOptions_;
    uint32_t menuWord_;
    int32_t menuBarBuilds_;
    int32_t firstColumn_, firstRow_;
    int32_t statusY_;
    EditorStatusCache status_;
    EditorKeyReader keys_;
    TextPosition dragAnchor_;
};

// The runner's and the restore code's entries.
void OpenTextEditor(const RcString& path, const RcString& section, int32_t iconId);
void OpenTextEditorOnLines(CountedList* lines, const RcString& section, int32_t iconId);
void RestoreTextEditorWindow(const RcString& section, int32_t x, int32_t y, bool minimised, int32_t iconId,
                             int32_t desktop);
// The document's character tables for the running code pages.
const DocumentCharTables& RunningCharTables();
