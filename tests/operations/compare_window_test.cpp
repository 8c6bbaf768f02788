// The compare window and its report, driven as a walk drives them: a task
// of the test plays the walk's calls, the user's buttons are the window's
// events. Waiting for the start, a shown difference that waits for the
// continue button, the show button's viewers at an offset past 3 GiB, and
// the stop question.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "operations/compare/compare_request.h"
#include "operations/compare/compare_window.h"
#include "tests/fs/support/memory_file_system.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/ui/ui_test_support.h"

namespace {

// Both values go to Press as the id of the button to push in a question box.
constexpr int32_t kYesButton = 1;
constexpr int32_t kNoButton = 0;
// 3221225477: more than a signed 32-bit integer can hold (2147483647), so an offset narrowed to
// one on its way to the viewers would turn negative and fail the comparison.
constexpr uint64_t kPast3GiB = (uint64_t(3) << 30) + 5;

// A walk played step by step: each check waits until the test allows it.
struct PlayedWalk {
    // Handed to the report's constructor; while it is false, the first continue check holds the
    // walk until the continue button is pressed.
    bool quickStart = false;
    // Compared with the number of the step about to run: 2 opens the shown difference, 3 the check
    // while running, 4 the clean-up. Step 1 has no such gate, as its own check waits for the user.
    int allowed = 0;       // steps the test lets the walk take
    std::vector<int> checks;  // what each continue check gave
    WindowSerialId window = kNoWindow;
    bool finished = false;
};

RcString Text(const char* text) {
    RcString result;
    result.InitCStr(text);
    return result;
}

// Plays the part of a compare walk in its own task, so that a check which blocks on the user
// leaves the test free to press buttons. Each result is pushed once its check returns, so the size
// of checks tells the test how far the walk has come.
void WalkTask(void* argument) {
    auto* walk = static_cast<PlayedWalk*>(argument);
    CompareWindowReport report(walk->quickStart);
    AutoString label1(Text("Compare the file")), path1(Text("W:\\ONE")), label2(Text("with the file")),
        path2(Text("W:\\TWO")), title(Text("Compare Test"));
    auto* window = new CompareWindow(label1, path1, label2, path2, report.GetState(), nullptr, title, kIconDialog);
    walk->window = window->GetId();
    // The report reaches its window by serial id, and the first check needs that window for its
    // button, so this comes before step 1.
    report.Attach(walk->window);
    // Step 1: the start.
    walk->checks.push_back(report.CheckContinue(false));
    // Step 2: a difference, shown, waiting for the user.
    while (walk->allowed < 2) YieldWaiting();
    // The offer has to stand before the check below blocks, because the show button is pressed
    // during that wait. It is withdrawn as soon as the check returns.
    report.OfferViewers(path1, path2, static_cast<int64_t>(kPast3GiB));
    report.ShowResult(path1, path2, nullptr, nullptr, CompareResult::DifferAt(kPast3GiB),
                      CompareReport::Stop::kStops);
    walk->checks.push_back(report.CheckContinue(true));
    report.WithdrawViewers();
    // Step 3: a check while running (a cancel asks).
    while (walk->allowed < 3) YieldWaiting();
    walk->checks.push_back(report.CheckContinue(false));
    while (walk->allowed < 4) YieldWaiting();
    // Looked up by id rather than through the pointer from above, since the window may be gone by
    // now; then there is nothing to delete.
    if (WindowBase* found = LockWindowBySerial(walk->window)) found->Delete(1);
    SetTaskError(kErrNone);
    // Set last, because TearDown waits for it and the fixture that owns the walk is destroyed soon
    // after.
    walk->finished = true;
}

// The dialog's start and worker on two files of the in-memory drive M:.
struct RequestRun {
    const char* first;
    const char* second;
    // -1 means the step was not reached: a refusal of 0 is an accepted request, and result keeps
    // -1 when the request was refused.
    int refusal = -1;
    int result = -1;
    bool finished = false;
};

// Blocks inside RunCompareRequest until the user closes the result, hence the separate task. The
// request is released only if preparing it succeeded.
void RequestTask(void* argument) {
    auto* run = static_cast<RequestRun*>(argument);
    AutoString first(Text(run->first)), second(Text(run->second)), title(Text("Compare Test"));
    CompareRequest request;
    run->refusal = PrepareCompareRequest(first, second, kCompareContents, &request);
    if (run->refusal == 0) {
        run->result = RunCompareRequest(request, nullptr, nullptr, title, kIconDialog);
        ReleaseCompareRequest(&request);
    }
    SetTaskError(kErrNone);
    run->finished = true;
}

// RunCompareRequest makes the window itself, so no serial id is at hand. The title alone could
// match another window; the show button must be there too before the cast.
CompareWindow* RequestWindow() {
    return static_cast<CompareWindow*>(
        FindProgramWindow([](WindowBase& w) { return Str(w.GetTitle()) == "Compare Test" && w.FindControlById(kCompareShowButton); }));
}

class CompareWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        savedWord0 = g_NumericSettings[0];
        g_NumericSettings[0] &= ~4;  // no quick start
        RefreshNumericSettingFlags();
        ResetCompareViewerEntries();
        ClearRecordedShowFileAt();
    }
    // Order matters: open boxes are answered first, since a task waiting in one cannot go on; then
    // the last gate opens and a window still there is cancelled, so that the walk can end even
    // after a failed test.
    void TearDown() override {
        // The limit keeps a box that comes back after each answer from holding the test forever.
        for (int round = 0; round < 10; ++round) {
            WindowBase* box = OpenBox();
            if (!box) break;
            Press(box, kYesButton);
        }
        walk.allowed = 4;
        if (CompareWindow* window = Window()) {
            Press(window, kCompareCancelButton);
            if (WindowBase* box = OpenBox()) Press(box, kYesButton);
        }
        // The second condition covers a test that started no walk, such as the one with two equal
        // files.
        EXPECT_TRUE(SettleUntil([&] { return walk.finished || walk.window == kNoWindow; }));
        for (PressRun* press : presses) delete press;
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        WindowTest::TearDown();
    }

    CompareWindow* Window() { return static_cast<CompareWindow*>(FindWindowBySerial(walk.window)); }
    void Start() {
        CreateTask(WalkTask, &walk, kTaskOrdinary);
        ASSERT_TRUE(SettleUntil([&] { return Window() != nullptr; }));
    }
    // Returns when the press is handled or when a box is open, as a press that raises a question
    // may not finish before the answer. Its PressRun can thus still be in use, so it is kept in
    // presses until TearDown.
    void Press(WindowBase* window, int32_t id) {
        auto* press = new PressRun{window->GetId(), id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done || OpenBox() != nullptr; }));
    }
    // Needs an open window: the result of Window() is used without a null check.
    std::string Label(int32_t id) { return Str(AutoString(Window()->GetButtonLabelById(id))); }

    int32_t savedWord0 = 0;
    PlayedWalk walk;
    std::vector<PressRun*> presses;
};

TEST_F(CompareWindowTest, ADifferenceWaitsAndTheShowButtonOpensBothFilesAtItsOffset) {
    Start();
    Settle();
    EXPECT_TRUE(walk.checks.empty()) << "the walk went on before the user started it";
    EXPECT_EQ(Label(kCompareContinueButton), Unmarked(TextOf(kTextContinueLabel)));
    Press(Window(), kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.checks.size() == 1; }));
    EXPECT_EQ(walk.checks[0], kProgressRunning);
    EXPECT_EQ(Label(kCompareContinueButton), Unmarked(TextOf(kTextPauseLabel)));

    walk.allowed = 2;
    Settle();
    // The gate is open, yet the count stays at 1: the walk is now held by CheckContinue(true), not
    // by the test.
    EXPECT_EQ(walk.checks.size(), 1u) << "a shown difference waits for the user";
    EXPECT_EQ(Label(kCompareContinueButton), Unmarked(TextOf(kTextContinueLabel)));
    Press(Window(), kCompareShowButton);
    // One press makes one call per file, in order: half 0 for the first path, half 1 for the
    // second, both at the same offset.
    ASSERT_EQ(RecordedShowFileAtCount(), 2);
    for (int half = 0; half < 2; ++half) {
        const ShowFileAtCall& call = RecordedShowFileAt(half);
        EXPECT_STREQ(call.path, half == 0 ? "W:\\ONE" : "W:\\TWO");
        EXPECT_EQ(call.offset, static_cast<int64_t>(kPast3GiB));
        EXPECT_EQ(call.half, half);
        EXPECT_EQ(call.viewerId, kNoViewer);
    }
    EXPECT_EQ(Window()->GetViewerIds().first, kNoViewer) << "the recording entry opens no viewer";
    Press(Window(), kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.checks.size() == 2; }));
    EXPECT_EQ(walk.checks[1], kProgressRunning);
}

TEST_F(CompareWindowTest, CancelAsksAndNoGoesOn) {
    Start();
    Press(Window(), kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.checks.size() == 1; }));
    walk.allowed = 2;
    Settle();
    Press(Window(), kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.checks.size() == 2; }));
    // Running: Cancel asks; No runs on.
    Press(Window(), kCompareCancelButton);
    // Opened after the press on Cancel, so the third check is the first to run with the cancel
    // pending.
    walk.allowed = 3;
    ASSERT_TRUE(SettleUntil([&] { return OpenBox() != nullptr; }));
    Press(OpenBox(), kNoButton);
    ASSERT_TRUE(SettleUntil([&] { return walk.checks.size() == 3; }));
    EXPECT_EQ(walk.checks[2], kProgressRunning);
}

// Two equal files with quick start: the result shows at once, the continue
// button reads "Close", and pressing it ends the run so the dialog closes.
TEST_F(CompareWindowTest, TwoEqualFilesShowTheResultAndTheButtonClosesIt) {
    // RunCompareRequest takes no quick start argument, so the setting itself is switched on;
    // TearDown restores the saved word.
    g_NumericSettings[0] |= 4;
    RefreshNumericSettingFlags();
    MemoryFileSystem* fs = MemoryFileSystem::Create("M:", 1, true);
    fs->AddFile("\\a", "same");
    fs->AddFile("\\b", "same");
    RequestRun run{"M:\\a", "M:\\b"};
    CreateTask(RequestTask, &run, kTaskOrdinary);
    ASSERT_TRUE(SettleUntil([] {
        CompareWindow* window = RequestWindow();
        return window && Str(AutoString(window->GetButtonLabelById(kCompareContinueButton))) ==
                             Unmarked(TextOf(446));
    }));
    EXPECT_EQ(run.refusal, 0);
    EXPECT_FALSE(run.finished) << "the result waits for the user";
    Press(RequestWindow(), kCompareContinueButton);
    ASSERT_TRUE(SettleUntil([&] { return run.finished; }));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(RequestWindow(), nullptr);
    // Both files must be closed again once the request has been run and released.
    EXPECT_EQ(fs->OpenHandleCount(), 0);
    fs->Lock();
    fs->Release(1);
}

}  // namespace
