#pragma once
#include <cstdint>
#include <string>
#include <vector>

class WindowBase;
// Folder tree windows in the window probe's records, and the probe request
// that runs a Create Shortcut Command.

// True when the window is a folder tree window; its lines (the fields'
// texts and the check box) added.
bool AddFolderTreeProbeLines(WindowBase& window, std::vector<std::string>* lines);

// Runs a Create Shortcut Command on the path with the mode in a task of its
// own, as the command runner would: the answer of the probe request
// (tests/app/probe_channel.h).
std::string RunShortcutCommandProbe(const std::string& path, int32_t mode);
