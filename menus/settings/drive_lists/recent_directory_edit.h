#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "menus/settings/drive_lists/options_drive_state.h"
// Editing the options dialog's copy of the recent directories: ten per
// drive letter, newest first, empty strings after the last. A directory
// is listed once per drive; a full list takes no new one.

enum class RecentInsertResult : int32_t {
    kInserted,
    // Ten entries already, the directory not among them: nothing changed.
    kFull,
    // The path names no drive letter.
    kNoDrive,
};

// The drive letter index (0 = A) of a path beginning with a letter and ':';
// -1 else.
int32_t RecentLetterOfPath(const RcString& path);
// What a path is remembered as: a path inside an archive or image stands
// for the directory that holds the outermost container file. New string.
[[nodiscard]] RcString RecentDirectoryOf(const RcString& path);
// Filled entries of a letter (always the first ones).
int32_t CountRecentEntries(const OptionsDriveState& state, int32_t letter);
// The drive list's index of a letter; -1 when the drive is not listed.
int32_t DriveListIndexOfLetter(const OptionsDriveState& state, int32_t letter);
// The letter of the drive the directory list shows; -1 without drives.
int32_t ShownRecentLetter(const OptionsDriveState& state);

// Inserts a directory at a row of the list of listLetter: a directory of
// another drive is appended to that drive's list; one already listed moves;
// the row is clamped to the entries; the tenth falls off. On success the
// list shows the directory's drive and *row tells where it went.
RecentInsertResult InsertRecentEntry(OptionsDriveState* state, int32_t listLetter, const RcString& directory,
                                     int32_t* row);
// Removes an entry: the later ones move up, the last becomes empty.
void DeleteRecentEntry(OptionsDriveState* state, int32_t letter, int32_t slot);
