#pragma once
#include <cstdint>

#include "foundation/tasks/task_lock.h"
#include "foundation/text/rc_string.h"
#include "ui/boxes/box_layout.h"
#include "ui/window/window_base.h"
// The program's own message and confirm boxes: windows of the framework
// with text, icon and buttons. The asking task waits on a TaskLock until a
// button is chosen, so it must not be the main task (the input loop would
// wait for itself); other tasks and the input loop go on meanwhile.

// The controls a box is made of come from the controls layer, which installs
// its push button and check box here. Without them a box still answers its
// close box (the last button).
struct BoxControlMakers {
    void (*pushButton)(WindowBase* box, const BoxButtonPlace& place, const RcString& label, uint32_t flags);
    void (*checkBox)(WindowBase* box, int32_t x, int32_t y, int32_t id, const RcString& label);
    int32_t (*checked)(WindowBase* box, int32_t id);
};
extern BoxControlMakers g_BoxControlMakers;
void ResetBoxControlMakers();

// Button flags: the button takes the focus; with creator-closes it also
// posts its click before the release.
constexpr uint32_t kBoxButtonFlags = 1;
constexpr uint32_t kBoxButtonFlagsCreatorCloses = 65;

// Where a box opens and where its last position is written back; null
// pointers (or kBoxDefaultCentre) mean the default position.
struct BoxPlace {
    WindowBase* owner;
    int32_t* centreX;
    int32_t* centreY;
    bool creatorCloses;
    int32_t helpContext;
};

class MessageBoxWindow : public WindowBase {
public:
    // Opens the box and waits; returns the chosen button's number (1 to
    // count). buttonTexts holds count texts.
    static int32_t Ask(const RcString& text, int32_t count, const RcString* const* buttonTexts, int32_t labelWidth,
                       const BoxPlace& place);
    int OnEvent(const ControlEvent& event) override;
    ~MessageBoxWindow() override;

private:
    MessageBoxWindow(const RcString& text, const MessageBoxLayout& layout, int32_t x, int32_t y,
                     const RcString* const* buttonTexts, const BoxPlace& place, int32_t* result,
                     TaskLock* creatorLock);
    void Answer(int32_t number);

    int32_t* centreX_;
    int32_t* centreY_;
    int32_t* result_;
    int32_t chosen_;
    int32_t count_;
    bool creatorCloses_;
    TaskLock* creatorLock_;
};

// The entry points: button texts by text; the last of them is what Esc and
// the close box choose. The result is the button's number.
int32_t ShowMessage1(const RcString& text, const RcString& button1, const BoxPlace& place);
int32_t ShowMessage2(const RcString& text, const RcString& button1, const RcString& button2, const BoxPlace& place);
int32_t ShowMessage3(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const BoxPlace& place);
int32_t ShowMessage4(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const RcString& button4, const BoxPlace& place);
int32_t ShowMessage5(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const RcString& button4, const RcString& button5, const BoxPlace& place);
// The same for count (1 to 5) button texts.
int32_t ShowMessageButtons(const RcString& text, const RcString* const* buttons, int32_t count,
                           const BoxPlace& place);
// A place with no owner, the default position and no help.
BoxPlace DefaultBoxPlace();

class ConfirmBox : public WindowBase {
public:
    // Asks; *answer 1 for yes, 0 for no; *doNotAskAgain the tick.
    static void Ask(const RcString& question, const RcString& yes, const RcString& no, int32_t* answer,
                    int32_t* doNotAskAgain, WindowBase* owner, int32_t helpContext);
    int OnEvent(const ControlEvent& event) override;
    ~ConfirmBox() override;

private:
    ConfirmBox(const RcString& question, const ConfirmBoxLayout& layout, const RcString& yes, const RcString& no,
               int32_t* answer, int32_t* doNotAskAgain, WindowBase* owner, int32_t helpContext,
               TaskLock* creatorLock);

    int32_t* answer_;
    int32_t* doNotAskAgain_;
    TaskLock* creatorLock_;
};

// The bit a "do not ask again" tick sets: word of g_NumericSettings and mask.
struct SuppressBit {
    int32_t word;
    uint32_t mask;
};

// 1 at once when the bit is set; otherwise asks. Only a Yes with the tick
// sets the bit: a No must not turn every later question into a silent Yes.
int32_t ConfirmUnlessSuppressed(const RcString& question, const RcString& yes, const RcString& no,
                                const SuppressBit& bit, WindowBase* owner, int32_t helpContext);

// The confirm box as ConfirmUnlessSuppressed reaches it (tests answer it).
typedef void (*ConfirmFunction)(const RcString& question, const RcString& yes, const RcString& no, int32_t* answer,
                                int32_t* doNotAskAgain, WindowBase* owner, int32_t helpContext);
void SetConfirmFunctionForTesting(ConfirmFunction confirm);

// The measures of a box text in the window font.
BoxText MeasureBoxText(const RcString& text);
// The metrics boxes are laid out with, from the window font and the system.
BoxMetrics CurrentBoxMetrics();
// The same for a box with that icon: without an icon to draw, the icon's
// size is 0 and the box keeps no room for it.
BoxMetrics BoxMetricsWithIcon(int32_t iconId);

constexpr int kTextBoxTitle = 1451;
constexpr int kTextMessageBoxActivity = 1453;
constexpr int kTextDoNotAskAgain = 1454;
constexpr int kTextConfirmActivity = 1455;
constexpr int32_t kIconInformation = 9091;
constexpr int32_t kIconQuestion = 9094;
