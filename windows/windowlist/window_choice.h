#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Which file window's marked entries an operation on a path takes.

class WindowBase;

// The window asked for (wantedId, negative for none) when it still shows
// the path. A window asked for that moved on is told of (text 566) and the
// user chooses in the window list. Without a wanted window: none when no
// window on the path has marked entries, else the user chooses. Answers 1
// with *serial, 0 for the path alone, -1 when the user cancelled. The
// caller holds the owner's lock (owner may be null).
int ChooseFileWindowForPath(WindowBase* owner, int32_t wantedId, const RcString& path, int32_t* serial);
