// The tree with directory's browse: the directory browser from the pane's
// path, and the chosen path shown in the tree or in a window replacing it.
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "ui/input/drag_item.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/entrylist/entry_list_box.h"
#include "windows/tree/directory/tree_directory_rules.h"
#include "windows/tree/directory/tree_directory_window.h"
#include "windows/tree/list/tree_list_control.h"

namespace {

constexpr int kTextBrowseTitle = 534;

}  // namespace

void TreeDirectoryWindow::BrowseDirectory() {
    AutoString path(GetFullPath());
    // Directories, containers and files alike.
    int32_t kind = kPathIsDirectory;
    const int chosen =
        g_UiUpcalls.browseForDirectory(this, &path.Get(), &kind, SharedEmptyText(), GetText(kTextBrowseTitle));
    if (AfterNestedDialog(0) != 0 || !chosen || path->IsEmpty()) return;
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
