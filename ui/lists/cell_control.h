#pragma once
#include <cstdint>

#include "ui/controls/control.h"
#include "ui/lists/list_geometry.h"
// What lists and grids share: a control of rows (and columns) in a
// framed pane with scroll bars as sub-controls, and the held drag over its
// cells. While a drag holds it, a changed cell goes to the control's own
// OnEvent at once and, outside the cells, the event repeats once per time
// unit, so that the control scrolls on.

// Where the bars and the pane of a framed control go.
struct FramedLayout {
    int32_t left, top, right, bottom;  // the pane
    int32_t outerWidth, outerHeight;   // the size given at construction
    int32_t header;                    // a band above the pane inside the frame
    bool vertical, horizontal;         // the bars
};

class CellControl : public Control {
public:
    CellControl(int32_t left, int32_t top, int32_t right, int32_t bottom, WindowBase* owner, int32_t id,
                int32_t helpContext);

    int32_t BarId(int32_t sub) const { return GetId() + (sub << subIdShift_); }
    int32_t GetPane() const { return pane_; }
    // The pane of the header band above the rows (-1 without a band).
    int32_t GetHeaderPane() const { return headerPane_; }
    bool HasVerticalBar() const { return bars_.vertical; }
    bool HasHorizontalBar() const { return bars_.horizontal; }

    virtual void CreateScrollBars(BarNeed bars) = 0;
    virtual void RemoveScrollBars() = 0;

protected:
    // The cell under a window point into the event; true when the cell
    // changed (a list also keeps the x there without counting it).
    virtual bool DragPoint(int32_t x, int32_t y, ControlEvent* event) = 0;
    // Whether the event's cell lies outside the cells.
    virtual bool DragOutside(const ControlEvent& event) const = 0;
    // Posts the press, the moves and the repeats to OnEvent; at the release
    // the event carries the release code (and a right drag's screen point).
    // False when a handler error ended the drag.
    bool TrackCellDrag(const ControlHit& hit, ControlEvent* event);
    // The frame, the ring around the pane, and the pane (and the header
    // band's pane when the layout has a band) created or moved.
    void PlaceFrameAndPane(const FramedLayout& layout);
    // The bars of sub-ids 1 (vertical) and 2 (horizontal) with their ranges.
    void MakeBars(const FramedLayout& layout, int32_t rows, int32_t visibleRows, int32_t width,
                  int32_t visibleWidth);
    void RemoveBars(const FramedLayout& layout);
    // Makes the bars anew when the need changed (true), else gives the
    // present ones their new ranges.
    bool RemakeOrUpdateBars(BarNeed need, int32_t rows, int32_t visibleRows, int32_t width, int32_t visibleWidth);
    int32_t PaneWidth() const;

    int32_t subIdShift_;
    int32_t pane_;
    int32_t headerPane_;
    BarNeed bars_;

private:
    // Moves the pane of that index there, or creates it in a free slot.
    void PlacePane(int32_t* index, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t eraseColour);
};

// The rows a wheel key scrolls a view of this many whole rows: a page
// scroll keeps one row of the old page in view.
int32_t WheelStep(int32_t wheelKey, int32_t visibleRows);

// The frame around the pane: two sunken edges and a ring of window colour.
constexpr int32_t kFrameInset = 3;
