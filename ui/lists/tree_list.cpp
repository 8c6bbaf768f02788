/*
 * Shows a flat list of rows with levels as a tree: it draws connectors and expand boxes and maps
 * keys, clicks and drags to Expand, Collapse and ExpandAll. An item's shown subtree is the run of
 * rows after it with greater levels, and the ancestor walk tells which connectors go on below a
 * row. When rows come or go, OnExpanded, OnCollapsed, OnItemInserted and OnItemRemoved correct the
 * current row, the width and the count, then repaint. They read levels or widths of the rows as
 * they are now, while GetCount still gives the old number.
 */
#include "ui/lists/tree_list.h"

#include "foundation/containers/counted_list.h"
#include "foundation/system/utilities.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/lists/list_keys.h"
#include "ui/window/window_base.h"

namespace {

// The connector of level k runs at 19 * k + 8; the stub reaches the item.
constexpr int32_t kConnectorColumn = 8;
constexpr int32_t kStubLength = 11;
// The 9 x 9 expand box, left of the item.
constexpr int32_t kBoxLeft = 15, kBoxRight = 7, kBoxHalf = 4;
constexpr int32_t kStubBelowIcon = 8;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr int32_t kRightDragReleased = kRightDrag | kActionFinal;
constexpr int32_t kDragReleased = kActionDrag | kActionFinal;

int32_t BoxColour(int32_t state) {
    if (state == kTreeCollapsed) return kColourPlusBox;
    if (state == kTreeExpanded) return kColourMinusBox;
    return kColourExclamationBox;
}

}  // namespace

TreeListBox::TreeListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                         int32_t helpContext)
    : ListBox(left, top, right, bottom, owner, id, helpContext), anchor_(-1) {
    SetTypeAheadMode(kTypeAheadNoFirstItem);
}

// The first step of the walk answers for the item itself; the parent it also yields is not needed.
bool TreeListBox::IsLastChild(int32_t item) {
    int32_t state = 0;
    intptr_t parent = 0;
    return NextAncestor(BeginAncestorWalk(item, &state), &parent);
}

// Counts the indent in, so that the list's width also covers deeply nested items.
int32_t TreeListBox::ItemWidth(int32_t item) { return kTreeIndent * GetLevel(item) + ListBox::ItemWidth(item); }

void TreeListBox::DrawRows(int32_t first, int32_t last) {
    if (GetPane() < 0) return;
    WindowBase* owner = GetOwner();
    const int32_t p = GetPitch(), width = PaneWidth(), pane = GetPane();
    RemoveRowRecords(first, last);
    for (int32_t row = first; row <= last; ++row) {
        const int32_t item = GetTopItem() + row, y = row * p;
        // Erases before the test for the end of the list, so rows past the last item are cleared
        // of what stood there.
        owner->EraseArea(0, y, width, y + p - 1, pane, kNoColour);
        if (item >= GetCount()) continue;
        const int32_t colour = RowColour(item);
        owner->SetColors(colour == kNoColour ? kColourWindow : colour, kColourWindowText, pane);
        DrawItem(item, y);
    }
}

void TreeListBox::DrawItem(int32_t item, int32_t y) {
    const int32_t level = GetLevel(item);
    DrawItemAt(item, y, kTreeIndent * level);
    if (level >= 1) DrawConnectors(item, y, level);
}

// Walks from the item up to level 1 and draws one vertical line per level. An ancestor that is a
// last child gets none, as no sibling follows further down. For an item on level 2 with siblings
// after it, under a parent that is a last child, only the line at 19 + 8 = 27 is drawn.
void TreeListBox::DrawConnectors(int32_t item, int32_t y, int32_t level) {
    WindowBase* owner = GetOwner();
    const int32_t pane = GetPane(), width = PaneWidth(), offset = GetOffset();
    // Half the space above the icon, rounded down to an even number: a row height of 22 with an
    // icon of 16 gives 2 * (6 / 4) = 2, not 3.
    const int32_t stubY = y + 2 * ((GetRowHeight() - g_SmallIconHeight) / 4) + kStubBelowIcon;
    // Uses the pitch, not the row height, so that the line meets the one in the next row without a
    // gap.
    const int32_t bottom = y + GetPitch() - 1;
    auto line = [&](int32_t x, int32_t to) {
        if (x >= 0 && x < width) owner->FillRect(x, y, x, to, pane);
    };
    owner->SetColors(kNoColour, kColourTreeDots, pane);
    int32_t state = kTreeNoChildren;
    intptr_t cursor = BeginAncestorWalk(item, &state);
    for (int32_t at = level; at >= 1; --at) {
        intptr_t parent = 0;
        const bool last = NextAncestor(cursor, &parent);
        const int32_t x = kTreeIndent * (at - 1) + kConnectorColumn - offset;
        if (at == level) {
            // A last child's own line ends at its stub, since nothing below hangs on it.
            line(x, last ? stubY : bottom);
        } else if (!last) {
            line(x, bottom);
        }
        cursor = parent;
    }
    const int32_t x = kTreeIndent * level - offset;
    // The connector column 19 * (k - 1) + 8 lies 11 pixels left of 19 * k, so the stub starts
    // right on the line.
    if (x - 1 >= 0 && x - kStubLength < width) owner->FillRect(x - kStubLength, stubY, x - 1, stubY, pane);
    if (state == kTreeNoChildren) return;
    owner->SetColors(kNoColour, BoxColour(state), pane);
    // Drawn last to cover the crossing of line and stub; x - 15 to x - 7 is centred on the
    // connector at x - 11.
    owner->FillRect(x - kBoxLeft, stubY - kBoxHalf, x - kBoxRight, stubY + kBoxHalf, pane);
}

// Sets the current item to itself before an action on it. False means that this raised a task
// error, and the callers then leave the tree as it is.
bool TreeListBox::ShowCurrent() {
    SetCurrent(GetCurrent(), false);
    return TakeTaskError(0) == 0;
}

bool TreeListBox::WantsKey(int32_t key) { return key == kKeyEnter || ListBox::WantsKey(key); }

int32_t TreeListBox::ExpandStateOf(int32_t item) {
    int32_t state = kTreeNoChildren;
    BeginAncestorWalk(item, &state);
    return state;
}

bool TreeListBox::OnExpandBox(int32_t item, int32_t x) {
    const int32_t level = GetLevel(item);
    if (level < 1 || ExpandStateOf(item) == kTreeNoChildren) return false;
    // The box and a pixel around it, so a click need not hit its 9 pixels.
    const int32_t itemX = kTreeIndent * level - GetOffset();
    // On level 1 without scrolling, the item starts at 19 and the box covers 4 to 12, so 3 to 13
    // count as a hit.
    return x >= itemX - kBoxLeft - 1 && x <= itemX - kBoxRight + 1;
}

void TreeListBox::ToggleCurrent() {
    if (IsExpanded(GetCurrent())) {
        Collapse();
    } else {
        Expand();
    }
}

void TreeListBox::OnKey(int32_t key) {
    const int32_t count = GetCount(), current = GetCurrent();
    switch (key) {
    case kKeyEnter:
    case '*':
    case '+':
    case '-':
        ClearTypeAhead();
        ReleaseInputLoop();
        if (count == 0 || !ShowCurrent()) return;
        // Enter toggles the item, while plus only opens and minus only closes; plus on an open
        // item does nothing.
        if (key == '*') {
            ExpandAll();
        } else if (IsExpanded(current) && key != '+') {
            Collapse();
        } else if (!IsExpanded(current) && key != '-') {
            Expand();
        }
        return;
    case kKeyCtrlLeft: {
        ClearTypeAhead();
        ReleaseInputLoop();
        if (count == 0) return;
        const int32_t level = GetLevel(current);
        // The parent is the nearest row above with a smaller level, so siblings and their subtrees
        // are passed over. An item on level 0 finds none and ends at row 0; from row 0 itself the
        // search starts at -1, which is raised to 0.
        int32_t parent = current - 1;
        while (parent > 0 && GetLevel(parent) >= level) --parent;
        SetCurrent(MaxInt(parent, 0), false);
        return;
    }
    case kKeyCtrlRight:
        ClearTypeAhead();
        ReleaseInputLoop();
        // Only an open item has a deeper row right after it, and that row is its first child.
        if (current + 1 < count && GetLevel(current + 1) > GetLevel(current)) SetCurrent(current + 1, false);
        return;
    case kKeyLeft:
    case kKeyRight: {
        // As outlines do: Right opens a closed item, else goes to its first
        // child; Left closes an open item, else goes to its parent.
        ClearTypeAhead();
        const bool right = key == kKeyRight;
        // Both flags are false for an item without children and for an empty tree, so the key then
        // moves instead of toggling.
        const bool closed = count > 0 && !IsExpanded(current) && ExpandStateOf(current) != kTreeNoChildren;
        const bool open = count > 0 && IsExpanded(current);
        if ((right && closed) || (!right && open)) {
            ReleaseInputLoop();
            if (!ShowCurrent()) return;
            ToggleCurrent();
            return;
        }
        // The input loop has not been released on this path yet; the Ctrl cases do that.
        OnKey(right ? kKeyCtrlRight : kKeyCtrlLeft);
        return;
    }
    default:
        ListBox::OnKey(key);
        return;
    }
}

void TreeListBox::OnEvent(const ControlEvent& event) {
    if (event.id != GetId()) {
        ListBox::OnEvent(event);
        return;
    }
    // The event carries the row counted from the top of the view, so a click below the last item
    // gives a number past the end.
    const int32_t item = GetTopItem() + event.value2;
    const bool isItem = item >= 0 && item < GetCount();
    WindowBase* owner = GetOwner();
    switch (event.code) {
    case kActionClick:
        // A click makes the item current; on its box it also opens or
        // closes the item. The window then acts on the current item.
        ClearTypeAhead();
        if (isItem) {
            SetCurrent(item, false);
            // A task error while the item becomes current cancels the rest: no toggling, and the
            // window does not get the click.
            if (TakeTaskError(0) != 0) return;
            if (OnExpandBox(item, event.value)) {
                ToggleCurrent();
                return;
            }
        }
        owner->DispatchEvent(event);
        return;
    case kActionDrag:
        ClearTypeAhead();
        if (explorerMarking_) {
            // Kept even when no item was hit; the release checks the range before it passes the
            // event on.
            anchor_ = item;
            if (isItem) owner->DispatchEvent(event);
            return;
        }
        // Stays -1 unless the drag starts on an item that could be made current, and the release
        // below then does nothing.
        anchor_ = -1;
        if (!isItem) return;
        SetCurrentNoScroll(item);
        if (TakeTaskError(0) == 0) anchor_ = item;
        return;
    case kRightDrag:
        ClearTypeAhead();
        anchor_ = isItem ? item : 0;
        owner->DispatchEvent(event);
        return;
    case kRightDragReleased:
        owner->DispatchEvent(event);
        return;
    case kDragReleased:
        if (explorerMarking_) {
            if (anchor_ >= 0 && anchor_ < GetCount()) owner->DispatchEvent(event);
            return;
        }
        // Dragged up collapses the anchor, dragged down expands its subtree.
        if (anchor_ < 0) return;
        // Collapse and ExpandAll act on the current item, which the start of the drag set to the
        // anchor. Letting go on the anchor's own row changes nothing.
        if (item < anchor_ && IsExpanded(anchor_)) {
            Collapse();
        } else if (item > anchor_) {
            ExpandAll();
        }
        return;
    default:
        ListBox::OnEvent(event);
        return;
    }
}

void TreeListBox::RedrawRowsFrom(int32_t item, bool all) {
    // Rows that start below the view need no painting, unless everything has to be redrawn.
    if (!all && item > GetTopItem() + GetVisibleRows()) return;
    RedrawFrom(item, all);
}

void TreeListBox::OnExpanded(int32_t item, int32_t shownRows, bool force) {
    const int32_t current = GetCurrent();
    // A current item below the opened one keeps its identity by moving down with its row.
    if (current > item) StoreCurrent(current + shownRows);
    // No new rows means that only the expand box may look different, so one row is enough unless a
    // full redraw is forced.
    if (shownRows == 0) {
        if (force) {
            RedrawAll();
            OnRowsRedrawn();
        } else {
            RedrawItem(item);
        }
        return;
    }
    // The new rows have to enter the widest width before it is handed to SetCountAndWidth.
    for (int32_t row = item + 1; row <= item + shownRows; ++row) AddWidth(ItemWidth(row));
    const bool moved = SetCountAndWidth(GetWidest(), GetCount() + shownRows) != 0;
    const int32_t top = GetTopItem(), rows = GetVisibleRows(), now = GetCurrent();
    if (now <= item && now >= top && now <= top + rows && item + shownRows >= top + rows) {
        // The new rows come into view as far as the current item allows.
        const int32_t newTop = item + shownRows - rows + 1;
        // With 8 rows in view, item 10 current and 5 new rows, the top becomes 15 - 8 + 1 = 8 and
        // the last child fills the bottom row. With 20 new rows it would be 23, so it stops at 10
        // to keep the current item in view.
        StoreTop(newTop < now ? newTop : now);
        RedrawFrom(item, true);
        return;
    }
    RedrawRowsFrom(item, force || moved);
}

void TreeListBox::OnCollapsed(int32_t item, int32_t removedRows, int32_t widestRemoved, bool force) {
    const int32_t current = GetCurrent();
    bool currentMoved = false;
    // Below the removed rows the current item moves up with its row; inside them it falls back to
    // the collapsed item.
    if (current > item + removedRows) {
        StoreCurrent(current - removedRows);
    } else if (current > item) {
        StoreCurrent(item);
        currentMoved = true;
    }
    if (removedRows == 0) {
        if (force) {
            RedrawAll();
            OnRowsRedrawn();
        } else {
            RedrawItem(item);
        }
    } else {
        // If the widest row was among the removed ones, the known width no longer holds, and -1 is
        // passed in its place.
        const int32_t width = widestRemoved == GetWidest() ? -1 : GetWidest();
        const bool moved = SetCountAndWidth(width, GetCount() - removedRows) != 0;
        RedrawRowsFrom(item, force || moved);
    }
    // Comes last, when the count and the rows on screen already fit the new state.
    if (currentMoved) OnCurrentChanged();
}

void TreeListBox::OnItemInserted(int32_t position, int32_t descendants, bool force) {
    // A new last child lengthens the connector of the sibling before it. Those rows lie above
    // position, so a redraw from there would miss them and all rows are drawn.
    const bool lastChild = GetLevel(position) > 0 && IsLastChild(position);
    // An empty list has no current item to move along, hence the test of the old count.
    if (GetCount() > 0 && GetCurrent() >= position) StoreCurrent(GetCurrent() + descendants + 1);
    for (int32_t row = position; row <= position + descendants; ++row) AddWidth(ItemWidth(row));
    const bool moved = SetCountAndWidth(GetWidest(), GetCount() + descendants + 1) != 0;
    RedrawRowsFrom(position, force || lastChild || moved);
}

void TreeListBox::OnItemRemoved(int32_t position, int32_t descendants, int32_t widestRemoved, int32_t level,
                                bool force) {
    const int32_t removed = descendants + 1;
    const int32_t newCount = GetCount() - removed;
    const bool atEnd = position >= newCount;
    const int32_t current = GetCurrent();
    bool currentMoved = false;
    if (current > position + descendants) {
        StoreCurrent(current - removed);
    } else if (current >= position) {
        // The next sibling moves up into the gap and becomes current. If another level follows,
        // the search goes back over deeper rows to the previous sibling or the parent: with levels
        // 0, 1, 2 before a removed item of level 1, it passes the 2 and stops at the 1. At the end
        // of the list, the row above is taken as it is.
        int32_t next = atEnd ? position - 1 : position;
        if (!atEnd && GetLevel(next) != level) {
            next = position - 1;
            while (next > 0 && GetLevel(next) > level) --next;
        }
        StoreCurrent(MaxInt(next, 0));
        currentMoved = true;
    }
    // With no sibling following, the one before is now the last child, and its connector above has
    // to be shortened.
    const bool lastChild = atEnd || GetLevel(position) < level;
    const int32_t width = widestRemoved == GetWidest() ? -1 : GetWidest();
    const bool moved = SetCountAndWidth(width, newCount) != 0;
    RedrawRowsFrom(position, force || lastChild || moved);
    if (currentMoved) OnCurrentChanged();
}

CountedList* TreeListBox::BuildTextLines() {
    CountedList* lines = NewCountedList();
    for (int32_t item = 0; item < GetCount(); ++item) {
        AutoString line(RcString{});
        line->InitCStr("");
        const int32_t level = GetLevel(item);
        int32_t state = 0;
        intptr_t cursor = BeginAncestorWalk(item, &state);
        for (int32_t at = level; at >= 1; --at) {
            intptr_t parent = 0;
            const bool last = NextAncestor(cursor, &parent);
            // The item's own level takes a branch piece; outer levels only show whether their line
            // goes on below. As the walk runs upward, each piece is put in front of the text so
            // far.
            const int piece = at == level ? (last ? kTextTreeLastChild : kTextTreeChild)
                                          : (last ? kTextTreeAfterLast : kTextTreeBeside);
            AutoString joined(RcString{});
            joined->InitCopy(GetText(piece));
            AppendStr(joined.Get(), line);
            line.Reset(joined.Detach());
            cursor = parent;
        }
        ListItem entry;
        GetItem(item, &entry);
        AutoString text(entry.text);
        // Only the item's text is converted; the tree pieces are joined as the text table gives
        // them.
        text->AnsiToOem();
        AppendStr(line.Get(), text);
        lines->InsertAt(NewStringCopy(line), lines->Count());
    }
    lines->InsertAt(NewStringFromCStr(""), lines->Count());
    return lines;
}
