#pragma once
#include <cstdint>

#include "ui/controls/control.h"
#include "ui/lists/scroll_axis.h"
// The program's own scroll bar: a track with a thumb that has a horizontal
// and a vertical position, drawn into the window's display list. Lists and
// grids make one bar per axis with arrow buttons; dialogs use bars without
// arrows as sliders. A bar that cannot scroll shows the checker without a
// thumb and greyed arrows. Position changes reach the window as events with code
// kScrollChanging while they happen and kScrollFinal at the end, value =
// horizontal position, second value = vertical position.

constexpr int32_t kScrollChanging = 2048;
constexpr int32_t kScrollFinal = 1024;

// Construction flags.
constexpr uint32_t kScrollBarArrows = 1;
constexpr uint32_t kScrollBarTakesFocus = 2;

// Sub-ids of the arrow buttons.
enum ScrollArrow : int32_t {
    kArrowLeft = 1,
    kArrowRight = 2,
    kArrowUp = 3,
    kArrowDown = 4,
};

// The bar sizes of the system, read at start-up: a vertical bar is as wide
// as a horizontal bar's arrow, a horizontal bar as tall as a vertical bar's
// arrow.
int32_t VerticalBarWidth();
int32_t HorizontalBarHeight();
inline int32_t ArrowWidth() { return VerticalBarWidth(); }
inline int32_t ArrowHeight() { return HorizontalBarHeight(); }

// The sub-id shift of a control's sub-controls: 12 when the control's id
// already uses bits 8 to 11 (it is a sub-control itself), else 8.
int32_t SubIdShiftOf(int32_t id);

struct ScrollBarSetup {
    int32_t x, y, width, height;
    WindowBase* owner;
    int32_t id;
    int32_t horizontalRange, horizontalPage;
    int32_t verticalRange, verticalPage;
    uint32_t flags;
    int32_t helpContext;
};

class ScrollBar : public Control {
public:
    explicit ScrollBar(const ScrollBarSetup& setup);
    ~ScrollBar() override;

    void HitTest(ControlHit* hit) override;
    void TrackMouse(ControlHit* hit) override;
    void OnEvent(const ControlEvent& event) override;
    void OnKey(int32_t key) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

    // Moves the thumb without an event; 0 when nothing changed. Positions
    // are clamped into their axis.
    int SetPosition(int32_t horizontal, int32_t vertical);
    void SetRange(int32_t horizontalRange, int32_t horizontalPage, int32_t verticalRange, int32_t verticalPage);
    // Used while dragging: moves the thumb to a track offset and posts
    // kScrollChanging when the positions change; false when the window's
    // handler set a task error (the loop then released as it must be).
    bool MoveThumbTo(int32_t thumbX, int32_t thumbY);

    int32_t GetHorizontalPosition() const { return horizontal_.position; }
    int32_t GetVerticalPosition() const { return vertical_.position; }
    const ScrollAxis& Horizontal() const { return horizontal_; }
    const ScrollAxis& Vertical() const { return vertical_; }
    // The thumb relative to the track.
    int32_t GetThumbX() const { return thumbX_; }
    int32_t GetThumbY() const { return thumbY_; }
    int32_t GetThumbWidth() const { return thumbWidth_; }
    int32_t GetThumbHeight() const { return thumbHeight_; }
    int32_t GetArrowShift() const { return arrowShift_; }

private:
    int32_t TrackWidth() const { return GetRight() - GetLeft() + 1; }
    int32_t TrackHeight() const { return GetBottom() - GetTop() + 1; }
    void MakeArrows(const ScrollBarSetup& setup, bool horizontal);
    // Redraws the arrow buttons: greyed while the bar is idle.
    void DrawArrows();
    void DrawIdleArrow(const Control& arrow, int32_t sub);
    void ComputeThumb();
    void DrawThumb();
    void FillTrack();
    void SaveThumbRect();
    void EraseOldThumb();
    void PlaceThumb();
    bool IsIdle() const;
    // Redraws after a change unless the thumb kept its place and look.
    void RedrawMovedThumb(bool wasIdle);
    // The zone of a window point against the thumb: column + 3 * row, 4 on it.
    int32_t ZoneAt(int32_t x, int32_t y) const;
    // Moves to the positions (clamped) and posts changing and final;
    // nothing when they do not move.
    void StepTo(int32_t horizontal, int32_t vertical);
    bool DragThumb(const ControlHit& hit);
    bool PageTowardMouse(const ControlHit& hit, bool* moved);
    ControlEvent PositionEvent(int32_t code) const;

    int32_t thumbX_, thumbY_;
    int32_t thumbWidth_, thumbHeight_;
    ScrollAxis horizontal_;
    ScrollAxis vertical_;
    struct { int32_t left, top, right, bottom; } saved_;  // relative to the track
    int32_t arrowShift_;
};
