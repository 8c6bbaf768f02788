// The copy progress window driven as the copy engine drives it: figures
// read back from its bars, the bars' pixels, pause, continue and cancel by
// its buttons, the busy count of the target while it waits, and its two
// questions answered by text id.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_file_system.h"
#include "foundation/config/numeric_settings.h"
#include "operations/copy/copy_options.h"
#include "operations/copy/copy_progress_dialog.h"
#include "operations/frame/operation_questions.h"
#include "operations/frame/progress_figures.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/operations/copy_progress_screenshot.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/support/string_helpers.h"
#include "tests/windows/drawn_text.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr uint32_t kQuickStartBit = 4;
constexpr uint32_t kMinimizeBit = 8;
constexpr int64_t kGiB = int64_t(1) << 30;
// The same two answer values serve the cancel question and the question after a failed file: 1
// ends the run, 2 lets it go on.
constexpr int kStopButton = 1;
constexpr int kGoOnButton = 2;

// The questions the window asked, by text id, answered from a script.
struct AskedQuestion {
    int32_t textId;
    std::string text;
};
// Global because AnswerFromScript is a free function without a context argument; SetUp clears both
// lists so that no test sees another's questions or leftover answers.
std::vector<AskedQuestion> g_asked;
std::vector<int> g_answers;

// Records the question before answering, so a test can count questions even when the script has
// run out. Answers are taken from the front; an empty script goes on, so an unexpected question
// does not end a run.
int32_t AnswerFromScript(const OperationQuestion& question) {
    g_asked.push_back({question.textId, Str(*question.text)});
    if (g_answers.empty()) return kGoOnButton;
    const int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

// A continue check run in a task of its own, as the engine's task calls it.
struct CheckRun {
    CopyProgressDialog* window;
    int result = -1;
    bool done = false;
};

// Sets done after result: whoever sees done may read result, which stays -1 for as long as
// CheckContinue is waiting.
void CheckTask(void* argument) {
    auto* run = static_cast<CheckRun*>(argument);
    run->result = run->window->CheckContinue();
    run->done = true;
}

class CopyProgressWindowTest : public WindowTest {
protected:
    // Both setting bits are cleared whatever the settings hold, so quick start is on only where a
    // test asks for it. BeginBusy brings the target to a busy count of 1, the level the tests
    // expect whenever no check is waiting.
    void SetUp() override {
        WindowTest::SetUp();
        savedWord0 = g_NumericSettings[0];
        SetQuickStart(false);
        g_AskOperationQuestion = AnswerFromScript;
        g_asked.clear();
        g_answers.clear();
        target = MemoryFileSystem::Create("M:", 1, false);
        target->BeginBusy();  // the run's hold on its target
    }
    // The order matters. A waiting check still uses its CheckRun and the window, so it is
    // cancelled and awaited before either is deleted; the window goes before the target it was
    // given. The lookup by serial number guards each use of window, because it may already have
    // been deleted.
    void TearDown() override {
        for (CheckRun* run : checks) {
            if (!run->done && window && FindWindowBySerial(windowId) == window) {
                window->OnEvent(ControlEvent{0, 0, kCopyProgressCancelButton, 0});
                // Several stop answers, since an empty script would answer go on and leave the
                // check waiting.
                g_answers.assign(4, kStopButton);
            }
            EXPECT_TRUE(SettleUntil([&] { return run->done; }));
            delete run;
        }
        for (PressRun* press : presses) delete press;
        Settle();
        if (window && FindWindowBySerial(windowId) == window) window->Delete(1);
        target->EndBusy();
        target->Lock();
        target->Release(1);
        ResetOperationQuestion();
        g_ArchiveHooks.showProgress = savedArchiveProgress;
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        WindowTest::TearDown();
    }

    static void SetQuickStart(bool on) {
        g_NumericSettings[0] &= ~(kQuickStartBit | kMinimizeBit);
        if (on) g_NumericSettings[0] |= kQuickStartBit;
        RefreshNumericSettingFlags();
    }

    // The window gets the addresses of fileCounter and finishedInSet, so a test that changes them
    // afterwards changes what the next ShowProgress shows.
    void Open(uint32_t options, int64_t totalBytes = 100, int64_t bytesDone = 0) {
        Text first("Copy 3 files"), sources("from M:\\src"), subdirectories("with their subdirectories"),
            to("to N:\\dst"), size("300 bytes"), count("3 files"), title("Copy Test");
        const CopyProgressTexts texts = {&first.s, &sources.s, &subdirectories.s, &to.s, &size.s, &count.s};
        const CopyProgressFigures figures = {options, 3, totalBytes, bytesDone, &fileCounter, &finishedInSet};
        window = new CopyProgressDialog(figures, texts, target, nullptr, title, kIconDialog);
        windowId = window->GetId();
        Settle();
    }

    // Returns after settling, not after the check has ended: done tells whether CheckContinue came
    // back or is still waiting. The run stays in checks until TearDown, as the task may write to
    // it after the test body is over.
    CheckRun* StartCheck() {
        auto* run = new CheckRun{window};
        checks.push_back(run);
        CreateTask(CheckTask, run, kTaskOrdinary);
        Settle();
        return run;
    }
    // Waits until the press is fully handled, so a test can read the new state on its next line.
    void Press(int32_t id) {
        auto* press = new PressRun{windowId, id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done; }));
    }
    std::string Label() { return Str(AutoString(window->GetButtonLabelById(kCopyProgressMainButton))); }
    COLORREF PixelAt(int32_t x, int32_t bar) {
        const CopyProgressDialog::BarState state = window->GetBar(bar);
        return GetPixel(window->GetDc(), x, (state.top + state.bottom) / 2);
    }

    int32_t savedWord0 = 0;
    // Read when the fixture is constructed, before a test can call InstallCopyProgressDialog, so
    // TearDown puts back the hook that was there before.
    void (*savedArchiveProgress)(CopyProgressDialog*, int64_t, int64_t) = g_ArchiveHooks.showProgress;
    MemoryFileSystem* target = nullptr;
    CopyProgressDialog* window = nullptr;
    WindowSerialId windowId = kNoWindow;
    int32_t fileCounter = 1;
    int64_t finishedInSet = 0;
    std::vector<CheckRun*> checks;
    std::vector<PressRun*> presses;
};

struct FigureCase {
    const char* name;
    int64_t done;
    int64_t size;
    int32_t percentage;
};

// The bytes done, not the size, pick the formula, and results are rounded down: 10,000,000 * 100 /
// 10,000,099 is 99, while 10,000,001 / 100,000 is 100. A size of 0 and a negative count both show
// a full bar.
TEST_F(CopyProgressWindowTest, TheFileBarShowsThePercentageOfTheFile) {
    // Past 10,000,000 bytes the size is divided first: 10,000,099 / 100 is
    // 100,000, so the two formulas part there.
    const FigureCase cases[] = {
        {"exactly 10,000,000 multiplies first", 10000000, 10000099, 99},
        {"10,000,001 divides the size first", 10000001, 10000099, 100},
        {"more done than the size", 11, 10, 100},
        {"a file of size 0", 0, 0, 100},
        {"less than nothing done", -1, 10, 100},
        {"a fifth of 5 GiB", kGiB, 5 * kGiB, 20},
        {"half of 5 GiB", 5 * kGiB / 2, 5 * kGiB, 50},
        {"the start of a file", 0, 5 * kGiB, 0},
    };
    Open(0, 5 * kGiB);
    window->ShowFile(Text("M:\\src\\a"), Text("N:\\dst\\a"));
    for (const FigureCase& c : cases) {
        window->ShowProgress(c.done, c.size);
        EXPECT_EQ(window->GetBar(0).percentage, c.percentage) << c.name;
        const CopyProgressDialog::BarState bar = window->GetBar(0);
        EXPECT_EQ(bar.fill, BarFill(c.percentage, bar.left, bar.right)) << c.name;
    }
}

TEST_F(CopyProgressWindowTest, TheRunBarCountsTheBytesFinishedBeforeAndTheArchiveCodecsMoveIt) {
    InstallCopyProgressDialog();
    Open(0, 1000, 200);
    window->ShowFile(Text("M:\\src\\a"), Text("N:\\dst\\a"));
    finishedInSet = 300;
    window->ShowProgress(100, 400);
    EXPECT_NE(DrawnText(*window).find(TextOf(240) + TextOf(241) + "1" + TextOf(242) + "3:"), std::string::npos)
        << "the file line: " << DrawnText(*window);
    EXPECT_EQ(window->GetBar(0).percentage, 25);
    EXPECT_EQ(window->GetBar(1).percentage, 60) << "200 before the set, 300 in it, 100 of this file";
    // The hook reaches the same window: with 400 of 400 shown the file bar is full and the run bar
    // stands at (200 + 300 + 400) / 1000, which is 90 %.
    g_ArchiveHooks.showProgress(window, 400, 400);
    EXPECT_EQ(window->GetBar(0).percentage, 100);
    EXPECT_EQ(window->GetBar(1).percentage, 90);
    EXPECT_EQ(Str(window->GetTitle()), "Copy Test");
}

TEST_F(CopyProgressWindowTest, WithoutTheEnginesFiguresTheWindowCountsTheFilesAndBytesItWasShown) {
    Text first("Copy"), title("Copy Test");
    const CopyProgressTexts texts = {&first.s, nullptr, nullptr, nullptr, nullptr, nullptr};
    const CopyProgressFigures figures = {0, 3, 1000, 100, nullptr, nullptr};
    // With null counters the window must carry the first file's 200 bytes over to the second file
    // and count to 2 by itself: (100 + 200 + 50) / 1000 is 35 %.
    window = new CopyProgressDialog(figures, texts, nullptr, nullptr, title, kIconDialog);
    windowId = window->GetId();
    window->ShowFile(Text("M:\\src\\a"), Text("N:\\dst\\a"));
    window->ShowProgress(0, 200);
    window->ShowProgress(200, 200);
    window->ShowFile(Text("M:\\src\\b"), Text("N:\\dst\\b"));
    window->ShowProgress(50, 100);
    EXPECT_EQ(window->GetBar(1).percentage, 35) << "100 before the set, 200 of the first file, 50 of this one";
    EXPECT_NE(DrawnText(*window).find(TextOf(241) + "2" + TextOf(242) + "3:"), std::string::npos)
        << "the second file: " << DrawnText(*window);
}

TEST_F(CopyProgressWindowTest, ASmallerValueEmptiesTheBarBeforeItFillsAgain) {
    Open(0, 100);
    window->ShowFile(Text("M:\\src\\a"), Text("N:\\dst\\a"));
    const CopyProgressDialog::BarState bar = window->GetBar(0);
    // A twentieth of the width lies halfway into a 10 % fill, so rounding at the fill's edge can't
    // touch the sample.
    const int32_t atTenth = bar.left + (bar.right - bar.left) / 20;
    const int32_t atHalf = bar.left + (bar.right - bar.left) / 2;
    // Taken before any progress is shown, as the reference for an unfilled bar.
    const COLORREF empty = PixelAt(atHalf, 0);
    window->ShowProgress(90, 100);
    Settle();
    EXPECT_EQ(PixelAt(atHalf, 0), ColourOf(kColourHighlight)) << "90 % reaches the middle";
    window->ShowProgress(10, 100);
    Settle();
    EXPECT_EQ(PixelAt(atTenth, 0), ColourOf(kColourHighlight)) << "10 % is painted again";
    EXPECT_EQ(PixelAt(atHalf, 0), empty) << "the part past 10 % is emptied";
    // A new file empties its bar; the run's bar keeps its fill.
    window->ShowProgress(80, 100);
    window->ShowFile(Text("M:\\src\\b"), Text("N:\\dst\\b"));
    Settle();
    EXPECT_EQ(PixelAt(atTenth, 0), empty) << "the new file's bar starts empty";
    EXPECT_EQ(PixelAt(atHalf, 1), ColourOf(kColourHighlight)) << "the run's bar keeps 80 %";
    KeepScreenshot(window, "copy_progress_window.bmp");
}

// Follows the target's busy count through two waits, the one before the start and a pause: 1 when
// opened, 0 while a check waits, 1 again once that check returns.
TEST_F(CopyProgressWindowTest, AMoveWaitsForItsStartPausesContinuesAndAsksBeforeItStops) {
    Open(kCopyOptionMove);
    EXPECT_EQ(window->GetProgressState(), kProgressWaiting);
    EXPECT_EQ(Label(), Unmarked(TextOf(178))) << "a move waits with its own start label";
    CheckRun* first = StartCheck();
    EXPECT_FALSE(first->done) << "the run went on before the start";
    EXPECT_EQ(target->GetBusyCount(), 0) << "a waiting run lets its target go";
    Press(kCopyProgressMainButton);
    ASSERT_TRUE(SettleUntil([&] { return first->done; }));
    EXPECT_EQ(first->result, 1);
    EXPECT_EQ(target->GetBusyCount(), 1) << "taken again once it runs";
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextPauseLabel)));

    Press(kCopyProgressMainButton);  // pause
    EXPECT_EQ(window->GetProgressState(), kProgressWaiting);
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextContinueLabel)));
    CheckRun* paused = StartCheck();
    EXPECT_FALSE(paused->done);
    EXPECT_EQ(target->GetBusyCount(), 0) << "lowered once, however long it waits";
    // Cancel while paused: not stopping goes back to waiting.
    g_answers = {kGoOnButton};
    // The question comes while the check waits, and its go-on answer must not count as continue;
    // that takes a press of the main button.
    Press(kCopyProgressCancelButton);
    ASSERT_TRUE(SettleUntil([&] { return g_asked.size() == 1; }));
    EXPECT_EQ(g_asked[0].textId, 246) << "a move's cancel question";
    Settle();
    EXPECT_FALSE(paused->done) << "still paused after the question";
    Press(kCopyProgressMainButton);  // continue
    ASSERT_TRUE(SettleUntil([&] { return paused->done; }));
    EXPECT_EQ(paused->result, 1);
    EXPECT_EQ(target->GetBusyCount(), 1);

    // Cancel while running: stopping ends the run.
    Press(kCopyProgressCancelButton);
    // No check is running here, so the press only leaves the cancel pending and the next check
    // asks the question. That is why the answer can be set after the press.
    g_answers = {kStopButton};
    CheckRun* stopped = StartCheck();
    ASSERT_TRUE(SettleUntil([&] { return stopped->done; }));
    EXPECT_EQ(stopped->result, 0);
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[1].textId, 246);
    EXPECT_EQ(target->GetBusyCount(), 1) << "the run ends holding its target as before";
}

// The empty g_asked shows that the cancel press alone stops the run. Had a question been asked,
// the empty script would have answered go on.
TEST_F(CopyProgressWindowTest, WithQuickStartACopyRunsAtOnceAndCancelStopsWithoutAQuestion) {
    SetQuickStart(true);
    Open(0);
    EXPECT_EQ(window->GetProgressState(), kProgressRunning);
    EXPECT_EQ(Label(), Unmarked(TextOf(kTextPauseLabel)));
    CheckRun* running = StartCheck();
    ASSERT_TRUE(SettleUntil([&] { return running->done; }));
    EXPECT_EQ(running->result, 1);
    Press(kCopyProgressCancelButton);
    CheckRun* stopped = StartCheck();
    ASSERT_TRUE(SettleUntil([&] { return stopped->done; }));
    EXPECT_EQ(stopped->result, 0);
    EXPECT_TRUE(g_asked.empty()) << "quick start stops without asking";
}

// The expected question is put together from three parts: text 249, the source path last given to
// ShowFile, and a closing text, 251 for a copy and 250 for a move.
TEST_F(CopyProgressWindowTest, AfterAFailedFileTheFirstButtonStopsTheRun) {
    const struct Case {
        const char* name;
        uint32_t options;
        int answer;
        int expected;
        int closingText;
    } cases[] = {
        {"a copy stopped", 0, kStopButton, 0, 251},
        {"a copy going on", 0, kGoOnButton, 1, 251},
        {"a move stopped", kCopyOptionMove, kStopButton, 0, 250},
    };
    for (const Case& c : cases) {
        Open(c.options);
        window->ShowFile(Text("M:\\src\\bad"), Text("N:\\dst\\bad"));
        g_asked.clear();
        g_answers = {c.answer};
        EXPECT_EQ(window->AskContinueAfterError(), c.expected) << c.name;
        ASSERT_EQ(g_asked.size(), 1u) << c.name;
        EXPECT_EQ(g_asked[0].textId, 249) << c.name;
        EXPECT_EQ(g_asked[0].text, TextOf(249) + "M:\\src\\bad" + TextOf(c.closingText)) << c.name;
        window->Delete(1);
    }
    // Each pass deletes its own window, and the null keeps TearDown away from the last one. When
    // an assertion leaves the loop early, the pointer stays set and TearDown deletes the window.
    window = nullptr;
}

}  // namespace
