#pragma once
// Puts the program services into the program: the file types' program
// lookup and description, the shortcut dialog's shell links, the icon
// chooser's shortcut icon files and the command-line quoting rule of the
// file-type dialog. Velwin's main calls it after the file windows' install.
void InstallPrograms();
