#pragma once
// Lets the window probe describe the trees with directory: their type (5),
// after the pane's records as a directory window has them the lines
//
//   splitter      TREE-WIDTH
//   pane-reloads  COUNT          (how often the pane was read)
//   pane-path     PATH
//   pane-shown    1 or 0         (0: emptied, its directory gone)
//
// and the tree's lines (tree_probe.h).
void InstallTreeDirectoryProbe();
