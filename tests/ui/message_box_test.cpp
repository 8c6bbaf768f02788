// The program's message and confirm boxes as real windows: the asking task
// waits while the box is open, each button gives its number (the last one
// also Esc and the close box), the box opens where the caller's centre says
// and writes back where the user left it, and a "do not ask again" tick
// only silences a question answered Yes.
#include "tests/ui/ui_test_support.h"

#include <string>
#include <vector>

#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/boxes/info_window.h"
#include "ui/boxes/message_box.h"
#include "ui/boxes/question_boxes.h"

namespace {

// Runs each asking call in a task of its own and plays the user from the test's task. The makers
// of buttons and check boxes are replaced by recorders, so the tests read places, labels and flags
// from globals. A typical test creates the task, lets OpenBox find the window by its title, sends
// it an event under its lock, and then reads the struct the task filled. That struct lives on the
// test's stack, so the box has to be answered before the test leaves the scope. The info window
// tests at the end need no asking task and make their windows directly.
struct MadeButton {
    BoxButtonPlace place;
    std::string label;
    uint32_t flags;
};

// In the order the box makes its buttons; the tests index it by that order. It grows with every
// box, so a test that opens several clears it before each one.
std::vector<MadeButton> g_Buttons;
std::vector<int32_t> g_CheckBoxes;
int32_t g_Ticked = 0;

void RecordButton(WindowBase*, const BoxButtonPlace& place, const RcString& label, uint32_t flags) {
    g_Buttons.push_back({place, label.CStr(), flags});
}
void RecordCheckBox(WindowBase*, int32_t, int32_t, int32_t id, const RcString&) { g_CheckBoxes.push_back(id); }
// Ignores which check box is asked about, so a test sets g_Ticked before it sends the answer.
int32_t Ticked(WindowBase*, int32_t) { return g_Ticked; }

RcString Text(const char* characters) {
    RcString text;
    text.InitCStr(characters);
    return text;
}

// What a task that asks sees.
struct Asking {
    int32_t buttons = 2;
    // A null centre leaves the box at its default place. With pointers the values are read at
    // opening and written at closing, so they must outlive the task's call.
    int32_t* centreX = nullptr;
    int32_t* centreY = nullptr;
    bool creatorCloses = false;
    bool done = false;
    // -1 is no button's number, so a result that was never written cannot pass for an answer.
    int32_t result = -1;
};

void AskTask(void* argument) {
    Asking& asking = *static_cast<Asking*>(argument);
    AutoString text(Text("First line\n\nThird line"));
    AutoString one(Text("\bOne")), two(Text("\bTwo")), three(Text("T\bhree"));
    BoxPlace place = {nullptr, asking.centreX, asking.centreY, asking.creatorCloses, kNoHelpContext};
    // The call returns only when the box is answered; until then neither result nor done changes,
    // and that is how a test sees that the task is waiting.
    asking.result = asking.buttons == 1   ? ShowMessage1(text, one, place)
                    : asking.buttons == 2 ? ShowMessage2(text, one, two, place)
                                          : ShowMessage3(text, one, two, three, place);
    asking.done = true;
}

class MessageBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_Buttons.clear();
        g_CheckBoxes.clear();
        g_Ticked = 0;
        // Has to be in place before a task asks, because the makers run while the box is being
        // built.
        g_BoxControlMakers = {RecordButton, RecordCheckBox, Ticked};
    }
    void TearDown() override {
        // The makers and the confirm function are global. Left as they are, they would still be in
        // use in the next test that opens a box.
        ResetBoxControlMakers();
        SetConfirmFunctionForTesting(nullptr);
        WindowTest::TearDown();
    }

    // The one box window open, after the asking task made it.
    static WindowBase* OpenBox() {
        // Creating the task does not yet make the window. Settle gives the task its turn, and
        // without it the search would come too early.
        Settle();
        WindowBase* found = nullptr;
        // The list is a ring with g_WindowList as its head, so the walk ends on coming back to it.
        // An empty ring gives null, and with several matches the last one wins.
        for (WindowLink* link = g_WindowList.next; link != &g_WindowList; link = link->next) {
            if (link->window->GetTitle().Equals(GetText(kTextBoxTitle))) found = link->window;
        }
        return found;
    }

    // What the input loop does with a button's click or the close box.
    static void Send(WindowBase* box, int32_t id) {
        // Read before the event, because the box may be gone after it; the unlock then needs only
        // the number and not the pointer.
        const WindowSerialId serial = box->GetId();
        ASSERT_EQ(box, LockWindowBySerial(serial));
        box->OnEvent(ControlEvent{0, 0, id, 0});
        UnlockWindowBySerial(serial);
        // The event may leave an error code on this task, which stands in for the input loop here.
        // It is cleared so that later calls do not find it.
        SetTaskError(0);
        // Lets the asking task wake and finish. After Send the box pointer must not be used again.
        Settle();
    }
};

TEST_F(MessageBoxTest, EachButtonGivesItsNumberAndTheCloseBoxTheLast) {
    const struct {
        int32_t buttons;
        int32_t eventId;
        // The last button has id 0 and the others count from 1. With three buttons the ids 1, 2, 0
        // therefore give the numbers 1, 2, 3, and a close request gives the button count, as 2
        // does for two buttons.
        int32_t number;
    } cases[] = {{1, 0, 1}, {1, kEventCloseRequest, 1}, {2, 1, 1}, {2, 0, 2}, {2, kEventCloseRequest, 2},
                 {3, 1, 1}, {3, 2, 2},  {3, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, event " << c.eventId);
        g_Buttons.clear();
        Asking asking;
        asking.buttons = c.buttons;
        CreateTask(AskTask, &asking, kTaskOrdinary);
        WindowBase* box = OpenBox();
        ASSERT_NE(nullptr, box);
        EXPECT_FALSE(asking.done) << "the asking task waits while the box is open";
        // An assertion, because the two lines after it read the first and the last button and need
        // at least one.
        ASSERT_EQ(size_t(c.buttons), g_Buttons.size());
        EXPECT_EQ(0, g_Buttons.back().place.id);
        EXPECT_EQ(kBoxButtonFlags, g_Buttons[0].flags);
        // An unknown id (no such button) changes nothing.
        box->OnEvent(ControlEvent{0, 0, 7, 0});
        Settle();
        EXPECT_FALSE(asking.done);
        Send(box, c.eventId);
        EXPECT_TRUE(asking.done);
        EXPECT_EQ(c.number, asking.result);
        // The box must be gone before the next case, or OpenBox could pick up the old one.
        EXPECT_EQ(nullptr, OpenBox());
    }
}

// The labels are drawn in the window font: they are measured in it too.
void AskWithLongLabelsTask(void* argument) {
    bool& done = *static_cast<bool*>(argument);
    AutoString text(Text("Replace the file?")), wide(Text("\bReplace every older file")), no(Text("\bNo"));
    ShowMessage2(text, wide, no, DefaultBoxPlace());
    done = true;
}

TEST_F(MessageBoxTest, EveryButtonHoldsItsLabelInTheWindowFont) {
    bool done = false;
    CreateTask(AskWithLongLabelsTask, &done, kTaskOrdinary);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(2u, g_Buttons.size());
    AutoString label(Text(g_Buttons[0].label.c_str()));
    // The wider label decides for both buttons: its width plus one blank plus 8. A label 150 wide
    // with a blank of 4 makes both 162 wide, even the short "No". The box's own device context is
    // used, so that the measure is taken in the font selected there.
    const int32_t needed = TextWidth(label, box->GetDc()) + g_FontMetrics.blankWidth + 8;
    for (const MadeButton& button : g_Buttons) EXPECT_EQ(needed, button.place.width) << button.label;
    Send(box, 0);
    EXPECT_TRUE(done);
}

TEST_F(MessageBoxTest, AnOpenBoxIsTheAskingTasksActivity) {
    Asking asking;
    CreateTask(AskTask, &asking, kTaskOrdinary);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    int busy = 0;
    RcString* name = nullptr;
    int32_t owner = -1;
    // 0 means that an activity was found and the three outputs are filled; 1, as in the last
    // check, means that there is none.
    EXPECT_EQ(0, FindRunningActivity(&busy, &name, &owner));
    EXPECT_EQ(box->GetId(), owner);
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ(GetText(kTextMessageBoxActivity).CStr(), name->CStr());
    // The name comes back as a string of the caller's own, so it is deleted here.
    DeleteString(name);
    Send(box, 0);
    EXPECT_EQ(1, FindRunningActivity(&busy, &name, &owner)) << "the activity is given back";
}

TEST_F(MessageBoxTest, TheNextBoxOpensWhereTheUserLeftTheLast) {
    int32_t centreX = 300, centreY = 250;
    Asking first;
    first.centreX = &centreX, first.centreY = &centreY;
    CreateTask(AskTask, &first, kTaskOrdinary);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    const int32_t width = box->GetClientWidth(), height = box->GetClientHeight();
    // The halves are rounded down. A box 201 wide around 300 opens at 300 - 100 = 200.
    EXPECT_EQ(300 - width / 2, box->GetLeft());
    EXPECT_EQ(250 - height / 2, box->GetTop());
    // The user drags it elsewhere.
    RECT frame;
    box->GetFrameRect(&frame);
    // MoveTo takes a left, a top, a width and a height, so the sizes are worked out from the edges
    // of the frame and stay the same.
    box->MoveTo(frame.left + 120, frame.top + 60, frame.right - frame.left, frame.bottom - frame.top);
    // Makes the moved place the window's stored one before the box closes and writes its centre
    // back.
    box->StoreNormalRect();
    Send(box, 0);
    // 300 + 120 = 420 and 250 + 60 = 310. Taking the half off and adding it again shows that an
    // odd size loses nothing: at width 201 the left edge is 320, and 320 + 100 is 420 again.
    EXPECT_EQ(420 - width / 2 + width / 2, centreX);
    EXPECT_EQ(310 - height / 2 + height / 2, centreY);

    Asking second;
    second.centreX = &centreX, second.centreY = &centreY;
    CreateTask(AskTask, &second, kTaskOrdinary);
    box = OpenBox();
    ASSERT_NE(nullptr, box);
    // The centre written by the first box, less half the same width, gives exactly the left edge
    // the user chose. A rounding slip would make the box creep with every opening.
    EXPECT_EQ(frame.left + 120, box->GetLeft());
    EXPECT_EQ(frame.top + 60, box->GetTop());
    Send(box, 0);
    EXPECT_EQ(2, second.result);
}

TEST_F(MessageBoxTest, WithoutCentresTheBoxOpensAtTheDefaultPlace) {
    Asking asking;
    CreateTask(AskTask, &asking, kTaskOrdinary);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Only the bounds are checked: the whole box has to lie in the work area, wherever the default
    // place is.
    EXPECT_GE(box->GetLeft(), work.left);
    EXPECT_LE(box->GetLeft() + box->GetClientWidth(), work.right);
    EXPECT_GE(box->GetTop(), work.top);
    EXPECT_LE(box->GetTop() + box->GetClientHeight(), work.bottom);
    Send(box, 1);
    EXPECT_EQ(1, asking.result);
}

TEST_F(MessageBoxTest, WithCreatorClosesTheBoxStaysUntilTheAskerDeletesIt) {
    Asking asking;
    asking.creatorCloses = true;
    CreateTask(AskTask, &asking, kTaskOrdinary);
    WindowBase* box = OpenBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kBoxButtonFlagsCreatorCloses, g_Buttons[0].flags);
    const WindowSerialId serial = box->GetId();
    ASSERT_EQ(box, LockWindowBySerial(serial));
    // Send is not used here, since it would clear the error code and let the asker run before the
    // two checks below.
    box->OnEvent(ControlEvent{0, 0, 1, 0});
    EXPECT_EQ(kErrHandled, TakeTaskError(1));
    EXPECT_EQ(box, FindWindowBySerial(serial)) << "the box waits for its creator";
    UnlockWindowBySerial(serial);
    Settle();
    EXPECT_TRUE(asking.done);
    EXPECT_EQ(1, asking.result);
    // Looked up by serial because the pointer is dead by now. The asker could delete the box only
    // after the unlock and its turn in Settle.
    EXPECT_EQ(nullptr, FindWindowBySerial(serial));
}

struct Confirming {
    bool done = false;
    // Neither answer nor tick is ever -1 once the box has written them, so the start values show
    // up a missing write.
    int32_t answer = -1;
    int32_t doNotAskAgain = -1;
};

void ConfirmTask(void* argument) {
    Confirming& c = *static_cast<Confirming*>(argument);
    AutoString question(Text("Delete it?"));
    // Blocks like the message boxes, but gives its results through the two pointers. They are
    // complete before done is set.
    ConfirmBox::Ask(question, GetText(3), GetText(4), &c.answer, &c.doNotAskAgain, nullptr, kNoHelpContext);
    c.done = true;
}

TEST_F(MessageBoxTest, TheConfirmBoxAnswersYesOrNoAndReportsTheTick) {
    const struct {
        int32_t eventId;
        int32_t ticked;
        // Yes has id 2, No has id 0, and id 1 belongs to the check box. The tick is reported with
        // a No as well: event 0 with tick 1 gives answer 0 and doNotAskAgain 1.
        int32_t answer;
    } cases[] = {{2, 1, 1}, {0, 1, 0}, {kEventCloseRequest, 0, 0}, {2, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventId << " tick " << c.ticked);
        g_Buttons.clear();
        g_CheckBoxes.clear();
        g_Ticked = c.ticked;
        Confirming confirming;
        CreateTask(ConfirmTask, &confirming, kTaskOrdinary);
        WindowBase* box = OpenBox();
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(2u, g_Buttons.size());
        EXPECT_EQ(2, g_Buttons[0].place.id);
        EXPECT_EQ(0, g_Buttons[1].place.id);
        EXPECT_EQ(std::vector<int32_t>{1}, g_CheckBoxes);
        box->OnEvent(ControlEvent{0, 0, 1, 0});  // the tick itself is no answer
        Settle();
        EXPECT_FALSE(confirming.done);
        Send(box, c.eventId);
        EXPECT_TRUE(confirming.done);
        EXPECT_EQ(c.answer, confirming.answer);
        EXPECT_EQ(c.ticked, confirming.doNotAskAgain);
    }
}

struct ScriptedConfirm {
    int32_t answer, tick;
    int calls;
};
// Global because the replaced confirm function has no argument through which a test could hand
// over its script.
ScriptedConfirm g_Script;

void AnswerByScript(const RcString&, const RcString&, const RcString&, int32_t* answer, int32_t* doNotAskAgain,
                    WindowBase*, int32_t) {
    // Counted so that a test can tell a question answered from the settings, with 0 calls, from
    // one that was really asked.
    ++g_Script.calls;
    *answer = g_Script.answer;
    *doNotAskAgain = g_Script.tick;
}

TEST_F(MessageBoxTest, OnlyAYesWithTheTickSilencesTheQuestion) {
    constexpr int32_t kWord = 3;
    constexpr uint32_t kMask = 0x40;
    const struct {
        const char* name;
        bool bitBefore;
        int32_t answer, tick;
        // In the first case the script would answer 0, yet the result is 1: a set bit counts as
        // Yes without asking. In the others the result is the scripted answer, and only answer 1
        // with tick 1 sets the bit.
        int32_t result;
        bool asked, bitAfter;
    } cases[] = {
        {"bit set", true, 0, 0, 1, false, true},
        {"yes with tick", false, 1, 1, 1, true, true},
        {"no with tick", false, 0, 1, 0, true, false},
        {"yes alone", false, 1, 0, 1, true, false},
        {"no alone", false, 0, 0, 0, true, false},
    };
    SetConfirmFunctionForTesting(AnswerByScript);
    AutoString question(Text("Delete for good?"));
    // The settings are global. The loop holds only EXPECT checks, which go on after a failure, so
    // the restoring lines after it are reached.
    const int32_t saved = g_NumericSettings[kWord];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lowest bit is set in every case, which makes the word 0x41 or 1. Code that overwrote
        // the word instead of adding its bit would lose it.
        g_NumericSettings[kWord] = c.bitBefore ? int32_t(kMask | 1) : 1;
        g_ConfigModified = 0;
        g_Script = {c.answer, c.tick, 0};
        EXPECT_EQ(c.result, ConfirmUnlessSuppressed(question, GetText(3), GetText(4), SuppressBit{kWord, kMask},
                                                    nullptr, kNoHelpContext));
        EXPECT_EQ(c.asked ? 1 : 0, g_Script.calls);
        EXPECT_EQ(c.bitAfter, (uint32_t(g_NumericSettings[kWord]) & kMask) != 0);
        EXPECT_EQ(1, g_NumericSettings[kWord] & 1) << "the other bits stay";
        // The configuration counts as modified only when the bit really changes, so a bit that was
        // set before leaves the flag at 0.
        EXPECT_EQ(c.bitAfter && !c.bitBefore ? 1 : 0, g_ConfigModified);
    }
    g_NumericSettings[kWord] = saved;
    g_ConfigModified = 0;
}

struct Questioning {
    UserQuestion question;
    bool done = false;
    int answer = -1;
};

void QuestionTask(void* argument) {
    Questioning& q = *static_cast<Questioning*>(argument);
    // AskUser goes through the installed question handler, so the test installs that before it
    // creates the task.
    q.answer = AskUser(q.question);
    q.done = true;
}

TEST_F(MessageBoxTest, QuestionsOfATaskShowTheProgramsBoxWithTheirButtons) {
    const struct {
        unsigned int style;
        int ownButtons[3];
        std::vector<std::string> labels;
        int32_t eventId;
        // The ids 1, 2, 0 are turned into the system's answers by position. With Yes, No and
        // Cancel, id 2 is the second button and gives IDNO; a close request counts as the last
        // button, so with Yes and No it gives IDNO too.
        int answer;
    } cases[] = {
        {MB_YESNO, {0}, {"\bYes", "\bNo"}, 1, IDYES},
        {MB_YESNO, {0}, {"\bYes", "\bNo"}, kEventCloseRequest, IDNO},
        {MB_OKCANCEL, {0}, {"\bOK", "\bCancel"}, 0, IDCANCEL},
        {MB_YESNOCANCEL, {0}, {"\bYes", "\bNo", "\bCancel"}, 2, IDNO},
        {MB_OK, {5, 2, 1}, {"\bRetry", "\bCancel", "\bOK"}, 2, 2},
    };
    UseProgramBoxesForQuestions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.front() + " " + std::to_string(c.eventId));
        g_Buttons.clear();
        Questioning q;
        q.question.kind = QuestionKind::Confirm;
        q.question.textId = -1;
        q.question.caption = "";
        q.question.text = "Overwrite the file?";
        q.question.style = c.style;
        // A first id of 0 means no buttons of its own, and the style decides. In the last case the
        // ids 5, 2, 1 replace the single OK of MB_OK.
        for (int i = 0; i < 3; ++i) q.question.buttonTextIds[i] = c.ownButtons[i];
        CreateTask(QuestionTask, &q, kTaskOrdinary);
        WindowBase* box = OpenBox();
        ASSERT_NE(nullptr, box);
        std::vector<std::string> labels;
        for (const MadeButton& button : g_Buttons) labels.push_back(button.label);
        EXPECT_EQ(c.labels, labels);
        Send(box, c.eventId);
        EXPECT_TRUE(q.done);
        EXPECT_EQ(c.answer, q.answer);
    }
    // The handler is global; taking it out keeps later tests from opening boxes for their
    // questions.
    SetUserQuestionHandler(nullptr, nullptr);
}

TEST_F(MessageBoxTest, AnInfoWindowWithCancelIsCentredOverItsOwnerUntilItsCreatorDeletesIt) {
    auto* owner = new ProbeWindow(200, 150, 500, 300, 0);
    Settle();
    AutoString lines(Text("Reading the archive\nplease wait"));
    // A dialog is made by the task that holds its owner; the owner's lock
    // comes back when the dialog goes.
    ASSERT_EQ(owner, LockWindowBySerial(owner->GetId()));
    auto* info = new InfoWindow(lines, owner, true);
    Settle();
    EXPECT_EQ(owner, info->GetModalOwner());
    EXPECT_TRUE(IsWindowVisible(info->GetHandle()));
    // Two text lines and two more for the margins make four, and the button adds a line and 10.
    // With a line height of 16 that is 64 + 16 + 10 = 90.
    EXPECT_EQ(4 * g_FontMetrics.lineHeight + g_FontMetrics.lineHeight + 10, info->GetClientHeight());
    EXPECT_EQ(owner->GetLeft() + (owner->GetClientWidth() - info->GetClientWidth()) / 2, info->GetLeft());
    EXPECT_EQ(owner->GetTop() + (owner->GetClientHeight() - info->GetClientHeight()) / 2, info->GetTop());
    ASSERT_EQ(1u, g_Buttons.size());
    EXPECT_EQ(0, g_Buttons[0].place.id);
    EXPECT_EQ((info->GetClientWidth() - g_Buttons[0].place.width) / 2, g_Buttons[0].place.x);
    EXPECT_EQ(info, LockWindowBySerial(info->GetId())) << "the button works while the creator goes on";
    // Id 1 is not the button's, so it must not cancel. The close request after it counts as the
    // button with id 0.
    info->OnEvent(ControlEvent{0, 0, 1, 0});
    EXPECT_FALSE(info->IsCancelled());
    info->OnEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
    EXPECT_TRUE(info->IsCancelled());
    UnlockWindowBySerial(info->GetId());
    // Cancelling only sets a flag that the creator reads; the window stays until it is deleted
    // here.
    info->Delete(1);
    EXPECT_EQ(nullptr, owner->GetModalChild());
    // A count of 1 shows that the owner's lock is back with this task, so the unlock below is due
    // exactly once.
    EXPECT_EQ(1, owner->Lock().count);
    UnlockWindowBySerial(owner->GetId());
}

TEST_F(MessageBoxTest, AnInfoWindowWithoutButtonIsAnInvisibleBlocker) {
    auto* owner = new ProbeWindow(200, 150, 500, 300, 0);
    Settle();
    AutoString lines(Text("Font"));
    ASSERT_EQ(owner, LockWindowBySerial(owner->GetId()));
    auto* blocker = new InfoWindow(lines, owner, false);
    Settle();
    EXPECT_FALSE(IsWindowVisible(blocker->GetHandle()));
    // Although it is not shown, it is linked to its owner as the modal child, and that is what
    // blocks the owner.
    EXPECT_EQ(blocker, owner->GetModalChild());
    EXPECT_TRUE(g_Buttons.empty());
    // One text line and two for the margins, with nothing added for a button.
    EXPECT_EQ(3 * g_FontMetrics.lineHeight, blocker->GetClientHeight());
    blocker->Delete(1);
    EXPECT_EQ(nullptr, owner->GetModalChild());
    UnlockWindowBySerial(owner->GetId());

    auto* inRect = InfoWindow::NewInRect(lines, 100, 100, 400, 200);
    Settle();
    EXPECT_TRUE(IsWindowVisible(inRect->GetHandle()));
    // The last two arguments of NewInRect are a width and a height, not edges. At a line height of
    // 16 the window is 48 high and its top is 100 + (200 - 48) / 2 = 176.
    EXPECT_EQ(100 + (400 - inRect->GetClientWidth()) / 2, inRect->GetLeft());
    EXPECT_EQ(100 + (200 - 3 * g_FontMetrics.lineHeight) / 2, inRect->GetTop());
    inRect->Delete(1);
}

}  // namespace
