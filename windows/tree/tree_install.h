#pragma once
// Puts the tree windows in: the factory builds windows of types 3 and 5,
// the tree-window list comes up at start, and the window cycle, placement,
// the other window's path and the container release reach the trees.
void InstallTreeWindows();
