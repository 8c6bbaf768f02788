/*
 * Searches the document from the caret and selects or replaces what it finds. FindNext gets the
 * settings from the dialog or reuses the stored ones, looks for the first match through FindOnce,
 * and either selects it or starts ReplaceRun. There RunReplace drives the run and comes back
 * through EditorReplaceHost to ReplaceMatch for a match, which asks, edits and reports how to go
 * on. The search text, options and search mode are kept in the window between calls.
 */
#include <algorithm>

#include "editor/file/text_file_io.h"
#include "editor/text/find_matcher.h"
#include "editor/view/editor_text_view.h"
#include "editor/window/editor_dialog_entries.h"
#include "editor/window/editor_line_lists.h"
#include "editor/window/editor_menus.h"
#include "editor/window/editor_window_texts.h"
#include "editor/window/text_editor_window.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/char_tables.h"

namespace {

constexpr int kTextNotFound = 1818;
constexpr int kTextReplaceMemoryLow = 1825;
constexpr int kTextReplaceQuestion = 1826;
constexpr int kTextReplaceRest = 1827;
constexpr int kTextReplaceTooLong = 1828;
constexpr int kYesNoRestCancel[] = {kTextYes, kTextNo, kTextReplaceRest, kTextCancelButton};
constexpr int kYesNo[] = {kTextYes, kTextNo};
constexpr int32_t kAnswerYes = 1;
constexpr int32_t kAnswerNo = 2;
constexpr int32_t kAnswerRest = 3;

const FindCharTables& RunningFindTables() {
    static const FindCharTables tables = {g_UpperCase, g_OemUpperCase, g_AnsiToOem, IsWordSeparator};
    return tables;
}

}  // namespace

// Leaves match untouched when nothing is found.
bool TextEditorWindow::FindOnce(TextPosition from, TextPosition* match) {
    // The length is cut to the size of the pattern buffer. That buffer must live as long as the
    // request prepared with it.
    const int32_t length = std::min(findText_.GetLength(), kFindLastColumn);
    uint8_t pattern[kFindLastColumn];
    const FindRequest request = PrepareFindRequest(findText_.CStr(), length, findOptions_, !document_.IsAnsi(),
                                                   RunningFindTables(), pattern);
    const DocumentLineSource lines(document_.Lines());
    FindPosition found;
    if (!FindMatch(lines, request, FindPosition{from.column, from.row}, &found)) return false;
    *match = TextPosition{found.column, found.row};
    return true;
}

void TextEditorWindow::SelectFound(TextPosition match) {
    const bool backwards = (findOptions_ & kFindBackwards) != 0;
    const MatchSelection selection = SelectMatch(FindPosition{match.column, match.row}, findText_.GetLength(), backwards);
    document_.SetSelection(TextPosition{selection.start.column, selection.start.row},
                           TextPosition{selection.end.column, selection.end.row});
    // The caret visits the far end first so that scrolling brings it into view; ShowOutcome then
    // does the same for the near end, where the caret stays. A match that fits the view is thus
    // shown whole.
    document_.SetCaret(TextPosition{selection.farCaret.column, selection.farCaret.row});
    ScrollCaretIntoView();
    document_.SetCaret(TextPosition{selection.nearCaret.column, selection.nearCaret.row});
    ShowOutcome(EditOutcome{nullptr, RedrawScope::kAll, 0, 0});
}

void TextEditorWindow::FindNext(bool ask, bool replace) {
    // A repeat asks only if there was no search before; otherwise it continues in the stored mode,
    // 1 for find and 2 for replace.
    if (ask || searchMode_ == 0) {
        if (g_EditorDialogs.findReplace(this, replace, &findText_, &replaceText_, &findOptions_) != kEditorDialogOk)
            return;
        searchMode_ = replace ? 2 : 1;
        // Copies the find options into the low five bits and keeps the rest: word 290 with find
        // options 5 becomes 293.
        options_ = (options_ & ~kOptionFindMask) | (static_cast<uint32_t>(findOptions_) & kOptionFindMask);
        RebuildMenuBar();
    }
    TextPosition match;
    if (findText_.IsEmpty() || !FindOnce(document_.Caret(), &match)) {
        EditorMessage(this, kTextNotFound);
        return;
    }
    if (searchMode_ != 2) {
        SelectFound(match);
        return;
    }
    ReplaceRun(match);
}

class EditorReplaceHost : public ReplaceRunHost {
public:
    explicit EditorReplaceHost(TextEditorWindow& editor) : editor_(editor) {}
    ReplaceStep ReplaceAt(FindPosition match) override {
        return editor_.ReplaceMatch(TextPosition{match.column, match.row});
    }

private:
    TextEditorWindow& editor_;
};

ReplaceStep TextEditorWindow::ReplaceMatch(TextPosition match) {
    // Selecting comes first, so the user sees the match the question is about.
    SelectFound(match);
    if (IsMemoryLow()) {
        EditorErrorBox(kTextReplaceMemoryLow);
        return ReplaceStep::kStop;
    }
    uint32_t options = static_cast<uint32_t>(findOptions_);
    if ((options & kFindConfirmEach) && !(options & kFindReplaceRestUnasked)) {
        if (options & kFindReplaceAll) {
            const int32_t answer = EditorQuestion(this, kTextReplaceQuestion, kYesNoRestCancel, 4);
            if (answer == kAnswerNo) return ReplaceStep::kSkipped;
            if (answer == kAnswerRest) {
                // Stored in the member so that later matches of this run skip the question; the
                // current match is replaced as well.
                findOptions_ = static_cast<int32_t>(options | kFindReplaceRestUnasked);
            } else if (answer != kAnswerYes) {
                return ReplaceStep::kStop;
            }
        } else if (EditorQuestion(this, kTextReplaceQuestion, kYesNo, 2) != kAnswerYes) {
            return ReplaceStep::kSkipped;
        }
    }
    const int32_t length = document_.Lines().Length(match.row);
    if (!ReplacementFits(length, match.column, findText_.GetLength(), replaceText_.GetLength())) {
        EditorMessage(this, kTextReplaceTooLong);
        // Skips just this match, so a run can continue with others.
        return ReplaceStep::kSkipped;
    }
    // SelectFound left the caret at an end of the match, but the replacement works in the caret's
    // line from the match's start.
    document_.SetCaret(match);
    const EditOutcome outcome = document_.ReplaceInCaretLine(match.column, findText_.GetLength(),
                                                             replaceText_.CStr(), replaceText_.GetLength());
    ShowOutcome(outcome);
    // A message means the edit failed, so the run ends.
    return outcome.messageId ? ReplaceStep::kStop : ReplaceStep::kReplaced;
}

void TextEditorWindow::ReplaceRun(TextPosition first) {
    const int32_t length = std::min(findText_.GetLength(), kFindLastColumn);
    uint8_t pattern[kFindLastColumn];
    const FindRequest request = PrepareFindRequest(findText_.CStr(), length, findOptions_, !document_.IsAnsi(),
                                                   RunningFindTables(), pattern);
    const DocumentLineSource lines(document_.Lines());
    EditorReplaceHost host(*this);
    uint32_t options = static_cast<uint32_t>(findOptions_);
    RunReplace(lines, request, replaceText_.GetLength(), FindPosition{first.column, first.row}, host, &options);
    // "Rest" holds for one run only. The bit is cleared in the member, which ReplaceMatch may have
    // changed; the local options are dropped.
    findOptions_ = static_cast<int32_t>(static_cast<uint32_t>(findOptions_) & ~kFindReplaceRestUnasked);
}
