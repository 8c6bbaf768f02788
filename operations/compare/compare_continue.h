#pragma once
#include <cstdint>

// The progress state of the compare window and its continue check: the
// user lets the walk run (continue button, label "Pause"), pauses it (label
// "Continue") or cancels; each difference shown waits for the continue
// button. Free of the platform: the window supplies the waiting and the
// question.

constexpr int32_t kProgressCancel = 0;
constexpr int32_t kProgressWaiting = 1;
constexpr int32_t kProgressRunning = 2;

constexpr int kPauseLabelText = 236;
constexpr int kContinueLabelText = 245;
constexpr int kResumeLabelText = 248;
constexpr int kStopQuestionText = 440;

class ContinueWaiter {
public:
    // Lets other tasks run (and the window take the user's buttons) until
    // the state is no longer kProgressWaiting; a minimised window is
    // restored meanwhile and minimised again afterwards.
    virtual void WaitWhileWaiting() = 0;
    // The stop question (text 440, Yes / No): true for Yes.
    virtual bool AskStop() = 0;

protected:
    ~ContinueWaiter() = default;
};

class CompareContinueState {
public:
    // With quick start the walk runs at once (automatic, label "Pause");
    // else it waits for the continue button.
    explicit CompareContinueState(bool quickStart);

    // The window's buttons: Cancel or close, and the continue button.
    void OnCancel() { state_ = kProgressCancel; }
    void OnContinueButton();
    // The button 1 label a walk sets while it shows a result.
    void SetButtonLabel(int textId) { buttonLabel_ = textId; }

    // The continue check: with wait, pause first and wait for the user.
    // kProgressRunning to go on, kProgressCancel to stop.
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
