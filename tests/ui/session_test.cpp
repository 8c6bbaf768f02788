// One running instance, the hand-over of a command line, the program's end
// and the end-session query, the idle wait of the input loop, and the
// z-order and desktop-list lookups the end relies on.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/config/config_file.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_upcalls.h"
#include "foundation/tasks/upcalls.h"
#include "foundation/tasks/user_question.h"
#include "foundation/tasks/worker_threads.h"
#include "ui/boxes/error_box.h"
#include "tests/ui/ui_test_support.h"
#include "ui/input/handed_over_block.h"
#include "ui/input/input_loop.h"
#include "ui/startup/end_sequence.h"
#include "ui/startup/end_session.h"
#include "ui/startup/instance_handover.h"
#include "ui/window/window_lookup.h"
#include "ui/window/window_messages.h"

namespace {

// The start-turn test expects a hand-over under these names, so the first two must match the class
// and title of the test's own main window, which plays the running instance.
const UiOutsideNames kNames = {"VEL_MAIN_ui_test", "Velmora ui test", "Velmora session test semaphore",
                               "VEL_ENDSESSION_session_test"};

// The text is copied into a string of its own, so a test can still read it long after the question
// was answered.
struct Asked {
    int textId;
    std::string text;
};

// Questions are answered from a script (1 when it runs out) and recorded.
std::vector<Asked> g_Asked;
// Used up from the front, one entry for each question; a test that scripts nothing gets 1 for
// every question.
std::vector<int> g_Answers;
// The question is recorded before the answer is picked, so a question nobody scripted still shows
// up in the lists the tests compare. With g_Answers = {3} the first question gets 3 and each later
// one gets 1.
int ScriptedAnswer(const UserQuestion& question, void*) {
    g_Asked.push_back({question.textId, question.text});
    if (g_Answers.empty()) return 1;
    const int answer = g_Answers.front();
    g_Answers.erase(g_Answers.begin());
    return answer;
}

// The command lines the pump passed on, in order of arrival. An empty string is an entry too: it
// stands for a hand-over without arguments.
std::vector<std::string> g_HandedOver;
void RecordHandedOver(const RcString& text) { g_HandedOver.push_back(text.CStr()); }

// One list for all windows, so that a test checks the order between windows as well as the save
// and the close of each one.
std::vector<std::string> g_EndEvents;

// A window that records how the end sequence saves and closes it.
class EndProbeWindow : public ProbeWindow {
public:
    // saves sets what SaveState reports, closes sets whether a close request deletes the window. A
    // window with closes false is how a test makes the end fail halfway.
    EndProbeWindow(const char* name, bool saves = true, bool closes = true)
        : ProbeWindow(40, 40, 120, 80, 0, name), name_(name), saves_(saves), closes_(closes) {}
    // The attempt is recorded even when the window reports 0 for nothing saved. The order test
    // relies on this: it expects the section number of such an attempt to be used again for the
    // next window.
    int SaveState(const RcString& section) override {
        g_EndEvents.push_back(name_ + " saved as " + section.CStr());
        return saves_ ? 1 : 0;
    }
    // Only the close request is handled here. It is recorded before Delete, so nothing of the
    // window is needed afterwards, and a window that refuses to close has its entry as well.
    int OnEvent(const ControlEvent& event) override {
        if (event.id != kEventCloseRequest) return ProbeWindow::OnEvent(event);
        g_EndEvents.push_back(name_ + " closed");
        if (closes_) Delete(1);
        return 0;
    }

private:
    std::string name_;
    bool saves_;
    bool closes_;
};

// Answers for whatever path is asked about, so no test depends on files on the disk.
bool g_ConfigFileExists;
bool ScriptedFileExists(const RcString&) { return g_ConfigFileExists; }

// Base of the tests here. The code under test keeps its state in globals, so SetUp puts each of
// them to a known value and no test sees what an earlier one left.
class SessionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        InitInputLoop();
        ResetConfigUpcalls();
        // Must come after ResetConfigUpcalls, which would otherwise put the default back and let
        // the real disk answer.
        g_ConfigUpcalls.isExistingFile = ScriptedFileExists;
        g_ConfigPath.AssignCStr("C:\\velmora\\velmora.ini");
        g_ConfigModified = 0;
        g_ConfigFileExists = false;
        SaveConfigChosen = 0;
        g_QuitRequested = false;
        g_UserInterfaceEnding = false;
        g_Asked.clear();
        g_Answers.clear();
        g_HandedOver.clear();
        g_EndEvents.clear();
        // From here on a command line the pump accepts ends up in g_HandedOver instead of being
        // run.
        g_UiUpcalls.runHandedOverCommandLine = RecordHandedOver;
        SetUserQuestionHandler(ScriptedAnswer, nullptr);
    }
    void TearDown() override {
        // Runs for every test, also for those that never started the end-session thread.
        StopEndSessionThread();
        SetUserQuestionHandler(nullptr, nullptr);
        ResetConfigUpcalls();
        g_UserInterfaceEnding = false;
        WindowTest::TearDown();
    }

    // Lets the pump take every queued message.
    static void Pump() {
        // The event itself is thrown away: hand-overs are dealt with inside the pump, and the
        // tests look at what was recorded. Five rounds are more than the four hand-overs the
        // largest test posts.
        InputEvent event;
        for (int i = 0; i < 5; ++i) PumpInputEvent(&event, kInputKey, 1);
    }

    // Puts a window on top of the other program windows (the first one
    // activated may have become topmost with the main window).
    static void PutOnTop(WindowBase* window) {
        // HWND_TOP raises a window only within its own group, and topmost windows stay above all
        // others. So both windows leave the topmost group first. Activating a window would also
        // raise it, hence SWP_NOACTIVATE. Calls for c, a and b in turn leave b, a, c from top to
        // bottom.
        const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        SetWindowPos(g_MainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(window->GetHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, keep);
        SetWindowPos(window->GetHandle(), HWND_TOP, 0, 0, 0, 0, keep);
        Settle();
    }

    // Keeps the order and repeats, so one comparison checks which questions came, how often and in
    // what order.
    static std::vector<int> AskedIds() {
        std::vector<int> ids;
        for (const Asked& a : g_Asked) ids.push_back(a.textId);
        return ids;
    }
};

// A mapping of size bytes holding text (and zeros behind it).
HANDLE Section(DWORD size, const char* text) {
    // Backed by the paging file, so Windows hands it out filled with zeros. The copy below leaves
    // out the NUL; the text is terminated only because size is larger than its length.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size));
    std::memcpy(view, text, std::strlen(text));
    // The contents live on as long as the handle is open. The caller owns that handle, unless an
    // accepted hand-over closes it.
    UnmapViewOfFile(view);
    return mapping;
}

// Like Section but with every byte set to fill, so with a fill other than zero there is no NUL
// anywhere and a reader that trusts the announced length finds no end.
HANDLE FilledSection(DWORD size, char fill) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size));
    std::memset(view, fill, size);
    UnmapViewOfFile(view);
    return mapping;
}

// GetHandleInformation fails for a value that names no open handle. Windows may give a closed
// value out again, so the answer means something only before further handles are made.
bool HandleOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

// Ids of the questions the code under test asks. The tests compare ids, so a change of wording in
// the text table does not break them.
constexpr int kTextHandOverFailed = 1727;
constexpr int kTextRefusedBlock = 1728;
constexpr int kTextWindowStaysOpen = 1729;
constexpr int kTextBackgroundWorkRuns = 1939;
constexpr int kTextCannotEndWhile = 1940;
constexpr int kTextSaveToNewFile = 1941;
constexpr int kTextSaveChanges = 1943;
// A number this program never got from a create call. The tests must not close it, as it is not
// theirs.
constexpr uintptr_t kForeignHandleValue = 0x7ff4;

// Accepting a block fills the text and closes the handle; refusing it leaves the text null and the
// handle open. The length does not count the NUL: 4095 announced in a 4096-byte section covers the
// whole section, and 5000 reaches past it. A length of 10 over "abc" is accepted, since the text
// ends at the first NUL.
TEST_F(SessionTest, HandedOverBlocksAreTakenOnlyWhenTheyAreSafeToRead) {
    const struct Case {
        const char* name;
        HANDLE (*make)();
        LPARAM length;
        HandedOverVerdict verdict;
        const char* text;
    } cases[] = {
        {"a terminated text", [] { return Section(4096, "one \"two three\""); }, 15, kBlockAccepted, "one \"two three\""},
        {"a text shorter than announced", [] { return Section(64, "abc"); }, 10, kBlockAccepted, "abc"},
        {"the longest text", [] { return FilledSection(32768, 'x'); }, 32767, kBlockUnterminated, nullptr},
        {"no handle", [] { return HANDLE(nullptr); }, 5, kBlockEmpty, nullptr},
        {"no length", [] { return Section(4096, "abc"); }, 0, kBlockEmpty, nullptr},
        {"a foreign handle value", [] { return reinterpret_cast<HANDLE>(kForeignHandleValue); }, 5, kBlockNotASection, nullptr},
        {"an event handle", [] { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }, 5, kBlockNotASection, nullptr},
        {"a section shorter than its text", [] { return Section(4096, "abc"); }, 5000, kBlockShortView, nullptr},
        {"a huge length", [] { return Section(4096, "abc"); }, 100000, kBlockBadLength, nullptr},
        {"a negative length", [] { return Section(4096, "abc"); }, -3, kBlockBadLength, nullptr},
        {"no NUL", [] { return FilledSection(4096, 'x'); }, 4095, kBlockUnterminated, nullptr},
    };
    for (const Case& c : cases) {
        HANDLE handle = c.make();
        // Starts out null, so that a null afterwards shows a refused block left nothing behind.
        RcString text = {nullptr, 0};
        const HandedOverVerdict verdict = TakeHandedOverBlock(reinterpret_cast<WPARAM>(handle), c.length, &text);
        EXPECT_EQ(verdict, c.verdict) << c.name;
        if (c.text) {
            ASSERT_NE(text.text, nullptr) << c.name;
            EXPECT_STREQ(text.CStr(), c.text) << c.name;
            // An accepted text belongs to the caller, who has to release it.
            text.Release();
            EXPECT_FALSE(HandleOpen(handle)) << c.name << ": the taken mapping is closed";
        } else {
            EXPECT_EQ(text.text, nullptr) << c.name;
            // The null and the foreign value are not handles this test made, so they are neither
            // checked nor closed.
            if (handle && reinterpret_cast<uintptr_t>(handle) != kForeignHandleValue) {
                EXPECT_TRUE(HandleOpen(handle)) << c.name << ": a refused handle stays open";
                CloseHandle(handle);
            }
        }
    }
    // A longest text with its NUL is taken.
    HANDLE longest = FilledSection(32768, 'y');
    // The section has 32768 bytes: 32767 letters at 0 to 32766 and the NUL at index 32767. The
    // same length without the NUL is refused in the table above.
    char* view = static_cast<char*>(MapViewOfFile(longest, FILE_MAP_WRITE, 0, 0, 32768));
    view[32767] = '\0';
    UnmapViewOfFile(view);
    RcString text = {nullptr, 0};
    EXPECT_EQ(TakeHandedOverBlock(reinterpret_cast<WPARAM>(longest), 32767, &text), kBlockAccepted);
    EXPECT_EQ(text.GetLength(), 32767);
    if (text.text) text.Release();
}

// Four posts, two outcomes. The good section and the empty message (no handle, no length) both run
// a command line, the second an empty one; the event and the section without a NUL each bring a
// question. So an empty block counts as a start without arguments, not as an error.
TEST_F(SessionTest, ThePumpRunsAnAcceptedCommandLineAndRefusesABadBlockWithAMessage) {
    HANDLE good = Section(4096, "/n C:\\x");
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE unterminated = FilledSection(4096, 'z');
    const DWORD self = GetCurrentThreadId();
    // The length is that of the text without its NUL: "/n C:\x" has 7 characters.
    PostThreadMessageA(self, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(good), 7);
    PostThreadMessageA(self, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(event), 12);
    PostThreadMessageA(self, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(unterminated), 4095);
    PostThreadMessageA(self, InstanceCommandLineMessage, 0, 0);
    Pump();
    EXPECT_EQ(g_HandedOver, (std::vector<std::string>{"/n C:\\x", ""}));
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextRefusedBlock, kTextRefusedBlock}));
    EXPECT_TRUE(HandleOpen(event));
    // Shows that the value still names the same working event, and not some other object that got
    // the number after a close.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_TRUE(HandleOpen(unterminated));
    CloseHandle(event);
    CloseHandle(unterminated);
}

// The block itself is in order: a section with a terminated text of 6 characters. Only the note
// made before the post gets it refused; without the note it would be taken and closed while the
// program still uses it.
TEST_F(SessionTest, AHandOverNamingOneOfTheProgramsOwnMappingsLeavesItOpen) {
    HANDLE own = Section(4096, "C:\\own");
    NoteOwnMapping(own);
    PostThreadMessageA(GetCurrentThreadId(), InstanceCommandLineMessage, reinterpret_cast<WPARAM>(own), 6);
    Pump();
    EXPECT_TRUE(g_HandedOver.empty());
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextRefusedBlock}));
    ASSERT_TRUE(HandleOpen(own));
    // Seven bytes are the 6 characters and the NUL; the contents must be unchanged, not just the
    // handle open.
    const char* view = static_cast<const char*>(MapViewOfFile(own, FILE_MAP_READ, 0, 0, 7));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view, "C:\\own");
    UnmapViewOfFile(view);
    CloseOwnMapping(own);
    // The note has to go along with the mapping, because Windows may later give the same value to
    // a handle another process hands over.
    EXPECT_FALSE(IsOwnMapping(own));
}

// Refusals that come while the refusal box is open: the scripted box takes
// two more hand-overs before it is answered.
HANDLE s_Refused;
// s_Refused is cleared before the nested calls, so a question asked from inside them could not
// start the same thing over. The two refusals therefore happen once, during the first question.
int ScriptedAnswerTakingRefusals(const UserQuestion& question, void* context) {
    if (s_Refused) {
        HANDLE refused = s_Refused;
        s_Refused = nullptr;
        ReceiveHandedOverCommandLine(reinterpret_cast<WPARAM>(refused), 5);
        ReceiveHandedOverCommandLine(reinterpret_cast<WPARAM>(refused), 9);
    }
    return ScriptedAnswer(question, context);
}

TEST_F(SessionTest, RefusalsWhileTheRefusalBoxIsOpenAreCountedNotShown) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetUserQuestionHandler(ScriptedAnswerTakingRefusals, nullptr);
    s_Refused = event;
    // The counter is not reset between tests, so only the difference is compared. Here three
    // refusals arrive before the box is answered: one is shown, two are counted.
    const int32_t before = HandedOverRefusalsNotShown();
    ReceiveHandedOverCommandLine(reinterpret_cast<WPARAM>(event), 5);
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextRefusedBlock}));
    EXPECT_EQ(HandedOverRefusalsNotShown() - before, 2);
    // Once it is closed, the next refusal has a box again.
    ReceiveHandedOverCommandLine(reinterpret_cast<WPARAM>(event), 5);
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextRefusedBlock, kTextRefusedBlock}));
    EXPECT_TRUE(HandleOpen(event));
    CloseHandle(event);
}

// The real error box: its own loop takes the refusals queued behind the
// first; a thread answers every box that shows.
struct BoxAnswerer {
    // Set by the test's thread and read by the answering one, hence volatile.
    volatile bool stop;
    volatile LONG answered;
};

// Looks for a visible box every 10 ms, for about 30 seconds of empty looks at most, and presses
// its first button. It ends early once stop is set.
DWORD WINAPI AnswerEveryErrorBox(void* argument) {
    auto* answerer = static_cast<BoxAnswerer*>(argument);
    for (int i = 0; i < 3000 && !answerer->stop; ++i) {
        HWND box = FindWindowA(kErrorBoxClassName, nullptr);
        if (!box || !IsWindowVisible(box)) {
            Sleep(10);
            continue;
        }
        InterlockedIncrement(&answerer->answered);
        PostMessageA(box, WM_COMMAND, kFirstErrorBoxButtonId, 0);
        // Waits until the box is really gone; otherwise the next look would find the same box and
        // count it twice.
        for (int j = 0; j < 3000 && IsWindow(box); ++j) Sleep(10);
    }
    return 0;
}

int s_ErrorBoxAsks;
// Counts what is asked, while the answering thread counts the boxes it sees. The test wants 1 from
// both.
int CountedErrorBox(const UserQuestion& question, void* context) {
    ++s_ErrorBoxAsks;
    return AskWithErrorBox(question, context);
}

// Three refusals are in the queue before the first is handled. The first opens the box, and the
// box's own loop takes the other two, which must be counted and must not open boxes inside the
// box.
TEST_F(SessionTest, TheErrorBoxOfARefusalCountsTheRefusalsQueuedBehindIt) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetUserQuestionHandler(CountedErrorBox, nullptr);
    s_ErrorBoxAsks = 0;
    const int32_t before = HandedOverRefusalsNotShown();
    const DWORD self = GetCurrentThreadId();
    for (int i = 0; i < 3; ++i)
        PostThreadMessageA(self, InstanceCommandLineMessage, reinterpret_cast<WPARAM>(event), 5 + i);
    BoxAnswerer answerer = {false, 0};
    // Has to run before the pump does: Pump does not return while the box is open, so nothing on
    // this thread could press the button.
    HANDLE thread = CreateThread(nullptr, 0, AnswerEveryErrorBox, &answerer, 0, nullptr);
    Pump();
    answerer.stop = true;
    // answerer lives on this stack, so the thread must have ended before the test returns.
    WaitForSingleObject(thread, 60000);
    CloseHandle(thread);
    EXPECT_EQ(s_ErrorBoxAsks, 1);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(HandedOverRefusalsNotShown() - before, 2);
    EXPECT_TRUE(HandleOpen(event));
    CloseHandle(event);
}

// The test's own process and thread play the running instance, so what is handed over waits in
// this thread's queue until Pump takes it.
TEST_F(SessionTest, AHandOverReachesTheRunningInstanceOrSaysWhatWentWrong) {
    const DWORD process = GetCurrentProcessId();
    const DWORD thread = GetCurrentThreadId();
    EXPECT_EQ(HandOverCommandLine(process, thread, "a \"b c\""), kHandedOver);
    EXPECT_EQ(HandOverCommandLine(process, thread, ""), kHandedOver);
    // The process cannot be opened: nothing goes over, the note still does.
    EXPECT_EQ(HandOverCommandLine(0xFFFFFFF0u, thread, "lost"), kHandOverFailed);
    Pump();
    // Three entries from three calls: the text, the empty line, and an empty line for the failed
    // call, whose text "lost" must not appear.
    EXPECT_EQ(g_HandedOver, (std::vector<std::string>{"a \"b c\"", "", ""}));
    // The failure is reported only as a result here. In the start-turn test below the user is told
    // as well.
    EXPECT_TRUE(g_Asked.empty());
}

// Counts the calls, not the windows: MakeNoWindow returns null and is counted too, which is why
// the failing case expects 1.
int g_MainWindowsMade;
HWND MakeNoWindow(const UiOutsideNames&) {
    ++g_MainWindowsMade;
    return nullptr;
}
HWND MakeStandInWindow(const UiOutsideNames&) {
    ++g_MainWindowsMade;
    return g_MainWindow;
}

TEST_F(SessionTest, TheStartTurnHandsOverToARunningInstanceOrMakesTheMainWindow) {
    // No window has this class and title, so the search finds no running instance. The semaphore
    // is the same one, so these cases go through the same turn.
    const UiOutsideNames nobodyRuns = {"VEL_MAIN_nobody", "Velmora nobody", kNames.startSemaphore, nullptr};
    // Longer than the 32767 characters a block can hold. The start still counts as handed over:
    // the running instance gets an empty line and the user gets the question.
    const std::string tooLong(40000, 'q');
    const struct Case {
        const char* name;
        const UiOutsideNames* names;
        const char* commandLine;
        HWND (*make)(const UiOutsideNames&);
        StartTurnResult result;
        int windowsMade;
        std::vector<std::string> handedOver;
        std::vector<int> asked;
    } cases[] = {
        {"another instance runs", &kNames, "C:\\dir", MakeStandInWindow, kStartTurnHandedOver, 0, {"C:\\dir"}, {}},
        {"it runs, no arguments", &kNames, "", MakeStandInWindow, kStartTurnHandedOver, 0, {""}, {}},
        {"it runs, too long a line", &kNames, tooLong.c_str(), MakeStandInWindow, kStartTurnHandedOver, 0, {""},
         {kTextHandOverFailed}},
        {"first instance", &nobodyRuns, "x", MakeStandInWindow, kStartTurnFirstInstance, 1, {}, {}},
        {"no main window", &nobodyRuns, "x", MakeNoWindow, kStartTurnFailed, 1, {}, {}},
    };
    // Kept open so that the semaphore outlives each start turn.
    HANDLE turn = CreateSemaphoreA(nullptr, 1, 1, kNames.startSemaphore);
    // Each case runs a whole start turn and then pumps, since a hand-over lies in this thread's
    // own queue until then.
    for (const Case& c : cases) {
        g_MainWindowsMade = 0;
        g_HandedOver.clear();
        g_Asked.clear();
        EXPECT_EQ(TakeStartTurn(*c.names, c.commandLine, c.make), c.result) << c.name;
        Pump();
        EXPECT_EQ(g_MainWindowsMade, c.windowsMade) << c.name;
        EXPECT_EQ(g_HandedOver, c.handedOver) << c.name;
        EXPECT_EQ(AskedIds(), c.asked) << c.name;
        // The turn is given back.
        EXPECT_EQ(WaitForSingleObject(turn, 0), WAIT_OBJECT_0) << c.name;
        // The check above took the turn to prove it was free. Without giving it back, the next
        // case would find it held.
        ReleaseSemaphore(turn, 1, nullptr);
    }
    CloseHandle(turn);
}

// The semaphore starts at 1 and the wait below takes it to 0, as if another start hung in its
// turn. TakeStartTurn must then go on as the first instance instead of waiting for good, so this
// test takes as long as that wait.
TEST_F(SessionTest, AStartTurnHeldForEverIsGivenUpAfterThirtySeconds) {
    HANDLE held = CreateSemaphoreA(nullptr, 1, 1, kNames.startSemaphore);
    ASSERT_EQ(WaitForSingleObject(held, 0), WAIT_OBJECT_0);
    const UiOutsideNames nobodyRuns = {"VEL_MAIN_nobody", "Velmora nobody", kNames.startSemaphore, nullptr};
    g_MainWindowsMade = 0;
    EXPECT_EQ(TakeStartTurn(nobodyRuns, "", MakeStandInWindow), kStartTurnFirstInstance);
    EXPECT_EQ(g_MainWindowsMade, 1);
    // The turn it never had is not given back.
    EXPECT_EQ(WaitForSingleObject(held, 0), WAIT_TIMEOUT);
    // Undoes the wait at the start of the test, so the count is 1 again before the handle goes.
    ReleaseSemaphore(held, 1, nullptr);
    CloseHandle(held);
}


// The position in a desktop's list is the order of these calls: h2 and then h3 on desktop 1 get
// positions 0 and 1, and h1 alone on desktop 2 gets 0.
void HideOnDesktop(WindowBase* window, int32_t desktop) {
    ShowWindow(window->GetHandle(), SW_HIDE);
    AppendHiddenWindow(desktop, window->GetHandle(), window);
}

// Visible windows come first, from the lowest up: c, a, b. Then the hidden ones by position: h1
// and h2 at 0, h3 at 1. Section numbers go up only after a successful save: c takes 10000, a tries
// 10001 and reports 0, so b gets 10001 and h1 gets 10002.
TEST_F(SessionTest, TheEndSavesWindowsFromTheBottomOfTheScreenUpThenTheHiddenOnesByPosition) {
    auto* a = new EndProbeWindow("a", false);
    auto* b = new EndProbeWindow("b");
    auto* c = new EndProbeWindow("c");
    auto* h1 = new EndProbeWindow("h1");
    auto* h2 = new EndProbeWindow("h2");
    auto* h3 = new EndProbeWindow("h3");
    Settle();
    // Top to bottom: b, a, c.
    PutOnTop(c);
    PutOnTop(a);
    PutOnTop(b);
    HideOnDesktop(h2, 1);
    HideOnDesktop(h3, 1);
    HideOnDesktop(h1, 2);
    // A visible window is in no desktop list and gives -1; the others give their position, not
    // their desktop.
    EXPECT_EQ(FindInDesktopLists(a), -1);
    EXPECT_EQ(FindInDesktopLists(h3), 1);
    EXPECT_EQ(FindInDesktopLists(h1), 0);
    // Given two windows, the result is the higher one, whichever way round they are passed. With
    // null as the second it is the next one below the first, and with two nulls the topmost.
    EXPECT_EQ(SelectByZOrder(a, c), a);
    EXPECT_EQ(SelectByZOrder(c, a), a);
    EXPECT_EQ(SelectByZOrder(b, b), b);
    EXPECT_EQ(SelectByZOrder(nullptr, nullptr), b);
    EXPECT_EQ(SelectByZOrder(b, nullptr), a);
    EXPECT_EQ(SelectByZOrder(c, nullptr), nullptr);

    OnExitRequest(0);
    ProgramEndSequence();
    const std::vector<std::string> expected = {
        "c saved as Window 10000",  "c closed",  "a saved as Window 10001",  "a closed",
        "b saved as Window 10001",  "b closed",  "h1 saved as Window 10002", "h1 closed",
        "h2 saved as Window 10003", "h2 closed", "h3 saved as Window 10004", "h3 closed",
    };
    EXPECT_EQ(g_EndEvents, expected);
    EXPECT_TRUE(g_UserInterfaceEnding);
    // The request is used up by the end sequence, whether it ends the program or not; otherwise it
    // would be acted on again.
    EXPECT_FALSE(g_QuitRequested);
    // The list is a ring with g_WindowList as its head, so a head that points to itself means no
    // windows are left.
    EXPECT_EQ(g_WindowList.next, &g_WindowList);
}

// Each case makes one window, asks for the exit and runs the end sequence. A file that does not
// exist yet is saved without a question, another path than at the request brings one question, and
// changes bring the other. Paths that differ only in case count as the same file.
TEST_F(SessionTest, TheEndAsksAboutSavingOnlyWhenItMatters) {
    const struct Case {
        const char* name;
        bool fileExists;
        const char* pathNow;  // the configuration path when the end runs (null: unchanged)
        bool modified;
        // With 1 the configuration is saved without asking, even when nothing changed.
        LPARAM exitFlags;
        // The buttons do not mean the same in both questions: 2 saves in the one about a new file,
        // while 1 saves in the one about changes. In both, 3 cancels the end.
        int answer;
        std::vector<int> asked;
        bool ends;
        int saves;
    } cases[] = {
        {"no file yet", false, nullptr, true, 0, 0, {}, true, 1},
        {"a new file, yes", true, "C:\\other.ini", false, 0, 2, {kTextSaveToNewFile}, true, 1},
        {"a new file, no", true, "C:\\other.ini", false, 0, 1, {kTextSaveToNewFile}, true, 0},
        {"a new file, cancel", true, "C:\\other.ini", false, 0, 3, {kTextSaveToNewFile}, false, 0},
        {"the same file in other case", true, "c:\\VELMORA\\velmora.INI", false, 0, 0, {}, true, 0},
        {"changed, yes", true, nullptr, true, 0, 1, {kTextSaveChanges}, true, 1},
        {"changed, no", true, nullptr, true, 0, 2, {kTextSaveChanges}, true, 0},
        {"changed, cancel", true, nullptr, true, 0, 3, {kTextSaveChanges}, false, 0},
        {"unchanged", true, nullptr, false, 0, 0, {}, true, 0},
        {"changed, exit asked to save", true, nullptr, true, 1, 0, {}, true, 1},
        {"unchanged, exit asked to save", true, nullptr, false, 1, 0, {}, true, 1},
    };
    for (const Case& c : cases) {
        // Cases before may have left another path behind.
        g_ConfigPath.AssignCStr("C:\\velmora\\velmora.ini");
        g_ConfigFileExists = c.fileExists;
        g_ConfigModified = c.modified;
        g_Asked.clear();
        g_Answers = {c.answer};
        g_EndEvents.clear();
        g_UserInterfaceEnding = false;
        SaveConfigChosen = 0;
        new EndProbeWindow("w");
        OnExitRequest(c.exitFlags);
        // Must come after the exit request: the question depends on the path having changed
        // between the request and the end. An end that goes through puts the earlier path back,
        // which the last check looks at.
        if (c.pathNow) g_ConfigPath.AssignCStr(c.pathNow);
        ProgramEndSequence();
        EXPECT_EQ(AskedIds(), c.asked) << c.name;
        EXPECT_EQ(g_UserInterfaceEnding, c.ends) << c.name;
        EXPECT_FALSE(g_QuitRequested) << c.name;
        EXPECT_EQ(SaveConfigChosen, c.saves) << c.name;
        EXPECT_EQ(g_WindowList.next == &g_WindowList, c.ends) << c.name << ": windows closed only when ending";
        // The path kept for the comparison must be dropped on every way out, also after a cancel.
        EXPECT_EQ(g_SavedConfigPath.text, nullptr) << c.name;
        if (c.ends && c.pathNow) {
            EXPECT_STREQ(g_ConfigPath.CStr(), "C:\\velmora\\velmora.ini") << c.name;
        }
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
    }
}

// Has to be set before a test with one of these tasks is over, or the task would run on into the
// next one.
bool g_StopWork;
// The task marks itself as an operation only once it runs; it is created as an ordinary one. A
// test must therefore yield a few times before it asks for the exit.
void OperationTask(void*) {
    SetTaskActivity(kTaskOperation, -1, nullptr);
    while (!g_StopWork) YieldWaiting();
}
int g_WorkLeft;
// Finishes by itself after as many yields as g_WorkLeft says, so the end sequence can wait it out.
void ShortWorkTask(void*) {
    while (g_WorkLeft > 0) {
        --g_WorkLeft;
        YieldWaiting();
    }
}
// Never calls itself an operation, so the end is not refused at once: it waits for the task, gives
// up, and asks a different question.
void EndlessWorkTask(void*) {
    while (!g_StopWork) YieldWaiting();
}

// Three kinds of obstacle: an operation or a system dialog refuses the end at once and is named in
// the message, short work is waited for, and endless work is given up on. A refused end keeps the
// window open and uses up the request.
TEST_F(SessionTest, TheEndIsRefusedWhileAnOperationOrADialogRunsAndWaitsForShortWork) {
    const struct Case {
        const char* name;
        TaskFunction task;
        TaskKind kind;
        const char* modal;
        std::vector<int> asked;
        const char* mentions;
        bool ends;
    } cases[] = {
        {"an operation", OperationTask, kTaskOrdinary, nullptr, {kTextCannotEndWhile}, "An operation.", false},
        {"a system dialog", nullptr, kTaskOrdinary, "Printer setup", {kTextCannotEndWhile}, "Printer setup.", false},
        {"short work", ShortWorkTask, kTaskOrdinary, nullptr, {}, nullptr, true},
        {"work that never ends", EndlessWorkTask, kTaskOrdinary, nullptr, {kTextBackgroundWorkRuns}, nullptr, false},
        {"nothing", nullptr, kTaskOrdinary, nullptr, {}, nullptr, true},
    };
    for (const Case& c : cases) {
        g_Asked.clear();
        g_StopWork = false;
        g_WorkLeft = 50;
        g_UserInterfaceEnding = false;
        new EndProbeWindow("w");
        if (c.task) CreateTask(c.task, nullptr, c.kind);
        // Declared for the whole case, because the same string is passed again when the dialog's
        // entry is removed.
        AutoString modalName;
        if (c.modal) {
            modalName->AssignCStr(c.modal);
            AddModalActivity(-1, &modalName.Get());
        }
        // Gives the new task time to start and to mark itself as an operation before the exit is
        // asked for.
        for (int i = 0; i < 5; ++i) YieldTask();
        OnExitRequest(0);
        ProgramEndSequence();
        EXPECT_EQ(AskedIds(), c.asked) << c.name;
        if (c.mentions && !g_Asked.empty()) {
            EXPECT_NE(g_Asked[0].text.find(c.mentions), std::string::npos) << c.name << ": " << g_Asked[0].text;
        }
        EXPECT_EQ(g_UserInterfaceEnding, c.ends) << c.name;
        EXPECT_FALSE(g_QuitRequested) << c.name;
        EXPECT_EQ(g_SavedConfigPath.text, nullptr) << c.name;
        EXPECT_EQ(g_WindowList.next == &g_WindowList, c.ends) << c.name;
        if (c.modal) RemoveModalActivity(-1, &modalName.Get());
        g_StopWork = true;
        // Lets the task see the flag and finish. The next case clears the flag, and a task that
        // had not noticed it by then would keep running.
        Settle();
        while (g_WindowList.next != &g_WindowList) g_WindowList.next->window->Delete(1);
    }
}

// The end works from the bottom up, so willing is already gone when stubborn refuses, and it does
// not come back. The entry "stubborn closed" only says that the close request arrived.
TEST_F(SessionTest, AWindowThatWillNotCloseTakesTheEndBackWithAMessage) {
    auto* stubborn = new EndProbeWindow("stubborn", true, false);
    auto* willing = new EndProbeWindow("willing");
    PutOnTop(willing);
    PutOnTop(stubborn);
    OnExitRequest(0);
    ProgramEndSequence();
    EXPECT_EQ(g_EndEvents, (std::vector<std::string>{"willing saved as Window 10000", "willing closed",
                                                     "stubborn saved as Window 10001", "stubborn closed"}));
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextWindowStaysOpen}));
    EXPECT_FALSE(g_UserInterfaceEnding);
    EXPECT_FALSE(g_QuitRequested);
    EXPECT_EQ(SaveConfigChosen, 0);
    // The window goes on living after the failed end, so no lock on it may be left over.
    EXPECT_EQ(stubborn->Lock().count, 0);
}

// The system's end-session query, sent from a thread of its own as the
// system would; the answer and whether it came before the end was decided.
struct Query {
    // answered is set last, after answer has its value, so whoever sees it true can read the
    // answer.
    HWND window;
    LRESULT answer;
    volatile bool answered;
};

// Sending blocks until the window answers, and the answer depends on what the test's thread does
// next; sent from that thread the query could never be answered.
DWORD WINAPI SendQuery(void* argument) {
    auto* query = static_cast<Query*>(argument);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(query->window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 60000, &result);
    query->answer = static_cast<LRESULT>(result);
    query->answered = true;
    return 0;
}

class EndSessionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(StartEndSessionThread(kNames));
        // The window belongs to the end-session thread, so it is looked up by class and title as
        // an outsider would find it.
        query.window = FindWindowA(kNames.endSessionClass, "V.E.L.");
        ASSERT_NE(query.window, nullptr);
    }
    // The sending thread writes into query, a member of this object, so it must have ended before
    // the object goes. FinishEndSession releases a query that is still held, for example when a
    // test stopped at a failed ASSERT.
    void TearDown() override {
        if (thread) {
            g_UserInterfaceEnding = false;
            FinishEndSession();
            WaitForSingleObject(thread, 60000);
            CloseHandle(thread);
        }
        SessionTest::TearDown();
    }

    // Sends the query and dispatches until the exit request it forwards arrived.
    bool QueryArrives() {
        thread = CreateThread(nullptr, 0, SendQuery, &query, 0, nullptr);
        // Stops as soon as the request is there, and also when an answer came too early; otherwise
        // it gives up after about 30 seconds.
        for (int i = 0; i < 3000 && !g_QuitRequested && !query.answered; ++i) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            Sleep(10);
        }
        return g_QuitRequested;
    }
    LRESULT Answer() {
        WaitForSingleObject(thread, 60000);
        // -1 is neither TRUE nor FALSE, so a query that never came back fails either comparison.
        return query.answered ? query.answer : -1;
    }

    Query query = {nullptr, -1, false};
    HANDLE thread = nullptr;
};

// Two things are checked: a release from before the query must not answer it, and a decision to
// end must not answer it either. The yes may come only after FinishEndSession, since the system
// may terminate the process once it has it, and work such as writing the configuration would be
// lost.
TEST_F(EndSessionTest, AStaleDecisionNeverAnswersTheNextQuery) {
    // A cancelled end or a second exit request left the semaphore counted.
    ReleaseEndSessionWaiter();
    ASSERT_TRUE(QueryArrives());
    EXPECT_FALSE(query.answered) << "answered before the program decided";
    ProgramEndSequence();
    ASSERT_TRUE(g_UserInterfaceEnding);
    // The end-session thread takes a sent message only where it pumps while
    // it waits for the program's end, or after it answered: once this one
    // came back, the query must still be held.
    DWORD_PTR ignored = 0;
    ASSERT_NE(SendMessageTimeoutA(query.window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored), 0);
    // A wait of 0 only looks: a timeout means the sending thread is still inside its call.
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "answered before the end";
    EXPECT_FALSE(query.answered) << "answered yes before the program had ended";
    FinishEndSession();
    EXPECT_EQ(Answer(), TRUE);
}

TEST_F(EndSessionTest, AnEndRefusedWhileAnOperationRunsAnswersNo) {
    g_StopWork = false;
    CreateTask(OperationTask, nullptr, kTaskOrdinary);
    for (int i = 0; i < 5; ++i) YieldTask();
    ASSERT_TRUE(QueryArrives());
    ProgramEndSequence();
    EXPECT_EQ(AskedIds(), (std::vector<int>{kTextCannotEndWhile}));
    // A refusal is answered right away, without FinishEndSession, as the program goes on running.
    EXPECT_EQ(Answer(), FALSE);
    g_StopWork = true;
    Settle();
}

// Here the end is first accepted and then taken back, because a window would not close. The query
// must get the final outcome, not the first decision.
TEST_F(EndSessionTest, AWindowThatStaysOpenMakesTheQueryAnswerNo) {
    new EndProbeWindow("stubborn", true, false);
    ASSERT_TRUE(QueryArrives());
    ProgramEndSequence();
    EXPECT_EQ(Answer(), FALSE);
    EXPECT_FALSE(g_UserInterfaceEnding);
}

// The main loop run while a thread of its own watches it: the thread can
// wake the loop once it comes to its unbounded wait (ending the user
// interface first), and a loop still running a minute later is rescued
// (ended, and woken with a message), and so seen.
struct LoopWatch {
    // When false, the thread only stands by for the rescue and the loop has to end by other means.
    bool wakeWhenBlocked;
    DWORD mainThread;
    HANDLE ended;    // set once the loop returned
    HANDLE blocked;  // set as the loop comes to its unbounded wait
    volatile bool sawBlocked;
    volatile bool rescued;
};
// The hook takes no argument, so the watch reaches it through this pointer.
LoopWatch* s_Watched;

// Called on the loop's own thread just before it waits.
void NoteLoopBlocking() {
    if (s_Watched) SetEvent(s_Watched->blocked);
}

// Up to two steps: wake the blocked loop if asked to, then wait for its end. If that does not come
// within 60 seconds, the rescue ends it with a posted message instead of the wake under test, so a
// lost wake shows as rescued and not as a test that hangs.
DWORD WINAPI WatchLoop(void* argument) {
    auto* watch = static_cast<LoopWatch*>(argument);
    if (watch->wakeWhenBlocked) {
        watch->sawBlocked = WaitForSingleObject(watch->blocked, 60000) == WAIT_OBJECT_0;
        *static_cast<volatile bool*>(&g_UserInterfaceEnding) = true;
        // Only after the flag is set: a loop woken earlier could find nothing changed and go back
        // to waiting.
        g_Upcalls.wakeMainLoop();
    }
    if (WaitForSingleObject(watch->ended, 60000) != WAIT_OBJECT_0) {
        watch->rescued = true;
        *static_cast<volatile bool*>(&g_UserInterfaceEnding) = true;
        PostThreadMessageA(watch->mainThread, WM_NULL, 0, 0);
    }
    return 0;
}

// Messages left from the setup would end the loop's wait and hide a missing wake. This also
// removes a quit message, so the quit test must not call it after posting one.
void DropQueuedMessages() {
    MSG stale;
    while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
}

// The queue as it is; RunLoopWatched drops what is queued first.
void RunLoopWatchedOnQueue(LoopWatch* watch) {
    // The fields are filled in before the thread starts, since it reads them at once.
    watch->mainThread = GetCurrentThreadId();
    watch->ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watch->blocked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The hook is touched only in this mode, so a test that installed a hook of its own keeps it.
    if (watch->wakeWhenBlocked) {
        s_Watched = watch;
        g_InputLoopBeforeWaitHook = NoteLoopBlocking;
    }
    HANDLE thread = CreateThread(nullptr, 0, WatchLoop, watch, 0, nullptr);
    MainInputLoop();
    SetEvent(watch->ended);
    // If the loop returned without ever blocking, the thread may still be in its first wait of 60
    // seconds. 90 seconds outlast that, so the events are not closed under it.
    WaitForSingleObject(thread, 90000);
    CloseHandle(thread);
    if (watch->wakeWhenBlocked) {
        g_InputLoopBeforeWaitHook = nullptr;
        s_Watched = nullptr;
    }
    CloseHandle(watch->ended);
    CloseHandle(watch->blocked);
}

void RunLoopWatched(LoopWatch* watch) {
    DropQueuedMessages();
    RunLoopWatchedOnQueue(watch);
}

TEST_F(SessionTest, TheIdleLoopBlocksAndAWakeFromAnotherThreadEndsIt) {
    LoopWatch watch = {true, 0, nullptr, nullptr, false, false};
    RunLoopWatched(&watch);
    EXPECT_TRUE(watch.sawBlocked);
    EXPECT_FALSE(watch.rescued) << "the wake was lost";
    EXPECT_FALSE(InputLoopBlocked());
}

// The only thing that ends the loop in the test below; it runs only if the loop lets the task go
// on after its 2 seconds.
void SleepThenEnd(void*) {
    SleepTask(2000);
    g_UserInterfaceEnding = true;
}

// No message and no wake comes here, so the loop must limit its wait to the sleeping task's time.
// An unlimited wait would last until the rescue after 60 seconds, far beyond the 2 seconds of
// sleep.
TEST_F(SessionTest, ASleepingTaskWakesOnTimeWhileTheLoopIdles) {
    CreateTask(SleepThenEnd, nullptr, kTaskOrdinary);
    LoopWatch watch = {false, 0, nullptr, nullptr, false, false};
    RunLoopWatched(&watch);
    EXPECT_FALSE(watch.rescued) << "the loop blocked while a task slept";
}

// A job on a thread of its own that finishes exactly while the pump is
// between its decision to wait and the wait itself.
struct GatedJob {
    // Both events are manual-reset, so a signal given before the other side waits is not lost.
    HANDLE gate;     // opened by the pump's seam
    HANDLE woken;    // set once the job's thread has given its wake
    bool seamUsed;
};
GatedJob* s_Gated;

void WaitAtGate(void* argument) { WaitForSingleObject(static_cast<GatedJob*>(argument)->gate, 30000); }

// The wake comes first and the note second: the hook waiting for the note then knows that the wake
// has already been given.
void WakeAndNote() {
    WakeMainLoop();
    if (s_Gated) SetEvent(s_Gated->woken);
}

// Runs in the gap between the decision to wait and the wait. It lets the job finish and returns
// only after the job's wake, so the wake falls exactly into that gap. It does so once, as the loop
// may come to wait again.
void FinishJobBeforeTheWait() {
    if (!s_Gated || s_Gated->seamUsed) return;
    s_Gated->seamUsed = true;
    // An earlier wake may have set the event already, and the wait below would then return before
    // the job's own wake.
    ResetEvent(s_Gated->woken);
    SetEvent(s_Gated->gate);
    WaitForSingleObject(s_Gated->woken, 30000);
}

// The task goes on only after the job's thread has finished and the loop has run again, so the
// flag is set only if the wake was not lost.
void RunGatedJobThenEnd(void* argument) {
    RunOnOwnThread(WaitAtGate, argument);
    g_UserInterfaceEnding = true;
}

TEST_F(SessionTest, AWorkerFinishingJustBeforeTheWaitStillWakesTheLoop) {
    GatedJob job = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), false};
    s_Gated = &job;
    g_Upcalls.wakeMainLoop = WakeAndNote;
    // This and the upcall are in place before the task is created, so the first wait already goes
    // through the gate.
    g_InputLoopBeforeWaitHook = FinishJobBeforeTheWait;
    CreateTask(RunGatedJobThenEnd, &job, kTaskOrdinary);
    LoopWatch watch = {false, 0, nullptr, nullptr, false, false};
    RunLoopWatched(&watch);
    g_InputLoopBeforeWaitHook = nullptr;
    g_Upcalls.wakeMainLoop = WakeMainLoop;
    // Cleared before the events are closed, so that WakeAndNote cannot touch a closed handle.
    s_Gated = nullptr;
    CloseHandle(job.gate);
    CloseHandle(job.woken);
    EXPECT_TRUE(job.seamUsed) << "the loop never came to wait";
    EXPECT_FALSE(watch.rescued) << "the wake was lost";
}

// The system's quit ends the main loop, also when an error box that was
// open took it first and posted it again.
TEST_F(SessionTest, AQuitMessageEndsTheMainLoop) {
    struct Case {
        const char* name;
        bool throughErrorBox;
    };
    for (const Case& c : {Case{"posted", false}, Case{"kept by the error box", true}}) {
        // Clears the quit taken in the round before; otherwise the second round could end without
        // a quit of its own.
        InitInputLoop();
        DropQueuedMessages();
        PostQuitMessage(7);
        if (c.throughErrorBox) {
            // With nobody to press a button, the quit closes the box, and the result is that of
            // the last of its two buttons, 2.
            EXPECT_EQ(2, ShowErrorBox("A quit comes while this is open.", 2, "One\nTwo")) << "its last button";
        }
        LoopWatch watch = {false, 0, nullptr, nullptr, false, false};
        // The variant that leaves the queue alone: dropping the queued messages would remove the
        // very quit this test is about.
        RunLoopWatchedOnQueue(&watch);
        EXPECT_TRUE(QuitMessageTaken()) << c.name;
        EXPECT_FALSE(watch.rescued) << c.name << ": the quit was swallowed";
        g_UserInterfaceEnding = false;
    }
    // The quit taken by the last round must not end the loop of a later test.
    InitInputLoop();
}

// The loop is not waiting here, so a wake has nobody to rouse and must not leave a message in the
// queue. The queue is emptied first, and the look afterwards is limited to WakeMessage, so other
// messages do not matter.
TEST_F(SessionTest, AWakeWhileTheLoopRunsPostsNothing) {
    MSG stale;
    while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
    g_Upcalls.wakeMainLoop();
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WakeMessage, WakeMessage, PM_NOREMOVE));
}

}  // namespace
