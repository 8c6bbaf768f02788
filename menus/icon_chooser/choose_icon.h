#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"

class WindowBase;
// Where a caller's centre coordinate is not given.
constexpr int32_t kNoChooserCentre = static_cast<int32_t>(0x80000000u);

// Runs the icon chooser modally over owner on the icons of a file (empty:
// the program's own icons), with the current icon selected (-1: none).
// name, when given, presets the name field and receives it unless the
// chooser is cancelled; centreX/centreY, when given, place the chooser and
// receive its centre when it closes. Returns the chosen icon-store id, or -1
// when cancelled or nothing was chosen.
int32_t ChooseIcon(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name,
                   int32_t* centreX, int32_t* centreY);
