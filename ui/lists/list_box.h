#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/lists/cell_control.h"
#include "ui/lists/list_geometry.h"
// The abstract owner-drawn list: a control with a sunken frame, a pane (sub
// window) for its rows and scroll bars of its own as sub-controls (sub-ids
// kListVerticalBar and kListHorizontalBar). It stores no items: a derived
// class answers the item operations and reports its changes (ItemInserted,
// ItemDeleted, ItemMoved, ItemChanged). The list keeps a current item with a
// highlight, scrolls by rows and horizontally by pixels, finds items by
// typing, and redraws only the rows it must: a one-row scroll and an
// insertion move pixels and records and draw the uncovered rows.
//
// Row events reach the window as {x in the list, row from the top item,
// id, action}: the row, not the item. Keys the list does not take reach it
// as {0, current item or -1 when empty, id, key + kKeyEventCode}.

constexpr int32_t kListVerticalBar = 1;
constexpr int32_t kListHorizontalBar = 2;
// Configure's top item that centres the current item.
constexpr int32_t kCentreCurrent = -1;
// Type-ahead modes.
constexpr int32_t kTypeAheadOff = 0;
constexpr int32_t kTypeAheadOn = 1;
constexpr int32_t kTypeAheadNoFirstItem = 2;
// An item's icon and text stand this far right of where the row (or the
// tree level) begins, so text never touches the pane's edge.
constexpr int32_t kListItemMargin = 2;
// Keys typed within this many milliseconds extend the search text.
constexpr uint32_t kTypeAheadMs = 1000;

struct ListSetup {
    int32_t rowHeight, rowGap;
    int32_t count;
    bool alwaysHighlight;
    uint32_t mouseFlags;
    int32_t current;
    int32_t top;  // kCentreCurrent centres the current item
    int32_t offset;
};

// What GetItem hands out; text is a reference the caller releases.
struct ListItem {
    int32_t icon;  // 0 none; below -9 the system small-icon index -icon - 10; else an icon-store id
    RcString text;
    int32_t accelPosition;
};

class ListBox : public CellControl {
public:
    ListBox(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
            int32_t helpContext);
    ~ListBox() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    // The wheel: it scrolls the rows and leaves the current item.
    bool WantsKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

    // The item operations of derived lists.
    virtual void DrawItem(int32_t item, int32_t y);
    virtual void GetItem(int32_t item, ListItem* out);
    // The widest item width; an override that knows how many items have
    // that width tells SetWidestCount, else every loss of a widest item
    // measures again.
    virtual int32_t MeasureWidest();
    virtual void OnCurrentChanged() {}
    virtual void OnRowsRedrawn() {}
    virtual void OnLayoutChanged() {}
    virtual bool IsMarked(int32_t item) { return (void)item, false; }
    virtual int32_t ItemWidth(int32_t item);
    virtual void DrawRows(int32_t firstRow, int32_t lastRow);

    void Configure(const ListSetup& setup);
    void SetItemCount(int32_t count);
    // width -1 measures; 1 when the bars were made anew or the view moved.
    int SetCountAndWidth(int32_t width, int32_t count);
    void ItemInserted(int32_t position, bool force);
    void ItemDeleted(int32_t position, int32_t width, bool force);
    void ItemMoved(int32_t from, int32_t to, int32_t oldWidth, bool force);
    void ItemChanged(int32_t position, int32_t oldWidth, bool force);

    void SetCurrent(int32_t item, bool redrawAll);
    void SetCurrentNoScroll(int32_t item);
    void MoveCurrentBy(int32_t delta);
    // edgeRows: 1 for the bar's own moves, 2 for keys (which also repaint
    // the old current row beside the edge).
    void ScrollTo(int32_t top, int32_t edgeRows);
    void SetCurrentHighlight(bool on);
    // Redraws the current row for the focus state.
    void RefreshOnFocus();
    // Fits a proposed window size to the list (see FitWindowSize).
    void AdjustWindowSize(int32_t* width, int32_t* height, int32_t restWidth, int32_t restHeight,
                          int32_t minimumWidth, int32_t minimumHeight);

    BarNeed NeedScrollBars();
    void CreateScrollBars(BarNeed bars) override;
    void RemoveScrollBars() override;

    int32_t GetCurrent() const { return current_; }
    int32_t GetTopItem() const { return top_; }
    int32_t GetOffset() const { return offset_; }
    int32_t GetVisibleRows() const { return visibleRows_; }
    int32_t GetCount() const { return count_; }
    int32_t GetWidest() const { return widest_; }
    int32_t GetPitch() const { return rowHeight_ + rowGap_; }
    int32_t GetHeaderHeight() const { return headerHeight_; }
    void SetTypeAheadMode(int32_t mode) { typeAheadMode_ = mode; }

protected:
    // Lists with column headers give the band's height before Configure:
    // the band lies above the rows inside the frame (the rectangle given at
    // construction holds the rows, so the band and frame reach above it),
    // with a pane of its own that the derived list draws on.
    void SetHeaderHeight(int32_t height) { headerHeight_ = height; }
    void SetWidestCount(int32_t count) { widestCount_ = count; }
    int32_t InnerWidth() const { return GetRight() - GetLeft() + 1; }
    bool IsRowVisible(int32_t item) const { return item >= top_ && item <= top_ + visibleRows_; }
    // Redraws an item's row when it is on the pane.
    void RedrawItem(int32_t item);
    void RedrawAll() { DrawRows(0, visibleRows_); }
    // The row of a window y: -1 above the rows, at most visibleRows.
    int32_t RowAt(int32_t y) const;
    void ClearTypeAhead() { typeAhead_.AssignCStr(""); }
    uint32_t GetMouseFlags() const { return mouseFlags_; }
    int32_t GetRowHeight() const { return rowHeight_; }
    // The fill colour of an item's row by its mark and the highlight, or
    // kNoColour.
    int32_t RowColour(int32_t item);
    // Removes the records of the rows, whatever their horizontal shift.
    void RemoveRowRecords(int32_t firstRow, int32_t lastRow);
    // Icon and text of an item from x (before the horizontal offset).
    void DrawItemAt(int32_t item, int32_t y, int32_t x);
    // Derived lists that move items themselves store the new current and
    // top items (the bar follows the top).
    void StoreCurrent(int32_t item) { current_ = item; }
    void StoreTop(int32_t top);
    // An item of this width joined the list.
    void AddWidth(int32_t width);
    // Redraws every row, or the rows from item down; then OnRowsRedrawn.
    void RedrawFrom(int32_t item, bool all);

    int32_t explorerMarking_;
    int32_t dragMarkState_;
    int32_t remembered_;

private:
    int32_t MaxTop() const;
    int32_t MaxOffset() const;
    void RemeasureWidest();
    // A changed item width against the widest; true when the widest changed.
    bool UpdateWidest(int32_t oldWidth, int32_t newWidth);
    // An item of this width left the list; true when the widest changed.
    bool DropWidth(int32_t width);
    void SetOffset(int32_t offset);
    // After an insertion at item without a change of layout: the rows from
    // the item's row (the top row for an item above the view) move down by
    // pixels and records, and only the uncovered row is drawn.
    void ShiftRowsDownFrom(int32_t item);
    void SetBarPositions();
    bool DragPoint(int32_t x, int32_t y, ControlEvent* event) override;
    bool DragOutside(const ControlEvent& event) const override;
    FramedLayout Layout(BarNeed bars) const;
    bool IsTypeAheadKey(int32_t key) const;
    void TypeAhead(int32_t key, const RcString& previous);
    bool ItemMatches(int32_t item, const RcString& search);
    // A key that moves the current item or the offset.
    void MoveByKey(int32_t key);

    int32_t typeAheadMode_;
    uint32_t typeAheadTime_;
    RcString typeAhead_;
    int32_t typeAheadDirection_;
    uint32_t mouseFlags_;
    int32_t outerWidth_, outerHeight_;
    int32_t innerLeft_, innerTop_;
    int32_t rowGap_, rowHeight_;
    int32_t headerHeight_;
    bool highlightCurrent_;
    bool alwaysHighlight_;
    int32_t top_, current_, offset_;
    int32_t visibleRows_;
    int32_t widest_;
    // The widest width the bars and the layout last saw.
    int32_t layoutWidest_;
    // How many items have the widest width (0: not known).
    int32_t widestCount_;
    int32_t count_;
};
