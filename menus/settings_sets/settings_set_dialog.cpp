/*
 * Keeps the lists of all open settings-set dialogs in step with the configuration's sections. Each
 * dialog links itself into a ring and collects pointers to the sections that begin with its
 * prefix. Creating or deleting a set first locks the other dialogs and the configuration, then
 * changes the section and broadcasts the change to the dialogs whose prefix fits. The pointers are
 * not owned, so a deletion must be broadcast before the section is destroyed. Waiting for a lock
 * is not possible inside a no-switch region, which decides the order of many calls here.
 */
#include "menus/settings_sets/settings_set_dialog.h"

#include <cstring>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "windows/filewindow/file_window_list.h"

namespace {

// The head carries no dialog, and walks start behind it and stop on reaching it again. An empty
// ring is a head linked to itself.
SettingsSetLink* g_Ring = nullptr;

// The length is cut to the prefix's own length, so 13 with a prefix of 10 characters compares 10.
// A length of 0 matches any text.
bool BeginsWith(const RcString& text, const RcString& prefix, int32_t length) {
    if (length > prefix.GetLength()) length = prefix.GetLength();
    return text.GetLength() >= length && std::memcmp(text.CStr(), prefix.CStr(), size_t(length)) == 0;
}

void LinkAfterHead(SettingsSetLink* link) {
    link->prev = g_Ring;
    link->next = g_Ring->next;
    g_Ring->next->prev = link;
    g_Ring->next = link;
}

void Unlink(SettingsSetLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    // The link is left pointing at itself, so the second Unlink, made by the destructor of a
    // dialog that outlived the ring, changes nothing.
    link->prev = link->next = link;
}

// Whether some other dialog of the ring is in use by a task.
bool AnotherDialogBusy(const SettingsSetDialog* self) {
    for (SettingsSetLink* link = g_Ring->next; link != g_Ring; link = link->next) {
        if (link->dialog != self && link->dialog->Lock().IsHeld()) return true;
    }
    return false;
}

// The configuration lock taken outside the window base's no-switch region
// the caller is in (waiting is not possible inside it).
class ConfigLockOutsideRegion {
public:
    ConfigLockOutsideRegion() {
        // The region is left only while the lock is taken and is entered again at once, so the
        // caller finds itself inside it as before. The destructor does the same for the unlocking.
        LeaveNoSwitch();
        LockConfig();
        EnterNoSwitch();
    }
    ~ConfigLockOutsideRegion() {
        LeaveNoSwitch();
        UnlockConfig();
        EnterNoSwitch();
    }
};

}  // namespace

const WatchedSetPrefix kWatchedSetPrefixes[kWatchedSetPrefixCount] = {
    {57, 13}, {511, 15}, {510, 16}, {1558, 12}, {1559, 17}, {1560, 13}, {1561, 5}, {1562, 17},
};

void CreateSettingsSetRing() {
    if (g_Ring) return;
    g_Ring = new SettingsSetLink{nullptr, nullptr, nullptr};
    g_Ring->prev = g_Ring->next = g_Ring;
}

void DestroySettingsSetRing() {
    if (!g_Ring) return;
    // Dialogs still open leave a ring of their own.
    EnterNoSwitch();
    while (g_Ring->next != g_Ring) Unlink(g_Ring->next);
    LeaveNoSwitch();
    delete g_Ring;
    g_Ring = nullptr;
}

int32_t CountSettingsSetDialogs() {
    int32_t count = 0;
    if (!g_Ring) return 0;
    for (SettingsSetLink* link = g_Ring->next; link != g_Ring; link = link->next) ++count;
    return count;
}

SettingsSetDialog::SettingsSetDialog(const RcString& family, int32_t x, int32_t y, int32_t clientWidth,
                                     int32_t clientHeight, const RcString* title, uint32_t style, int32_t iconId,
                                     int32_t helpContext, int32_t desktop)
    : WindowBase(x, y, clientWidth, clientHeight, title, style, iconId, helpContext, desktop),
      prefix_(ConcatStr(family, GetText(kTextSetSeparator))),
      prefixLength_(prefix_.GetLength()) {
    ringLink_ = SettingsSetLink{&ringLink_, &ringLink_, this};
    sets_.Init(kVectorNotOwning);
    CreateSettingsSetRing();
    // Linking and collecting happen under one hold of the configuration lock. A set made in
    // between would otherwise be missed by the collection or reported twice.
    ConfigLockOutsideRegion configLocked;
    LinkAfterHead(&ringLink_);
    CollectSets();
}

SettingsSetDialog::~SettingsSetDialog() {
    sets_.FreeArray();
    prefix_.Release();
    EnterNoSwitch();
    Unlink(&ringLink_);
    LeaveNoSwitch();
}

void SettingsSetDialog::CollectSets() {
    SortedVector* found = ListConfigSectionsByPrefix(prefix_);
    sets_.FreeArray();
    // The array itself moves to sets_. The found vector is emptied before its deletion, so that it
    // does not free the array now in use here.
    sets_ = *found;
    found->items = nullptr;
    found->count = found->capacity = 0;
    delete found;
}

void SettingsSetDialog::ChangeFamily(const RcString& family) {
    // The configuration lock comes first, because it may have to wait and the region forbids that.
    // The region then hides the moment in which prefix and sets do not match.
    LockConfig();
    EnterNoSwitch();
    prefix_.Release();
    prefix_ = ConcatStr(family, GetText(kTextSetSeparator));
    prefixLength_ = prefix_.GetLength();
    CollectSets();
    LeaveNoSwitch();
    UnlockConfig();
}

RcString SettingsSetDialog::SetNameAt(int32_t index) const {
    const ConfigSection* section = static_cast<const ConfigSection*>(sets_.GetAt(index));
    RcString name;
    if (!section) {
        name.InitCopy(SharedEmptyText());
        return name;
    }
    return SetNameOfSection(section->name);
}

RcString SettingsSetDialog::SetNameOfSection(const RcString& section) const {
    // With the prefix "Copy " of 5 characters, "Copy Work" gives the 4 characters from position 5,
    // "Work". A section shorter than the prefix gives an empty text.
    const int32_t prefixLength = prefixLength_ < section.GetLength() ? prefixLength_ : section.GetLength();
    return section.Mid(prefixLength, section.GetLength() - prefixLength);
}

int32_t SettingsSetDialog::FindSet(const RcString& section) const {
    for (int32_t i = 0; i < sets_.Count(); ++i) {
        if (static_cast<const ConfigSection*>(sets_.GetAt(i))->name.Equals(section)) return i;
    }
    return -1;
}

int32_t SettingsSetDialog::InsertSet(const RcString& section) {
    ConfigSection* found = FindNamedConfigSection(section);
    if (!found) return -1;
    const int32_t present = sets_.IndexOf(found);
    // A section already collected keeps its place and is not inserted twice.
    if (present >= 0) return present;
    return sets_.Insert(found);
}

int32_t SettingsSetDialog::RemoveSet(const RcString& section) {
    const int32_t index = FindSet(section);
    if (index >= 0) sets_.RemoveAt(index);
    return index;
}

void LockOtherSettingsSets(SettingsSetDialog* self) {
    CreateSettingsSetRing();
    for (;;) {
        EnterNoSwitch();
        // The test and the locking below share one no-switch region: the loop breaks out without
        // leaving it, so no other task can take a lock in between. A failed test leaves the region
        // before yielding, so that the holders can run. The caller's own dialog is not tested,
        // since its lock may be held by the caller.
        if (!AnotherDialogBusy(self) && !IsConfigLocked()) break;
        LeaveNoSwitch();
        YieldTask();
    }
    // Every lock is free: taking them does not wait.
    for (SettingsSetLink* link = g_Ring->next; link != g_Ring; link = link->next) {
        if (link->dialog != self) link->dialog->Lock().Lock();
    }
    LockConfig();
    LeaveNoSwitch();
}

void UnlockOtherSettingsSets(SettingsSetDialog* self) {
    EnterNoSwitch();
    for (SettingsSetLink* link = g_Ring->next; link != g_Ring; link = link->next) {
        if (link->dialog == self) continue;
        // Released without yielding inside the walk (waiters poll and find
        // the lock free); their turn comes with the configuration's.
        TaskLock& lock = link->dialog->Lock();
        lock.waiter = 0;
        lock.Unlock();
    }
    LeaveNoSwitch();
    UnlockConfig();
}

bool IsWatchedSettingsSection(const RcString& section) {
    for (const WatchedSetPrefix& watched : kWatchedSetPrefixes) {
        if (BeginsWith(section, GetText(watched.textId), watched.length)) return true;
    }
    return false;
}

void BroadcastSettingsChange(SettingsSetDialog* self, int32_t code, const RcString& section) {
    CreateSettingsSetRing();
    if (IsWatchedSettingsSection(section)) {
        ++g_SettingsGeneration;
        CreateTask(RefreshChangedFileWindowsTask, nullptr, kTaskOrdinary);
    }
    (void)self;
    for (SettingsSetLink* link = g_Ring->next; link != g_Ring; link = link->next) {
        SettingsSetDialog* dialog = link->dialog;
        // The prefix ends with the separator, so "Copy " fits "Copy Work" but not "Copying Work".
        if (BeginsWith(section, dialog->prefix_, dialog->prefixLength_) &&
            section.GetLength() >= dialog->prefixLength_)
            dialog->OnSettingsChanged(code, section);
    }
}

void CreateSettingsSet(SettingsSetDialog* self, const RcString& section) {
    LockOtherSettingsSets(self);
    // Existence is tested only after the locks are held, so the answer stays true until the
    // section has been emptied or created.
    if (FindNamedConfigSection(section)) {
        ClearConfigSection(section);
    } else {
        CreateConfigSection(section);
        // The broadcast must follow the creation, because InsertSet looks the new section up in
        // the configuration.
        BroadcastSettingsChange(self, kSettingsSetCreated, section);
    }
    UnlockOtherSettingsSets(self);
}

void DeleteSettingsSet(SettingsSetDialog* self, const RcString& section) {
    LockOtherSettingsSets(self);
    if (FindNamedConfigSection(section)) {
        // The dialogs find their entry by reading the section's name through their pointers, so
        // they must drop it while the section still exists.
        BroadcastSettingsChange(self, kSettingsSetDeleted, section);
        DeleteConfigSection(section);
    }
    UnlockOtherSettingsSets(self);
}

int CheckSetName(const RcString& prefix, const RcString& name) {
    if (name.IsEmpty()) return kTextSetNameEmpty;
    // The limit counts the name without its prefix: 60 characters pass and 61 are refused.
    if (name.GetLength() > kMaxSetNameLength) return kTextSetNameTooLong;
    AutoString full(ConcatStr(prefix, name));
    return IsWritableSectionName(full) ? 0 : kTextSetNameUnusable;
}
