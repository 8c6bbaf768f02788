// The tree with directory's browse: the directory browser from the pane's
// path, and the chosen path shown in the tree or in a window replacing it.
#include "foundation/paths/paths.h"
#include "ui/input/drag_item.h"
#include "ui/window/window_list.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

void TreeDirectoryWindow::BrowseDirectory() {
    AutoString path;
    int32_t kind = 0;
    if (!ChooseInDirectoryBrowser(&path, &kind)) return;
    AutoString root(tree_.RootPath());
    const bool inTree = !tree_.closed && LiesInTree(root->CStr(), path->CStr());
    if (kind != kPathIsFile) {
        if (inTree) {
            OpenPath(path, kOpenHere, SharedEmptyText());
        } else {
            ReplaceWindow(AutoString(GetContainerPart(path)), path, SharedEmptyText());
        }
        return;
    }
    AutoString directory(GetDirPart(path));
    AutoString name(GetNamePart(path));
    if (!inTree) {
        ReplaceWindow(AutoString(GetContainerPart(directory)), directory, name);
        return;
    }
    // The chosen file is found by keys: both lists show their current row
    // and the pane's list has the focus.
    LastInputWasKeyboard = true;
    if (entryList_) entryList_->SetCurrentHighlight(true);
    if (tree_.list) tree_.list->SetCurrentHighlight(true);
    FocusControlById(kEntryListId);
    OpenPath(directory, kOpenHere, name);
}
