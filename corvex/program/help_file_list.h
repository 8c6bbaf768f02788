#pragma once
// The list of help files on the current drive (Scan in the wizard): a
// modeless dialog over the disabled owner, filled by a depth-first walk
// from the drive's root on the GUI thread that handles one waiting message
// after each entry, so the list stays usable while it grows. Each line is
// title, tab, copyright, tab, path. OK or a double click chooses the
// selected file; View opens it with the program the shell has for it.

#include <windows.h>

// Runs the dialog until OK or Cancel; true when OK (or a double click)
// chose a file, whose path is then in fileName (a MAX_PATH buffer).
bool ShowHelpFileList(HWND owner, char* fileName);
