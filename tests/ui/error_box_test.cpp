// The error box: real boxes on the test display answered by clicks and keys
// from a second thread, the system box that stands in when the class name is
// taken, and the question seam that scripts the boxes by button number.
#include "tests/ui/ui_test_support.h"

#include <string>
#include <vector>

#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/question_boxes.h"
#include "ui/window/window_messages.h"

namespace {

// Shows error boxes on the test's own thread, where the call blocks until an answer comes, while a
// second thread finds the box, records it and answers it. A test fills a Responder, starts it
// before the box is asked for, and joins the thread before it reads what was seen, since both
// threads use the same Responder. The seam test needs no second thread, because a handler answers
// in place of a box. The last test has the question asked by a task, which hands its answer back
// through a shared struct. Tests that install a question handler clear it at their end.
constexpr int kTextOk = 1, kTextCancel = 2, kTextYes = 3, kTextNo = 4, kTextRetry = 5;
constexpr int kLowMemoryText = 10;
// 2400 rounds of 25 ms are about 60 seconds. The bound lets the second thread end when no box
// appears, so the test fails on what was seen instead of waiting forever in Join.
constexpr int kWaitRounds = 2400;  // of 25 ms: only a box that never comes takes them all
// Fills every byte of the 64-bit slot, none of them 0.
constexpr LONG_PTR kDialogUserValue = static_cast<LONG_PTR>(0x1122334455667788ll);

// CloseBox names no button: the tests expect it to count as the last one, so 2 of two and 3 of
// three.
enum class Answer { ClickButton, PressEnter, TabThenEnter, CloseBox };

// What the second thread saw of the box it answered.
struct SeenBox {
    // Stays false when no box came in time. The other fields then keep their defaults and say
    // nothing about a box.
    bool found = false;
    std::vector<std::string> labels;
    std::vector<RECT> buttons;  // in the box's client coordinates
    RECT client = {};
    // In screen coordinates, unlike the client and button rectangles, because the centring is
    // checked against the screen.
    RECT frame = {};
    LONG_PTR dialogUser = 0;  // DWLP_USER read back after the test stored a value
    DWORD style = 0;
};

// What one test tells the second thread to do, and where that thread leaves its findings. The
// thread works through a pointer to the test's local object, so it must be joined before that
// object goes out of scope.
struct Responder {
    const char* className;
    int buttonCount;
    std::vector<int> buttonIds;  // child ids of the buttons, in order
    Answer answer;
    int button;  // 1-based, for ClickButton
    // Target of the posted thread messages. Tests pass 0 here and StartResponder fills in the real
    // id.
    DWORD mainThread;
    bool postHandOver;
    SeenBox seen;
    bool postQuit = false;
};

// The class alone is not enough, since system message boxes share theirs with other dialogs, so
// the title must match too. A box that exists but is not yet visible is passed over and looked for
// again. Returns null after the last round.
HWND WaitForBox(const char* className) {
    for (int round = 0; round < kWaitRounds; ++round) {
        HWND box = FindWindowA(className, "Velmora");
        if (box && IsWindowVisible(box)) return box;
        Sleep(25);
    }
    return nullptr;
}

// Keys go to the focused button: the box sets its focus when it becomes
// active, which may come after it shows, so the keys wait for that focus.
bool WaitForFocus(HWND box, HWND control) {
    const DWORD thread = GetWindowThreadProcessId(box, nullptr);
    for (int round = 0; round < kWaitRounds; ++round) {
        GUITHREADINFO info = {};
        // GetGUIThreadInfo fails unless the size is filled in first.
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(thread, &info) && info.hwndFocus == control) return true;
        Sleep(25);
    }
    return false;
}

// Posted rather than sent, so the keys pass through the message loop of the box, where Tab and
// Enter get their dialog meaning. A sent message would go straight to the button's window
// procedure.
void PostKey(HWND target, WPARAM key) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

DWORD WINAPI RespondToBox(void* argument) {
    Responder& r = *static_cast<Responder*>(argument);
    HWND box = WaitForBox(r.className);
    if (box == nullptr) return 0;
    // All that is to be known of the box is recorded before the answer is posted, because the
    // answer destroys the window and its buttons.
    r.seen.found = true;
    GetClientRect(box, &r.seen.client);
    GetWindowRect(box, &r.seen.frame);
    // The dialog manager keeps its data in the window's extra bytes: its
    // user slot must hold a whole pointer-size value.
    SetWindowLongPtrA(box, DWLP_USER, kDialogUserValue);
    r.seen.dialogUser = GetWindowLongPtrA(box, DWLP_USER);
    r.seen.style = static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE));
    for (int id : r.buttonIds) {
        HWND button = GetDlgItem(box, id);
        char label[64] = "";
        RECT rect = {};
        // A missing button still adds an empty label and an empty rectangle. The lists thus keep
        // one entry per id, and the comparison of labels shows which button was absent.
        if (button) {
            GetWindowTextA(button, label, sizeof(label));
            GetWindowRect(button, &rect);
            // Treats the rectangle as its two corner points and turns both from screen into client
            // coordinates of the box.
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
        }
        r.seen.labels.push_back(label);
        r.seen.buttons.push_back(rect);
    }
    // Posted before the answer, so the note is in the queue while the box is still open. The
    // values 7 and 9 are what the test looks for afterwards.
    if (r.postHandOver) PostThreadMessageA(r.mainThread, InstanceCommandLineMessage, 7, 9);
    // No button is pressed in this case: the quit message itself has to end the box.
    if (r.postQuit) {
        PostThreadMessageA(r.mainThread, WM_QUIT, 0, 0);
        return 0;
    }
    HWND first = GetDlgItem(box, r.buttonIds[0]);
    // Just the key answers depend on the focus. A click and a close go directly to their window.
    if (r.answer == Answer::PressEnter || r.answer == Answer::TabThenEnter) WaitForFocus(box, first);
    switch (r.answer) {
        case Answer::ClickButton:
            // Button numbers start at 1 and the list at 0, so button 3 is buttonIds[2].
            PostMessageA(GetDlgItem(box, r.buttonIds[r.button - 1]), BM_CLICK, 0, 0);
            break;
        case Answer::PressEnter:
            PostKey(first, VK_RETURN);
            break;
        case Answer::TabThenEnter:
            // Both keys are addressed to the first button, yet the test expects answer 2. Enter
            // must therefore act for the button that Tab has moved to.
            PostKey(first, VK_TAB);
            PostKey(first, VK_RETURN);
            break;
        case Answer::CloseBox:
            PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
    }
    return 0;
}

// Starts the responder and returns its thread; Join waits for it.
HANDLE StartResponder(Responder& responder) {
    // Has to run on the thread that will show the box, and the id must be stored before the new
    // thread starts, since that thread reads it.
    responder.mainThread = GetCurrentThreadId();
    return CreateThread(nullptr, 0, RespondToBox, &responder, 0, nullptr);
}

// Once this returns, the second thread no longer touches the Responder, and the test can read it
// without a lock.
void Join(HANDLE thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The ids of the box's own buttons follow one another: three buttons have the first id, the first
// plus 1 and the first plus 2.
std::vector<int> OwnButtonIds(int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back(kFirstErrorBoxButtonId + i);
    return ids;
}

class ErrorBoxTest : public WindowTest {};

TEST_F(ErrorBoxTest, ButtonsAnswerByNumber) {
    // The texts are joined by line breaks, and a leading \b comes out as the & that marks the
    // access key: "\bYes\n\bNo" gives "&Yes" and "&No". A text without it, like "A", stays as it
    // is. The answer is the button's place counted from 1.
    struct Case {
        int count;
        const char* joined;
        Answer answer;
        int button;
        int expected;
        std::vector<std::string> labels;
    } cases[] = {
        {1, "\bOK", Answer::PressEnter, 0, 1, {"&OK"}},
        {2, "\bYes\n\bNo", Answer::ClickButton, 2, 2, {"&Yes", "&No"}},
        {3, "\bSave\n\bDiscard\n\bCancel", Answer::ClickButton, 3, 3, {"&Save", "&Discard", "&Cancel"}},
        {3, "A\nB\nC", Answer::ClickButton, 1, 1, {"A", "B", "C"}},
        {3, "A\nB\nC", Answer::TabThenEnter, 0, 2, {"A", "B", "C"}},
        {2, "\bYes\n\bNo", Answer::CloseBox, 0, 2, {"&Yes", "&No"}},
        {3, "A\nB\nC", Answer::CloseBox, 0, 3, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.joined) + " answered " + std::to_string(c.expected));
        Responder responder = {kErrorBoxClassName, c.count, OwnButtonIds(c.count), c.answer, c.button, 0, false, {}};
        // Started first, because ShowErrorBox returns only after the box has been answered.
        HANDLE thread = StartResponder(responder);
        const int answer = ShowErrorBox("Disk full.\nSave elsewhere?", c.count, c.joined);
        // Joined before the first check that can leave the test, since the thread holds a pointer
        // to this round's responder.
        Join(thread);
        ASSERT_TRUE(responder.seen.found);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(responder.seen.labels, c.labels);
        EXPECT_EQ(FindWindowA(kErrorBoxClassName, nullptr), nullptr) << "the box is gone";
        EXPECT_FALSE(InNoSwitch());
    }
}

TEST_F(ErrorBoxTest, BoxIsCentredWithButtonsOfOneSizeAlongItsFoot) {
    Responder responder = {kErrorBoxClassName, 3, OwnButtonIds(3), Answer::ClickButton, 3, 0, false, {}};
    HANDLE thread = StartResponder(responder);
    ShowErrorBox("One line\nand a much longer second line of the message", 3, "\bSave\n\bDiscard\n\bCancel");
    Join(thread);
    const SeenBox& seen = responder.seen;
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.dialogUser, kDialogUserValue) << "the dialog manager's data has no room in the window";
    EXPECT_EQ(seen.style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU))
        << "the caption has a close box";
    // Only the horizontal centre is checked, and 2 pixels are allowed for halves lost in the
    // divisions.
    const int frameCentreX = (seen.frame.left + seen.frame.right) / 2;
    EXPECT_LE(abs(frameCentreX - GetSystemMetrics(SM_CXSCREEN) / 2), 2);
    ASSERT_EQ(seen.buttons.size(), 3u);
    const int width = seen.buttons[0].right - seen.buttons[0].left;
    const int height = seen.buttons[0].bottom - seen.buttons[0].top;
    // The gap below the first button serves as the measure for the rest: the other buttons must
    // keep the same gap, and the row must stay at least this far from the left and right edges.
    const int foot = seen.client.bottom - seen.buttons[0].bottom;
    constexpr int kLeastSpacing = 4;
    EXPECT_GT(width, 8);
    EXPECT_GE(foot, kLeastSpacing) << "the buttons keep off the frame";
    for (size_t i = 0; i < seen.buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen.buttons[i].right - seen.buttons[i].left, width);
        EXPECT_EQ(seen.buttons[i].bottom, seen.client.bottom - foot);
        EXPECT_EQ(seen.buttons[i].bottom - seen.buttons[i].top, height);
        if (i > 0) {
            EXPECT_GE(seen.buttons[i].left - seen.buttons[i - 1].right, kLeastSpacing) << "apart from each other";
        }
    }
    EXPECT_GE(seen.buttons[0].left, foot);
    EXPECT_LE(seen.buttons[2].right, seen.client.right - foot);
}

// With the name already registered, the box cannot register its own class and a system message box
// stands in. That box has system ids, so two buttons are IDYES and IDNO, but it must carry the
// caller's texts and still answer by number: a click on IDNO returns 2.
TEST_F(ErrorBoxTest, TakenClassNameFallsBackToTheSystemBoxWithTheSameButtons) {
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "VEL_ERRORBOX_taken";
    ASSERT_NE(RegisterClassA(&taken), 0);
    struct Case {
        int count;
        const char* joined;
        std::vector<int> systemIds;
        int button;
        std::vector<std::string> labels;
    } cases[] = {
        {1, "\bOK", {IDOK}, 1, {"&OK"}},
        {2, "\bSave\n\bDiscard", {IDYES, IDNO}, 2, {"&Save", "&Discard"}},
        {3, "\bSave\n\bDiscard\n\bCancel", {IDYES, IDNO, IDCANCEL}, 3, {"&Save", "&Discard", "&Cancel"}},
        {3, "\bSave\n\bDiscard\n\bCancel", {IDYES, IDNO, IDCANCEL}, 2, {"&Save", "&Discard", "&Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.joined) + " button " + std::to_string(c.button));
        Responder responder = {"#32770", c.count, c.systemIds, Answer::ClickButton, c.button, 0, false, {}};
        HANDLE thread = StartResponder(responder);
        const int answer = ShowErrorBoxOfClass("VEL_ERRORBOX_taken", "Cannot save.", c.count, c.joined);
        Join(thread);
        ASSERT_TRUE(responder.seen.found) << "no system box was shown";
        EXPECT_EQ(answer, c.button);
        EXPECT_EQ(responder.seen.labels, c.labels);
    }
    // Frees the name again, so that a later registration in the same process can succeed.
    UnregisterClassA("VEL_ERRORBOX_taken", GetModuleHandleA(nullptr));
}

TEST_F(ErrorBoxTest, HandOverNoteArrivingDuringTheBoxReachesTheProgramAfterIt) {
    MSG stale;
    // Empties the queue of earlier notes, so that the one found after the box can only have come
    // while it was open.
    while (PeekMessageA(&stale, nullptr, InstanceCommandLineMessage, InstanceCommandLineMessage, PM_REMOVE)) {
    }
    Responder responder = {kErrorBoxClassName, 1, OwnButtonIds(1), Answer::ClickButton, 1, 0, true, {}};
    HANDLE thread = StartResponder(responder);
    EXPECT_EQ(ShowErrorBox("Busy.", 1, "\bOK"), 1);
    Join(thread);
    MSG note;
    // A thread message belongs to no window, so a modal loop that merely dispatched it would lose
    // it. The note must be in the queue again when the box has returned, with its two values
    // unchanged.
    ASSERT_TRUE(PeekMessageA(&note, nullptr, InstanceCommandLineMessage, InstanceCommandLineMessage, PM_REMOVE));
    EXPECT_EQ(note.hwnd, nullptr);
    EXPECT_EQ(note.wParam, 7u);
    EXPECT_EQ(note.lParam, 9);
}

TEST_F(ErrorBoxTest, ProgramQuitDuringTheBoxAnswersTheLastButtonAndStaysPosted) {
    Responder responder = {kErrorBoxClassName, 3, OwnButtonIds(3), Answer::ClickButton, 1, 0, false, {}};
    // The responder's button 1 is never clicked in this case, so the answer 3 can only come from
    // the quit.
    responder.postQuit = true;
    HANDLE thread = StartResponder(responder);
    EXPECT_EQ(ShowErrorBox("Ending.", 3, "A\nB\nC"), 3);
    Join(thread);
    EXPECT_EQ(FindWindowA(kErrorBoxClassName, nullptr), nullptr) << "no system box asked again";
    MSG quit;
    // The quit must outlast the box so that the program's own loop still sees it. Taking it out
    // here also keeps it from ending the loops of later tests.
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
}

// The question seam: scripts answer the numbered boxes by number.
struct SeenQuestion {
    UserQuestion question;
    int answer;
};

// Copies the question out, so the test can examine it after the call that asked has returned.
int AnswerByNumber(const UserQuestion& question, void* context) {
    auto* seen = static_cast<SeenQuestion*>(context);
    seen->question = question;
    return seen->answer;
}

TEST_F(ErrorBoxTest, NumberedBoxesAskThroughTheSeamWithTheirButtonTexts) {
    struct Case {
        int buttons;
        int answer;
        std::vector<int> textIds;
        QuestionKind kind;
    } cases[] = {
        {1, 1, {kTextOk}, QuestionKind::Message},
        {2, 2, {kTextYes, kTextNo}, QuestionKind::Confirm},
        {3, 3, {kTextRetry, kTextCancel, kTextOk}, QuestionKind::Confirm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        SeenQuestion seen = {{}, c.answer};
        // The handler keeps a pointer to this round's local object, which is why each round
        // installs it anew and the test clears it after the loop.
        SetUserQuestionHandler(AnswerByNumber, &seen);
        int answer = 0;
        if (c.buttons == 1) answer = ShowErrorBox1(kLowMemoryText, c.textIds[0]);
        if (c.buttons == 2) answer = ShowErrorBox2(kLowMemoryText, c.textIds[0], c.textIds[1]);
        if (c.buttons == 3) answer = ShowErrorBox3(kLowMemoryText, c.textIds[0], c.textIds[1], c.textIds[2]);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.question.kind, c.kind);
        EXPECT_EQ(seen.question.textId, kLowMemoryText);
        EXPECT_STREQ(seen.question.text, GetText(kLowMemoryText).CStr());
        EXPECT_EQ(QuestionButtonCount(seen.question), c.buttons);
        for (int i = 0; i < c.buttons; ++i) EXPECT_EQ(seen.question.buttonTextIds[i], c.textIds[i]);
    }
    SetUserQuestionHandler(nullptr, nullptr);
}

TEST_F(ErrorBoxTest, AfterStartUpQuestionsAreAnsweredByTheErrorBox) {
    UseErrorBoxForQuestions();
    struct Case {
        const char* what;
        int button;
        // The scale depends on the call: ShowErrorBox3 returns the button's number, 3, while a
        // yes/no question gives the system's IDNO for a click on button 2.
        int expected;
        std::vector<std::string> labels;
    } cases[] = {
        {"third of ShowErrorBox3", 3, 3, {"&Retry", "&Cancel", "&OK"}},
        {"yes/no question, No", 2, IDNO, {"&Yes", "&No"}},
        {"one-button upcall", 1, 1, {"&OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = static_cast<int>(c.labels.size());
        Responder responder = {kErrorBoxClassName, count, OwnButtonIds(count), Answer::ClickButton, c.button, 0, false, {}};
        HANDLE thread = StartResponder(responder);
        int answer = 0;
        if (count == 3) {
            answer = ShowErrorBox3(kLowMemoryText, kTextRetry, kTextCancel, kTextOk);
        } else if (count == 2) {
            UserQuestion question = {QuestionKind::Confirm, -1, "Velwin", "Replace it?", MB_YESNO};
            answer = AskUser(question);
        } else {
            g_Upcalls.showErrorBox1(kLowMemoryText, kTextOk);
            // The upcall's result is not read here. For this row the check is that the box showed
            // with its label and that the call came back.
            answer = 1;
        }
        Join(thread);
        ASSERT_TRUE(responder.seen.found);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(responder.seen.labels, c.labels);
    }
    SetUserQuestionHandler(nullptr, nullptr);
}

struct AskedByTask {
    UserQuestion question;
    int answer = 0;
    // Shows that the task got past its question, which the answer alone, 0 at first, would not
    // make plain.
    bool done = false;
};

void AskingTask(void* argument) {
    auto* asked = static_cast<AskedByTask*>(argument);
    asked->answer = AskUser(asked->question);
    asked->done = true;
}

// Keeps the region open for the whole question, so the box has to show and be answered without a
// switch to another task. The region is left again before the task ends, and the test checks that.
void AskingInNoSwitchTask(void* argument) {
    EnterNoSwitch();
    AskingTask(argument);
    LeaveNoSwitch();
}

// Tasks whose question the framework's box could not take: a window
// restored at start asks before the start shows the program (the boxes
// would still be hidden); the file system asks its retry question inside a
// no-switch region, where the input loop that draws and answers the boxes
// never runs. The error box shows and answers.
TEST_F(ErrorBoxTest, ATasksQuestionTheProgramsBoxCannotTakeIsAnsweredByTheShownErrorBox) {
    struct Case {
        const char* what;
        bool programShown;
        void (*task)(void*);
        UserQuestion question;
        Answer given;  // both choose the last button
        int answer;
        std::vector<std::string> labels;
    } cases[] = {
        {"before the program shows", false, AskingTask,
         {QuestionKind::Confirm, -1, "Velwin", "Use the default options?", MB_YESNO}, Answer::ClickButton, IDNO,
         {"&Yes", "&No"}},
        {"inside a no-switch region", true, AskingInNoSwitchTask,
         {QuestionKind::Retry, -1, "Velwin", "An error occurred at\nW:", MB_RETRYCANCEL}, Answer::CloseBox,
         IDCANCEL, {"&Retry", "&Cancel"}},
    };
    UseProgramBoxesForQuestions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the task exists, since the task may ask as soon as it runs. It goes back to
        // true after each round, so later tests find the program shown.
        g_ProgramShown = c.programShown;
        Responder responder = {kErrorBoxClassName, 2, OwnButtonIds(2), c.given, 2, 0, false, {}};
        HANDLE thread = StartResponder(responder);
        AskedByTask asked;
        // The task works on this local object, so it has to be finished before the round ends; the
        // check of done confirms it.
        asked.question = c.question;
        CreateTask(c.task, &asked, kTaskOrdinary);
        Settle();
        Join(thread);
        g_ProgramShown = true;
        EXPECT_TRUE(responder.seen.found) << "no error box showed";
        EXPECT_TRUE(asked.done);
        EXPECT_EQ(asked.answer, c.answer);
        EXPECT_EQ(responder.seen.labels, c.labels);
        EXPECT_FALSE(InNoSwitch());
    }
    SetUserQuestionHandler(nullptr, nullptr);
}

}  // namespace
