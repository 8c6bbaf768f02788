#pragma once
// The converter's own help file beside the program (CORVEX.HLP, or
// CORVEXD.HLP in German) in WinHelp.

#include <windows.h>

// Opens the help file's index for the owner window.
void ShowConverterHelp(HWND owner, bool german);
