#pragma once
#include <cstdint>

#include "ui/lists/cell_control.h"
#include "ui/lists/list_geometry.h"
// An abstract scrolling view of equal character cells with a caret cell,
// drawn in the fixed-pitch font in a framed pane with scroll bars of its
// own. It holds no content: a derived class draws one row at a time
// (DrawRow) and hands in its caret cell (SyncCaret). The text view of the
// editor and the viewer's display derive from it.
//
// Mouse events reach the view's OnEvent, and from there the window, as
// {column, row, id, action} relative to the first visible cell; keys reach
// the window as {caret column, caret row, id, key + kKeyEventCode}, except
// Tab and Shift+Tab, which move the focus on, and the wheel, which scrolls.

constexpr int32_t kGridVerticalBar = 1;
constexpr int32_t kGridHorizontalBar = 2;
// ScrollTo's edge rows that ask for a full redraw.
constexpr int32_t kRedrawAllRows = -1;

struct GridSetup {
    int32_t cellWidth, cellHeight;
    int32_t columns, rows;
    int32_t caretColumn, caretRow;
    int32_t firstColumn, firstRow;
    uint32_t mouseFlags;
};

class GridView : public CellControl {
public:
    GridView(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
             int32_t helpContext);
    ~GridView() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    bool WantsKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

    // Draws one content row at y in the pane; false when the content cannot
    // be read, which stops the redraw and leaves the caret hidden.
    virtual bool DrawRow(int32_t row, int32_t y) = 0;
    virtual void OnLayout() {}
    // Copies the content's caret cell in (SetCaretCell) before it is used.
    virtual void SyncCaret() {}

    void Configure(const GridSetup& setup);
    // 1 when the bars were made anew or the first cell moved.
    int SetExtent(int32_t columns, int32_t rows);
    void SetExtentAndRedraw(int32_t columns, int32_t rows);
    // Answers 0 only when a row could not be drawn. edgeRows 1 or 2 scroll
    // one row by moving pixels; kRedrawAllRows draws every row.
    int ScrollTo(int32_t firstColumn, int32_t firstRow, int32_t edgeRows);
    int MoveCaretBy(int32_t columns, int32_t rows, int32_t edgeRows);
    // The partly visible last row does not count.
    bool IsCellVisible(int32_t column, int32_t row) const;
    // Rows of the view (not of the content); 0 when a row could not be drawn.
    int DrawRows(int32_t firstRow, int32_t lastRow);
    void UpdateCaret(bool show);
    void AdjustWindowSize(int32_t* width, int32_t* height, int32_t restWidth, int32_t restHeight,
                          int32_t minimumWidth, int32_t minimumHeight);

    BarNeed NeedScrollBars() const;
    void CreateScrollBars(BarNeed bars) override;
    void RemoveScrollBars() override;

    void SetCaretCell(int32_t column, int32_t row) { caretColumn_ = column, caretRow_ = row; }
    int32_t GetCaretColumn() const { return caretColumn_; }
    int32_t GetCaretRow() const { return caretRow_; }
    int32_t GetFirstColumn() const { return firstColumn_; }
    int32_t GetFirstRow() const { return firstRow_; }
    int32_t GetVisibleColumns() const { return visibleColumns_; }
    int32_t GetVisibleRows() const { return visibleRows_; }
    int32_t GetCellHeight() const { return cellHeight_; }
    int32_t GetCellWidth() const { return cellWidth_; }
    bool IsCaretShown() const { return caretShown_; }
    // The content cell of a right drag's start.
    int32_t GetDragColumn() const { return dragColumn_; }
    int32_t GetDragRow() const { return dragRow_; }

private:
    bool DragPoint(int32_t x, int32_t y, ControlEvent* event) override;
    bool DragOutside(const ControlEvent& event) const override;
    FramedLayout Layout(BarNeed bars) const;
    void ClampFirstCell();
    void SetBarPositions();

    uint32_t mouseFlags_;
    int32_t outerWidth_, outerHeight_;
    int32_t innerLeft_, innerTop_;
    int32_t cellWidth_, cellHeight_;
    int32_t caretColumn_, caretRow_;
    int32_t dragColumn_, dragRow_;
    int32_t columns_, rows_;
    bool caretAllowed_;
    bool caretShown_;
    int32_t firstColumn_, firstRow_;
    int32_t visibleColumns_, visibleRows_;
};
