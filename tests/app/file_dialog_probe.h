#pragma once
#include <string>
#include <vector>

class WindowBase;
// The file-selection dialogs and the directory browsers in the window
// probe's records: lines of their own added to the window's record.

// True when the window is a file-selection dialog; its lines added.
bool AddFileDialogProbeLines(WindowBase& window, std::vector<std::string>* lines);
