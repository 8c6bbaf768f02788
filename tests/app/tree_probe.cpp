/*
 * Turns a tree's state into the text lines of the window probe, both for tree windows and for
 * trees held by another window. Structure and boxes come from the nodes and the list control, but
 * colours are read back from the display list, so they show what was drawn. A tree without a list
 * control still gets its lines, with -1 or 0 for what the control would supply.
 */
#include "tests/app/tree_probe.h"

#include <algorithm>

#include "foundation/text/rc_string.h"
#include "tests/app/folder_tree_probe.h"
#include "tests/app/window_probe.h"
#include "ui/drawing/display_record.h"
#include "ui/window/window_base.h"
#include "windows/tree/list/tree_list_control.h"
#include "windows/tree/model/tree_part.h"
#include "windows/tree/window/tree_window.h"
#include "windows/tree/window/tree_window_list.h"

namespace {

// The list pane's texts from top to bottom.
std::vector<const DisplayRecord*> ListTexts(WindowBase& window, int32_t pane) {
    // The pointers lead into the window's display list, so they hold only while its records stay
    // in place.
    std::vector<const DisplayRecord*> texts;
    DisplayList& list = window.GetDisplayList();
    for (DisplayRecord* r = list.First(); r != list.End(); r = r->next)
        if (r->kind == kDisplayText && r->pane == pane) texts.push_back(r);
    // Records at the same position keep their display list order.
    std::stable_sort(texts.begin(), texts.end(), [](const DisplayRecord* a, const DisplayRecord* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    return texts;
}

// The colour of each row's name as drawn: the rows in view are matched in
// order against the list's texts; -1 for a row not in view.
std::vector<int32_t> RowColours(WindowBase& window, TreePart& tree) {
    std::vector<int32_t> colours(size_t(tree.NodeCount()), -1);
    TreeListControl* list = tree.list;
    if (!list) return colours;
    const std::vector<const DisplayRecord*> texts = ListTexts(window, list->GetPane());
    size_t next = 0;
    // This bound is inclusive, so one row more than GetVisibleRows is tried: top 5 with 10 visible
    // rows gives rows 5 to 15.
    const int32_t last = std::min(tree.NodeCount() - 1, list->GetTopItem() + list->GetVisibleRows());
    // Row 0, the root, is left out, so its colour stays -1 even when it is in view.
    for (int32_t row = std::max(1, list->GetTopItem()); row <= last; ++row) {
        AutoString name(tree.NodeAt(row)->GetName());
        // The search resumes after the last match, so equal names get their own records: rows a,
        // b, a take texts 0, 1 and 2. A name not found keeps -1 and leaves the starting point for
        // the next row.
        for (size_t i = next; i < texts.size(); ++i) {
            if (!texts[i]->Text()->Equals(name)) continue;
            colours[size_t(row)] = int32_t(texts[i]->value1);
            next = i + 1;
            break;
        }
    }
    return colours;
}

}  // namespace

void AddTreeProbeLines(WindowBase& window, TreePart& tree, std::vector<std::string>* lines) {
    TreeListControl* list = tree.list;
    lines->push_back(
        ProbeLine({"tree", std::to_string(tree.NodeCount()), std::to_string(list ? list->GetCurrent() : -1),
                   std::to_string(tree.pendingCount), std::to_string(tree.undeterminedCount)}));
    const std::vector<int32_t> colours = RowColours(window, tree);
    for (int32_t row = 0; row < tree.NodeCount(); ++row) {
        TreeNode* node = tree.NodeAt(row);
        int32_t box = 0;
        // The walk is begun only for the box state it returns through its second argument.
        if (list) list->BeginAncestorWalk(row, &box);
        AutoString name(row == 0 ? tree.RootPath() : node->GetName());
        lines->push_back(
            ProbeLine({"node", std::to_string(node->level), node->IsOpen() ? "1" : "0", std::to_string(box),
                       std::to_string(colours[size_t(row)]), ProbeField(name.CStr())}));
    }
    lines->push_back(ProbeLine({"caption", ProbeField(tree.freeSpaceText.CStr()), ProbeField(tree.rootSuffix.CStr())}));
}

bool DescribeTreeWindow(WindowBase& window, FileWindowFacts* facts) {
    TreeWindow* tree = nullptr;
    for (int32_t i = 0; i < TreeWindowCount() && !tree; ++i)
        if (TreeWindowAt(i) == &window) tree = TreeWindowAt(i);
    // A window not in the tree window list leaves the facts untouched.
    if (!tree) return false;
    facts->type = tree->HostWindowType();
    if (TreeListControl* list = tree->Tree().list) {
        facts->listPane = list->GetPane();
        facts->currentRow = list->GetCurrent();
    }
    AddTreeProbeLines(window, tree->Tree(), &facts->ownLines);
    AddFolderTreeProbeLines(window, &facts->ownLines);
    return true;
}
