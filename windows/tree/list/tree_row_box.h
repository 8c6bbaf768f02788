#pragma once
#include <cstdint>
// The box left of a tree row, from what the row's node knows: the root
// shows a minus once rows follow it, an open node a minus when it has
// children, a closed node what its entry's subdirectory state says (a plus
// when it has subdirectories, its own box when it could not be opened, none
// while that is not known yet).

struct TreeRowFacts {
    bool isRoot;
    bool isOpen;
    int32_t rowCount;     // rows of the whole tree
    int32_t childCount;   // children of an open node
    int32_t subdirState;  // of a closed node's entry
};

// A TreeExpandState.
int32_t TreeRowBoxKind(const TreeRowFacts& facts);
