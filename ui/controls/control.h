#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_types.h"
// A dialog control: not a system window but an object that owns a
// rectangle of its window's client area, kept in the window's control list
// sorted by id and driven by the main input loop, which asks it what mouse
// actions it accepts and lets it track the mouse or take keys.

class WindowBase;
class RcString;

// What the input loop knows of a press on a control.
struct ControlHit {
    int32_t x, y;                    // the mouse, screen
    int32_t controlLeft, controlTop;  // the control's corner, screen
    int32_t originX, originY;        // the window's client origin, screen
    WindowBase* window;
    class Control* control;
    int32_t part;      // set by Control::HitTest: a row, cell, tab or zone
    uint32_t actions;  // accepted mask after HitTest; the one action for TrackMouse
};

// The mouse-action flags of buttons and cell areas: the accepted actions in
// bits 0 to 5, one post-before-release bit per action (the action shifted by
// kPostFirstShift) and the input loop's kAccept... options.
constexpr int kPostFirstShift = 6;
constexpr uint32_t kAcceptsRightClick = 8;
constexpr uint32_t kAcceptedActionsMask = 0xF03F;

// No control id: a window without a focus control.
constexpr int32_t kNoFocusId = -1;

// States for Control::DrawState.
constexpr int32_t kControlDrawnPressed = 0;
constexpr int32_t kControlDrawnUp = 1;

class Control {
public:
    Control(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id, WindowBase* owner, bool takesFocus,
            bool drawsPressed, int32_t helpContext);
    virtual ~Control();

    virtual void DrawFocusState() {}
    virtual void HitTest(ControlHit* hit) { hit->part = 0, hit->actions = 0; }
    // Releases the input loop (ReleaseInputLoop) exactly once, as soon as
    // it needs no further input events.
    virtual void TrackMouse(ControlHit* hit);
    virtual void OnEvent(const ControlEvent&) {}
    // The same release rule as TrackMouse.
    virtual void OnKey(int32_t key);
    // Makes the window's default button active again.
    virtual void OnGotFocus();
    // Sets task error kErrFocusRefused to keep the focus.
    virtual void OnLostFocus() {}
    // A new label and a value: the enabled flag of a button, the state of
    // a check box (-1 keeps it).
    virtual void SetLabel(const RcString& text, int32_t value) { (void)text, (void)value; }
    virtual void DrawState(int32_t state, int32_t part) { (void)state, (void)part; }
    virtual bool WantsKey(int32_t key) { return (void)key, false; }

    int32_t GetId() const { return id_; }
    int32_t GetHelpContext() const { return helpContext_; }
    int32_t GetLeft() const { return left_; }
    int32_t GetTop() const { return top_; }
    int32_t GetRight() const { return right_; }
    int32_t GetBottom() const { return bottom_; }
    bool ContainsPoint(int32_t x, int32_t y) const { return x >= left_ && x <= right_ && y >= top_ && y <= bottom_; }
    WindowBase* GetOwner() const { return owner_; }
    bool IsFocused() const { return focused_; }
    bool IsActive() const { return active_; }
    bool DrawsPressed() const { return drawsPressed_; }
    bool TakesFocus() const { return takesFocus_; }
    bool RightClickMeansHelp() const { return rightClickHelp_; }
    char GetAccelerator() const { return accelerator_; }
    void SetAccelerator(char letter) { accelerator_ = letter; }
    void SetRightClickMeansHelp(bool help) { rightClickHelp_ = help; }
    void SetFocused(bool focused) { focused_ = focused; }
    void SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Makes this the window's active control (the default button).
    void Activate();
    void ShowHelp();

protected:
    // Posts an event at the end of a mouse or key action and releases the
    // input loop: after posting when postFirst (unless the handler already
    // released it, task error kErrHandled), else before.
    // With toSelf the control's own OnEvent takes the event instead of the
    // window (lists and grids look at their events first).
    void Deliver(const ControlEvent& event, bool postFirst, bool toSelf = false);
    // Posts during a hold; false (the loop released unless the handler did)
    // when the handler set a task error, which ends the hold.
    bool PostDuringHold(const ControlEvent& event, bool toSelf = false);
    // Mouse-action flags without a right click of their own gain one that
    // shows the control's help; returns the flags with it.
    uint32_t WithRightClickHelp(uint32_t flags);
    // The delivery rule for the end of a mouse action under such flags.
    void DeliverAction(const ControlEvent& event, uint32_t flags, bool toSelf = false);
    // Tab and Shift+Tab release the input loop and move the window's focus
    // on or back; false for any other key.
    bool PassFocusOnTab(int32_t key);
    // The pixel width of a label in the window font.
    int32_t LabelWidth(const RcString& label) const;
    // A derived control that draws its own pressed state (a cell area
    // whose cells are buttons).
    void SetDrawsPressed(bool drawsPressed) { drawsPressed_ = drawsPressed; }

private:
    friend class WindowBase;
    void Post(const ControlEvent& event, bool toSelf);
    int32_t helpContext_;
    int32_t id_;
    int32_t left_, top_, right_, bottom_;
    bool focused_;
    bool active_;
    WindowBase* owner_;
    char accelerator_;
    bool drawsPressed_;
    bool takesFocus_;
    bool rightClickHelp_;
};
