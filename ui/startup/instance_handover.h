#pragma once
#include <windows.h>

#include "ui/startup/outside_names.h"
// Handing the command line to an already running instance, and taking one
// handed over to us.

// 1 when a running instance was found and told (it then comes forward even
// when no command line could be handed over), else 0.
int SingleInstanceHandover(const UiOutsideNames& names, const char* commandLine);
