#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "menus/settings/drive_lists/options_drive_state.h"
// The rows of the options dialog's four drive-set lists and the words they
// edit: one row per listed drive, and for words 4-6 a last row for the
// second-list bit. Marking a row sets the matching bit of the working word
// at once; a dragged range shows pending marks until it is made final.

// The drive list (names whose first character is the drive letter, in
// letter order) and each set's row flags taken from words 4-7.
void SetDriveList(OptionsDriveState* state, const RcString* names, const int32_t* icons, int32_t count);
void FillDriveSetRows(OptionsDriveState* state, const int32_t* words);

// Rows of the list of word 4..7: the drives, and the second-list row for
// words 4-6.
int32_t DriveSetRowCount(const OptionsDriveState& state, int32_t word);
// The word's bit a row stands for: the drive letter minus 'A', or 26 for
// the second-list row; -1 for a row that is not there.
int32_t DriveSetRowBit(const OptionsDriveState& state, int32_t word, int32_t row);
bool IsDriveSetRowShownMarked(const OptionsDriveState& state, int32_t word, int32_t row);
// A pending state on the rows; the same state again on a row undoes it.
void TogglePendingDriveRows(OptionsDriveState* state, int32_t word, int32_t first, int32_t last, bool marked);
// The rows' final state, written into the word's bits.
void SetDriveSetRows(OptionsDriveState* state, int32_t* words, int32_t word, int32_t first, int32_t last,
                     bool marked);
// Whether every drive row of the set (the second-list row not counted)
// carries the same mark; *marked tells which. False for an empty drive
// list.
bool DriveRowsAgree(const OptionsDriveState& state, int32_t word, bool* marked);
// The all-drives rule: when every drive row is marked the word takes all
// 26 drive bits, when none is marked none; bits 26-31 stay. Otherwise (or
// with no drives listed) the word as it is.
int32_t ApplyAllDrivesRule(const OptionsDriveState& state, int32_t word, int32_t value);
