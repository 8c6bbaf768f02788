#pragma once
// The factory builds multi-directory windows (type 2).
void InstallRecursiveWindows();
