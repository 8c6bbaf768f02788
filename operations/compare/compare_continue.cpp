#include "operations/compare/compare_continue.h"

CompareContinueState::CompareContinueState(bool quickStart)
    : state_(quickStart ? kProgressRunning : kProgressWaiting), automatic_(quickStart), quickStart_(quickStart),
      buttonLabel_(quickStart ? kPauseLabelText : kContinueLabelText) {}

void CompareContinueState::OnContinueButton() {
    if (state_ == kProgressRunning && automatic_) {
        state_ = kProgressWaiting;
        buttonLabel_ = kContinueLabelText;
        return;
    }
    automatic_ = true;
    buttonLabel_ = kPauseLabelText;
    state_ = kProgressRunning;
}

int32_t CompareContinueState::Check(bool wait, ContinueWaiter& waiter) {
    if (wait) state_ = kProgressWaiting;
    for (;;) {
        while (state_ == kProgressWaiting) waiter.WaitWhileWaiting();
        if (state_ == kProgressRunning) return kProgressRunning;
        // A cancel: with quick start at once, else after the question.
        if (quickStart_ || waiter.AskStop()) return kProgressCancel;
        // No: paused outside the automatic mode; in it, running again unless
        // the button was showing "Continue" (the walk had stopped there).
        state_ = (!automatic_ || buttonLabel_ == kResumeLabelText) ? kProgressWaiting : kProgressRunning;
    }
}
