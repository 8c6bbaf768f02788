#pragma once
#include <string>
#include <vector>

class WindowBase;
// The directory browsers in the window probe's records.

// True when the window is a directory browser; its lines added.
bool AddBrowserProbeLines(WindowBase& window, std::vector<std::string>* lines);
