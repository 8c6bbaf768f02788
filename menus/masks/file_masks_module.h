#pragma once
// Puts the file-mask list into the program's start and end (the file-masks
// module of the start entries) and the mask dialog behind the edit fields'
// mask browse buttons.
void InstallFileMasks();
