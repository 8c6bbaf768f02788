#include "operations/frame/automatic_continue.h"

AutomaticContinueState::AutomaticContinueState(bool quickStart)
    : state_(quickStart ? kProgressRunning : kProgressWaiting), automatic_(quickStart), quickStart_(quickStart),
      buttonLabel_(quickStart ? kTextPauseLabel : kTextContinueLabel) {}

void AutomaticContinueState::OnContinueButton() {
    if (state_ == kProgressRunning && automatic_) {
        state_ = kProgressWaiting;
        buttonLabel_ = kTextContinueLabel;
        return;
    }
    automatic_ = true;
    buttonLabel_ = kTextPauseLabel;
    state_ = kProgressRunning;
}

int32_t AutomaticContinueState::Check(bool wait, ContinueWaiter& waiter) {
    if (wait) state_ = kProgressWaiting;
    for (;;) {
        while (state_ == kProgressWaiting) waiter.WaitWhileWaiting();
        if (state_ == kProgressRunning) return kProgressRunning;
        // A cancel: with quick start at once, else after the question.
        if (quickStart_ || waiter.AskStop()) return kProgressCancelRequested;
        // No: paused outside the automatic mode; in it, running again unless
        // the button was showing "Continue" (the walk had stopped there).
        state_ = (!automatic_ || buttonLabel_ == kTextWaitingContinueLabel) ? kProgressWaiting : kProgressRunning;
    }
}
