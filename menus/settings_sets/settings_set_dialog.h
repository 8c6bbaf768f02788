#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// Named settings sets: options saved under a name the user chooses, as
// configuration sections "family, blank, name". Every dialog that lists the
// sets of a family derives from SettingsSetDialog; all such dialogs open at
// a time form one ring, so that a set made or removed in one of them shows
// in the lists of all the others at once.

struct ConfigSection;
class SettingsSetDialog;

// The ring's head and each dialog's place in it.
struct SettingsSetLink {
    SettingsSetLink* prev;
    SettingsSetLink* next;
    SettingsSetDialog* dialog;  // null for the head
};

// Made at start and freed at exit (the settings-sets module); dialogs made
// without it make it first.
void CreateSettingsSetRing();
void DestroySettingsSetRing();
// The open settings-set dialogs (tests and the broadcast walk them).
int32_t CountSettingsSetDialogs();

// Codes of a set change.
constexpr int32_t kSettingsSetCreated = 0;
constexpr int32_t kSettingsSetDeleted = 1;

class SettingsSetDialog : public WindowBase {
public:
    // Builds the window (see WindowBase), sets the prefix family + blank and
    // joins the ring with the family's sets collected. Returns as the window
    // base does: locked and inside one no-switch region.
    SettingsSetDialog(const RcString& family, int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight,
                      const RcString* title, uint32_t style, int32_t iconId, int32_t helpContext, int32_t desktop);
    ~SettingsSetDialog() override;

    // A set of this dialog's family was made (kSettingsSetCreated, right
    // after the section was) or is about to go (kSettingsSetDeleted, while
    // the section still exists). Called with this dialog's window lock and
    // the configuration lock held.
    virtual void OnSettingsChanged(int32_t code, const RcString& section) = 0;

    const RcString& GetPrefix() const { return prefix_; }
    int32_t GetPrefixLength() const { return prefixLength_; }
    // The family's sections in name order (not owned).
    const SortedVector& GetSets() const { return sets_; }
    // The set's name without the prefix (a new string).
    [[nodiscard]] RcString SetNameAt(int32_t index) const;
    // A section name of this family without the prefix (a new string; the
    // empty text for the empty section).
    [[nodiscard]] RcString SetNameOfSection(const RcString& section) const;
    // The index of the section with this full name among the sets, or -1.
    int32_t FindSet(const RcString& section) const;

protected:
    // Another family: the prefix changes and the sets are collected anew.
    void ChangeFamily(const RcString& family);
    // The list follows a broadcast: the section joins (its index, -1 when it
    // does not exist) or leaves (its former index, -1 when it was not
    // listed).
    int32_t InsertSet(const RcString& section);
    int32_t RemoveSet(const RcString& section);

private:
    friend void LockOtherSettingsSets(SettingsSetDialog* self);
    friend void UnlockOtherSettingsSets(SettingsSetDialog* self);
    friend void BroadcastSettingsChange(SettingsSetDialog* self, int32_t code, const RcString& section);
    friend void DestroySettingsSetRing();
    friend int32_t CountSettingsSetDialogs();
    void CollectSets();

    SettingsSetLink ringLink_;
    RcString prefix_;
    int32_t prefixLength_;
    SortedVector sets_;
};

// Every other dialog of the ring locked, then the configuration: waits
// (yielding) until none of them is in use and the configuration is free.
void LockOtherSettingsSets(SettingsSetDialog* self);
void UnlockOtherSettingsSets(SettingsSetDialog* self);
// Tells the ring of a made or vanishing set: a section of a family that
// file-window menus list advances the settings generation once and starts
// their refresh; then every dialog whose prefix begins the section's name
// (the sender too) gets OnSettingsChanged.
void BroadcastSettingsChange(SettingsSetDialog* self, int32_t code, const RcString& section);

// Whether a section belongs to a family the file-window menus list.
bool IsWatchedSettingsSection(const RcString& section);
// The watched families: text id and the number of characters compared.
struct WatchedSetPrefix {
    int textId;
    int32_t length;
};
constexpr int32_t kWatchedSetPrefixCount = 8;
extern const WatchedSetPrefix kWatchedSetPrefixes[kWatchedSetPrefixCount];

// Creating and deleting set sections, each wrapped in the locks and the
// broadcast. Creating an existing section empties it instead (no broadcast).
void CreateSettingsSet(SettingsSetDialog* self, const RcString& section);
// Nothing when the section is gone already.
void DeleteSettingsSet(SettingsSetDialog* self, const RcString& section);

// The checks a typed set name must pass, in this order: 0 when the name
// (already trimmed) may be used, else the text id of the message. A name the
// configuration file could not keep as a section (a control character such
// as a pasted tab or line break) is refused: the set would be left out when
// the configuration is written and be lost without a word.
int CheckSetName(const RcString& prefix, const RcString& name);
constexpr int32_t kMaxSetNameLength = 60;

// Text ids.
constexpr int kTextSetSeparator = 23;
constexpr int kTextDefaultSetName = 41;
constexpr int kTextSetNameUnusable = 1895;
constexpr int kTextDirectorySetPrefix = 1558;
constexpr int kTextMultiDirectorySetPrefix = 1559;
constexpr int kTextSearchResultSetPrefix = 1560;
constexpr int kTextTreeSetPrefix = 1561;
constexpr int kTextTreeDirectorySetPrefix = 1562;
constexpr int kTextSetNameEmpty = 1566;
constexpr int kTextSetNameTooLong = 1567;
