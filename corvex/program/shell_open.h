#pragma once
// Opens a file with the program the shell has registered for it ("open",
// the default verb), as the user's double click in the shell would.

#include <windows.h>

// True when the shell started something for it.
bool OpenWithShell(HWND owner, const char* path, const char* directory);
