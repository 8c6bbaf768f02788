/*
 * Runs small modal dialogs with one text field, OK and Cancel, and leaves the outcome in a string
 * of the caller's. EntryDialog builds the window and handles its events; the classes derived from
 * it decide in Accept whether the text will do, and in Cancelled what the caller finds after a
 * cancel. Each Run creates its dialog with the lock of a DialogWait and blocks until the dialog's
 * destructor releases it. The cancel marker test and the reading of dropped paths also serve other
 * dialogs.
 */
#include "app/dialogs/entry_dialogs.h"

#include <algorithm>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"

namespace {

constexpr uint32_t kEntryStyle = kStyleNoMinimizeBox;
constexpr int32_t kEntryIcon = 9031;
constexpr int32_t kMargin = 8;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextBrowseFilter = 184;
constexpr int kTextContainerMark = 505;
// Typed paths may pass through containers and 8.3 aliases: both are asked.
constexpr uint32_t kTypedPathFlags = kNormalizeAskContainers | kNormalizeAskShortAlias;
// The built-in menus' names the text table holds, in their numbering from 1
// (the sixth menu's name comes with the menu definitions).
constexpr int kBuiltinMenuTexts[] = {467, 466, 1261, 1263, 1186};

// A line height of 16 gives 24 * 16 = 384; below 10 the minimum of 240 takes over.
int32_t EntryWidth() { return std::max<int32_t>(24 * g_FontMetrics.lineHeight, 240); }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t ButtonTop() { return kMargin + g_FontMetrics.controlHeight + kMargin; }
int32_t EntryHeight() { return ButtonTop() + ButtonHeight() + kMargin; }

RcString TitleWith(int leadingTextId, const RcString& text) { return ConcatStr(GetText(leadingTextId), text); }

}  // namespace

// Numbers start at 1 so that 0 can mean no match: a name equal to text 1261 gives 3.
int32_t FindBuiltinMenuNameByTexts(const RcString& name) {
    int32_t number = 0;
    for (int textId : kBuiltinMenuTexts) {
        ++number;
        if (GetText(textId).Equals(name)) return number;
    }
    return 0;
}

// Replaceable, so that another lookup can take over; MenuNameDialog::Accept only needs a nonzero
// result for a built-in name.
int32_t (*g_FindBuiltinMenuName)(const RcString& name) = FindBuiltinMenuNameByTexts;

bool IsCancelMarker(const RcString& text) { return text.Equals(GetText(kTextCancelMarker)); }

// With pathField the field gets a path kind, browse texts and a drop area; without it, it is a
// plain text field. The result string is written when the dialog ends, so it has to outlive the
// window.
EntryDialog::EntryDialog(const RcString& title, const RcString& text, bool pathField, WindowBase* owner,
                         RcString* result, TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, EntryWidth(), EntryHeight(), &title, kEntryStyle, kEntryIcon,
                 owner ? owner->GetHelpContext() : kNoHelpContext, -1),
      result_(result),
      creatorLock_(creatorLock),
      pathKind_(kPathIsDirectory) {
    SetModalOwner(owner);
    const int32_t width = EntryWidth();
    const EditBrowseTexts browse = {BrowseTitle{&title}, BrowseFilter{&GetText(kTextBrowseFilter)}};
    new EditField(kMargin, kMargin, width - 2 * kMargin, g_FontMetrics.controlHeight, this, kEntryFieldId, text,
                  GetHelpContext(), kEnterToWindow, pathField ? &pathKind_ : nullptr, pathField ? &browse : nullptr,
                  false);
    if (pathField) AddControlDropArea(kEntryFieldId, kDropFile | kDropDirectory, kEntryFieldId);
    const int32_t buttonWidth = (width - 3 * kMargin) / 2;
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kEntryOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this, kEntryCancelId,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    SetDefaultButton(kEntryOkId);
    FocusControlById(kEntryFieldId);
}

EntryDialog::~EntryDialog() {
    ReleaseModalOwner();
    // Released last, because the task waiting in Run may go on from that point.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void EntryDialog::Wait(EntryDialog* dialog, RcString* activity, WindowBase* owner, DialogWait* wait) {
    wait->Wait(dialog, activity, owner);
}

// OK and Cancel both end here with the same task error, so callers judge the outcome by the result
// string, which is written before this call.
void EntryDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

int EntryDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kEntryCancelId || event.id == kEventCloseRequest) {
        Cancelled();
        Close();
        return 0;
    }
    // Enter in the field counts as OK. Events other than these two and the cancel cases above are
    // ignored.
    const bool enter = event.id == kEntryFieldId && event.code == kEditEventCode && event.value == kEditEnterPressed;
    if (event.id != kEntryOkId && !enter) return 0;
    // The field posts Enter before it releases the input loop.
    if (enter) ReleaseInputLoop();
    AutoString text(GetEditTextById(kEntryFieldId));
    // On false the dialog stays open with the typed text, so that the user can correct it; Accept
    // has already shown the message.
    if (Accept(text)) {
        Close();
    }
    // Comes after Close, whose kErrCancelled would otherwise be the last error set. It applies to
    // a refused text too.
    if (enter) SetTaskError(kErrHandled);
    return 0;
}

// Writes *text only when it returns true, and the caller releases it then. A file's path gets the
// container mark appended, a directory's path is taken as it is; other kinds of item are refused.
bool DroppedPathText(const DragItem& item, RcString* text) {
    if (item.kind != kDragFile && item.kind != kDragDirectory) return false;
    const RcString& path = *static_cast<const RcString*>(item.data);
    *text = ConcatStr(path, item.kind == kDragFile ? GetText(kTextContainerMark) : SharedEmptyText());
    return true;
}

void EntryDialog::OnDrop(DragItem* item) {
    RcString text;
    if (!DroppedPathText(*item, &text)) return;
    SetEditTextById(kEntryFieldId, text);
    text.Release();
}

// The same string supplies the text shown at the start and receives the result.
PathDialog::PathDialog(RcString* path, WindowBase* owner, TaskLock* creatorLock)
    : EntryDialog(GetText(kTextPathDialogTitle), *path, true, owner, path, creatorLock) {}

void PathDialog::Run(RcString* path, WindowBase* owner) {
    DialogWait wait;
    auto* dialog = new PathDialog(path, owner, wait.GetLock());
    Wait(dialog, NewStringCopy(GetText(kTextPathDialogActivity)), owner, &wait);
}

bool PathDialog::Accept(const RcString& text) {
    // The caller receives the normalized path and not the text as typed; an empty result stands
    // for a path that cannot be used.
    AutoString normalized(NormalizePath(text, kTypedPathFlags, this));
    if (normalized->IsEmpty()) {
        ShowSetMessage(kTextInvalidPath, GetText(kTextInvalidPath));
        return false;
    }
    Result()->Assign(normalized);
    return true;
}

// Accept refuses an empty path, so empty text is free to mean cancelled.
void PathDialog::Cancelled() { Result()->Assign(SharedEmptyText()); }

NameEntryDialog::NameEntryDialog(RcString* name, const RcString& title, WindowBase* owner, TaskLock* creatorLock)
    : EntryDialog(title, *name, false, owner, name, creatorLock) {}

void NameEntryDialog::Run(RcString* name, const RcString& title, WindowBase* owner) {
    AutoString fullTitle(TitleWith(kTextNameDialogTitle, title));
    DialogWait wait;
    auto* dialog = new NameEntryDialog(name, fullTitle, owner, wait.GetLock());
    // Built on the full title, so the parts come in this order: activity text, title prefix, the
    // caller's title, closing text.
    RcString activity = TitleWith(kTextNameDialogActivity, fullTitle);
    AppendStr(activity, GetText(kTextNameDialogActivityEnd));
    // The wait is given a heap copy; the local string is still released here.
    Wait(dialog, NewStringCopy(activity), owner, &wait);
    activity.Release();
}

bool NameEntryDialog::Accept(const RcString& text) {
    // Joining with empty text gives a string of its own, which can be trimmed while the text
    // passed in stays as it is.
    AutoString name(ConcatStr(text, SharedEmptyText()));
    TrimBlanks(name.Get());
    // Measured after trimming; a name of exactly kMaxEntryNameLength characters passes. An empty
    // name passes as well, and MenuNameDialog refuses that case itself.
    if (name->GetLength() > kMaxEntryNameLength) {
        ShowSetMessage(kTextNameTooLong, GetText(kTextNameTooLong));
        return false;
    }
    Result()->Assign(name);
    return true;
}

// An empty name is a valid answer here, so a cancel needs the marker to be told from it.
void NameEntryDialog::Cancelled() { Result()->Assign(GetText(kTextCancelMarker)); }

MenuNameDialog::MenuNameDialog(RcString* name, WindowBase* owner, TaskLock* creatorLock)
    : NameEntryDialog(name, GetText(kTextMenuNameTitle), owner, creatorLock) {}

void MenuNameDialog::Run(RcString* name, WindowBase* owner) {
    DialogWait wait;
    auto* dialog = new MenuNameDialog(name, owner, wait.GetLock());
    Wait(dialog, NewStringCopy(GetText(kTextMenuNameActivity)), owner, &wait);
}

bool MenuNameDialog::Accept(const RcString& text) {
    AutoString name(ConcatStr(text, SharedEmptyText()));
    TrimBlanks(name.Get());
    if (name->IsEmpty()) {
        ShowSetMessage(kTextMenuNameEmpty, GetText(kTextMenuNameEmpty));
        return false;
    }
    // A name that is too long skips the lookup and gets its message from NameEntryDialog::Accept
    // below.
    if (name->GetLength() <= kMaxEntryNameLength && g_FindBuiltinMenuName(name) != 0) {
        AutoString message(ComposeNamedText(kTextBuiltinMenuStart, name, kTextBuiltinMenuEnd));
        ShowSetMessage(kTextBuiltinMenuStart, message);
        return false;
    }
    // The length check and the writing of the result happen there; trimming the name a second time
    // changes nothing.
    return NameEntryDialog::Accept(name);
}
