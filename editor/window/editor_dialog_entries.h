#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// The dialogs and boxes the text editor opens, reached through entries so
// that the dialogs' own module installs them and tests answer them. Every
// dialog entry defaults to "cancelled" (0); its OK answer is 1.

class WindowBase;

constexpr int kEditorDialogCancelled = 0;
constexpr int kEditorDialogOk = 1;

// File-name dialog kinds.
constexpr int32_t kFileNameDialogOpen = 0;
constexpr int32_t kFileNameDialogSave = 1;

struct EditorDialogEntries {
    // Find (replace false) or replace: the texts and the find options in
    // and out.
    int (*findReplace)(WindowBase* owner, bool replace, RcString* findText, RcString* replaceText,
                       int32_t* options);
    // A number from lowest to highest picked from a list (the tab width).
    int (*numberPicker)(WindowBase* owner, int32_t lowest, int32_t highest, int32_t* value);
    // A number typed into a field (go to line), with label and caption texts.
    int (*numberEntry)(WindowBase* owner, int32_t labelTextId, int32_t captionTextId, int32_t lowest,
                       int32_t highest, int32_t* value);
    // A file name of a kind with a caption text; the path and the tab width
    // (kinds 0 and 1 show it) in and out.
    int (*fileName)(WindowBase* owner, int32_t kind, int32_t captionTextId, RcString* path, int32_t* tabWidth);
};
extern EditorDialogEntries g_EditorDialogs;
void ResetEditorDialogs();

// A box of the editor: a text with one to four buttons, owned by the
// window; error boxes have one button and stand apart from the window.
struct EditorBox {
    int32_t textId;
    const int32_t* buttonTextIds;
    int32_t buttonCount;
    WindowBase* owner;
    bool errorBox;
};
// The chosen button's number (1 to the count). Default: the program's
// message boxes (ShowMessage1 to 4) and ShowErrorBox1.
extern int32_t (*g_EditorBoxEntry)(const EditorBox& box);
int32_t ShowEditorBoxInWindow(const EditorBox& box);
// The same question asked through AskUser with the text id and the button
// texts, which test scripts and recorders answer.
int32_t AskEditorBoxAsQuestion(const EditorBox& box);
// The popup menus: the chosen item code, -1 for none. Default:
// TrackTextPopupMenu.
extern int32_t (*g_EditorPopupEntry)(const RcString& lines);

// Shorthands of the window code.
int32_t EditorMessage(WindowBase* owner, int32_t textId);
int32_t EditorErrorBox(int32_t textId);
int32_t EditorQuestion(WindowBase* owner, int32_t textId, const int32_t* buttonTextIds, int32_t count);
