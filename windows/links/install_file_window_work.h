#pragma once
// Puts the work of the file windows into the program: their menus, item
// commands, drops, keys and placement, and the entries of their neighbours
// that wait for them. Velwin's main calls it after InstallFileWindows.
void InstallFileWindowWork();
