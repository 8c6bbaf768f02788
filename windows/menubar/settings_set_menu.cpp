/*
 * Turns the configuration sections under a common prefix into menu lines, and a chosen entry back
 * into a section. ListSetSections gives the name order that both directions rest on, so an entry
 * number means something only against a list built with the same prefix and added section. The
 * list is read afresh at each choice, so sets saved or removed meanwhile shift the entries.
 * Callers take the configuration lock around the listing; ChooseSettingsSet goes on holding it
 * into LoadOptions.
 */
#include "windows/menubar/settings_set_menu.h"

#include "foundation/config/config_store.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/file_filter.h"
#include "foundation/text/text_table.h"
#include "menus/settings_sets/set_name_dialog.h"
#include "ui/boxes/message_box.h"
#include "ui/window/window_base.h"
#include "ui/window/window_list.h"
#include "windows/description/window_description.h"

namespace {

constexpr int kTextOk = 1;

// The family's sets are its options section followed by the separator.
RcString FamilyPrefix(const WindowBase& window) {
    return ConcatStr(window.GetOptionsSection(), GetText(kTextSetSeparator));
}

}  // namespace

SortedVector* ListSetSections(const RcString& prefix, const RcString& addedSection) {
    auto* names = new SortedVector;
    names->Init(0);
    SortedVector* sections = ListConfigSectionsByPrefix(prefix);
    // An empty addedSection counts as listed already, so it adds nothing.
    bool addedListed = addedSection.IsEmpty();
    for (int32_t i = 0; sections && i < sections->Count(); ++i) {
        const RcString& name = static_cast<ConfigSection*>(sections->GetAt(i))->name;
        if (!addedListed) {
            // The merge relies on the store's sections coming in name order: with "A" and "C"
            // stored, "B" goes in just before "C". An equal name only sets the flag, so the stored
            // one is not listed twice.
            const int order = addedSection.Compare(name);
            if (order <= 0) {
                if (order < 0) names->Append(NewStringCopy(addedSection));
                addedListed = true;
            }
        }
        names->Append(NewStringCopy(name));
    }
    if (!addedListed) names->Append(NewStringCopy(addedSection));
    if (sections) {
        ClearConfigSectionVector(sections);
        delete sections;
    }
    return names;
}

RcString SetSectionAt(const RcString& prefix, int32_t index) {
    LockConfig();
    SortedVector* names = ListSetSections(prefix, SharedEmptyText());
    RcString section;
    section.InitCopy(index >= 0 && index < names->Count() ? *static_cast<RcString*>(names->GetAt(index))
                                                          : SharedEmptyText());
    ClearStringVector(names);
    delete names;
    UnlockConfig();
    return section;
}

int LoadNamedFilterHalf(const RcString& prefix, int32_t index, FileFilter& filter, bool layout) {
    AutoString section(SetSectionAt(prefix, index));
    if (section->IsEmpty()) return kNamedSetGone;
    LockConfig();
    const int loaded = layout ? filter.LoadLayout(section) : filter.LoadSelection(section);
    UnlockConfig();
    return loaded ? kNamedSetLoaded : kNamedSetUnreadable;
}

RcString BuildSettingsSetMenuText(const RcString& prefix, const RcString& currentName, bool withDefault) {
    AutoString defaultSection;
    if (withDefault) defaultSection.Reset(ConcatStr(prefix, GetText(kTextDefaultSetName)));
    LockConfig();
    SortedVector* names = ListSetSections(prefix, defaultSection);
    // The list holds its own copies of the names, so the lock is not needed while the text is
    // built.
    UnlockConfig();
    RcString text;
    text.InitCopy(SharedEmptyText());
    // The flag belongs to the line that follows it, so an empty list must not leave one behind.
    if (names->Count() > 0) AppendStr(text, GetText(kTextMenuSeparatorFlag));
    const int32_t prefixLength = prefix.GetLength();
    for (int32_t i = 0; i < names->Count(); ++i) {
        const RcString& section = *static_cast<RcString*>(names->GetAt(i));
        AutoString name(section.Mid(prefixLength, section.GetLength() - prefixLength));
        if (name->Equals(currentName)) AppendStr(text, GetText(kTextMenuCheckedFlag));
        AppendStr(text, name);
        AppendStr(text, GetText(kTextMenuLineEnd));
    }
    ClearStringVector(names);
    delete names;
    return text;
}

void ChooseSettingsSet(SettingsSetSaved completion, int32_t entry, WindowBase& window,
                       const WindowDescription& description) {
    AutoString prefix(FamilyPrefix(window));
    if (entry == 0) {
        const RcString& proposed = description.setName.IsEmpty() ? description.baseSetName : description.setName;
        // The window may go while the dialog is open, so its id is taken first; looking that id up
        // afterwards decides whether completion may still use the window.
        const WindowSerialId id = window.GetId();
        AutoString chosen;
        SetNameDialog::Run(window.GetOptionsSection(), GetText(kTextSaveSettingsSetTitle), proposed, &window,
                           &chosen.Get());
        if (FindWindowBySerial(id) == &window) completion(window, chosen);
        return;
    }
    AutoString defaultSection(ConcatStr(window.GetOptionsSection(), GetText(kTextDefaultSectionSuffix)));
    LockConfig();
    SortedVector* names = ListSetSections(prefix, defaultSection);
    AutoString section;
    // Entry 1 is index 0; an entry past the end leaves section empty and ends in the early return,
    // which has to unlock.
    if (entry <= names->Count()) section->Assign(*static_cast<RcString*>(names->GetAt(entry - 1)));
    ClearStringVector(names);
    delete names;
    if (section->IsEmpty()) {
        UnlockConfig();
        return;
    }
    // The window unlocks the store once it has read the set.
    const int loaded = section->Equals(defaultSection) ? window.LoadOptions(SharedEmptyText(), 1)
                                                       : window.LoadOptions(section, 1);
    if (loaded) return;
    // After a failed load the lock is still held here, so it is released before the message box
    // waits for the user.
    UnlockConfig();
    BoxPlace place = DefaultBoxPlace();
    place.owner = &window;
    ShowMessage1(GetText(kTextSettingsSetUnreadable), GetText(kTextOk), place);
    window.AfterNestedDialog(0);
}
