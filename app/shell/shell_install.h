#pragma once
// Puts the shell namespace into the program: the shell's icons of files,
// folders and drives for the file types, the drive rescan and the directory
// entries, and the Properties command through the shell-hook library.
// Velwin's main calls it after the programs' install.
void InstallShellNamespace();
