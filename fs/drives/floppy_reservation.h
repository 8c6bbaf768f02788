#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// The reservation of the floppy drives A: and B: by the two disk operations
// (format and disk copy): the windows on the drive are closed, the raw
// device is opened and its volume locked, and every other use of the drive
// meets its busy text (FileSystem::GetBusyText, defined here) until the
// release. Part of the drive table (fs/drives/drive_table.h); the device itself is
// reached through g_DriveTableHooks.

// Floppy reservation kinds (the two disk operations that take a floppy).
constexpr int32_t kFloppyNotReserved = 0;
constexpr int32_t kFloppyReservedFormat = 1;
constexpr int32_t kFloppyReservedCopy = 2;

// 0 for "A:", 1 for "B:" (texts 736 and 762, any case); -1 for others.
int FloppyDriveOfRoot(const RcString& root);
// kFloppyNotReserved or the kind that holds drive 0 or 1.
int32_t GetFloppyReservation(int drive);
void SetFloppyReservation(int drive, int32_t kind);
// Null when drive 0 or 1 is now reserved for kind (1 or 2) with its raw
// device open and locked; else a new message text and nothing reserved. A
// drive that is reserved, or that another reservation is taking right now,
// gives the message for the asking kind. windowNumbers collects the numbers
// of windows closed on the way; they are re-opened on failure.
RcString* ReserveFloppyDrive(int drive, SortedVector* windowNumbers, int32_t kind);
// Unlocks and closes the raw device, clears the reservation and re-opens
// the windows whose numbers are in windowNumbers (emptied).
void ReleaseFloppyDrive(int drive, SortedVector* windowNumbers);
// No drive reserved (the drive table's reset).
void ResetFloppyReservations();
