#pragma once
#include <windows.h>
#include <shlobj.h>
// Reaches the shell item of a file-system path by walking it down from My
// Computer: the drive root is parsed in My Computer, every further
// component in the folder of the one before it.

// On success the folder that holds the path's last component and that
// component's item (free it with FreeShellItem). A path shorter than two
// characters gives the desktop folder and My Computer's item. A final '\'
// is the same as none. False (nothing handed out) when the shell refuses a
// step or a component does not fit the shell's wide names.
bool BindMyComputerPath(const char* path, IShellFolder** folder, LPITEMIDLIST* item);
