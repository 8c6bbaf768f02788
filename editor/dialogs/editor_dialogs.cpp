/*
 * Turns the dialog classes into plain blocking calls. Each Ask function fills a result record with
 * its fallback values, hands pointers into it to a dialog and returns the record once the dialog
 * has closed. The Editor...Entry functions work on the caller's variables instead and reduce the
 * outcome to 1 or 0. InstallEditorDialogs only registers functions and opens nothing itself.
 */
#include "editor/dialogs/editor_dialogs.h"

#include <algorithm>

#include "app/dialogs/command_property_editor.h"
#include "app/startup/start_entries.h"
#include "editor/dialogs/file_name_dialog.h"
#include "editor/dialogs/find_history.h"
#include "editor/dialogs/find_replace_dialog.h"
#include "editor/dialogs/number_dialogs.h"
#include "foundation/text/text_table.h"

namespace {

// Index of the editor's slot in g_AppModules; InstallEditorDialogs replaces whatever the slot
// held.
constexpr int kEditorModule = 4;

constexpr int kEntryOk = 1;
constexpr int kEntryCancelled = 0;

int EntryAnswer(bool ok) { return ok ? kEntryOk : kEntryCancelled; }

// The tab width and format pointers are null, so the dialog has no setting to read or hand back,
// only the path and the confirmation. The last argument is ignored.
int PropertyFileDialog(RcString* path, const RcString& title, WindowBase* owner, int32_t) {
    int32_t confirmed = 0;
    // The dialog runs inside its constructor, so confirmed is final when new returns and the
    // pointer need not be kept.
    new FileNameDialog(path, kFileNameReadBlock, title, nullptr, &confirmed, owner, nullptr);
    return confirmed;
}

}  // namespace

FindReplaceAnswer AskFindReplace(WindowBase* owner, const RcString& caption, int32_t options, RcString* searchText,
                                 RcString* replaceText) {
    // Result 0 and the given options are what the caller gets back when Run returns early on low
    // memory.
    FindReplaceAnswer answer = {0, options};
    FindReplaceDialog::Run(owner, &answer.result, &answer.options, caption, searchText, replaceText);
    return answer;
}

PickedNumber AskTabWidth(WindowBase* owner, int32_t value, bool okOnly) {
    PickedNumber picked = {false, value};
    // picked.value is both start and result. The dialog clamps only its own copy, so a given 20
    // shows as 16 but comes back as 20 on Cancel.
    picked.ok = NumberPickerDialog::Run(&picked.value, owner, okOnly);
    return picked;
}

EnteredNumber AskNumberInRange(WindowBase* owner, int32_t minimum, int32_t maximum, RcString* text,
                               const RcString& label, const RcString& caption) {
    EnteredNumber entered = {false, 0};
    int32_t ok = 0;
    NumberEntryDialog::Run(minimum, maximum, text, &entered.value, &ok, label, caption, owner);
    entered.ok = ok != 0;
    return entered;
}

FileNameAnswer AskFileName(WindowBase* owner, int32_t kind, const RcString& caption, RcString* path, int32_t tabWidth,
                           int32_t format) {
    // The record starts with the caller's settings because the dialog reads them through these
    // same fields and overwrites them only on confirmation.
    FileNameAnswer answer = {false, tabWidth, format};
    int32_t confirmed = 0;
    new FileNameDialog(path, kind, caption, &answer.tabWidth, &confirmed, owner, &answer.format);
    answer.confirmed = confirmed != 0;
    return answer;
}

int EditorFindReplaceEntry(WindowBase* owner, bool replace, RcString* findText, RcString* replaceText,
                           int32_t* options) {
    // A null replacement string is what puts the dialog in find mode, so replaceText is held back
    // when replace is false.
    const FindReplaceAnswer answer = AskFindReplace(owner, GetText(replace ? kTextReplaceCaption : kTextFindCaption),
                                                    *options, findText, replace ? replaceText : nullptr);
    *options = answer.options;
    // Cancel (2) and a dialog that could not open (0) both become 0 here.
    return EntryAnswer(answer.result == kFindDialogOk);
}

int EditorTabWidthEntry(WindowBase* owner, int32_t lowest, int32_t highest, int32_t* value) {
    const PickedNumber picked = AskTabWidth(owner, *value, false);
    // std::clamp needs its bounds in order, so min and max sort them first: with lowest 8 and
    // highest 2, a picked 12 becomes 8.
    if (picked.ok) *value = std::clamp(picked.value, std::min(lowest, highest), std::max(lowest, highest));
    return EntryAnswer(picked.ok);
}

int EditorNumberEntry(WindowBase* owner, int32_t labelTextId, int32_t captionTextId, int32_t lowest, int32_t highest,
                      int32_t* value) {
    // The field starts with the value when it lies in the range.
    AutoString text;
    if (*value >= lowest && *value <= highest) text.Reset(DecimalText(*value));
    const EnteredNumber entered =
        AskNumberInRange(owner, lowest, highest, &text.Get(), GetText(labelTextId), GetText(captionTextId));
    if (entered.ok) *value = entered.value;
    return EntryAnswer(entered.ok);
}

int EditorFileNameEntry(WindowBase* owner, int32_t kind, int32_t captionTextId, RcString* path, int32_t* tabWidth) {
    int32_t confirmed = 0;
    // tabWidth goes straight to the dialog and may be null. Without a format pointer the dialog
    // starts at kTabFormatNoTabs.
    new FileNameDialog(path, kind, GetText(captionTextId), tabWidth, &confirmed, owner, nullptr);
    return EntryAnswer(confirmed != 0);
}

void InstallEditorDialogs() {
    g_AppModules[kEditorModule] = AppModule{"editor", InitFindReplaceHistory, FreeFindReplaceHistory};
    g_PropertyEditorTargets.editorFileDialog = PropertyFileDialog;
    InstallEditorWindowDialogs();
}
