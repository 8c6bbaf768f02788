#pragma once
#include <cstdint>

#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/name_lists.h"
#include "foundation/text/rc_string.h"
// The walk of the directory browser's loader: reads the whole tree below a
// start directory and makes its rows, without a dialog, so that it can be
// tested on its own and run inside the loader task.
//
// The directories are read in the order of their sorted path texts, the
// smallest pending one first. A directory whose identity equals that of one
// of its ancestors (a link back up the tree) is listed as a row but never
// entered, and no directory deeper than the walk limit below the start is
// entered, so that a tree that contains itself still ends. Unreadable
// subdirectories give no rows; the walk goes on.

// What rows a walk makes.
struct BrowserWalkRequest {
    RcString startPath;          // a composite path (drive or container part, inner path)
    bool listDirectories;        // directory rows (and the start row), while the mask is empty
    bool listFiles;              // file rows the mask admits, while directoriesOnly is off
    bool listContainers;         // container rows ("NAME.ZIP:"), while the mask is empty
    bool directoriesOnly;
    const NameLists* mask;       // the include and exclude patterns; none: every name
};

enum class BrowserWalkEnd {
    kFinished,         // the whole tree was read
    kRestarted,        // the restart flag was set: the walk's rows are gone again
    kStartUnreadable,  // the start directory could not be listed: no rows
};

// What a walk did, for its callers' checks and the benchmark.
struct BrowserWalkCounts {
    int32_t listingsRead = 0;
    int32_t loopsRefused = 0;    // directories not entered: an ancestor's identity
    int32_t tooDeep = 0;         // directories not entered: below the walk limit
    int32_t unreadable = 0;      // subdirectories that could not be listed
};

// Appends new BrowserItem rows to rows (an owning vector, in the order
// they are found). The restart flag is read between listings; when it is
// set the walk stops and removes the rows it appended. The file system
// reports no errors meanwhile; the task error is cleared.
BrowserWalkEnd WalkBrowserTree(const BrowserWalkRequest& request, SortedVector* rows, const bool* restart,
                               BrowserWalkCounts* counts);
