/*
 * Paints the rows of the list and measures its items. DrawRows clears a range of rows, chooses
 * each row's colours and passes existing items to the virtual DrawItem, which by default fetches
 * icon and text with GetItem and places them shifted by offset_. ItemWidth adds up the same parts
 * as DrawItemAt, and MeasureWidest takes the maximum that sets the horizontal scroll range.
 */
#include "foundation/text/text_metrics.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/lists/list_box.h"
#include "ui/window/window_base.h"

namespace {

// Icons below this are indices of the system's small-icon list.
constexpr int32_t kFirstImageListIcon = -10;
// Records of a row are removed whatever their horizontal shift.
constexpr int32_t kFarOutside = 10000;

}  // namespace

void ListBox::RedrawItem(int32_t item) {
    // The row just below the whole ones counts as visible here, since part of it may show.
    if (IsRowVisible(item)) DrawRows(item - top_, item - top_);
}

void ListBox::RemoveRowRecords(int32_t first, int32_t last) {
    const int32_t p = GetPitch();
    GetOwner()->RemoveRecordsInside(-kFarOutside, first * p, PaneWidth() + kFarOutside, (last + 1) * p - 1, pane_);
}

int32_t ListBox::RowColour(int32_t item) {
    const bool marked = IsMarked(item);
    // The highlight needs both the focus and highlightCurrent_, unless alwaysHighlight_ overrides
    // them.
    const bool highlighted = item == current_ && ((highlightCurrent_ && IsFocused()) || alwaysHighlight_);
    if (highlighted) return marked ? kColourCurrentMarkedBackground : kColourCurrentBackground;
    return marked ? kColourMarkedBackground : kNoColour;
}

void ListBox::DrawRows(int32_t first, int32_t last) {
    if (pane_ < 0) return;
    WindowBase* owner = GetOwner();
    const int32_t p = GetPitch(), width = PaneWidth();
    // The old records go first, so that the new drawing replaces them instead of adding to them.
    RemoveRowRecords(first, last);
    owner->SelectFont(kFontWindow, pane_);
    for (int32_t row = first; row <= last; ++row) {
        const int32_t item = top_ + row, y = row * p;
        // Rows past the last item are erased, which also clears what a longer list left there.
        if (item >= count_) {
            owner->EraseArea(0, y, width, y + p - 1, pane_, kNoColour);
            continue;
        }
        const int32_t colour = RowColour(item);
        if (colour != kNoColour) {
            owner->SetColors(kNoColour, colour, pane_);
            owner->FillRect(0, y, width, y + p - 1, pane_);
            owner->SetColors(colour, kColourWindowText, pane_);
        } else {
            owner->EraseArea(0, y, width, y + p - 1, pane_, kNoColour);
            owner->SetColors(kColourWindow, kColourWindowText, pane_);
        }
        DrawItem(item, y);
    }
}

void ListBox::GetItem(int32_t, ListItem* out) {
    out->icon = 0;
    // The caller's ListItem arrives uninitialised, so the text is initialised rather than
    // assigned; an override has to fill every field too.
    out->text.InitCStr("");
    out->accelPosition = -1;
}

void ListBox::DrawItem(int32_t item, int32_t y) { DrawItemAt(item, y, 0); }

void ListBox::DrawItemAt(int32_t item, int32_t y, int32_t x) {
    ListItem entry;
    GetItem(item, &entry);
    // Takes over the reference from GetItem and releases it on return.
    AutoString text(entry.text);
    WindowBase* owner = GetOwner();
    x += kListItemMargin;
    int32_t x0 = x;
    if (entry.icon != 0) {
        if (offset_ < x + g_SmallIconWidth) {
            const int32_t iconY = y + (rowHeight_ - g_SmallIconHeight) / 2;
            if (entry.icon <= kFirstImageListIcon) {
                // Icon -12 becomes index 2.
                owner->DrawImageListIcon(kFirstImageListIcon - entry.icon, x - offset_, iconY, pane_);
            } else {
                owner->DrawIconById(x - offset_, iconY, g_SmallIconWidth, g_SmallIconHeight, entry.icon, pane_);
            }
        }
        // The text keeps its place even when the icon is scrolled out and not drawn.
        x0 = x + g_SmallIconWidth + g_FontMetrics.blankWidth;
    }
    // Text wholly beyond the right or left edge of the pane is skipped.
    if (text->IsEmpty() || x0 >= PaneWidth() + offset_) return;
    if (offset_ >= x0 + TextWidth(text)) return;
    owner->DrawText(x0 - offset_, y + (rowHeight_ - g_FontMetrics.lineHeight) / 2, text, entry.accelPosition, pane_);
}

// Must agree with the layout in DrawItemAt, or the end of a long item could not be scrolled into
// view.
int32_t ListBox::ItemWidth(int32_t item) {
    ListItem entry;
    GetItem(item, &entry);
    AutoString text(entry.text);
    const int32_t iconWidth = entry.icon != 0 ? g_SmallIconWidth + g_FontMetrics.blankWidth : 0;
    return kListItemMargin + TextWidth(text) + iconWidth;
}

int32_t ListBox::MeasureWidest() {
    int32_t widest = 0, atWidest = 0;
    for (int32_t item = 0; item < count_; ++item) {
        const int32_t width = ItemWidth(item);
        if (width > widest) {
            widest = width, atWidest = 1;
        } else if (width == widest) {
            // Counts ties: widths 40, 55, 55 give widest 55 with count 2, so losing one of them
            // need not measure again.
            ++atWidest;
        }
    }
    SetWidestCount(atWidest);
    return widest;
}

void ListBox::RemeasureWidest() {
    // Reset first, so an override of MeasureWidest that does not report a count leaves it as not
    // known.
    widestCount_ = 0;
    widest_ = MeasureWidest();
}
