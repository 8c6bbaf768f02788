#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "menus/settings_sets/settings_set_dialog.h"
#include "ui/lists/list_box.h"
// The modal dialog that saves a dialog's options as a named set, or
// deletes sets: the family's sets in a list, the name below it, Save and
// Close. A saved set is made (or emptied when the name exists and the user
// agrees) and handed to the owner's SaveOptions.

class SetNameDialog;

// The set list: the set names without the family, a family's default set
// with an icon of its own.
class SettingsSetList : public ListBox {
public:
    SettingsSetList(int32_t left, int32_t top, int32_t right, int32_t bottom, SettingsSetDialog* owner, int32_t id);
    void GetItem(int32_t item, ListItem* out) override;
    void OnCurrentChanged() override;

private:
    SettingsSetDialog* dialog_;
};

constexpr int32_t kSetNameCancelled = 1;
constexpr int32_t kSetNameSaved = 2;

class SetNameDialog : public SettingsSetDialog {
public:
    // Opens the dialog over the owner (whose lock the caller holds) and
    // returns when it has closed: kSetNameCancelled, or kSetNameSaved after
    // the owner's AfterNestedDialog(1) and, when it answers 0, its
    // SaveOptions into the chosen set. *section (may be null) receives the
    // chosen section's name (a new string; empty when cancelled).
    static int32_t Run(const RcString& family, const RcString& title, const RcString& name, WindowBase* owner,
                       RcString* section);

    int OnEvent(const ControlEvent& event) override;
    void OnSettingsChanged(int32_t code, const RcString& section) override;
    ~SetNameDialog() override;

    // The list's current set became current: the name field follows.
    void ShowCurrentName();

private:
    SetNameDialog(const RcString& family, const RcString& title, const RcString& name, WindowBase* owner,
                  int32_t* result, RcString* chosen, TaskLock* creatorLock);
    void Save();
    void DeleteCurrentSet(bool ask);
    void Close(int32_t result);

    SettingsSetList* list_;
    int32_t* result_;
    RcString* chosen_;
    TaskLock* creatorLock_;
};

// The icon ids of the list.
constexpr int32_t kIconDefaultSet = 9048;
constexpr int32_t kIconNamedSet = 9046;
// The family default set's icon rule: the name is the default name and the
// section begins with a directory family's prefix.
int32_t SettingsSetIcon(const RcString& section, const RcString& name);

// Control ids and texts of the dialog.
constexpr int32_t kSetListId = 1;
constexpr int32_t kSetNameFieldId = 2;
constexpr int32_t kSetSaveButtonId = 4;
constexpr int32_t kSetCloseButtonId = 0;
constexpr int kTextSetNameActivityStart = 1563;
constexpr int kTextSetNameActivityEnd = 1564;
constexpr int kTextDeleteSetQuestion = 1565;
constexpr int kTextReplaceSetQuestion = 1568;
constexpr int kTextSaveSet = 1569;
constexpr int kTextCloseSetDialog = 1570;
constexpr int kTextQuotedNameEnd = 1329;
constexpr int kTextSetPopup = 1331;
