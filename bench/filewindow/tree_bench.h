#pragma once
#include <string>
// The directory tree on a large host tree: "*" on its root (the tree
// starts there, so the whole subtree is marked), timed until every
// directory is open, the background task opening one directory per step,
// and until every row's box is settled. Prints one line per tree.

// The file-window environment must be up. False when the tree did not
// load or did not finish.
bool BenchTreeExpansion(const std::string& folder);
