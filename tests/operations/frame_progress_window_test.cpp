// The single-line progress window and its report, driven as a walk drives
// them: a task of the test plays the walk's calls, the user's buttons are
// the window's events, and the walk's questions are answered by text id
// through the one question entry. Start and pause labels, Cancel with and
// without quick start, the cancel question, the error questions with their
// "skip all", the retry question, the percentage title and the minimised
// start.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "operations/frame/operation_questions.h"
#include "operations/frame/single_line_progress.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr int32_t kStartLabel = 291;
constexpr int32_t kItemLead = 300;
constexpr int32_t kCancelQuestion = 301;
constexpr int32_t kErrorQuestion = 302;
constexpr int32_t kRetryQuestion = 249;
constexpr ProgressTexts kTexts = {kStartLabel, kItemLead, kCancelQuestion};
constexpr int32_t kQuickStartBit = 4;
constexpr int32_t kMinimizeBit = 8;

// The questions asked, by leading text id, and the answers the test gives.
std::vector<int32_t> g_Asked;
std::map<int32_t, int32_t> g_Answers;

int32_t AnswerByTextId(const OperationQuestion& question) {
    g_Asked.push_back(question.textId);
    const auto found = g_Answers.find(question.textId);
    return found != g_Answers.end() ? found->second : OperationQuestionButtonCount(question);
}

RcString Text(const char* text) {
    RcString result;
    result.InitCStr(text);
    return result;
}

// What the played walk does next, step by step as the test allows.
enum class Step { kCheck, kErrorQuestion, kRetryQuestion, kShowItem, kEnd };

struct PlayedWalk {
    std::vector<Step> steps;
    size_t allowed = 0;        // steps the test lets the walk take
    std::vector<int> results;  // one per step taken
    OperationProgressReport* report = nullptr;
    WindowSerialId window = kNoWindow;
    bool finished = false;
};

void WalkTask(void* argument) {
    auto* walk = static_cast<PlayedWalk*>(argument);
    OperationProgressReport report;
    walk->report = &report;
    AutoString line1(Text("Delete 2 files")), line2(Text("W:\\WORK")), title(Text("Progress Test"));
    AutoString path(Text("W:\\WORK\\ONE.TXT"));
    const ProgressLines lines = {{&line1.Get(), &line2.Get(), nullptr, nullptr}};
    walk->window = report.Open(kTexts, lines, nullptr, title, kIconDialog);
    for (size_t i = 0; i < walk->steps.size(); ++i) {
        while (walk->allowed <= i) YieldWaiting();
        switch (walk->steps[i]) {
        case Step::kCheck: walk->results.push_back(report.CheckContinue()); break;
        case Step::kErrorQuestion: walk->results.push_back(report.AskContinueAfterError(path)); break;
        case Step::kRetryQuestion: walk->results.push_back(report.AskRetryAfterFailure(path) ? 1 : 0); break;
        case Step::kShowItem:
            report.ShowItem(path, 1, 4);
            walk->results.push_back(1);
            break;
        case Step::kEnd: walk->results.push_back(1); break;
        }
    }
    if (WindowBase* found = LockWindowBySerial(walk->window)) found->Delete(1);
    walk->report = nullptr;
    SetTaskError(kErrNone);
    walk->finished = true;
}

class ProgressWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        savedWord0 = g_NumericSettings[0];
        g_Asked.clear();
        g_Answers.clear();
        g_AskOperationQuestion = AnswerByTextId;
        Settings(false, false);
    }
    void TearDown() override {
        walk.allowed = walk.steps.size();
        EXPECT_TRUE(SettleUntil([&] { return walk.finished || walk.window == kNoWindow; }));
        for (PressRun* press : presses) delete press;
        ResetOperationQuestion();
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        WindowTest::TearDown();
    }
    static void Settings(bool quickStart, bool minimize) {
        g_NumericSettings[0] &= ~(kQuickStartBit | kMinimizeBit);
        if (quickStart) g_NumericSettings[0] |= kQuickStartBit;
        if (minimize) g_NumericSettings[0] |= kMinimizeBit;
        RefreshNumericSettingFlags();
    }
    // The walk keeps its window until the test lets it end.
    void Start(std::vector<Step> steps) {
        walk.steps = std::move(steps);
        walk.steps.push_back(Step::kEnd);
        CreateTask(WalkTask, &walk, kTaskOrdinary);
        ASSERT_TRUE(SettleUntil([&] { return Window() != nullptr; }));
    }
    void Finish() {
        walk.allowed = walk.steps.size();
        ASSERT_TRUE(SettleUntil([&] { return walk.finished; }));
    }
    // Lets the walk take its next step and waits until it has.
    void Allow() {
        ++walk.allowed;
        const size_t wanted = walk.allowed;
        EXPECT_TRUE(SettleUntil([&] { return walk.results.size() >= wanted; }));
    }
    // Lets the walk take its next step, which waits for the user.
    void AllowWaiting() {
        ++walk.allowed;
        Settle();
    }
    OperationProgressDialog* Window() {
        return static_cast<OperationProgressDialog*>(FindWindowBySerial(walk.window));
    }
    void Press(int32_t id) {
        auto* press = new PressRun{walk.window, id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done; }));
    }
    std::string Label() { return Str(AutoString(Window()->GetButtonLabelById(kProgressMainButton))); }

    int32_t savedWord0 = 0;
    PlayedWalk walk;
    std::vector<PressRun*> presses;
};

TEST_F(ProgressWindowTest, WithoutQuickStartTheWalkWaitsForTheButtonWhichThenPausesAndContinues) {
    Start({Step::kCheck, Step::kCheck, Step::kCheck});
    EXPECT_EQ(Label(), Unmarked(TextOf(kStartLabel)));
    AllowWaiting();
    EXPECT_TRUE(walk.results.empty()) << "the walk went on before the user started it";
    EXPECT_EQ(walk.report->State(), kProgressWaiting);
    Press(kProgressMainButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.results.size() == 1; }));
    EXPECT_EQ(walk.results[0], 1);
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextPauseLabel)));
    // Pause: the next check waits until Continue.
    Press(kProgressMainButton);
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextContinueLabel)));
    EXPECT_EQ(walk.report->State(), kProgressWaiting);
    AllowWaiting();
    EXPECT_EQ(walk.results.size(), 1u) << "a paused walk went on";
    Press(kProgressMainButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.results.size() == 2; }));
    EXPECT_EQ(walk.results[1], 1);
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextPauseLabel)));
    EXPECT_EQ(walk.report->State(), kProgressRunning);
    Allow();
    EXPECT_TRUE(g_Asked.empty());
}

TEST_F(ProgressWindowTest, WithQuickStartCancelStopsAtTheNextCheckWithoutAQuestion) {
    Settings(true, false);
    Start({Step::kCheck, Step::kCheck});
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextPauseLabel)));
    Allow();
    EXPECT_EQ(walk.results[0], 1);
    Press(kProgressCancelButton);
    EXPECT_EQ(walk.report->State(), kProgressCancelRequested);
    Allow();
    EXPECT_EQ(walk.results[1], 0);
    EXPECT_TRUE(g_Asked.empty());
}

// The cancel question: its first button stops; its second goes on running
// after a start, or back to waiting in a paused walk.
TEST_F(ProgressWindowTest, CancelAsksTheOperationsQuestionAndItsAnswerDecides) {
    struct Case {
        bool paused;
        int32_t answer;
        int result;  // of the check; -1: still waiting
        int32_t state;
    };
    const Case cases[] = {
        {false, 1, 0, kProgressCancelRequested},
        {false, 2, 1, kProgressRunning},
        {true, 2, -1, kProgressWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paused " << c.paused << " answer " << c.answer);
        walk = PlayedWalk{};
        g_Asked.clear();
        g_Answers[kCancelQuestion] = c.answer;
        Start({Step::kCheck, Step::kCheck});
        Press(kProgressMainButton);
        Allow();
        if (c.paused) Press(kProgressMainButton);
        Press(kProgressCancelButton);
        AllowWaiting();
        ASSERT_TRUE(SettleUntil([&] { return !g_Asked.empty(); }));
        EXPECT_EQ(g_Asked, std::vector<int32_t>{kCancelQuestion});
        if (c.result >= 0) {
            ASSERT_TRUE(SettleUntil([&] { return walk.results.size() == 2; }));
            EXPECT_EQ(walk.results[1], c.result);
        } else {
            EXPECT_EQ(walk.results.size(), 1u) << "the paused walk went on";
        }
        EXPECT_EQ(walk.report ? walk.report->State() : -1, c.state);
        // The paused walk goes on when the user continues.
        if (c.result < 0) Press(kProgressMainButton);
        Finish();
    }
}

// The error question: skip goes on and asks again next time; skip all goes
// on and asks no more; Cancel stops. The retry question is never asked
// while errors are ignored or with quick start.
TEST_F(ProgressWindowTest, TheErrorQuestionsAndTheIgnoreErrorsFlag) {
    struct Case {
        bool quickStart;
        int32_t errorAnswer;
        std::vector<int> results;
        std::vector<int32_t> asked;
    };
    const Case cases[] = {
        {false, 1, {1, 1, 1}, {kErrorQuestion, kErrorQuestion, kRetryQuestion}},
        {false, 2, {1, 1, 0}, {kErrorQuestion}},
        {false, 3, {0, 0, 1}, {kErrorQuestion, kErrorQuestion, kRetryQuestion}},
        {true, 1, {1, 1, 0}, {kErrorQuestion, kErrorQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quick start " << c.quickStart << " answer " << c.errorAnswer);
        Settings(c.quickStart, false);
        walk = PlayedWalk{};
        g_Asked.clear();
        g_Answers[kErrorQuestion] = c.errorAnswer;
        g_Answers[kRetryQuestion] = 1;
        Start({Step::kErrorQuestion, Step::kErrorQuestion, Step::kRetryQuestion});
        for (int i = 0; i < 3; ++i) Allow();
        EXPECT_EQ(walk.results, c.results);
        EXPECT_EQ(g_Asked, c.asked);
        Finish();
    }
}

TEST_F(ProgressWindowTest, TheItemShowsItsNumberAndTheShortTitleTheFinishedShare) {
    Settings(true, false);
    Start({Step::kShowItem});
    Allow();
    EXPECT_EQ(Str(Window()->GetShortTitle()), "25" + TextOf(244) + "Progress Test");
    EXPECT_EQ(Str(Window()->GetTitle()), "Progress Test");
}

// Created minimised only when both settings ask for it; a pause restores
// a minimised window and the continue minimises it again.
TEST_F(ProgressWindowTest, MinimisedOnlyWithQuickStartAndMinimiseBoth) {
    struct Case {
        bool quickStart, minimize;
        int32_t shown;
    };
    const Case cases[] = {{true, true, kShowMinimized}, {true, false, kShowNormal}, {false, true, kShowNormal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quickStart << c.minimize);
        Settings(c.quickStart, c.minimize);
        walk = PlayedWalk{};
        Start({Step::kCheck});
        EXPECT_EQ(Window()->GetShowState(), c.shown);
        if (c.shown == kShowMinimized) {
            Press(kProgressMainButton);
            AllowWaiting();
            EXPECT_TRUE(SettleUntil([&] { return Window()->GetShowState() == kShowNormal; }))
                << "the paused window stayed minimised";
            Press(kProgressMainButton);
            ASSERT_TRUE(SettleUntil([&] { return walk.results.size() == 1; }));
            EXPECT_EQ(Window()->GetShowState(), kShowMinimized);
        } else if (!c.quickStart) {
            Press(kProgressMainButton);
            Allow();
        }
        Finish();
    }
}

}  // namespace
