/*
 * Asks the user a question in a modal box and makes the calling task wait until it is answered.
 * The static Ask methods measure the text, lay the box out, create it and wait on a TaskLock on
 * their own stack; OnEvent takes the answer and the destructor opens that lock, or Answer does
 * when the creator closes the box. ShowMessage1 to ShowMessage5 end in ShowMessageButtons, and
 * ConfirmUnlessSuppressed puts a stored "do not ask again" bit in front of ConfirmBox.
 */
#include "ui/boxes/message_box.h"

#include <algorithm>

#include "foundation/config/config_store.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/assert.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/label_widths.h"
#include "ui/window/window_list.h"

namespace {

constexpr uint32_t kBoxStyle = kStyleNoSystemMenu | kStyleNoMinimizeBox;
constexpr int32_t kBoxBackground = 10;
constexpr int32_t kBoxForeground = 9;
constexpr int32_t kCheckBoxId = 1;
constexpr int32_t kCheckBoxSide = 13;
constexpr int32_t kDoNotAskLabelGroup = 74;
constexpr const char* kStandardButtonLabel = "Diskcopy";

// The boxes' buttons and tick are the framework's own controls; the box
// owns them as it owns every control.
void MakePushButton(WindowBase* box, const BoxButtonPlace& place, const RcString& label, uint32_t flags) {
    new PushButton(place.x, place.y, place.width, place.height, box, place.id, label, flags, kNoHelpContext);
}
void MakeCheckBox(WindowBase* box, int32_t x, int32_t y, int32_t id, const RcString& label) {
    new CheckBox(CheckBoxSetup{x, y, box, id, false, &label, kNoHelpContext});
}
int32_t CheckBoxState(WindowBase* box, int32_t id) { return box->GetCheckById(id); }

// The width of a fixed sample word sets the smallest button, so that short labels do not make tiny
// ones.
int32_t StandardButtonWidth(const BoxMetrics& metrics) {
    AutoString label(RcString{});
    label->InitCStr(kStandardButtonLabel);
    return TextWidth(label) + metrics.blankWidth + 8;
}

// The task's activity while it waits for a box, so that the end sequence
// sees an open box; restored when the answer came.
class WaitingActivity {
public:
    WaitingActivity() { GetTaskActivity(&kind_, &owner_, &name_); }
    void Set(WindowSerialId box, int nameTextId) {
        SetTaskActivity(kTaskOperation, box, NewStringCopy(GetText(nameTextId)));
    }
    ~WaitingActivity() { SetTaskActivity(TaskKind(kind_), owner_, name_); }

private:
    uint32_t kind_;
    int32_t owner_;
    RcString* name_;
};

void DrawBoxText(WindowBase* box, const RcString& text, int32_t x, int32_t y) {
    box->SetColors(kBoxBackground, kBoxForeground, kPaneWindow);
    box->SelectFont(kFontWindow, kPaneWindow);
    box->DrawTextBlock(x, y, text, -1);
}

// Information for a box with one answer, a question for more.
int32_t MessageIconOf(int32_t buttonCount) { return buttonCount == 1 ? kIconInformation : kIconQuestion; }

// A box writes its last centre through this pointer when it closes, so the shared static is set
// back to the default on each call. It serves both directions, as both start from the same value,
// and being static it outlives the box.
int32_t* CentreOrDefault(int32_t* centre) {
    static int32_t defaultCentre;
    defaultCentre = kBoxDefaultCentre;
    return centre ? centre : &defaultCentre;
}

void AskWithConfirmBox(const RcString& question, const RcString& yes, const RcString& no, int32_t* answer,
                       int32_t* doNotAskAgain, WindowBase* owner, int32_t helpContext) {
    ConfirmBox::Ask(question, yes, no, answer, doNotAskAgain, owner, helpContext);
}

ConfirmFunction g_Confirm = AskWithConfirmBox;

}  // namespace

// The boxes here and InfoWindow create their controls through this table. An exchanged checkBox
// needs a matching checked, since ConfirmBox reads its tick back with it.
BoxControlMakers g_BoxControlMakers = {MakePushButton, MakeCheckBox, CheckBoxState};

void ResetBoxControlMakers() { g_BoxControlMakers = {MakePushButton, MakeCheckBox, CheckBoxState}; }

BoxMetrics CurrentBoxMetrics() {
    BoxMetrics metrics = {};
    metrics.lineHeight = g_FontMetrics.lineHeight;
    metrics.blankWidth = g_FontMetrics.blankWidth;
    metrics.buttonHeight = metrics.lineHeight + 8;
    metrics.standardButtonWidth = StandardButtonWidth(metrics);
    metrics.iconWidth = GetSystemMetrics(SM_CXICON);
    metrics.iconHeight = GetSystemMetrics(SM_CYICON);
    metrics.checkBoxRowHeight = std::max(kCheckBoxSide, metrics.lineHeight + 4);
    metrics.confirmMinWidth = metrics.blankWidth + kCheckBoxSide + g_LabelWidths[kDoNotAskLabelGroup] + 6;
    // With a line height of 15 the check box row is max(13, 19) = 19 and the button 23, so the
    // extra height is 15 + 14 + 19 + 23 + 6 = 77; the half line is rounded down before it is
    // doubled.
    metrics.confirmExtraHeight = metrics.lineHeight + 2 * (metrics.lineHeight / 2) + metrics.checkBoxRowHeight +
                                 metrics.buttonHeight + 6;
    return metrics;
}

// The Ask methods and the constructors both take their metrics from here, so layout and drawing
// agree on whether there is an icon; a width of 0 means none is drawn.
BoxMetrics BoxMetricsWithIcon(int32_t iconId) {
    BoxMetrics metrics = CurrentBoxMetrics();
    if (!WindowBase::CanDrawIconById(iconId)) metrics.iconWidth = metrics.iconHeight = 0;
    return metrics;
}

BoxText MeasureBoxText(const RcString& text) {
    return BoxText{GetTextBlockWidth(text), text.CountLines(), CountEmptyLines(text.CStr(), size_t(text.GetLength()))};
}

BoxPlace DefaultBoxPlace() { return BoxPlace{nullptr, nullptr, nullptr, false, kNoHelpContext}; }

// chosen_ starts as the last button's number, so a three-button box that is deleted without an
// answer reports 3. Once Answer has cleared creatorLock_, chosen_ is no longer used.
MessageBoxWindow::MessageBoxWindow(const RcString& text, const MessageBoxLayout& layout, int32_t x, int32_t y,
                                   const RcString* const* buttonTexts, const BoxPlace& place, int32_t* result,
                                   TaskLock* creatorLock)
    : WindowBase(x, y, layout.width, layout.height, &GetText(kTextBoxTitle), kBoxStyle, kIconDialog,
                 place.helpContext, -1),
      centreX_(place.centreX),
      centreY_(place.centreY),
      result_(result),
      chosen_(layout.count),
      count_(layout.count),
      creatorCloses_(place.creatorCloses),
      creatorLock_(creatorLock) {
    *result_ = 0;
    SetModalOwner(place.owner);
    const int32_t icon = MessageIconOf(count_);
    const BoxMetrics metrics = BoxMetricsWithIcon(icon);
    DrawBoxText(this, text, layout.textX, layout.textY);
    if (metrics.iconWidth > 0)
        DrawIconById(layout.iconX, layout.iconY, metrics.iconWidth, metrics.iconHeight, icon, kPaneWindow);
    const uint32_t flags = creatorCloses_ ? kBoxButtonFlagsCreatorCloses : kBoxButtonFlags;
    for (int32_t i = 0; i < count_; ++i) g_BoxControlMakers.pushButton(this, layout.buttons[i], *buttonTexts[i], flags);
}

int32_t MessageBoxWindow::Ask(const RcString& text, int32_t count, const RcString* const* buttonTexts,
                              int32_t labelWidth, const BoxPlace& place) {
    // The wait below is a task wait: the main task would wait for the input
    // loop it runs itself, and inside a no-switch region the loop never runs.
    VEL_ASSERT(CurrentTask() != MainTask());
    VEL_ASSERT(!InNoSwitch());
    const BoxMetrics metrics = BoxMetricsWithIcon(MessageIconOf(count));
    MessageBoxLayout layout;
    LayOutMessageBox(metrics, MeasureBoxText(text), count, std::max(labelWidth, metrics.standardButtonWidth),
                     &layout);
    int32_t x = kBoxDefaultCentre, y = kBoxDefaultCentre;
    BoxCorner(*CentreOrDefault(place.centreX), *CentreOrDefault(place.centreY), layout.width, layout.height, &x, &y);

    // The box keeps pointers to result and creatorLock on this stack, so Ask must not return
    // before the box has unlocked.
    int32_t result = 0;
    TaskLock creatorLock;
    creatorLock.Init(1);
    WaitingActivity activity;
    auto* box = new MessageBoxWindow(text, layout, x, y, buttonTexts, place, &result, &creatorLock);
    // The serial number is read before FinishConstruction, after which the user may answer and the
    // box may be gone; from then on the pointer must not be used.
    const WindowSerialId id = box->GetId();
    activity.Set(id, kTextMessageBoxActivity);
    box->FinishConstruction();
    creatorLock.Lock();
    if (place.creatorCloses) {
        // In this mode the box stays open after its answer. It may still have been deleted in the
        // meantime, so it is looked up by number and deleted only when found.
        if (WindowBase* stays = LockWindowBySerial(id)) stays->Delete(1);
    }
    return result;
}

void MessageBoxWindow::Answer(int32_t number) {
    if (creatorCloses_) {
        *result_ = number;
        TaskLock* lock = creatorLock_;
        // Cleared before the unlock: a null lock makes OnEvent ignore further presses and keeps
        // the destructor from writing to the creator's stack after Ask has gone on.
        creatorLock_ = nullptr;
        lock->UnlockForOwner();
        SetTaskError(kErrHandled);
        return;
    }
    chosen_ = number;
    Delete(1);
    SetTaskError(kErrCancelled);
}

int MessageBoxWindow::OnEvent(const ControlEvent& event) {
    // Closing counts as the button with id 0. Ids outside 0 to count_ - 1 belong to no button, and
    // a null lock means that the answer has already been given.
    const int32_t id = event.id == kEventCloseRequest ? 0 : event.id;
    if (id < 0 || id >= count_ || !creatorLock_) return 0;
    Answer(ButtonNumberOfId(id, count_));
    return 0;
}

MessageBoxWindow::~MessageBoxWindow() {
    ReleaseModalOwner();
    // The next box of the caller opens where the user left this one.
    if (centreX_) *centreX_ = GetLeft() + clientWidth_ / 2;
    // A top of 100 and a client height of 151 give the centre 175.
    if (centreY_) *centreY_ = GetTop() + clientHeight_ / 2;
    if (creatorLock_) {
        // The result is stored before the unlock, since Ask returns it as soon as it wakes; the
        // centres are written earlier for the same reason. The no-switch region keeps the asker
        // from running before the lock pointer is cleared.
        EnterNoSwitch();
        *result_ = chosen_;
        creatorLock_->UnlockForOwner();
        creatorLock_ = nullptr;
        LeaveNoSwitch();
    }
}

int32_t ShowMessageButtons(const RcString& text, const RcString* const* buttons, int32_t count,
                           const BoxPlace& place) {
    const BoxMetrics metrics = CurrentBoxMetrics();
    int32_t labelWidth = metrics.standardButtonWidth;
    for (int32_t i = 0; i < count; ++i) labelWidth = std::max(labelWidth, TextWidth(*buttons[i]));
    BoxPlace placed = place;
    placed.centreX = CentreOrDefault(place.centreX);
    placed.centreY = CentreOrDefault(place.centreY);
    return MessageBoxWindow::Ask(text, count, buttons, labelWidth, placed);
}

namespace {

// The list holds only pointers to the callers' labels, which is enough because the call returns
// only after the box has been answered or deleted.
int32_t ShowMessage(const RcString& text, std::initializer_list<const RcString*> buttons, const BoxPlace& place) {
    return ShowMessageButtons(text, buttons.begin(), int32_t(buttons.size()), place);
}

}  // namespace

int32_t ShowMessage1(const RcString& text, const RcString& button1, const BoxPlace& place) {
    return ShowMessage(text, {&button1}, place);
}

int32_t ShowMessage2(const RcString& text, const RcString& button1, const RcString& button2, const BoxPlace& place) {
    return ShowMessage(text, {&button1, &button2}, place);
}

int32_t ShowMessage3(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const BoxPlace& place) {
    return ShowMessage(text, {&button1, &button2, &button3}, place);
}

int32_t ShowMessage4(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const RcString& button4, const BoxPlace& place) {
    return ShowMessage(text, {&button1, &button2, &button3, &button4}, place);
}

int32_t ShowMessage5(const RcString& text, const RcString& button1, const RcString& button2, const RcString& button3,
                     const RcString& button4, const RcString& button5, const BoxPlace& place) {
    return ShowMessage(text, {&button1, &button2, &button3, &button4, &button5}, place);
}

ConfirmBox::ConfirmBox(const RcString& question, const ConfirmBoxLayout& layout, const RcString& yes,
                       const RcString& no, int32_t* answer, int32_t* doNotAskAgain, WindowBase* owner,
                       int32_t helpContext, TaskLock* creatorLock)
    : WindowBase(kBoxDefaultCentre, kBoxDefaultCentre, layout.width, layout.height, &GetText(kTextBoxTitle),
                 kBoxStyle, kIconDialog, helpContext, -1),
      answer_(answer),
      doNotAskAgain_(doNotAskAgain),
      creatorLock_(creatorLock) {
    *answer_ = 0;
    SetModalOwner(owner);
    const BoxMetrics metrics = BoxMetricsWithIcon(kIconQuestion);
    DrawBoxText(this, question, layout.textX, layout.textY);
    if (metrics.iconWidth > 0)
        DrawIconById(layout.iconX, layout.iconY, metrics.iconWidth, metrics.iconHeight, kIconQuestion, kPaneWindow);
    g_BoxControlMakers.checkBox(this, layout.checkX, layout.checkY, kCheckBoxId, GetText(kTextDoNotAskAgain));
    g_BoxControlMakers.pushButton(this, layout.yes, yes, kBoxButtonFlags);
    g_BoxControlMakers.pushButton(this, layout.no, no, kBoxButtonFlags);
}

// Hands nothing back itself: the box writes through answer and doNotAskAgain, which must not be
// null and have to stay valid until this returns.
void ConfirmBox::Ask(const RcString& question, const RcString& yes, const RcString& no, int32_t* answer,
                     int32_t* doNotAskAgain, WindowBase* owner, int32_t helpContext) {
    VEL_ASSERT(CurrentTask() != MainTask());
    ConfirmBoxLayout layout;
    LayOutConfirmBox(BoxMetricsWithIcon(kIconQuestion), MeasureBoxText(question), &layout);
    TaskLock creatorLock;
    creatorLock.Init(1);
    WaitingActivity activity;
    auto* box = new ConfirmBox(question, layout, yes, no, answer, doNotAskAgain, owner, helpContext, &creatorLock);
    activity.Set(box->GetId(), kTextConfirmActivity);
    box->FinishConstruction();
    creatorLock.Lock();
}

int ConfirmBox::OnEvent(const ControlEvent& event) {
    const int32_t id = event.id == kEventCloseRequest ? 0 : event.id;
    // Id 1 is the check box, and ticking it must not close the box. Id 2 answers 1; id 0 and a
    // close request answer 0.
    if (id != 0 && id != 2) return 0;
    *answer_ = id == 2 ? 1 : 0;
    Delete(1);
    SetTaskError(kErrCancelled);
    return 0;
}

// The tick is read here, in one place for every way of closing and before the base destructor
// runs. It is written before the unlock, as the asker reads it next.
ConfirmBox::~ConfirmBox() {
    *doNotAskAgain_ = g_BoxControlMakers.checked(this, kCheckBoxId);
    ReleaseModalOwner();
    EnterNoSwitch();
    creatorLock_->UnlockForOwner();
    LeaveNoSwitch();
}

int32_t ConfirmUnlessSuppressed(const RcString& question, const RcString& yes, const RcString& no,
                                const SuppressBit& bit, WindowBase* owner, int32_t helpContext) {
    // A reference into the settings table, so setting the bit below changes the stored setting
    // directly; the cast only makes the value unsigned for the mask.
    uint32_t& word = reinterpret_cast<uint32_t&>(g_NumericSettings[bit.word]);
    if (word & bit.mask) return 1;
    int32_t answer = 0, doNotAskAgain = 0;
    g_Confirm(question, yes, no, &answer, &doNotAskAgain, owner, helpContext);
    // Only a yes is remembered, because a suppressed question answers 1 without a box; a ticked no
    // is asked again next time. With mask 4, a word of 1 becomes 5.
    if (doNotAskAgain && answer == 1) {
        word |= bit.mask;
        g_ConfigModified = 1;
    }
    return answer;
}

void SetConfirmFunctionForTesting(ConfirmFunction confirm) { g_Confirm = confirm ? confirm : AskWithConfirmBox; }
