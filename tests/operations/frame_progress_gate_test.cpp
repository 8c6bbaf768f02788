/*
 * Checks when work behind a progress window may go on, must wait or has to stop. CheckContinue
 * returns 1 to go on and 0 to stop; while it waits, it lets other tasks run, and the button or
 * cancel reaches the gate from there. A scripted window plays the user and logs what the gate asks
 * of it, so the tests can compare the order of the calls as well as the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/frame/progress_gate.h"

namespace {

constexpr int32_t kTextDeleteLabel = 291;

// A window that records what the check did to it. Each LetOthersRun runs the next
// scripted user action (the window's own event task in the program).
class ScriptedWindow : public ProgressWindowPort {
public:
    // kNothing is a turn in which the user does nothing, after which a waiting check has to yield
    // again.
    enum Action { kPress, kCancel, kNothing };

    ScriptedWindow(ProgressGate* gate, bool minimized, int32_t label)
        : gate_(gate), minimized_(minimized), label_(label) {}

    bool IsMinimized() override { return minimized_; }
    void Minimize() override {
        minimized_ = true;
        log.push_back("minimize");
    }
    void Restore() override {
        minimized_ = false;
        log.push_back("restore");
    }
    // Calls back into the gate while its CheckContinue is still running, as a user's click would.
    // The gate must therefore look at its state again after each yield.
    void LetOthersRun() override {
        log.push_back("yield");
        if (next_ >= actions.size()) {
            // A script that ran out would wait for ever: it asks to stop, so
            // the check ends and the test fails on what it returned.
            gate_->RequestCancel();
            return;
        }
        const Action action = actions[next_++];
        if (action == kPress) gate_->PressMainButton(*this);
        if (action == kCancel) gate_->RequestCancel();
    }
    int32_t AskCancel() override {
        log.push_back("ask");
        // 1 stops and 2 does not. A script without answers left stops as well, so the check cannot
        // go on for ever.
        return next_answer_ < answers.size() ? answers[next_answer_++] : 1;
    }
    int32_t MainButtonLabel() override { return label_; }
    void SetMainButtonLabel(int32_t textId) override {
        label_ = textId;
        log.push_back("label " + std::to_string(textId));
    }
    // The log names the busy state, not the wait: a wait that begins ends the busy state, and a
    // wait that ends takes it up again.
    void BeginWait() override { log.push_back("end busy"); }
    void EndWait() override { log.push_back("begin busy"); }

    std::vector<Action> actions;
    std::vector<int32_t> answers;
    std::vector<std::string> log;

private:
    // Not owned: the gate has to outlive the window, so the tests declare it first.
    ProgressGate* gate_;
    bool minimized_;
    int32_t label_;
    size_t next_ = 0;
    size_t next_answer_ = 0;
};

using Log = std::vector<std::string>;

TEST(ProgressGate, QuickStartRunsAtOnceUnderThePauseLabel) {
    ProgressGate gate(true);
    EXPECT_EQ(kProgressRunning, gate.State());
    EXPECT_EQ(kTextPauseLabel, gate.InitialLabel(kTextDeleteLabel));
    ScriptedWindow window(&gate, false, kTextPauseLabel);
    EXPECT_EQ(1, gate.CheckContinue(window));
    // A running gate returns without touching the window, not even to begin a wait.
    EXPECT_EQ(Log{}, window.log);
}

TEST(ProgressGate, WithoutQuickStartNothingRunsUntilTheButtonIsPressed) {
    ProgressGate gate(false);
    EXPECT_EQ(kTextDeleteLabel, gate.InitialLabel(kTextDeleteLabel));
    ScriptedWindow window(&gate, false, kTextDeleteLabel);
    window.actions = {ScriptedWindow::kNothing, ScriptedWindow::kPress};
    EXPECT_EQ(1, gate.CheckContinue(window));
    // The busy count is let go once for the whole wait.
    EXPECT_EQ((Log{"end busy", "yield", "yield", "label 236", "begin busy"}), window.log);
}

TEST(ProgressGate, QuickStartStopsOnCancelWithoutAsking) {
    ProgressGate gate(true);
    ScriptedWindow window(&gate, false, kTextPauseLabel);
    gate.RequestCancel();
    EXPECT_EQ(0, gate.CheckContinue(window));
    // The cancel still passes through a wait, but one with no yield and no question in it.
    EXPECT_EQ((Log{"end busy", "begin busy"}), window.log);
}

TEST(ProgressGate, CancelBeforeTheStartAsksAndItsFirstAnswerStops) {
    ProgressGate gate(false);
    ScriptedWindow window(&gate, false, kTextDeleteLabel);
    window.actions = {ScriptedWindow::kCancel};
    window.answers = {1};
    EXPECT_EQ(0, gate.CheckContinue(window));
    EXPECT_EQ((Log{"end busy", "yield", "ask", "begin busy"}), window.log);
}

TEST(ProgressGate, NotStoppingBeforeTheStartRuns) {
    ProgressGate gate(false);
    ScriptedWindow window(&gate, false, kTextDeleteLabel);
    window.actions = {ScriptedWindow::kCancel};
    // Declining to stop before the start counts as the start: the check returns 1 without a button
    // press. After a pause the same answer leaves the gate waiting, as the next test shows.
    window.answers = {2};
    EXPECT_EQ(1, gate.CheckContinue(window));
    EXPECT_EQ(kProgressRunning, gate.State());
}

TEST(ProgressGate, NotStoppingWhilePausedGoesOnWaiting) {
    ProgressGate gate(false);
    ScriptedWindow window(&gate, false, kTextDeleteLabel);
    gate.PressMainButton(window);  // start
    gate.PressMainButton(window);  // pause
    ASSERT_EQ(kProgressWaiting, gate.State());
    // The two presses have logged their labels; clearing them leaves only what the check itself
    // does.
    window.log.clear();
    window.actions = {ScriptedWindow::kCancel, ScriptedWindow::kPress};
    window.answers = {2};
    EXPECT_EQ(1, gate.CheckContinue(window));
    // The answer 2 leads to a second yield, and only the press in it ends the wait.
    EXPECT_EQ((Log{"end busy", "yield", "ask", "yield", "label 236", "begin busy"}), window.log);
}

TEST(ProgressGate, PausingAMinimisedWindowRestoresItAndContinuingMinimisesItAgain) {
    ProgressGate gate(true);
    ScriptedWindow window(&gate, true, kTextPauseLabel);
    gate.PressMainButton(window);
    window.log.clear();
    window.actions = {ScriptedWindow::kPress};
    EXPECT_EQ(1, gate.CheckContinue(window));
    // The window is restored before the first yield, so the user can see it and press, and
    // minimised only after the busy state is back.
    EXPECT_EQ((Log{"end busy", "restore", "yield", "label 236", "begin busy", "minimize"}), window.log);
}

TEST(ProgressGate, AStoppedMinimisedWindowStaysRestored) {
    ProgressGate gate(false);
    ScriptedWindow window(&gate, true, kTextDeleteLabel);
    window.actions = {ScriptedWindow::kCancel};
    window.answers = {1};
    EXPECT_EQ(0, gate.CheckContinue(window));
    // The log ends without "minimize": only a check that goes on puts the window back.
    EXPECT_EQ((Log{"end busy", "restore", "yield", "ask", "begin busy"}), window.log);
}

}  // namespace
