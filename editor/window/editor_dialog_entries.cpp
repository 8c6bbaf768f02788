/*
 * Puts replaceable entries between the text editor and its dialogs, boxes and popup menus.
 * EditorMessage, EditorErrorBox and EditorQuestion each fill an EditorBox and call
 * g_EditorBoxEntry, which starts as ShowEditorBoxInWindow; AskEditorBoxAsQuestion has the same
 * signature and can take its place. The dialog entries start as stubs that answer "cancelled" and
 * leave their in and out values untouched.
 */
#include "editor/window/editor_dialog_entries.h"

#include "foundation/tasks/user_question.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

constexpr int kTextOkButton = 1;
constexpr int32_t kMaxEditorButtons = 4;

int CancelFindReplace(WindowBase*, bool, RcString*, RcString*, int32_t*) { return kEditorDialogCancelled; }
int CancelNumberPicker(WindowBase*, int32_t, int32_t, int32_t*) { return kEditorDialogCancelled; }
int CancelNumberEntry(WindowBase*, int32_t, int32_t, int32_t, int32_t, int32_t*) { return kEditorDialogCancelled; }
int CancelFileName(WindowBase*, int32_t, int32_t, RcString*, int32_t*) { return kEditorDialogCancelled; }

}  // namespace

EditorDialogEntries g_EditorDialogs = {CancelFindReplace, CancelNumberPicker, CancelNumberEntry, CancelFileName};

void ResetEditorDialogs() {
    g_EditorDialogs = EditorDialogEntries{CancelFindReplace, CancelNumberPicker, CancelNumberEntry, CancelFileName};
}

int32_t (*g_EditorBoxEntry)(const EditorBox& box) = ShowEditorBoxInWindow;

namespace {
// Fixes the second argument, so that the call fits the entry's one-parameter signature.
int32_t TrackEditorPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }
}  // namespace
int32_t (*g_EditorPopupEntry)(const RcString& lines) = TrackEditorPopup;

int32_t ShowEditorBoxInWindow(const EditorBox& box) {
    // An error box shows a single OK button; the box's own button list and owner are not read on
    // this path.
    if (box.errorBox) return ShowErrorBox1(box.textId, kTextOkButton);
    BoxPlace place = DefaultBoxPlace();
    place.owner = box.owner;
    const RcString* buttons[kMaxEditorButtons];
    // The count is held to 1 to 4, the size of the array: 0 becomes 1 and 6 becomes 4. Below 1 the
    // one button is OK and buttonTextIds is not read, so it may be null.
    const int32_t count = box.buttonCount < 1 ? 1 : box.buttonCount > kMaxEditorButtons ? kMaxEditorButtons
                                                                                         : box.buttonCount;
    for (int32_t i = 0; i < count; ++i) buttons[i] = &GetText(box.buttonCount < 1 ? kTextOkButton : box.buttonTextIds[i]);
    return ShowMessageButtons(GetText(box.textId), buttons, count, place);
}

int32_t AskEditorBoxAsQuestion(const EditorBox& box) {
    UserQuestion question = {};
    // An error box is put as a message, the others as a confirmation.
    question.kind = box.errorBox ? QuestionKind::Message : QuestionKind::Confirm;
    question.textId = box.textId;
    question.caption = "";
    question.text = GetText(box.textId).CStr();
    question.style = 0;
    const int32_t count = box.buttonCount < 1 ? 1 : box.buttonCount > kMaxEditorButtons ? kMaxEditorButtons
                                                                                         : box.buttonCount;
    for (int32_t i = 0; i < count; ++i) question.buttonTextIds[i] = box.buttonCount < 1 ? kTextOkButton : box.buttonTextIds[i];
    return AskUser(question);
}

int32_t EditorMessage(WindowBase* owner, int32_t textId) {
    // The box points at this local, so the entry may use the button ids only until it returns.
    const int32_t ok = kTextOkButton;
    return g_EditorBoxEntry(EditorBox{textId, &ok, 1, owner, false});
}

int32_t EditorErrorBox(int32_t textId) {
    const int32_t ok = kTextOkButton;
    return g_EditorBoxEntry(EditorBox{textId, &ok, 1, nullptr, true});
}

int32_t EditorQuestion(WindowBase* owner, int32_t textId, const int32_t* buttonTextIds, int32_t count) {
    return g_EditorBoxEntry(EditorBox{textId, buttonTextIds, count, owner, false});
}
