#pragma once
// The factory builds folder tree windows (type 4; a description without
// its seven texts opens none).
void InstallFolderTreeWindows();
