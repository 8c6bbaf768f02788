#pragma once
// Puts the file windows into the program: the runner's Show Directory, the
// restore of saved file windows, the file-windows module, the calls of the
// file-system layer into its windows and the measures of descriptions.
// Velwin's main installs them before the program starts.
void InstallFileWindows();
