#pragma once
// Whether a file is a help file, and its title and copyright: the reader
// opens it in probe mode and reports nothing, so a damaged or foreign file
// is simply not one.

#include "corvex/reader/help_system.h"

// True when the file at path opens as a help file; texts then holds its
// |SYSTEM title and copyright (with their has-flags).
bool ProbeHelpFile(const char* path, SystemTexts* texts);
