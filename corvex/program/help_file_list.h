#pragma once
// The list of help files found on the current drive (dialog 8001).

#include <windows.h>

// Shows the list over the disabled owner; true when the user chose a file,
// whose path is then in fileName (MAX_PATH bytes).
bool ShowHelpFileList(HWND owner, char* fileName /* MAX_PATH */);
