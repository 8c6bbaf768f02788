#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// The display texts of drives (kind character, root, free space, label,
// network name) and what is read out of them, and the label change command.
// Part of the drive table (fs/drives/drive_table.h).

// The display texts of all present drives as a new owning vector of
// RcString* in drive-letter order (sorted on the text after the kind
// character): a registered file system's display name, else the kind
// character, "X:" and text 772 with the network name when there is one.
SortedVector* GetDriveDisplayNames();
// The free-space figure of a display text (with its unit word when
// withUnit is set); a container's figure is that of what holds it. New
// string.
[[nodiscard]] RcString GetFreeSpaceText(const RcString& displayText, int withUnit);
// The last "[...]" part, brackets included; empty when none. New string.
[[nodiscard]] RcString GetLastBracketedPart(const RcString& text);

// Asks for a new volume label of drive root (the line input dialog of
// g_DriveTableHooks) and sets it; a reserved drive shows its busy text.
void ChangeVolumeLabel(const RcString& root, void* owner);
