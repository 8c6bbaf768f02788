#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The editor's dialogs as its window calls them: each runs modally over
// the owner in the calling task (never the main task) and returns once it
// has closed, with its result in a small record. Texts in and out are the
// caller's strings, written only on OK.

class WindowBase;

// Find (replaceText null) or find and replace.
struct FindReplaceAnswer {
    int32_t result;   // 1 OK, 2 Cancel, 0 when the dialog could not open
    int32_t options;  // FindReplaceOptions: the new ones on OK, else as given
};
FindReplaceAnswer AskFindReplace(WindowBase* owner, const RcString& caption, int32_t options, RcString* searchText,
                                 RcString* replaceText);

// The tab width picker (1 to 16).
struct PickedNumber {
    bool ok;
    int32_t value;  // the picked value on OK, else the one given
};
PickedNumber AskTabWidth(WindowBase* owner, int32_t value, bool okOnly);

// A number from minimum to maximum; text presets the field and receives the
// accepted text.
struct EnteredNumber {
    bool ok;
    int32_t value;
};
EnteredNumber AskNumberInRange(WindowBase* owner, int32_t minimum, int32_t maximum, RcString* text,
                               const RcString& label, const RcString& caption);

// A file name of a FileNameDialogKind; tab width and TabFormat go in and
// come back changed only when confirmed.
struct FileNameAnswer {
    bool confirmed;
    int32_t tabWidth;
    int32_t format;
};
FileNameAnswer AskFileName(WindowBase* owner, int32_t kind, const RcString& caption, RcString* path, int32_t tabWidth,
                           int32_t format);

// The editor window's dialog entries (editor/window/editor_dialog_entries.h)
// over the dialogs above: 1 for OK, 0 for Cancel; the variables change on
// OK only. The find dialog's caption is its mode's (find or replace); the
// picker gives 1 to 16 within lowest and highest; the number entry starts
// with the value when it lies in the range; the file-name dialog carries
// the tab width of open and save and no TabFormat.
int EditorFindReplaceEntry(WindowBase* owner, bool replace, RcString* findText, RcString* replaceText,
                           int32_t* options);
int EditorTabWidthEntry(WindowBase* owner, int32_t lowest, int32_t highest, int32_t* value);
int EditorNumberEntry(WindowBase* owner, int32_t labelTextId, int32_t captionTextId, int32_t lowest, int32_t highest,
                      int32_t* value);
int EditorFileNameEntry(WindowBase* owner, int32_t kind, int32_t captionTextId, RcString* path, int32_t* tabWidth);

// The find history as the editor module of the program's start and end,
// the property editor's file dialog (a read-block file-name dialog) and,
// where the editor window is built, its dialog entries.
void InstallEditorDialogs();
// Fills the editor window's dialog entries with the entries above
// (editor_window_entries.cpp); nothing where the window is not built.
void InstallEditorWindowDialogs();

constexpr int kTextFindCaption = 1817;
constexpr int kTextReplaceCaption = 1743;
