#pragma once
// Connects the Commands dropped things make to their callers: the drive
// bars, file windows and main menu, and the taskbar's icons.
void InstallDropCommands();
