#pragma once
#include <string>
#include <vector>

class TreePart;
class WindowBase;
struct FileWindowFacts;
// The tree windows in the window probe's records. A tree adds these lines
// (fields tab-separated) to its window's record:
//
//   tree    NODES CURRENT PENDING UNDETERMINED
//   node    LEVEL OPEN BOX COLOUR NAME     (one per row in row order; OPEN
//                                          1 or 0, BOX the TreeExpandState
//                                          its box shows, COLOUR the colour
//                                          index its text is drawn in, -1
//                                          when the row is not in view;
//                                          NAME the node's name, row 0 its
//                                          root path)
//   caption FREE-SPACE SUFFIX               (the caption texts)

// The lines of a tree, for the record of whichever window holds it.
void AddTreeProbeLines(WindowBase& window, TreePart& tree, std::vector<std::string>* lines);
// A tree window of its own (types 3 and 4): true and its facts filled.
bool DescribeTreeWindow(WindowBase& window, FileWindowFacts* facts);
