#include "tests/app/folder_tree_probe.h"

bool AddFolderTreeProbeLines(WindowBase&, std::vector<std::string>*) { return false; }

std::string RunShortcutCommandProbe(const std::string&, int32_t) { return "failed\n"; }
