// The windows a span or join run shows through its dialog host: the
// progress window with its pause and cancel, and the prompt for the next
// disk, which opens where the previous one was left. The run is played by
// a task of the test that calls the host as a run does; the user's buttons
// are the windows' events.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/ziptools/dialogs/insert_disk_dialog.h"
#include "archive/ziptools/dialogs/span_progress_dialog.h"
#include "archive/ziptools/dialogs/zip_tool_dialog_host.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"
#include "tests/support/string_helpers.h"
#include "tests/archive/ziptool_dialogs/zip_tool_test_windows.h"
#include "tests/ui/scripted_input.h"
#include "tests/windows/drawn_text.h"
#include "tests/windows/file_window_environment.h"
#include "ui/boxes/message_box.h"
#include "ui/fields/edit_field.h"

namespace {

// Runs the span and join dialogs against scripted answers, with the test body and the run's task
// taking turns. Start copies a RunStep and hands it to RunStepTask, which drives a
// ZipToolDialogHost and writes each outcome back into the same struct. The test polls those fields
// through SettleUntil, finds the open window with Progress or Prompt, and presses its controls
// through Event. Checks beyond the first need allowed raised, and a checking run ends once release
// is set. TearDown drives whatever is left open to its end before it frees the shared structs.
constexpr int kTextPause = 236;
constexpr int kTextContinue = 245;
constexpr int kTextCreate = 370;
constexpr int kTextJoin = 1398;
constexpr int kTextSpanNextDisk = 1395;
constexpr int kTextSpanWrite = 1396;
constexpr int kTextJoinNextDisk = 1414;
constexpr int kTextJoinRead = 1415;
constexpr int kTextPromptTitle = 1417;
constexpr int kTextInvalidDiskPath = 1421;
constexpr int kTextStopSpanning = 1428;
constexpr int kTextStopJoining = 1429;
// Button ids count from the last one: No, the last, is 0 and Yes before it is 1. So kNoButton also
// closes a box that has a single button.
constexpr int32_t kYesButton = 1;
constexpr int32_t kNoButton = 0;
const char kTitle[] = "Span Test";

// A run's calls of the host, made by a task of their own as the run makes
// them: progress opened, checked once, or a disk prompt.
struct RunStep {
    // Start overwrites this with the fixture's owner, so callers pass kNoWindow.
    WindowSerialId owner = kNoWindow;
    ZipToolMode mode = ZipToolMode::kSpan;
    enum { kCheck, kPrompt, kTwoPrompts } what = kCheck;
    int64_t done = 0, total = 0;
    // Both input and output: the text the prompt opens with, replaced after each round by what the
    // host gives back.
    std::string path;
    int result = -1;
    // Checks after the first wait for the test's go; the host (and with it
    // the progress window) stays until the test releases the run.
    int checks = 1;
    // Number of checks that may run so far. Check 0 passes at the default of 1; check 1 waits
    // until the test sets 2.
    int allowed = 1;
    bool release = false;
    std::vector<int> results;
    // The answer of the latest prompt round; with two prompts the second overwrites the first.
    bool prompted = false;
    WindowSerialId progress = kNoWindow;
    // Set as the task's last act on the struct, so the step may be deleted only after this is
    // true.
    bool finished = false;
};

// Returns the text for the prompt's first line, which also ends its title, and writes the second
// line's text through the pointer.
int PromptTexts(ZipToolMode mode, int* second) {
    *second = mode == ZipToolMode::kSpan ? kTextSpanWrite : kTextJoinRead;
    return mode == ZipToolMode::kSpan ? kTextSpanNextDisk : kTextJoinNextDisk;
}

// The body of a run. The host lives in an inner scope, so it is destroyed, and its progress window
// closed, before the owner is unlocked and finished is set. A test that sees finished can
// therefore expect the window to be gone.
void RunStepTask(void* argument) {
    auto* step = static_cast<RunStep*>(argument);
    WindowBase* owner = LockWindowBySerial(step->owner);
    {
        ZipToolDialogHost host(owner);
        if (step->what == RunStep::kCheck) {
            host.OpenProgress(step->mode, Text("W:\\SOURCE.ZIP"), Text("A:\\SOURCE.ZIP"));
            // The wait yields, so that the test can run and raise the limit. With checks 2 and
            // allowed 1, results holds one entry until the test sets allowed to 2.
            for (int check = 0; check < step->checks; ++check) {
                while (step->allowed <= check) YieldWaiting();
                step->results.push_back(host.CheckProgress(step->done, step->total));
                step->result = step->results.back();
            }
            while (!step->release) YieldWaiting();
        } else {
            int second = 0;
            const int first = PromptTexts(step->mode, &second);
            const int rounds = step->what == RunStep::kTwoPrompts ? 2 : 1;
            for (int round = 0; round < rounds; ++round) {
                RcString path;
                path.InitCStr(step->path.c_str());
                step->prompted = host.PromptForDisk(step->mode, path, first, second);
                // Read back before the Release below. The next round starts from this value, which
                // is how the second prompt comes to show the path typed in the first.
                step->path = Str(path);
                path.Release();
            }
        }
    }
    if (FindWindowBySerial(step->owner) == owner) owner->Lock().Unlock();
    SetTaskError(kErrNone);
    step->finished = true;
}

// The owner window carries the same title, so the title alone would not tell them apart; the go
// button does. The cast is unchecked and rests on this test.
SpanProgressDialog* Progress() {
    return static_cast<SpanProgressDialog*>(FindProgramWindow([](WindowBase& w) {
        return Str(w.GetTitle()) == kTitle && w.FindControlById(kProgressGoButton) != nullptr;
    }));
}
InsertDiskDialog* Prompt() {
    return static_cast<InsertDiskDialog*>(FindProgramWindow([](WindowBase& w) {
        // A search with rfind from position 0 can match only at the start, so this is a prefix
        // test. The title goes on with the text for the disk, which differs between span and join.
        return Str(w.GetTitle()).rfind(TextOf(kTextPromptTitle), 0) == 0;
    }));
}

class ZipToolWindowsTest : public ScriptedLoopTest {
protected:
    void SetUp() override {
        ScriptedLoopTest::SetUp();
        StartFileWindowEnvironment();
        // Saved before a test changes it; SetQuickStart builds on this value and TearDown puts it
        // back.
        savedWord0 = g_NumericSettings[0];
        owner = new OwnerWindow();
        ownerId = owner->GetId();
        SetOwnerTitle();
    }
    void TearDown() override {
        // Boxes go first: Event's wait is also met by an open box, so pressing a window beneath
        // one would return before its handler was done. A paused progress window is resumed
        // because its check does not return while paused, and release alone would not free it. The
        // bound of 20 keeps a window that will not close from hanging the test.
        for (int round = 0; round < 20; ++round) {
            if (WindowBase* box = OpenBox()) {
                Event(box, kNoButton);
            } else if (InsertDiskDialog* prompt = Prompt()) {
                Event(prompt, kInsertDiskCancelButton);
            } else if (SpanProgressDialog* progress = Progress()) {
                if (progress->Flags() & kProgressPaused) Event(progress, kProgressGoButton);
                else break;
            } else {
                break;
            }
        }
        for (RunStep* step : steps) {
            // Lets the remaining checks through; release then ends the wait after them. Both are
            // needed for a step with checks 2 that stopped after its first.
            step->allowed = step->checks;
            step->release = true;
        }
        // The tasks hold raw pointers to these structs, so the deletes come after this wait.
        EXPECT_TRUE(SettleUntil([&] {
            for (RunStep* step : steps)
                if (!step->finished) return false;
            for (PressRun* press : presses)
                if (!press->done) return false;
            return true;
        }));
        for (RunStep* step : steps) delete step;
        for (PressRun* press : presses) delete press;
        g_NumericSettings[0] = savedWord0;
        RefreshNumericSettingFlags();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
        StopFileWindowEnvironment();
        ScriptedLoopTest::TearDown();
    }

    void SetOwnerTitle() {
        const Text title(kTitle);
        owner->SetTitle(title, title);
    }
    // Changes only the bit of value 4 and starts from the saved word each time, so calls do not
    // build on each other: a saved 5 gives 5 when on and 1 when off. The refresh must follow the
    // write, as in TearDown.
    void SetQuickStart(bool quick) {
        g_NumericSettings[0] = quick ? (savedWord0 | 4) : (savedWord0 & ~4);
        RefreshNumericSettingFlags();
    }

    RunStep* Start(const RunStep& how) {
        // On the heap because the task goes on using the step after this call returns; TearDown
        // deletes it.
        auto* step = new RunStep(how);
        step->owner = ownerId;
        steps.push_back(step);
        CreateTask(RunStepTask, step, kTaskOrdinary);
        Settle();
        return step;
    }

    // A window's control pressed, its handler run in a task as the input
    // loop runs it; settles until it is done or a box asks.
    void Event(WindowBase* window, int32_t id) {
        // Carries the window's serial, not its pointer: PressTask looks it up again, skips the
        // handler if the window is gone, and still sets done. A press that opened a box may still
        // be unfinished when Event returns, so TearDown waits for it.
        auto* press = new PressRun{window->GetId(), id, false};
        presses.push_back(press);
        CreateTask(PressTask, press, kTaskOrdinary);
        EXPECT_TRUE(SettleUntil([&] { return press->done || OpenBox() != nullptr; }));
    }
    // Ends only the wait after the last check. A step with checks 2 and allowed still 1 would stay
    // in its loop and fail here.
    void Release(RunStep* step) {
        step->release = true;
        EXPECT_TRUE(SettleUntil([&] { return step->finished; }));
    }
    static std::string GoLabel(SpanProgressDialog* progress) {
        return Str(AutoString(progress->GetButtonLabelById(kProgressGoButton)));
    }
    static std::string Label(int id) { return Unmarked(TextOf(id)); }

    int32_t savedWord0 = 0;
    OwnerWindow* owner = nullptr;
    WindowSerialId ownerId = kNoWindow;
    std::vector<RunStep*> steps;
    std::vector<PressRun*> presses;
};

// Values out of range give 0 and are not clamped to the nearest bound: 101 of 100 is 0, not 100.
// For the large case 4000000000 of 8000000000, a hundredth of the total is 80000000, which goes 50
// times into the done count.
TEST(SpanPercentageTest, CountsDoneOfTotalAndStaysWithinItsBounds) {
    struct Case {
        int64_t done, total;
        int32_t percent;
    } const cases[] = {
        {0, 1, 0},           {1, 2, 50},      {100, 100, 100}, {-1, 100, 0},
        {101, 100, 0},       {5, 0, 0},       {5, -3, 0},
        // Past ten million bytes the total is divided first: no overflow.
        {4000000000LL, 8000000000LL, 50}, {INT64_MAX / 2, INT64_MAX, 50},
    };
    for (const Case& c : cases) EXPECT_EQ(c.percent, SpanPercentage(c.done, c.total)) << c.done << " of " << c.total;
}

TEST_F(ZipToolWindowsTest, TheProgressWindowWaitsPausedUntilItsButtonStartsIt) {
    SetQuickStart(false);
    const struct {
        ZipToolMode mode;
        int startLabel;
    } modes[] = {{ZipToolMode::kSpan, kTextCreate}, {ZipToolMode::kJoin, kTextJoin}};
    for (const auto& mode : modes) {
        RunStep* step = Start(RunStep{kNoWindow, mode.mode, RunStep::kCheck, 30, 120});
        ASSERT_TRUE(SettleUntil([] { return Progress() != nullptr; }));
        SpanProgressDialog* progress = Progress();
        EXPECT_EQ(Label(mode.startLabel), GoLabel(progress));
        // The first check is allowed from the start, so only the paused window can be holding it
        // back.
        EXPECT_TRUE(step->results.empty()) << "the run went on before the user started it";
        // 30 of 120 is 25. The numbers reach the window only through CheckProgress, so the check
        // updates the title before it waits.
        EXPECT_EQ("25" + TextOf(244) + kTitle, Str(progress->GetShortTitle()));
        Event(progress, kProgressGoButton);
        ASSERT_TRUE(SettleUntil([&] { return step->results.size() == 1; }));
        EXPECT_EQ(1, step->results[0]);
        EXPECT_EQ(Label(kTextPause), GoLabel(progress));
        // Pause, then resume: the labels follow the state.
        Event(progress, kProgressGoButton);
        EXPECT_EQ(Label(kTextContinue), GoLabel(progress));
        EXPECT_TRUE(progress->Flags() & kProgressPaused);
        Event(progress, kProgressGoButton);
        EXPECT_EQ(Label(kTextPause), GoLabel(progress));
        EXPECT_FALSE(progress->Flags() & kProgressPaused);
        // Must come before the next mode's Start, or Progress could find this window again.
        Release(step);
        EXPECT_EQ(nullptr, Progress()) << "the run's end closes its progress window";
    }
}

TEST_F(ZipToolWindowsTest, CancelAsksAndOnlyYesEndsTheRun) {
    const struct {
        ZipToolMode mode;
        int question;
        int32_t answer;
        int result;
    } cases[] = {
        {ZipToolMode::kSpan, kTextStopSpanning, kYesButton, 0},
        {ZipToolMode::kSpan, kTextStopSpanning, kNoButton, 1},
        {ZipToolMode::kJoin, kTextStopJoining, kYesButton, 0},
        {ZipToolMode::kJoin, kTextStopJoining, kNoButton, 1},
    };
    for (const auto& c : cases) {
        // Started at once, then cancelled by the user: the next check asks.
        SetQuickStart(true);
        RunStep how{kNoWindow, c.mode, RunStep::kCheck, 1, 2};
        how.checks = 2;
        RunStep* step = Start(how);
        ASSERT_TRUE(SettleUntil([&] { return step->results.size() == 1; }));
        SpanProgressDialog* progress = Progress();
        ASSERT_NE(nullptr, progress);
        // The press opens no box by itself; the question comes from the second check, which is
        // still held back by allowed.
        Event(progress, kProgressCancelButton);
        // Quick start was on so that the first check would pass without a press. It has to be off
        // before the second check, as cancelling with it on asks nothing.
        SetQuickStart(false);
        step->allowed = 2;
        ASSERT_TRUE(SettleUntil([] { return OpenBox() != nullptr; }));
        WindowBase* box = OpenBox();
        EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(TextOf(c.question)))) << DrawnText(*box);
        EXPECT_EQ(1u, step->results.size()) << "the run went on before the answer";
        Event(box, c.answer);
        // The box was already open when Event began to wait, so Event may return before the answer
        // has taken effect.
        ASSERT_TRUE(SettleUntil([&] { return step->results.size() == 2; }));
        EXPECT_EQ(c.result, step->results[1]);
        if (c.result == 1) EXPECT_EQ(0u, Progress()->Flags()) << "No goes on with the flags cleared";
        Release(step);
    }
}

TEST_F(ZipToolWindowsTest, QuickStartCancelsWithoutAsking) {
    SetQuickStart(true);
    RunStep how{kNoWindow, ZipToolMode::kSpan, RunStep::kCheck, 0, 1};
    how.checks = 2;
    RunStep* step = Start(how);
    ASSERT_TRUE(SettleUntil([&] { return step->results.size() == 1; }));
    SpanProgressDialog* progress = Progress();
    ASSERT_NE(nullptr, progress);
    // Closing the window counts as a cancel, just like its button.
    Event(progress, kEventCloseRequest);
    step->allowed = 2;
    // Also stops on a box, so an unwanted question fails the next line instead of running out the
    // wait.
    ASSERT_TRUE(SettleUntil([&] { return step->results.size() == 2 || OpenBox() != nullptr; }));
    EXPECT_EQ(nullptr, OpenBox());
    EXPECT_EQ(0, step->results.back());
    Release(step);
}

TEST_F(ZipToolWindowsTest, TheDiskPromptKeepsItsPlaceAndGivesThePathBack) {
    RunStep* step = Start(RunStep{kNoWindow, ZipToolMode::kSpan, RunStep::kTwoPrompts, 0, 0, "A:\\PART.ZIP"});
    ASSERT_TRUE(SettleUntil([] { return Prompt() != nullptr; }));
    InsertDiskDialog* prompt = Prompt();
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ(TextOf(kTextPromptTitle) + TextOf(kTextSpanNextDisk), Str(prompt->GetTitle()));
    EXPECT_EQ("A:\\PART.ZIP", Str(AutoString(prompt->GetEditTextById(kInsertDiskPathField))));
    {
        const WindowSerialId id = prompt->GetId();
        ASSERT_EQ(prompt, LockWindowBySerial(id));
        RECT before;
        GetWindowRect(prompt->GetHandle(), &before);
        // Moves the prompt but keeps its size, so that a place remembered from here differs from
        // where it first opened.
        prompt->MoveTo(97, 83, before.right - before.left, before.bottom - before.top);
        UnlockWindowBySerial(id);
    }
    RECT frame;
    GetWindowRect(prompt->GetHandle(), &frame);
    // The position is read back from the window, and the second prompt is compared with this
    // rather than with 97 and 83.
    const LONG movedLeft = frame.left, movedTop = frame.top;
    // An invalid path is refused with the prompt kept open.
    prompt->SetEditTextById(kInsertDiskPathField, Text("A:"));
    Event(prompt, kInsertDiskOkButton);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::string::npos, Flat(DrawnText(*box)).find(Flat(TextOf(kTextInvalidDiskPath))));
    Event(box, kNoButton);  // the one button is the last
    ASSERT_TRUE(SettleUntil([] { return OpenBox() == nullptr; }));
    ASSERT_EQ(prompt, Prompt());
    prompt->SetEditTextById(kInsertDiskPathField, Text("W:\\NEXT.ZIP"));
    // Taken before the press that closes the prompt. The second prompt is told apart by serial,
    // since a new window could reuse the old one's address.
    const WindowSerialId firstId = prompt->GetId();
    Event(prompt, kInsertDiskOkButton);
    ASSERT_TRUE(SettleUntil([&] { return Prompt() != nullptr && Prompt()->GetId() != firstId; }))
        << "no second prompt";
    InsertDiskDialog* second = Prompt();
    GetWindowRect(second->GetHandle(), &frame);
    EXPECT_EQ(movedLeft, frame.left);
    EXPECT_EQ(movedTop, frame.top);
    EXPECT_EQ("W:\\NEXT.ZIP", Str(AutoString(second->GetEditTextById(kInsertDiskPathField))));
    Event(second, kInsertDiskCancelButton);
    ASSERT_TRUE(SettleUntil([&] { return step->finished; }));
    EXPECT_FALSE(step->prompted) << "cancel ends the run";
}

TEST_F(ZipToolWindowsTest, TheJoinPromptNamesItsDiskAndConfirmsTheTypedPath) {
    RunStep* step = Start(RunStep{kNoWindow, ZipToolMode::kJoin, RunStep::kPrompt, 0, 0, "W:\\SET.ZIP"});
    ASSERT_TRUE(SettleUntil([] { return Prompt() != nullptr; }));
    InsertDiskDialog* prompt = Prompt();
    ASSERT_NE(nullptr, prompt);
    EXPECT_EQ(TextOf(kTextPromptTitle) + TextOf(kTextJoinNextDisk), Str(prompt->GetTitle()));
    EXPECT_NE(std::string::npos, DrawnText(*prompt).find(TextOf(kTextJoinRead)));
    // The spaces at both ends must be gone from the path the run receives.
    prompt->SetEditTextById(kInsertDiskPathField, Text("  W:\\SET2.ZIP  "));
    Event(prompt, kInsertDiskOkButton);
    ASSERT_TRUE(SettleUntil([&] { return step->finished; }));
    EXPECT_TRUE(step->prompted);
    EXPECT_EQ("W:\\SET2.ZIP", step->path);
}

}  // namespace
