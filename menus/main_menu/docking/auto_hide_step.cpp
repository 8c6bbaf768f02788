/*
 * Computes one auto-hide step from a state and an input, without touching any window. The new
 * state must be passed back in on the next call, since the offset and the tick of the last step
 * carry the slide forward. While the timer flag is off, each call starts again from fully hidden.
 */
#include "menus/main_menu/docking/auto_hide_step.h"

#include <algorithm>

int32_t AutoHideMaxOffset(int32_t bandHeight, int32_t border) {
    // Band 20 and border 3 give 21: at the top edge the frame moves from -3..23 to -24..2, leaving
    // two rows.
    return bandHeight + border - kAutoHideVisiblePixels;
}

namespace {

// Unsigned difference: the tick counter may have passed 2^31 or wrapped.
bool StepDue(const AutoHideState& state, uint32_t now) { return now - state.lastStep >= kAutoHideStepMs; }

void StepOut(AutoHideOutcome* outcome, const AutoHideInput& input) {
    AutoHideState& state = outcome->state;
    if (!input.sliding) {
        state.offset = input.maxOffset;
    } else if (StepDue(state, input.now)) {
        state.offset += kAutoHideOutStep;
        state.lastStep = input.now;
    } else if (state.offset < input.maxOffset) {
        outcome->postMouseMove = true;
    }
    // Reached also while the delay still counts, so a cursor that leaves early cancels the wait.
    if (state.offset >= input.maxOffset && state.timerRunning) {
        state.timerRunning = false;
        outcome->killTimer = true;
    }
}

void StepIn(AutoHideOutcome* outcome, const AutoHideInput& input) {
    AutoHideState& state = outcome->state;
    if (!state.timerRunning) {
        state.timerRunning = true;
        outcome->startTimer = true;
    }
    // An offset beyond maxOffset is the delay still counting down, so it goes step by step even
    // without sliding. With maxOffset 21 it runs from 33 to 21, then jumps to 0.
    const bool gradual = (input.sliding && state.offset > 0) || state.offset > input.maxOffset;
    if (!gradual) {
        state.offset = 0;
    } else if (StepDue(state, input.now)) {
        state.offset -= kAutoHideInStep;
        state.lastStep = input.now;
    } else if (state.offset > 0 && state.offset < input.maxOffset) {
        outcome->postMouseMove = true;
    }
}

}  // namespace

AutoHideOutcome StepAutoHideOffset(const AutoHideState& state, const AutoHideInput& input) {
    AutoHideOutcome outcome = {state, false, false, false, 0};
    AutoHideState& next = outcome.state;
    if (!next.timerRunning) {
        // Hidden (or never shown): the bar starts from fully hidden, and the
        // first step may come at once.
        next.offset = input.maxOffset + (input.delay ? kAutoHideDelaySteps : 0);
        next.lastStep = input.now - kAutoHideFirstStepAgoMs;
    }
    // A popup menu of the bar keeps it where it is until the menu closes.
    if (!(input.popupTracked && next.timerRunning)) {
        if (input.cursorInside)
            StepIn(&outcome, input);
        else
            StepOut(&outcome, input);
    }
    // The state keeps the excess that counts the delay; only the placement is clamped.
    outcome.shownOffset = std::min(next.offset, input.maxOffset);
    return outcome;
}

bool InAutoHideSensitiveRect(const BarRect& current, bool bottomEdge, bool fullyShown, int32_t x, int32_t y) {
    BarRect area = current;
    if (!fullyShown) {
        if (bottomEdge)
            area.top -= kAutoHideMarginPixels;
        else
            area.bottom += kAutoHideMarginPixels;
    }
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

BarRect SlideBarRect(const BarRect& docked, bool bottomEdge, int32_t offset) {
    // Screen y grows downwards, so a positive shift leaves through the bottom edge.
    const int32_t shift = bottomEdge ? offset : -offset;
    return {docked.left, docked.top + shift, docked.right, docked.bottom + shift};
}
