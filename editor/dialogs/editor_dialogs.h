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

// The find history as the editor module of the program's start and end,
// and the property editor's file dialog (a read-block file-name dialog).
void InstallEditorDialogs();
