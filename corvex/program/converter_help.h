#pragma once
// The converter's own help: CORVEX.HLP (CORVEXD.HLP in German) beside the
// program, shown by the system's help viewer.

#include <windows.h>

// The help file's path beside the program into path (a MAX_PATH buffer);
// false when it does not fit.
bool ConverterHelpPath(bool german, char* path);

// Opens the help file's index for the owner window.
void ShowConverterHelp(HWND owner, bool german);

// Ends the help viewer for the owner window (when the wizard closes).
void EndConverterHelp(HWND owner, bool german);
