#pragma once
// Whether a name the user typed is a help file: ".HLP" is added when the
// name holds no '.', the file is opened in probe mode (no box for a file
// that is not a help file) and its |SYSTEM title is read.

#include <cstddef>

#include "corvex/reader/help_system.h"

// The name as it is opened: ".HLP" appended when it holds no '.'. False
// when that does not fit.
bool HelpFileNameToOpen(const char* typed, char* name, size_t capacity);

// True when the file opens as a help file; its title (or "") in title.
bool ProbeHelpFile(const char* name, char* title, size_t capacity);

// True when the file opens as a help file; its |SYSTEM title and copyright
// in texts (each with its has-flag, both off when |SYSTEM cannot be read).
bool ProbeHelpFileTexts(const char* name, SystemTexts* texts);
