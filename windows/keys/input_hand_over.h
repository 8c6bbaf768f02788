#pragma once
// A list or status-line action that opens a dialog, a popup or a window
// lets the main input loop go first. When the action is over, the control
// that posted it is told (task error kErrHandled) so that it does not let
// the loop go a second time; whatever task errors the action left behind
// meanwhile do not matter to it.
class InputLoopHandOver {
public:
    InputLoopHandOver();
    ~InputLoopHandOver();
    InputLoopHandOver(const InputLoopHandOver&) = delete;
    InputLoopHandOver& operator=(const InputLoopHandOver&) = delete;

private:
    bool taken_;
};
