// The compare window's continue check: the continue button toggles between
// running and paused, a wait stops until the user answers, and a cancel
// asks (unless quick start) before it stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations/frame/automatic_continue.h"

namespace {

// The user's actions, one each time the check waits; the stop question's
// answers in turn. Running out of actions while waiting is a hang: it
// cancels and answers Yes so the check ends, and the test fails.
class ScriptedUser final : public ContinueWaiter {
public:
    ScriptedUser(AutomaticContinueState& state, std::vector<std::string> actions, std::vector<bool> answers)
        : state_(state), actions_(std::move(actions)), answers_(std::move(answers)) {}
    void WaitWhileWaiting() override {
        ++waits;
        if (actions_.empty()) {
            hung = true;
            state_.OnCancel();
            return;
        }
        const std::string action = actions_.front();
        actions_.erase(actions_.begin());
        if (action == "continue") state_.OnContinueButton();
        if (action == "cancel") state_.OnCancel();
    }
    bool AskStop() override {
        ++questions;
        if (hung || answers_.empty()) return true;
        const bool yes = answers_.front();
        answers_.erase(answers_.begin());
        return yes;
    }
    int waits = 0;
    int questions = 0;
    bool hung = false;

private:
    AutomaticContinueState& state_;
    std::vector<std::string> actions_;
    std::vector<bool> answers_;
};

struct CheckCase {
    const char* name;
    bool quickStart;
    std::vector<std::string> before;  // button presses before the check
    bool wait;
    std::vector<std::string> actions;
    std::vector<bool> answers;
    int32_t expected;
    int waits;
    int questions;
    bool automaticAfter;
};

class ContinueChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ContinueChecks, GoOnOrStop) {
    const CheckCase& c = GetParam();
    AutomaticContinueState state(c.quickStart);
    for (const std::string& press : c.before) {
        if (press == "continue") state.OnContinueButton();
        if (press == "cancel") state.OnCancel();
    }
    ScriptedUser user(state, c.actions, c.answers);
    EXPECT_EQ(state.Check(c.wait, user), c.expected);
    EXPECT_FALSE(user.hung);
    EXPECT_EQ(user.waits, c.waits);
    EXPECT_EQ(user.questions, c.questions);
    EXPECT_EQ(state.IsAutomatic(), c.automaticAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Compare, ContinueChecks,
    ::testing::Values(
        // Without quick start the walk waits for the continue button.
        CheckCase{"WaitsForTheStart", false, {}, false, {"continue"}, {}, kProgressRunning, 1, 0, true},
        CheckCase{"QuickStartRunsAtOnce", true, {}, false, {}, {}, kProgressRunning, 0, 0, true},
        // A wait pauses even a running walk until the user goes on.
        CheckCase{"AWaitStopsARunningWalk", true, {}, true, {"continue"}, {}, kProgressRunning, 1, 0, true},
        // Cancel with quick start stops without a question.
        CheckCase{"QuickStartCancelsAtOnce", true, {"cancel"}, false, {}, {}, kProgressCancelRequested, 0, 0, true},
        CheckCase{"CancelAskedYesStops", false, {"continue", "cancel"}, false, {}, {true}, kProgressCancelRequested, 0, 1,
                  true},
        // No in the automatic mode goes on running.
        CheckCase{"CancelAskedNoRunsOn", false, {"continue", "cancel"}, false, {}, {false}, kProgressRunning, 0, 1,
                  true},
        // No outside it pauses, and the walk waits for the button again.
        CheckCase{"CancelAskedNoWaitsWhenNotAutomatic", false, {"cancel"}, false, {"continue"}, {false},
                  kProgressRunning, 1, 1, true},
        CheckCase{"CancelWhileWaiting", false, {}, true, {"cancel"}, {true}, kProgressCancelRequested, 1, 1, false}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(AutomaticContinueState, TheContinueButtonTogglesPauseAndContinue) {
    AutomaticContinueState state(false);
    EXPECT_EQ(state.GetState(), kProgressWaiting);
    EXPECT_EQ(state.GetButtonLabel(), kTextContinueLabel);
    state.OnContinueButton();
    EXPECT_EQ(state.GetState(), kProgressRunning);
    EXPECT_EQ(state.GetButtonLabel(), kTextPauseLabel);
    state.OnContinueButton();
    EXPECT_EQ(state.GetState(), kProgressWaiting);
    EXPECT_EQ(state.GetButtonLabel(), kTextContinueLabel);
    EXPECT_TRUE(state.IsAutomatic());
    state.OnContinueButton();
    EXPECT_EQ(state.GetState(), kProgressRunning);
}

}  // namespace
