#pragma once
#include <cstdint>
// The menu definitions' place in the program's start and end: the menu
// clipboard is made early, the definitions are read last (and end their
// start with the taskbar icons), and written back at exit.

// Reads every stored definition (repairing what it can; text 1258 once when
// anything was repaired), builds the default menus when the program runs
// without a stored configuration or the stored count is missing, adds the
// built-in menus that are missing, then starts the taskbar icons.
void LoadMenuDefinitions();
// The same without the taskbar icons.
void ReadMenuDefinitionsAtStart();
// Writes every definition when the configuration is saved at exit, then
// frees the list; nothing when the start never read them.
void SaveMenuDefinitions();
// Inserts the default menus into the (locked) list; existing names are left
// as they are.
void AddDefaultMenus();
// Inserts the default menus of the built-in menus whose bits (number - 1)
// are set and whose names are not in the (locked) list.
void AddDefaultBuiltinMenus(uint32_t numbers);
// Puts the clipboard and the definitions into the start entries, the menu
// clipboard into the command palette.
void InstallMenuDefinitions();
