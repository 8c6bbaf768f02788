#pragma once
// Connects the icon store and the taskbar pieces to the window framework's
// neighbour table: the framework's start-up and shutdown then start and stop
// them, and the main window hands them icon clicks and hotkeys.

// The icon cache path is the one the configuration's path gives; it is kept
// until the store is stopped.
void ConnectTrayUpcalls(const char* iconCachePath);
