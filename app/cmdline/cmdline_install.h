#pragma once
// Connects the command-line window to the command runner (kind 27) and its
// state's saving to the program's end.
void InstallCommandLineWindow();
