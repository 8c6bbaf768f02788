#include "foundation/system/utilities.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"

// The widest width is kept with the number of items that have it, so that
// deleting or narrowing one of many widest items measures nothing: only the
// loss of the last of them walks the items again.

bool ListBox::UpdateWidest(int32_t oldWidth, int32_t newWidth) {
    if (newWidth == oldWidth) return false;
    if (newWidth > widest_) {
        widest_ = newWidth;
        widestCount_ = 1;
        return true;
    }
    if (newWidth == widest_) {
        if (widestCount_) ++widestCount_;
        return false;
    }
    return DropWidth(oldWidth);
}

bool ListBox::DropWidth(int32_t width) {
    if (width != widest_) return false;
    if (widestCount_ > 1) {
        --widestCount_;
        return false;
    }
    RemeasureWidest();
    return widest_ != width;
}

void ListBox::AddWidth(int32_t width) {
    if (width > widest_) {
        widest_ = width;
        widestCount_ = 1;
    } else if (width == widest_ && widestCount_) {
        ++widestCount_;
    }
}

void ListBox::RedrawFrom(int32_t item, bool all) {
    if (all || item < top_) {
        RedrawAll();
    } else if (item - top_ <= visibleRows_) {
        DrawRows(item - top_, visibleRows_);
    }
    OnRowsRedrawn();
}

void ListBox::ShiftRowsDownFrom(int32_t item) {
    // An item above the view moves every row's item down, as one on the top
    // row does.
    const int32_t row = MaxInt(item - top_, 0), rows = visibleRows_;
    if (row + 1 < rows && pane_ >= 0) {
        // The rows from the item's down move a row down in pixels and
        // records, the last whole one onto the partial row; only the
        // uncovered row is drawn.
        const int32_t p = GetPitch();
        GetOwner()->ScrollArea(0, row * p, PaneWidth(), (rows + 1) * p - 1, p, pane_);
        DrawRows(row, row);
    } else if (row <= rows) {
        DrawRows(row, rows);
    }
    OnRowsRedrawn();
}

void ListBox::ItemInserted(int32_t position, bool force) {
    const bool wasEmpty = count_ == 0;
    if (wasEmpty) {
        current_ = position;
    } else if (current_ >= position) {
        ++current_;
    }
    const int32_t widestBefore = widest_;
    AddWidth(ItemWidth(position));
    const bool widestChanged = widest_ != widestBefore;
    const bool moved = SetCountAndWidth(widest_, count_ + 1) != 0;
    if ((widestChanged && force) || moved) {
        RedrawFrom(position, true);
    } else {
        ShiftRowsDownFrom(position);
    }
    if (wasEmpty) OnCurrentChanged();
}

void ListBox::ItemDeleted(int32_t position, int32_t width, bool force) {
    const bool wasCurrent = position == current_;
    int32_t redrawFrom = position;
    if (wasCurrent && position == count_ - 1 && position > 0) {
        --current_;
        --redrawFrom;
    } else if (current_ > position) {
        --current_;
    }
    // The walk of a re-measure sees the remaining items only.
    --count_;
    const bool widestChanged = DropWidth(width);
    const bool moved = SetCountAndWidth(widest_, count_) != 0;
    RedrawFrom(redrawFrom, (widestChanged && force) || moved);
    if (wasCurrent) OnCurrentChanged();
}

void ListBox::ItemMoved(int32_t from, int32_t to, int32_t oldWidth, bool force) {
    if (from == to) {
        ItemChanged(to, oldWidth, force);
        return;
    }
    if (current_ == from) {
        current_ = to;
    } else if (from < current_ && current_ <= to) {
        --current_;
    } else if (to <= current_ && current_ < from) {
        ++current_;
    }
    const bool widestChanged = UpdateWidest(oldWidth, ItemWidth(to));
    const bool redrawAll = widestChanged && (SetCountAndWidth(widest_, count_) != 0 || force);
    if (redrawAll) {
        RedrawAll();
    } else {
        const int32_t first = MaxInt(from < to ? from : to, top_), last = from < to ? to : from;
        if (first <= top_ + visibleRows_ && last >= top_)
            DrawRows(first - top_, (last < top_ + visibleRows_ ? last : top_ + visibleRows_) - top_);
    }
    OnRowsRedrawn();
}

void ListBox::ItemChanged(int32_t position, int32_t oldWidth, bool force) {
    const bool widestChanged = UpdateWidest(oldWidth, ItemWidth(position));
    const bool redrawAll = widestChanged && (SetCountAndWidth(widest_, count_) != 0 || force);
    if (redrawAll) {
        RedrawAll();
    } else {
        RedrawItem(position);
    }
    OnRowsRedrawn();
}
