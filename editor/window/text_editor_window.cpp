/*
 * Builds the editor window, lays it out, loads and saves its options and keeps its menu bar,
 * status line and title in step with the document. Each constructor sets the file name, calls
 * InitCommon for the first values of the other fields, finishes the base window, then loads the
 * options and shows the window. Layout creates the text view and draws the status line below it.
 * The menu bar and status line remember what they last showed (menuWord_ and status_) and redraw
 * only on a difference, so whatever wipes the drawing must also reset the memory.
 */
#include "editor/window/text_editor_window.h"

#include <algorithm>

#include "editor/view/editor_text_view.h"
#include "editor/window/editor_file_access.h"
#include "editor/window/editor_line_lists.h"
#include "editor/window/editor_menus.h"
#include "editor/window/editor_status.h"
#include "editor/window/editor_window_texts.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_values.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "foundation/paths/paths.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/input/drop_rules.h"
#include "ui/lists/list_geometry.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/menus/menu_build.h"
#include "ui/startup/dialog_metrics.h"
#include "windows/filewindow/saved_state_section.h"
#include "app/startup/saved_windows.h"

namespace {

// Resizable both ways, a path in the title, a menu bar, created hidden and
// with help on F1.
constexpr uint32_t kEditorWindowStyle = 1246;
constexpr int32_t kEditorHelpContext = static_cast<int32_t>(0xB14AAD65u);
constexpr int32_t kSavedEditorType = 8;
constexpr int32_t kDefaultColumns = 80;
constexpr int32_t kDefaultRows = 25;
constexpr int32_t kMinimumRows = 3;
// The margins around the view and the status line.
constexpr int32_t kViewMargin = 2;
// The three gaps are measured up from the status height. With a client height of 400 and a status
// height of 20, the view ends at 371, the bevel runs from 374 to 397 and the text starts at 376.
constexpr int32_t kStatusGap = 9;
constexpr int32_t kStatusBevelGap = 6;
constexpr int32_t kStatusTextGap = 4;
constexpr int32_t kStatusLabelX = 4;
constexpr int32_t kWindowDropArea = -1;
constexpr int32_t kClientDropArea = 2;
// Stands for a menu bar not yet built, so that the first RebuildMenuBar finds a difference and
// builds one.
constexpr int32_t kUnbuiltMenuWord = -1;

int32_t StatusHeight() { return g_FontMetrics.lineHeightPlus4; }

// Wide enough for the menu bar's names and no narrower than a confirm box.
int32_t MinimumWidth() {
    return std::max(MeasureMenuBarWidth(GetText(kTextMenuBarNames)), g_ConfirmBoxMinWidth);
}

// Three text rows, the status line and the gaps around them; Layout takes off the same amounts.
int32_t MinimumHeight() {
    return GridMinHeight(RowCount(kMinimumRows), CellHeight(g_FontMetrics.fixedCharHeight)) + StatusHeight() +
           kStatusGap + 2 * kViewMargin;
}

// The same rule as for loading, so a window titled as unnamed is also one that StartLoad leaves
// empty.
bool NamesNoFile(const RcString& name) {
    return name.IsEmpty() || name.CStr()[name.GetLength() - 1] == '\\';
}

[[nodiscard]] RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

DocumentCharTables g_RunningTables = {g_AnsiToOem, g_OemToAnsi, g_OemUpperCase, g_UpperCase, g_LowerCase};

}  // namespace

const DocumentCharTables& RunningCharTables() { return g_RunningTables; }

TextEditorWindow::TextEditorWindow(const RcString& path, const RcString& section, int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, MinimumWidth(), MinimumHeight(), &GetText(kTextEditorTitle),
                 kEditorWindowStyle, iconId, kEditorHelpContext, kCurrentDesktop),
      document_(RunningCharTables()) {
    // Set before the options are loaded: LoadOptions takes a file name from the section only while
    // this one is empty.
    fileName_.InitCopy(path);
    InitCommon(section, iconId);
    AutoString directory(GetDirPart(path));
    // Strings are given back by hand in this class, so the one from InitCommon is released before
    // another takes its place. The default block file lies in the folder of the edited file, or
    // has a fixed name when there is no path.
    blockFileName_.Release();
    blockFileName_ = path.IsEmpty() ? CopyOf(GetText(kTextUnnamedBlockFileName))
                                    : ConcatStr(directory, GetText(kTextBlockFileName));
    UpdateTitle();
    FinishConstruction();
    LoadOptionsFromSection(section);
    Restore();
}

TextEditorWindow::TextEditorWindow(CountedList* lines, const RcString& section, int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, MinimumWidth(), MinimumHeight(), &GetText(kTextEditorTitle),
                 kEditorWindowStyle, iconId, kEditorHelpContext, kCurrentDesktop),
      document_(RunningCharTables()) {
    fileName_.InitCopy(SharedEmptyText());
    InitCommon(section, iconId);
    blockFileName_.Release();
    blockFileName_ = CopyOf(GetText(kTextUnnamedBlockFileName));
    // Counts the characters of each class to guess the character set. The text is ANSI when class
    // 2 is at least as frequent as class 1: 3 against 5 gives OEM, while a tie, such as 0 against
    // 0 in plain text, gives ANSI.
    int32_t classes[kCharClassCount] = {0, 0, 0};
    if (lines) {
        for (int32_t i = 0; i < lines->Count(); ++i) {
            const auto* line = static_cast<const RcString*>(lines->GetAt(i));
            // The cast keeps characters above 127 from turning negative where char is signed.
            for (int32_t k = 0; k < line->GetLength(); ++k)
                ++classes[ClassifyHighChar(static_cast<uint8_t>(line->CStr()[k]))];
        }
        TextLines* taken = NewTextLinesOf(*lines);
        // The window owns the handed-over list and deletes it even when the block could not be
        // made; the document then keeps its initial text.
        DeleteStringList(lines);
        if (taken) document_.Adopt(taken);
    }
    document_.SetAnsi(classes[2] >= classes[1]);
    // These lines come from no file, so they count as unsaved from the start.
    document_.SetModified(true);
    UpdateTitle();
    FinishConstruction();
    LoadOptionsFromSection(section);
    Restore();
}

TextEditorWindow::TextEditorWindow(const RcString& section, int32_t x, int32_t y, bool minimised, int32_t iconId,
                                   int32_t desktop)
    : WindowBase(x, y, MinimumWidth(), MinimumHeight(), &GetText(kTextEditorTitle), kEditorWindowStyle, iconId,
                 kEditorHelpContext, desktop),
      document_(RunningCharTables()) {
    // Left empty on purpose: LoadOptions then fills it from the section, and the block file name
    // and title can only be worked out after that.
    fileName_.InitCopy(SharedEmptyText());
    InitCommon(section, iconId);
    blockFileName_.Release();
    blockFileName_ = CopyOf(GetText(kTextUnnamedBlockFileName));
    FinishConstruction();
    LoadOptionsFromSection(section);
    if (!fileName_.IsEmpty()) {
        AutoString directory(GetDirPart(fileName_));
        blockFileName_.Release();
        blockFileName_ = ConcatStr(directory, GetText(kTextBlockFileName));
    }
    UpdateTitle();
    if (minimised)
        Minimize(0);
    else
        Restore();
}

// Gives the fields their first values. The strings use InitCopy because they hold nothing yet. The
// two calls at the end read the options, the search mode and menuWord_, so they must stay last.
void TextEditorWindow::InitCommon(const RcString& section, int32_t iconId) {
    (void)section;
    (void)iconId;
    SetCommandKind(kEditorCommandKind);
    blockFileName_.InitCopy(SharedEmptyText());
    options_ = kDefaultOptionWord;
    tabWidth_ = kDefaultTabWidth;
    tabFormat_ = kTabFormatNone;
    endOfFileMark_ = false;
    searchMode_ = 0;
    findText_.InitCopy(SharedEmptyText());
    replaceText_.InitCopy(SharedEmptyText());
    findOptions_ = 0;
    menuWord_ = static_cast<uint32_t>(kUnbuiltMenuWord);
    menuBarBuilds_ = 0;
    firstColumn_ = firstRow_ = 0;
    statusY_ = 0;
    status_ = EditorStatusCache{-1, -1, -1, -1};
    dragAnchor_ = TextPosition{0, 0};
    ApplyOptionWord();
    RebuildMenuBar();
}

// The four strings are released by hand; document_ is destroyed on its own after this body.
TextEditorWindow::~TextEditorWindow() {
    document_.SetModified(false);
    fileName_.Release();
    blockFileName_.Release();
    findText_.Release();
    replaceText_.Release();
}

// Looked up on each call and not stored, because Layout makes a new view and an old pointer would
// dangle. It is null while no view exists, which the callers here test for.
EditorTextView* TextEditorWindow::View() const {
    return static_cast<EditorTextView*>(FindControlById(kEditorViewId));
}

void TextEditorWindow::ApplyOptionWord() {
    document_.SetPersistentBlocks((options_ & kOptionPersistentBlocks) != 0);
    document_.SetTabWidth(tabWidth_);
    // Replaces just the find bits that belong to the option word and keeps the others. If the mask
    // were 0x0C, find options 0x05 and option word 0x0A would give 0x01 | 0x08 = 0x09.
    findOptions_ = static_cast<int32_t>((static_cast<uint32_t>(findOptions_) & ~kOptionFindMask) |
                                        (options_ & kOptionFindMask));
}

// Takes defaults for an empty section, otherwise the saved values. It returns 0 when a value can't
// be used, and each way out releases the configuration lock if the caller held it.
int TextEditorWindow::LoadOptions(const RcString& section, int configLocked) {
    int32_t width, height;
    if (section.IsEmpty()) {
        tabWidth_ = kDefaultTabWidth;
        options_ = kDefaultOptionWord;
        width = std::max(MinimumWidth(),
                         GridMinWidth(ColumnCount(kDefaultColumns), CellWidth(g_FontMetrics.fixedCharWidth)) + 4);
        height = GridMinHeight(RowCount(kDefaultRows), CellHeight(g_FontMetrics.fixedCharHeight)) + StatusHeight() +
                 kStatusGap + 2 * kViewMargin;
    } else {
        // Clears any earlier error, so that one check after the four reads covers them all. Tab
        // width and option word wait in locals until the file name has been read too; a failure
        // leaves the old options in place.
        SetTaskError(0);
        // A saved size below the current minimum is raised to it, for example when the fonts have
        // grown since.
        width = std::max(ReadConfigInt(section, GetText(kTextClientWidthKey), 0, INT32_MAX), MinimumWidth());
        height = std::max(ReadConfigInt(section, GetText(kTextClientHeightKey), 0, INT32_MAX), MinimumHeight());
        const int32_t tab = ReadConfigInt(section, GetText(kTextTabWidthKey), kTabWidthLowest, kTabWidthHighest);
        const int32_t word = ReadConfigInt(section, GetText(kTextOptionWordKey), kOptionWordLowest, kOptionWordHighest);
        if (TakeTaskError(1) != 0) {
            if (configLocked) UnlockConfig();
            return 0;
        }
        if (fileName_.IsEmpty()) {
            AutoString path(ReadConfigPath(section, GetText(kTextFileNameKey)));
            const int32_t error = TakeTaskError(1);
            // Only a malformed path rejects the section. With any other error the window stays
            // unnamed and the remaining options still apply.
            if (error == kErrConfigBadValue) {
                if (configLocked) UnlockConfig();
                return 0;
            }
            if (error == 0 && !path->IsEmpty()) {
                fileName_.Assign(path);
                UpdateTitle();
            }
        }
        tabWidth_ = tab;
        options_ = static_cast<uint32_t>(word);
    }
    ApplyOptionWord();
    RebuildMenuBar();
    // Everything needed from the section has been read, so the lock is given up before the window
    // is resized.
    if (configLocked) UnlockConfig();
    Resize(width, height, kResizeMoveTo);
    return 1;
}

// Writes the same four keys that LoadOptions reads. A key added to one belongs in the other.
void TextEditorWindow::SaveOptions(const RcString& section) {
    WriteConfigInt(section, GetText(kTextClientWidthKey), GetClientWidth());
    WriteConfigInt(section, GetText(kTextClientHeightKey), GetClientHeight());
    WriteConfigInt(section, GetText(kTextTabWidthKey), tabWidth_);
    WriteConfigInt(section, GetText(kTextOptionWordKey), static_cast<int32_t>(options_));
}

int TextEditorWindow::SaveState(const RcString& section) {
    const SavedStateSection saving(section);
    SaveOptions(section);
    WriteConfigInt(section, GetText(kTextWindowTypeKey), kSavedEditorType);
    WriteConfigBool(section, GetText(kTextMinimisedKey), GetShowState() == kShowMinimized);
    WriteConfigInt(section, GetText(kTextDesktopKey), GetDesktop());
    SavePosition(section);
    WriteConfigInt(section, GetText(kTextIconKey), GetIconId());
    // Only the path is saved, not the text; a restored window reads the file again through
    // StartLoad.
    WriteConfigString(section, GetText(kTextFileNameKey), fileName_);
    return 1;
}

void TextEditorWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = MinimumWidth();
    *height = MinimumHeight();
}

// Receives a proposed client size and shrinks it to the text where the text needs less. Margins
// come off first and go back on at the end. With cells 8 wide and a longest line of 60, the text
// needs 60 * 8 + 6 = 486; of a proposed 804 it keeps 490, unless the minimum is larger.
void TextEditorWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    const int32_t marginX = 2 * kViewMargin, marginY = StatusHeight() + 10;
    const int32_t cellWidth = g_FontMetrics.fixedCharWidth, cellHeight = g_FontMetrics.fixedCharHeight;
    const int32_t proposedWidth = *width - marginX, proposedHeight = *height - marginY;
    const TextLines& lines = document_.Lines();
    int32_t longest = 0;
    for (int32_t row = 0; row < lines.Count(); ++row) longest = std::max(longest, lines.Length(row));
    int32_t needWidth = longest * cellWidth + 6;
    // Multiplied in 64 bits, as many lines times the cell height could overflow. The cap at half
    // the range leaves room for the amounts added below.
    int32_t needHeight = static_cast<int32_t>(std::min<int64_t>(int64_t(lines.Count()) * cellHeight + 6, INT32_MAX / 2));
    // A view narrower than kEditorColumns cells needs room for a horizontal scroll bar, which adds
    // height. This comes first because the added height can in turn call for a vertical bar, which
    // adds width.
    if (proposedWidth < kEditorColumns * cellWidth + 6) needHeight += g_FontMetrics.lineOrScrollHeight;
    if (proposedHeight < needHeight) needWidth += g_FontMetrics.lineOrScrollHeight;
    // The text fills the proposal both ways, so the proposal stands unchanged.
    if (needWidth >= proposedWidth && needHeight >= proposedHeight) return;
    // An empty document still gets room for one cell.
    needWidth = std::max(needWidth, GridMinWidth(ColumnCount(1), CellWidth(cellWidth)));
    needHeight = std::max(needHeight, GridMinHeight(RowCount(1), CellHeight(cellHeight)));
    *width = std::max(std::min(proposedWidth, needWidth) + marginX, MinimumWidth());
    *height = std::max(std::min(proposedHeight, needHeight) + marginY, MinimumHeight());
}

// Layout makes a new view, so the scroll position is saved here and can be read back through
// KeptFirstColumn and KeptFirstRow.
void TextEditorWindow::BeforeLayout() {
    EditorTextView* view = View();
    if (!view) return;
    firstColumn_ = view->GetFirstColumn();
    firstRow_ = view->GetFirstRow();
}

void TextEditorWindow::Layout(int32_t width, int32_t height) {
    // Forgets what was drawn, so that UpdateStatusLine at the end draws every field anew.
    status_ = EditorStatusCache{-1, -1, -1, -1};
    AddControlDropArea(kWindowDropArea, kDropFile | kDropBareCommand, -1);
    AddDropArea(kClientDropArea, kDropBareCommand, 0, 0, width - 1, height - 1);
    const int32_t statusHeight = StatusHeight();
    // The pointer is not kept; from here on View finds the control by its id.
    new EditorTextView(kViewMargin, kViewMargin, width - kViewMargin, height - statusHeight - kStatusGap, this,
                       kEditorViewId);
    statusY_ = height - statusHeight - kStatusTextGap;
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawBevel(kViewMargin, height - statusHeight - kStatusBevelGap, width - 3, height - 3, 1, kPaneWindow);
    FocusControlById(kEditorViewId);
    // Must follow the creation of the view, since it returns at once when there is none.
    UpdateStatusLine();
}

void TextEditorWindow::RebuildMenuBar() {
    EditorMenuState state;
    {
        // Undo and redo are both asked within one region without task switches, so the two answers
        // describe the same moment.
        const NoSwitchRegion region;
        EditHistory& history = document_.History();
        state.canUndo = history.UndoCandidate() != nullptr;
        state.canRedo = history.RedoCandidate() != nullptr;
    }
    state.searchActive = searchMode_ != 0;
    state.selection = document_.SelectionExists();
    state.oem = !document_.IsAnsi();
    state.options = options_;
    const uint32_t word = EditorMenuStateWord(state);
    // The state is packed into one word, and an unchanged word ends the work here. A further edit
    // that alters none of these answers costs no new menu bar.
    if (word == menuWord_) return;
    menuWord_ = word;
    int32_t pieces[kMaxMenuPieces];
    const int32_t count = EditorMenuBarPieces(word, pieces);
    // The bar's items hang below a root line, as in every menu definition.
    AutoString text(CopyOf(GetText(kTextPopupMenuRoot)));
    for (int32_t i = 0; i < count; ++i) {
        const int id = pieces[i] == kMenuPieceChecked ? kTextCheckedFlag
                       : pieces[i] == kMenuPieceGrayed ? kTextGrayedFlag
                                                       : pieces[i];
        AppendStr(text.Get(), GetText(id));
    }
    // Closes the root line the text was started with.
    AppendStr(text.Get(), GetText(kTextMenuEnd));
    SetMenuBar(text);
    ++menuBarBuilds_;
}

void TextEditorWindow::UpdateStatusLine() {
    if (!View()) return;
    const TextPosition caret = document_.Caret();
    const EditorStatusCache now = {caret.row + 1, caret.column + 1, document_.Modified() ? 1 : 0,
                                   document_.IsAnsi() ? 1 : 0};
    const int32_t digit = g_FontMetrics.widestDigit, gap = g_FontMetrics.blankWidth;
    const int32_t top = statusY_, bottom = statusY_ + g_FontMetrics.lineHeight;
    // The line field grows with its number: a wider field moves what
    // follows it, so the whole line is drawn again.
    const bool wider = status_.line < 0 || LineFieldDigitsFor(now.line) != LineFieldDigitsFor(status_.line);
    // No current value can be -1, so all four comparisons below now differ and each field is
    // drawn.
    if (wider) status_ = EditorStatusCache{-1, -1, -1, -1};
    // Each position builds on the one before. With lineX at 40, a line field of 5 digits 8 wide
    // and a gap of 4, the column label starts at 40 + 40 + 8 = 88.
    const int32_t lineX = kStatusLabelX + GetTextBlockWidth(GetText(kTextLineLabel)) + gap;
    const int32_t columnLabelX = lineX + LineFieldDigitsFor(now.line) * digit + 2 * gap;
    const int32_t columnX = columnLabelX + GetTextBlockWidth(GetText(kTextColumnLabel)) + gap;
    const int32_t modifiedX = columnX + kColumnFieldDigits * digit + 2 * gap;
    const int32_t modifiedWidth = GetTextBlockWidth(GetText(kTextModifiedMark));
    const int32_t charsetX = modifiedX + modifiedWidth + 2 * gap;
    const int32_t right = GetClientWidth() - 6;
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    auto clear = [&](int32_t left, int32_t end) {
        // Takes out the drawing records in the field before painting over it, so that repeated
        // updates don't pile up. Both colours are set to the button face for the fill, then the
        // text colour is restored for the drawing that follows.
        RemoveRecordsInside(left, top, end, bottom, kPaneWindow);
        SetColors(kColourButtonFace, kColourButtonFace, kPaneWindow);
        FillRect(left, top, end, bottom, kPaneWindow);
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    };
    if (wider) {
        clear(kStatusLabelX, right);
        DrawText(kStatusLabelX, top, GetText(kTextLineLabel), -1, kPaneWindow);
        DrawText(columnLabelX, top, GetText(kTextColumnLabel), -1, kPaneWindow);
    }
    const auto drawNumber = [&](int32_t x, int32_t value) {
        RcString text;
        text.InitNumber(value, DecimalDigits(value));
        // Owns the number's text and releases it when the lambda ends.
        AutoString owned(text);
        DrawText(x, top, owned, -1, kPaneWindow);
    };
    if (now.line != status_.line) {
        // Stops one pixel short of the column label, which isn't redrawn unless the line field
        // changes its width.
        clear(lineX, columnLabelX - 1);
        drawNumber(lineX, now.line);
    }
    if (now.column != status_.column) {
        clear(columnX, modifiedX - 1);
        drawNumber(columnX, now.column);
    }
    if (now.modified != status_.modified) {
        clear(modifiedX, charsetX - 1);
        // For an unmodified document clearing the field is enough.
        if (now.modified) DrawText(modifiedX, top, GetText(kTextModifiedMark), -1, kPaneWindow);
    }
    if (now.ansi != status_.ansi) {
        clear(charsetX, right);
        DrawText(charsetX, top, GetText(now.ansi ? kTextAnsiMark : kTextOemMark), -1, kPaneWindow);
    }
    // Stored last, because the comparisons above need the old values.
    status_ = now;
}

void TextEditorWindow::UpdateTitle() {
    // A folder path gets the general title, just like an empty name.
    const RcString& title = NamesNoFile(fileName_) ? GetText(kTextEditorTitle) : fileName_;
    SetTitle(title, title);
}
