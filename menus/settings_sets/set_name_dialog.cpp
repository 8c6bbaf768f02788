/*
 * Runs the dialog in which the user names, saves or deletes a settings set. Run creates the dialog
 * with pointers to its own local result and chosen name, then waits until the destructor wakes it.
 * OnEvent leads to Save, DeleteCurrentSet or Close, and Close writes the result before the window
 * goes. The list's rows are not changed directly by a save or delete: the change is broadcast over
 * the ring and returns through OnSettingsChanged, which keeps the list and the collected sets in
 * step.
 */
#include "menus/settings_sets/set_name_dialog.h"

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_list.h"

namespace {

constexpr uint32_t kSetNameStyle = kStyleNoMinimizeBox;
constexpr int32_t kIconSetNameDialog = 9021;
constexpr int32_t kVisibleRows = 8;
constexpr int32_t kMargin = 8;
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kSetListActions = kActionClick | kRightClick;
constexpr int32_t kPopupDelete = 0;
const int kDirectoryFamilyPrefixes[] = {kTextDirectorySetPrefix, kTextMultiDirectorySetPrefix,
                                        kTextSearchResultSetPrefix, kTextTreeSetPrefix,
                                        kTextTreeDirectorySetPrefix};

int32_t SetRowHeight() { return g_FontMetrics.lineHeight + 2; }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t DialogWidth() { return std::max<int32_t>(22 * g_FontMetrics.lineHeight, 200); }
// Each row takes one pixel more than SetRowHeight. With a line height of 16 a row takes 18 + 1,
// eight rows take 152, the list ends at 160 and the field starts at 168.
int32_t ListBottom() { return kMargin + kVisibleRows * (SetRowHeight() + 1); }
int32_t FieldTop() { return ListBottom() + kMargin; }
int32_t ButtonTop() { return FieldTop() + g_FontMetrics.controlHeight + kMargin; }
int32_t DialogHeight() { return ButtonTop() + ButtonHeight() + kMargin; }

}  // namespace

int32_t SettingsSetIcon(const RcString& section, const RcString& name) {
    if (!name.Equals(GetText(kTextDefaultSetName))) return kIconNamedSet;
    for (int prefix : kDirectoryFamilyPrefixes) {
        // The cut never reaches past the section's end. A section shorter than the prefix yields a
        // shorter piece, which cannot equal the prefix.
        AutoString start(section.Mid(0, std::min(section.GetLength(), GetText(prefix).GetLength())));
        if (start->Equals(GetText(prefix))) return kIconDefaultSet;
    }
    return kIconNamedSet;
}

SettingsSetList::SettingsSetList(int32_t left, int32_t top, int32_t right, int32_t bottom, SettingsSetDialog* owner,
                                 int32_t id)
    : ListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

// Rows are read from the dialog's collected sets on demand, so the item number must be an index
// into GetSets. An index without a section gives an empty text and the ordinary icon.
void SettingsSetList::GetItem(int32_t item, ListItem* out) {
    out->text = dialog_->SetNameAt(item);
    const ConfigSection* section = static_cast<const ConfigSection*>(dialog_->GetSets().GetAt(item));
    out->icon = section ? SettingsSetIcon(section->name, out->text) : kIconNamedSet;
    out->accelPosition = -1;
}

void SettingsSetList::OnCurrentChanged() { static_cast<SetNameDialog*>(dialog_)->ShowCurrentName(); }

// The result is preset to cancelled, so only a Close with kSetNameSaved can report a save.
SetNameDialog::SetNameDialog(const RcString& family, const RcString& title, const RcString& name, WindowBase* owner,
                             int32_t* result, RcString* chosen, TaskLock* creatorLock)
    : SettingsSetDialog(family, kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title,
                        kSetNameStyle, kIconSetNameDialog, owner ? owner->GetHelpContext() : kNoHelpContext, -1),
      list_(nullptr),
      result_(result),
      chosen_(chosen),
      creatorLock_(creatorLock) {
    *result_ = kSetNameCancelled;
    SetModalOwner(owner);
    const int32_t width = DialogWidth();
    AutoString full(ConcatStr(GetPrefix(), name));
    // The list holds full section names, so the prefix is put before the suggested name. A name
    // that is not yet a set gives -1, and the list is then not centred on a current item.
    const int32_t current = FindSet(full);
    list_ = new SettingsSetList(kMargin, kMargin, width - kMargin - 1, ListBottom() - 1, this, kSetListId);
    ListSetup setup = {SetRowHeight(), 1, GetSets().Count(), false, kSetListActions, current,
                       current >= 0 ? kCentreCurrent : 0, 0};
    list_->Configure(setup);
    new EditField(kMargin, FieldTop(), width - 2 * kMargin, g_FontMetrics.controlHeight, this, kSetNameFieldId, name,
                  GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
    // Three margins are taken off and the rest is halved. A width of 352 gives buttons of (352 -
    // 24) / 2 = 164, the left one at 8 and the right one at 180, with a gap of 8 between them.
    const int32_t buttonWidth = (width - 3 * kMargin) / 2;
    new PushButton(kMargin, ButtonTop(), buttonWidth, ButtonHeight(), this, kSetSaveButtonId, GetText(kTextSaveSet),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, ButtonTop(), buttonWidth, ButtonHeight(), this, kSetCloseButtonId,
                   GetText(kTextCloseSetDialog), kButtonTakesFocus, GetHelpContext());
    SetDefaultButton(kSetSaveButtonId);
    FocusControlById(kSetNameFieldId);
}

int32_t SetNameDialog::Run(const RcString& family, const RcString& title, const RcString& name, WindowBase* owner,
                           RcString* section) {
    // The dialog writes to result and chosen through pointers, so both must outlive it. Run
    // therefore does not go on before the wait has ended.
    int32_t result = kSetNameCancelled;
    RcString chosen;
    chosen.InitCopy(SharedEmptyText());
    {
        // The inner block ends the wait object, which restores the task's former activity before
        // the owner is called below.
        DialogWait wait;
        auto* dialog = new SetNameDialog(family, title, name, owner, &result, &chosen, wait.GetLock());
        RcString activity = ConcatStr(GetText(kTextSetNameActivityStart), title);
        AppendStr(activity, GetText(kTextSetNameActivityEnd));
        // Wait takes over the copy of the activity text, while the local string is released here.
        // The dialog pointer must not be used after this call, since the window has been destroyed
        // by then.
        wait.Wait(dialog, NewStringCopy(activity), owner);
        activity.Release();
    }
    if (owner) {
        if (result == kSetNameSaved) {
            // The owner hears of the end in both cases, with 1 after a save and 0 after a cancel.
            // Any answer but 0 to the save keeps its options from being written.
            if (owner->AfterNestedDialog(1) == 0) {
                LockConfig();
                // Other tasks may have deleted the set since the dialog closed, so its existence
                // is tested under the configuration lock that also covers the saving.
                if (ConfigSectionExists(chosen)) owner->SaveOptions(chosen);
                UnlockConfig();
            }
        } else {
            owner->AfterNestedDialog(0);
        }
    }
    // The chosen string either passes to the caller, who must release it, or is released here.
    if (section) {
        *section = chosen;
    } else {
        chosen.Release();
    }
    return result;
}

SetNameDialog::~SetNameDialog() {
    // The owner is given free before the creator wakes, because Run calls into the owner as soon
    // as it continues.
    ReleaseModalOwner();
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

void SetNameDialog::ShowCurrentName() {
    // The list is configured before the name field is created, so a change of the current item
    // reported that early is ignored.
    if (!FindControlById(kSetNameFieldId)) return;
    AutoString name(SetNameAt(list_ ? list_->GetCurrent() : -1));
    SetEditTextById(kSetNameFieldId, name);
}

void SetNameDialog::Close(int32_t result) {
    *result_ = result;
    // The result must be stored before the deletion, since the creator reads it once the
    // destructor has released the lock. Callers touch no member after Close.
    Delete(1);
    SetTaskError(kErrCancelled);
}

void SetNameDialog::Save() {
    AutoString name(GetEditTextById(kSetNameFieldId));
    TrimBlanks(name.Get());
    // The refusal is itself a text id and serves as both the leading text and the message. The
    // dialog stays open after it.
    const int refusal = CheckSetName(GetPrefix(), name);
    if (refusal != 0) {
        ShowSetMessage(refusal, GetText(refusal));
        // The name is typed again.
        FocusControlById(kSetNameFieldId);
        return;
    }
    AutoString full(ConcatStr(GetPrefix(), name));
    if (ConfigSectionExists(full)) {
        AutoString question(ComposeNamedText(kTextReplaceSetQuestion, name, kTextQuotedNameEnd));
        // Answering No changes nothing and puts the user back in the name field to choose another
        // name.
        if (!AskSetQuestion(kTextReplaceSetQuestion, question)) {
            FocusControlById(kSetNameFieldId);
            return;
        }
    }
    // The set may have come or gone while the question stood.
    CreateSettingsSet(this, full);
    // The full section name goes to Run's local string, which Run later passes to the owner's
    // SaveOptions.
    chosen_->Assign(full);
    Close(kSetNameSaved);
}

// The popup menu passes false and deletes at once, while the Delete key passes true and asks
// first.
void SetNameDialog::DeleteCurrentSet(bool ask) {
    const int32_t current = list_->GetCurrent();
    const ConfigSection* section = static_cast<const ConfigSection*>(GetSets().GetAt(current));
    if (!section) return;
    // The name is copied because the section can vanish while the question stands.
    // DeleteSettingsSet looks it up again by name and does nothing when it is gone.
    AutoString full(section->name.Mid(0, section->name.GetLength()));
    if (ask) {
        AutoString name(SetNameAt(current));
        AutoString question(ComposeNamedText(kTextDeleteSetQuestion, name, kTextQuotedNameEnd));
        if (!AskSetQuestion(kTextDeleteSetQuestion, question)) return;
    }
    // No row is removed here: the broadcast reaches this dialog too, and OnSettingsChanged takes
    // the set out of the list.
    DeleteSettingsSet(this, full);
}

int SetNameDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kSetCloseButtonId || event.id == kEventCloseRequest) {
        Close(kSetNameCancelled);
        return 0;
    }
    if (event.id == kSetSaveButtonId) {
        Save();
        return 0;
    }
    if (event.id == kSetNameFieldId && event.code == kEditEventCode) {
        if (event.value != kEditEnterPressed) return 0;
        // The field posts Enter before it releases the input loop: released
        // here, since saving may ask.
        ReleaseInputLoop();
        Save();
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        // A key press turns the highlight of the current item on, and a mouse press turns it off.
        if (list_) list_->SetCurrentHighlight(event.id == kEventKey);
        return 0;
    }
    if (event.id != kSetListId) {
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.code == kRightClick) {
        // The event gives the row counted from the top visible item. With 10 sets and item 5 on
        // top, row 2 means item 7. Row 6 would be item 11, which does not exist, so the current
        // item stays and the menu opens for it.
        const int32_t item = list_->GetTopItem() + event.value2;
        if (item >= 0 && item < list_->GetCount()) list_->SetCurrent(item, false);
        if (TrackTextPopupMenu(GetText(kTextSetPopup), false) == kPopupDelete) DeleteCurrentSet(false);
        return 0;
    }
    if (event.code <= kKeyEventCode) return 0;
    // Keys arrive as kKeyEventCode plus the key, so lower codes and the bare base value were
    // dropped above.
    const int32_t key = event.code - kKeyEventCode;
    // Keys come before the input loop is released.
    if (key == kKeySpace || key == kKeyApps || key == kKeyShiftF10) {
        ReleaseInputLoop();
        if (TrackTextPopupMenu(GetText(kTextSetPopup), false) == kPopupDelete) DeleteCurrentSet(false);
    } else if (key == kKeyDelete) {
        ReleaseInputLoop();
        DeleteCurrentSet(true);
    } else {
        HandleAcceleratorKey(key);
    }
    SetTaskError(kErrHandled);
    return 0;
}

void SetNameDialog::OnSettingsChanged(int32_t code, const RcString& section) {
    // The base constructor joins the ring before the list is made, so a call without a list has
    // nothing to update.
    if (!list_) return;
    if (code == kSettingsSetCreated) {
        const int32_t index = InsertSet(section);
        if (index >= 0) list_->ItemInserted(index, false);
        return;
    }
    const int32_t index = FindSet(section);
    if (index < 0) return;
    // The width is measured while the set is still collected. After RemoveSet the same index would
    // name the next set or none.
    const int32_t width = list_->ItemWidth(index);
    RemoveSet(section);
    list_->ItemDeleted(index, width, false);
}
