#pragma once
// The factory builds tree-with-directory windows (type 5).
void InstallTreeDirectoryWindows();
