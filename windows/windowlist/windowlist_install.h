#pragma once
// Puts this part of the file windows into the program.
void InstallWindowList();
