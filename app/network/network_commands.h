#pragma once
#include <cstdint>
// The network items of the main window's system menu: the system's dialogs
// for connecting and disconnecting network drives and printers, with the
// program's windows held back from input while one runs, and a message when
// there is no network to offer them for.

// The command runner's network target: with the main menu window and the
// network library, runs the dialog of the menu id on its own thread; shows
// the no-network message when the system reports no network or the id
// names no dialog.
void ShowNetworkDialog(int32_t menuId);

// Makes the command runner's network and companion-program targets these,
// and lets the file-system layer enumerate network drives through the same
// network library.
void ConnectNetworkCommands();
