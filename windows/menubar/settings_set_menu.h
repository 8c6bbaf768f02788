#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/text/rc_string.h"
#include "menus/settings_sets/settings_set_dialog.h"
// The menus of named configuration sections (settings sets, selections,
// column layouts): their menu-definition lines, the sections an entry
// stands for when it is chosen, and the settings-set choice of a window.

class WindowBase;
struct FileFilter;
struct WindowDescription;

// The full names of the sections beginning with prefix, in name order, as
// a new owning vector of RcString*; addedSection (unless empty) is listed
// too when the store lacks it, without being created. The caller holds the
// configuration lock, and frees the result with ClearStringVector and
// delete.
[[nodiscard]] SortedVector* ListSetSections(const RcString& prefix, const RcString& addedSection);

// The section an entry (from 0) of such a list stands for when the user
// chooses it; the empty text when the list is shorter now. Locks the
// configuration itself. New string.
[[nodiscard]] RcString SetSectionAt(const RcString& prefix, int32_t index);

// Results of LoadNamedFilterHalf.
constexpr int kNamedSetGone = -1;
constexpr int kNamedSetUnreadable = 0;
constexpr int kNamedSetLoaded = 1;
// Reads the selection (or with layout the layout) of the named set index
// (from 0, in name order now) of prefix into filter under the configuration
// lock; a set that cannot be read leaves the filter as it was.
int LoadNamedFilterHalf(const RcString& prefix, int32_t index, FileFilter& filter, bool layout);

// The menu lines of the sets of a prefix: none when there are none, else a
// separator before the first and one line per set (its name after the
// prefix), the one named currentName checked. withDefault lists the
// default set (the prefix followed by the default set's name) even when
// the store lacks it. New string.
[[nodiscard]] RcString BuildSettingsSetMenuText(const RcString& prefix, const RcString& currentName,
                                                bool withDefault);

// Called once the window's settings were saved under a name the user gave
// (chosenSection; empty when cancelled); only while the window still exists.
typedef void (*SettingsSetSaved)(WindowBase& window, const RcString& chosenSection);

// Entry 0 asks for a name to save the window's settings under (proposing
// the description's set name, else the set it came from); entry k loads
// the k-th set of the window's family (its default set among them) into
// it, and a set that cannot be read is reported. The caller holds the
// window's lock.
void ChooseSettingsSet(SettingsSetSaved completion, int32_t entry, WindowBase& window,
                       const WindowDescription& description);

// Text ids of these menus.
constexpr int kTextDefaultSectionSuffix = 59;
constexpr int kTextMenuLineEnd = 266;
constexpr int kTextMenuSeparatorFlag = 482;
constexpr int kTextMenuCheckedFlag = 483;
constexpr int kTextSaveSettingsSetTitle = 484;
constexpr int kTextSettingsSetUnreadable = 485;
