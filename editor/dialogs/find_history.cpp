/*
 * Holds the find dialog's last texts and options in globals. The strings are copies owned here, so
 * callers keep their own.
 */
#include "editor/dialogs/find_history.h"

RcString* LastFindText = nullptr;
RcString* LastReplaceText = nullptr;
int32_t LastFindOptions = 0;

namespace {

void FreeText(RcString** text) {
    if (!*text) return;
    DeleteString(*text);
    *text = nullptr;
}

}  // namespace

void InitFindReplaceHistory() {
    // Frees first, so a repeated start leaks nothing.
    FreeFindReplaceHistory();
    LastFindText = NewStringCopy(SharedEmptyText());
    LastFindOptions = 0;
}

void FreeFindReplaceHistory() {
    FreeText(&LastFindText);
    FreeText(&LastReplaceText);
    LastFindOptions = 0;
}

void RememberFindReplace(const RcString& findText, const RcString* replaceText, int32_t options) {
    // Creates the string when the history has not been started or was already freed.
    if (!LastFindText) LastFindText = NewStringCopy(SharedEmptyText());
    LastFindText->Assign(findText);
    if (replaceText) {
        if (!LastReplaceText) LastReplaceText = NewStringCopy(SharedEmptyText());
        LastReplaceText->Assign(*replaceText);
    } else {
        FreeText(&LastReplaceText);
    }
    LastFindOptions = options;
}
