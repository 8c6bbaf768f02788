#pragma once
#include "foundation/text/rc_string.h"
// Folder and menu names as the user gives them: trimmed, at most 64
// characters, no control characters (a menu name also not empty). A
// refusal shows its message.

// True with *name trimmed in place when it may name a folder or entry.
bool AcceptFolderName(RcString* name);
// The same for a menu's name.
bool AcceptMenuNameText(RcString* name);

constexpr int kTextNameHasControlCharacters = 1736;
