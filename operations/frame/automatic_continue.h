#pragma once
#include <cstdint>

#include "operations/frame/progress_gate.h"

// The waiting continue check of the progress windows that stop for the
// user (compare after each difference shown, and the interactive ones): the
// user lets the run go on by itself (AutomaticMode, the continue button
// labelled "Pause"), pauses it (labelled "Continue") or cancels; a wait asked
// by the run stops it until the continue button. Free of the platform: the
// window supplies the waiting and the stop question. The states and labels
// are the progress windows' (progress_gate.h).

class ContinueWaiter {
public:
    // Lets other tasks run (and the window take the user's buttons) until
    // the state is no longer kProgressWaiting; a minimised window is
    // restored meanwhile and minimised again afterwards.
    virtual void WaitWhileWaiting() = 0;
    // The window's stop question (Yes / No): true for Yes.
    virtual bool AskStop() = 0;

protected:
    ~ContinueWaiter() = default;
};

class AutomaticContinueState {
public:
    // With quick start the walk runs at once (automatic, label "Pause");
    // else it waits for the continue button.
    explicit AutomaticContinueState(bool quickStart);

    // The window's buttons: Cancel or close, and the continue button.
    void OnCancel() { state_ = kProgressCancelRequested; }
    void OnContinueButton();
    // The button 1 label a walk sets while it shows a result.
    void SetButtonLabel(int textId) { buttonLabel_ = textId; }

    // The continue check: with wait, pause first and wait for the user.
    // kProgressRunning to go on, kProgressCancelRequested to stop.
    int32_t Check(bool wait, ContinueWaiter& waiter);

    int32_t GetState() const { return state_; }
    bool IsAutomatic() const { return automatic_; }
    int GetButtonLabel() const { return buttonLabel_; }

private:
    int32_t state_;
    bool automatic_;
    bool quickStart_;
    int buttonLabel_;
};
