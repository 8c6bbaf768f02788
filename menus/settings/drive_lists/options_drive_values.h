#pragma once
#include <cstdint>

#include "menus/settings/drive_lists/options_drive_state.h"
// The options dialog's copies of the program's drive list, drive sets,
// recent directories, fonts and colours: taken at opening, compared and
// written back by OK, given back by Cancel.

// Takes the drive list (display names without their kind character), the
// drive-set rows of words 4-7, the drive of the Windows directory (else the
// first drive) for the directory list, the 260 recent directories, and the
// fonts and colours as they are now.
void TakeOptionsDriveValues(OptionsDriveState* state, const int32_t* words);
// The fonts and the 20 colours of the opening back; when one of colours
// 0-3 differed their brushes are made anew and every window is redrawn.
void RestoreFontsAndColoursOfOpening(const OptionsDriveState& state);
// The fonts alone (the standard-fonts box checked again).
void RestoreFontsOfOpening(const OptionsDriveState& state);
bool FontsDifferFromOpening(const OptionsDriveState& state);
bool ColoursDifferFromOpening(const OptionsDriveState& state);
// Writes back every drive's list that differs; true when any did.
bool StoreRecentDirectoryCopy(const OptionsDriveState& state);
