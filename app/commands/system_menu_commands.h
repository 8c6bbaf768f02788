#pragma once
#include <cstdint>
// The program's items of the hidden main window's system menu, and of the
// menus that post their choice there (the main taskbar icon's menu, the
// Taskbar menu): each id becomes the Command it stands for, run by the
// command runner, or a program-wide request the runner's targets carry out.

// The main window hands every system command it does not know itself here:
// Settings and Menus, the drive, network, mode and companion items, the
// drive list and the Taskbar menu entries. False for any other id (the
// system's own command).
bool DispatchSystemMenuCommand(uint32_t id);

// Task body of the program-wide requests (rescanning the drives, the
// network dialogs, companion programs, Registered File Types, the Mode
// items): the argument is the menu id in memory of the memory manager,
// which the task frees. Nothing happens once the program ends.
void RunSystemMenuCommand(void* id);

// Connects the main window's system menu and its private messages to the
// command runner.
void ConnectSystemMenuToRunner();
