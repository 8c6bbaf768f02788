#pragma once
// The Commands that taskbar clicks, hotkeys and the main window's Close
// create go to the command runner: the taskbar layer below the runner only
// knows the entries this fills.
void ConnectTrayToRunner();
