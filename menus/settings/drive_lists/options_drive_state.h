#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/startup/ui_settings.h"
// What the options dialog's drive-set lists, recent-directory list and
// colour buttons work on: copies of the program's values, written back
// only by OK.

struct OptionsDriveState {
    // Fonts and colours at opening, to compare and to give back.
    FontSetting windowFontAtOpening;
    FontSetting fixedFontAtOpening;
    RgbColour coloursAtOpening[kConfiguredColourCount];
};
