#pragma once
#include <cstdint>
// The pause, continue and cancel rules every progress window of the
// operations shares, apart from its drawing: the state that the window's
// buttons change and the continue check that the worker calls between two
// steps. Free of windows: a window supplies what the check needs of it
// through ProgressWindowPort, and tests supply a scripted one.

// ProgressState values.
constexpr int32_t kProgressCancelRequested = 0;
constexpr int32_t kProgressWaiting = 1;  // before the start, or paused
constexpr int32_t kProgressRunning = 2;

// The labels of the main button, by text id.
constexpr int32_t kTextPauseLabel = 236;
constexpr int32_t kTextContinueLabel = 245;
// The continue label the cancel question looks for: a window whose main
// button reads it (a paused one) goes back to waiting when the user does
// not stop; any other (one that waited for its start) runs.
constexpr int32_t kTextWaitingContinueLabel = 248;

// What the continue check does to and asks of its window.
class ProgressWindowPort {
public:
    virtual bool IsMinimized() = 0;
    virtual void Minimize() = 0;  // not hidden
    virtual void Restore() = 0;
    // Lets the window's own event task run; returns with the state possibly
    // changed.
    virtual void LetOthersRun() = 0;
    // The cancel question: 1 stop, 2 do not stop.
    virtual int32_t AskCancel() = 0;
    // The text id of the main button's label as it stands.
    virtual int32_t MainButtonLabel() = 0;
    virtual void SetMainButtonLabel(int32_t textId) = 0;
    // Around a wait: what the window keeps busy (a copy's target file
    // system) is let go once while it waits and taken again before the
    // check returns. Defaults: nothing.
    virtual void BeginWait() {}
    virtual void EndWait() {}

protected:
    ~ProgressWindowPort() = default;
};

class ProgressGate {
public:
    // quickStart: the operations start without waiting for the button and
    // stop on Cancel without the question.
    explicit ProgressGate(bool quickStart);

    int32_t State() const { return state_; }
    bool QuickStart() const { return quickStart_; }
    // The label the main button carries when the window is made: the pause
    // label when it runs at once, else the operation's start label.
    int32_t InitialLabel(int32_t startLabel) const;

    // The main button: running pauses (continue label), anything else runs
    // (pause label). Cancel and the close box ask to stop.
    void PressMainButton(ProgressWindowPort& window);
    void RequestCancel() { state_ = kProgressCancelRequested; }

    // 1 go on, 0 stop. Waits while paused, restoring a minimised window for
    // the wait and minimising it again when the run goes on.
    int CheckContinue(ProgressWindowPort& window);

private:
    int32_t state_;
    bool quickStart_;
};
