#pragma once
// Lets the window probe describe the trees with directory: their type (5),
// the splitter's position, the pane's path and how often it was read, the
// tree's root, nodes and current row, after the pane's records as a
// directory window has them.
void InstallTreeDirectoryProbe();
