/*
 * Feeds a tree list from a fixed outline of twelve nodes. The expanded flags in nodes_ are the
 * real state; rows_ is derived from them and maps each shown row to its node, so the row callbacks
 * go through it. Expanding and collapsing follow one order: note the row count, change flags,
 * rebuild rows_, then tell the base class how many rows came or went. Any change to a flag needs a
 * Rebuild before rows are read again.
 */
#include "tools/uidemo/demo_tree.h"

#include "foundation/text/rc_string.h"
#include "ui/input/click_interpreter.h"
#include "ui/lists/tree_list.h"

namespace {

// The parent is not stored: it is the nearest earlier node with a smaller level.
struct DemoNode {
    int32_t level;
    const char* text;
    bool expanded;
};

// Must match the initialiser in the constructor; a node left out there would have a null text.
constexpr int32_t kNodeCount = 12;

// The whole tree in preorder; rows show the nodes whose ancestors are all expanded.
class DemoTree : public TreeListBox {
public:
    DemoTree(WindowBase* owner, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom, DemoTreeLog log)
        : TreeListBox(left, top, right, bottom, owner, id, kNoHelpContext),
          log_(log),
          nodes_{{0, "Desktop", true},   {1, "Drive C", true},  {2, "Programs", false}, {3, "Tools", false},
                 {2, "Users", false},    {1, "Drive D", false}, {2, "Archive", false},  {2, "Backup", false},
                 {1, "Drive E", false},  {2, "Music", false},   {3, "Albums", false},   {2, "Photos", false}} {
        // Gives six rows at the start, nodes 0, 1, 2, 4, 5 and 8: Programs, Drive D and Drive E
        // hide what lies below them.
        Rebuild();
    }
    int32_t RowCount() const { return rowCount_; }

    void GetItem(int32_t item, ListItem* out) override {
        out->icon = 0;
        out->text.InitCStr(nodes_[rows_[item]].text);
        out->accelPosition = -1;
    }
    int32_t GetLevel(int32_t item) override { return nodes_[rows_[item]].level; }
    // The cursor handed to NextAncestor is the node index, not the row, so the walk does not
    // depend on what is shown.
    intptr_t BeginAncestorWalk(int32_t item, int32_t* state) override {
        const int32_t node = rows_[item];
        *state = !HasChildren(node) ? kTreeNoChildren : nodes_[node].expanded ? kTreeExpanded : kTreeCollapsed;
        return node;
    }
    // Stores the parent's index, -1 for the root, and returns whether the node is the last among
    // its siblings. Programs (2) gives parent 1 and false, since Users follows on the same level;
    // Users (4) gives parent 1 and true, since Drive D is on a smaller level.
    bool NextAncestor(intptr_t cursor, intptr_t* parent) override {
        const int32_t node = static_cast<int32_t>(cursor), level = nodes_[node].level;
        int32_t up = node - 1;
        while (up > 0 && nodes_[up].level >= level) --up;
        *parent = up;
        for (int32_t next = node + 1; next < kNodeCount; ++next) {
            if (nodes_[next].level == level) return false;
            if (nodes_[next].level < level) return true;
        }
        return true;
    }
    bool IsExpanded(int32_t item) override { return nodes_[rows_[item]].expanded; }
    void OnCurrentChanged() override { log_("tree current %d", GetCurrent()); }
    void OnGotFocus() override {
        TreeListBox::OnGotFocus();
        log_("focus tree");
    }
    void Expand() override { SetExpanded(GetCurrent(), false); }
    void ExpandAll() override { SetExpanded(GetCurrent(), true); }
    void Collapse() override {
        const int32_t item = GetCurrent(), node = rows_[item];
        if (!HasChildren(node) || !nodes_[node].expanded) return;
        const int32_t before = rowCount_;
        // Only this node's flag changes, so deeper nodes show as before when it is opened again.
        nodes_[node].expanded = false;
        Rebuild();
        // Rows above the node do not move, so item still names it after the rebuild. Collapsing
        // Drive C at the start goes from 6 rows to 4 and reports 2.
        OnCollapsed(item, before - rowCount_, 0, false);
        log_("tree collapsed %d rows %d", item, rowCount_);
    }

private:
    // In preorder a first child directly follows its parent, so one comparison is enough.
    bool HasChildren(int32_t node) const { return node + 1 < kNodeCount && nodes_[node + 1].level > nodes_[node].level; }
    void SetExpanded(int32_t item, bool subtree) {
        const int32_t node = rows_[item];
        if (!HasChildren(node)) return;
        const int32_t before = rowCount_;
        nodes_[node].expanded = true;
        // The subtree is the run of deeper nodes after this one; the first node on the same or a
        // smaller level ends it.
        for (int32_t next = node + 1; subtree && next < kNodeCount && nodes_[next].level > nodes_[node].level; ++next)
            nodes_[next].expanded = true;
        Rebuild();
        // Expanding Drive D at the start goes from 6 rows to 8 and reports 2. A node that is
        // already open reports 0.
        OnExpanded(item, rowCount_ - before, false);
        log_("tree expanded %d rows %d", item, rowCount_);
    }
    void Rebuild() {
        rowCount_ = 0;
        // Level of the collapsed node whose descendants are being skipped, or -1 for none.
        // Programs sets it to 2, which skips Tools on level 3; Users on level 2 is shown again.
        int32_t hiddenBelow = -1;
        for (int32_t node = 0; node < kNodeCount; ++node) {
            if (hiddenBelow >= 0 && nodes_[node].level > hiddenBelow) continue;
            hiddenBelow = nodes_[node].expanded ? -1 : nodes_[node].level;
            rows_[rowCount_++] = node;
        }
    }

    DemoTreeLog log_;
    DemoNode nodes_[kNodeCount];
    // Only the first rowCount_ entries are valid; later ones may be left from an earlier, longer
    // list.
    int32_t rows_[kNodeCount] = {};
    int32_t rowCount_ = 0;
};

}  // namespace

TreeListBox* NewDemoTree(WindowBase* owner, int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         DemoTreeLog log) {
    auto* tree = new DemoTree(owner, id, left, top, right, bottom, log);
    // Follows construction because the row count comes from the constructor's Rebuild.
    tree->Configure(ListSetup{kDemoTreeRowHeight, 0, tree->RowCount(), true, kActionClick | kActionDrag, 0, 0, 0});
    return tree;
}
