#pragma once
#include <cstdint>
// The arithmetic of the docked main menu window's auto-hide: how far the bar
// is pushed off its screen edge after one step. It runs inside window
// procedures on whatever fiber is current, so it only computes; the caller
// reads the cursor, moves the bar and starts or kills the timer.

// Settings word 8: wait before showing, and slide instead of jumping.
constexpr int32_t kAutoHideDelayBit = 0x10;
constexpr int32_t kAutoHideSlidingBit = 0x20;

// With the delay the offset starts this far beyond fully hidden, so the
// bar waits that many steps before it comes.
constexpr int32_t kAutoHideDelaySteps = 12;
// Steps are at least this far apart; the first one may come at once.
constexpr uint32_t kAutoHideStepMs = 15;
constexpr uint32_t kAutoHideFirstStepAgoMs = 100;
// Pixels per step: out faster than in.
constexpr int32_t kAutoHideOutStep = 2;
constexpr int32_t kAutoHideInStep = 1;
// A bar that is not fully shown also reacts this far towards the middle of
// the screen, so the cursor can follow it in.
constexpr int32_t kAutoHideMarginPixels = 8;
// What of a hidden bar stays on the screen.
constexpr int32_t kAutoHideVisiblePixels = 2;

struct AutoHideState {
    int32_t offset;     // pixels pushed off the screen
    uint32_t lastStep;  // tick of the last step
    bool timerRunning;  // the step timer runs while the bar is (partly) shown
};

struct AutoHideInput {
    uint32_t now;
    bool cursorInside;  // inside the sensitive rectangle
    bool popupTracked;  // a program popup menu is open
    bool delay;
    bool sliding;
    int32_t maxOffset;  // fully hidden
};

struct AutoHideOutcome {
    AutoHideState state;
    bool startTimer;
    bool killTimer;
    // No step was due yet while the bar moves: the caller posts itself a
    // mouse move so the step comes again soon.
    bool postMouseMove;
    // The offset the bar is placed at (never beyond fully hidden).
    int32_t shownOffset;
};

// Fully hidden: everything but kAutoHideVisiblePixels of a band of the
// height with the given frame border is off the screen.
int32_t AutoHideMaxOffset(int32_t bandHeight, int32_t border);

AutoHideOutcome StepAutoHideOffset(const AutoHideState& state, const AutoHideInput& input);

// A window rectangle in screen pixels, right and bottom exclusive.
struct BarRect {
    int32_t left, top, right, bottom;
};

// Whether a screen point lies where the bar reacts to the cursor: its
// current rectangle, reaching kAutoHideMarginPixels further towards the
// middle of the screen while the bar is not fully shown.
bool InAutoHideSensitiveRect(const BarRect& current, bool bottomEdge, bool fullyShown, int32_t x, int32_t y);

// The docked rectangle pushed off the screen by offset (up at the top edge,
// down at the bottom edge).
BarRect SlideBarRect(const BarRect& docked, bool bottomEdge, int32_t offset);
