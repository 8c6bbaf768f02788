#pragma once
#include <cstdint>

#include "ui/controls/control.h"
// An invisible grid of equal cells that reports the cell under the mouse
// as {column, row, id, action}. While a drag holds it, leaving the grid
// reports column (or row) -1 before it and the column (row) count past it,
// and such an edge cell is posted again every time unit, so the window can
// scroll on.

class CellArea : public Control {
public:
    CellArea(int32_t x, int32_t y, int32_t width, int32_t height, WindowBase* owner, int32_t id, int32_t cellWidth,
             int32_t cellHeight, uint32_t flags, int32_t helpContext);

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnKey(int32_t key) override;

    int32_t GetColumnCount() const { return columns_; }
    int32_t GetRowCount() const { return rows_; }
    // The cell of a point relative to the area's corner, edges as above.
    void CellOf(int32_t x, int32_t y, int32_t* column, int32_t* row) const;

private:
    // Posts the drag's press, its cells and edge repeats; false when a
    // handler error ended it. The event ends as the release.
    bool TrackHold(const ControlHit& hit, ControlEvent* event);
    bool AtEdge(const ControlEvent& event) const;

    int32_t cellHeight_;
    int32_t cellWidth_;
    int32_t columns_;
    int32_t rows_;
    uint32_t flags_;
};
