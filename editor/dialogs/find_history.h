#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// What the find and replace dialog remembers between its runs: the last
// search text, the last replacement text (none after a plain find) and the
// last options. They live from the editor module's start to its end.

// The last search text, empty at first.
extern RcString* LastFindText;
// The last replacement text; null when the last dialog was a plain find.
extern RcString* LastReplaceText;
// The last FindReplaceOptions.
extern int32_t LastFindOptions;

// The editor module's start and end.
void InitFindReplaceHistory();
void FreeFindReplaceHistory();

// The history after a dialog's OK: replaceText null for a plain find, which
// forgets the replacement text.
void RememberFindReplace(const RcString& findText, const RcString* replaceText, int32_t options);
