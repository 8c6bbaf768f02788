#pragma once
#include <string>
// The directory browser on a large host tree: the time from opening until
// the whole tree is read, then per keystroke while a name is typed letter
// by letter (prefixes narrowing the rows), while it is taken back to the
// empty text (all rows), and for wildcard patterns (one scan of all rows).
// Prints one line per measurement.

// The file-window environment must be up. False when the tree did not
// load.
bool BenchBrowser(const std::string& folder);
