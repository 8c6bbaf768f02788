/*
 * Decides, between two steps of an operation, whether the worker goes on, waits or stops. Button
 * presses and cancel requests just set the state; the continue check loops on that state and works
 * the window through its port until it reads running or a stop is settled.
 */
#include "operations/frame/progress_gate.h"

namespace {

// Both continue labels read the same; the window's button shows one of them.
bool ReadsContinue(int32_t label) { return label == kTextContinueLabel || label == kTextWaitingContinueLabel; }

}  // namespace

ProgressGate::ProgressGate(bool quickStart)
    : state_(quickStart ? kProgressRunning : kProgressWaiting), quickStart_(quickStart) {}

int32_t ProgressGate::InitialLabel(int32_t startLabel) const { return quickStart_ ? kTextPauseLabel : startLabel; }

void ProgressGate::PressMainButton(ProgressWindowPort& window) {
    if (state_ == kProgressRunning) {
        state_ = kProgressWaiting;
        window.SetMainButtonLabel(kTextContinueLabel);
    } else {
        state_ = kProgressRunning;
        window.SetMainButtonLabel(kTextPauseLabel);
    }
}

int ProgressGate::CheckContinue(ProgressWindowPort& window) {
    // Read once before the loop, because Restore changes what the window would answer later.
    const bool wasMinimized = window.IsMinimized();
    bool restored = false;
    bool waiting = false;
    int result = 1;
    for (;;) {
        if (state_ == kProgressRunning) break;
        if (!waiting) {
            window.BeginWait();
            waiting = true;
        }
        if (wasMinimized && !restored) {
            window.Restore();
            restored = true;
        }
        if (state_ == kProgressWaiting) {
            // The state is read again from the top, since a button may have changed it meanwhile.
            window.LetOthersRun();
            continue;
        }
        // Cancel requested.
        if (quickStart_ || window.AskCancel() == 1) {
            result = 0;
            break;
        }
        state_ = ReadsContinue(window.MainButtonLabel()) ? kProgressWaiting : kProgressRunning;
    }
    if (waiting) window.EndWait();
    // After a stop a restored window stays open.
    if (result == 1 && restored) window.Minimize();
    return result;
}
