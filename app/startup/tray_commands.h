#pragma once
// The Commands that taskbar clicks, hotkeys, the main window's Close and
// its system menu create go to the command runner, with its network and
// companion-program targets: the taskbar layer and the window framework
// below the runner only know the entries this fills.
void ConnectTrayToRunner();
