/*
 * Adds the tree's and its directory pane's facts to the description the window probe gives of a
 * file window. Installing saves the describe function in place and puts this one before it; each
 * call runs the saved one first and then appends its own lines. The saved pointer is called
 * unchecked, so the file windows' own describe function must be installed earlier.
 */
#include "tests/app/tree_directory_probe.h"

#include <string>

#include "tests/app/tree_probe.h"
#include "tests/app/window_probe.h"
#include "windows/filewindow/file_window_list.h"
#include "windows/tree/directory/tree_directory_window.h"

namespace {

// The file windows' own description, which this one extends.
bool (*g_DescribeFileWindow)(WindowBase& window, FileWindowFacts* facts) = nullptr;

std::string PathText(const RcString& path) { return std::string(path.CStr(), size_t(path.GetLength())); }

bool DescribeTreeDirectoryWindow(WindowBase& window, FileWindowFacts* facts) {
    if (!g_DescribeFileWindow(window, facts)) return false;
    FileWindow* fileWindow = FindFileWindowBySerial(window.GetId());
    // Only the tree with directory embeds its directory pane.
    if (!fileWindow || !fileWindow->IsEmbeddedPane()) return true;
    // The cast is not checked at run time; it rests on the IsEmbeddedPane test above.
    auto* tree = static_cast<TreeDirectoryWindow*>(fileWindow);
    facts->type = tree->OwnDescription().type;
    auto& lines = facts->ownLines;
    lines.push_back(ProbeLine({"splitter", std::to_string(tree->SplitterPosition())}));
    lines.push_back(ProbeLine({"pane-reloads", std::to_string(tree->PaneReloadCount())}));
    lines.push_back(ProbeLine({"pane-path", PathText(AutoString(tree->GetFullPath()))}));
    lines.push_back(ProbeLine({"pane-shown", tree->PaneHasDirectory() ? "1" : "0"}));
    AddTreeProbeLines(window, tree->Tree(), &lines);
    return true;
}

}  // namespace

void InstallTreeDirectoryProbe() {
    // A second install would save this function as its own predecessor, and describing a window
    // would then recurse without end.
    if (g_FileWindowProbe.describe == DescribeTreeDirectoryWindow) return;
    g_DescribeFileWindow = g_FileWindowProbe.describe;
    g_FileWindowProbe.describe = DescribeTreeDirectoryWindow;
}
