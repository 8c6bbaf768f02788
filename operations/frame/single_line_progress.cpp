/*
 * Draws the progress window of a one-item-at-a-time run and carries the calls of the walk to it.
 * The report keeps just the window's serial id: each call looks the window up, works on it under
 * its lock and lets the lock go. Button events change the gate's state, which the walk sees at its
 * next continue check. WindowGatePort joins the two sides there, letting the lock go while the run
 * is paused so that the window can take events.
 */
#include "operations/frame/single_line_progress.h"

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "operations/frame/progress_figures.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_list.h"

namespace {

constexpr int32_t kTextCancel = 2;
constexpr int32_t kTextYes = 3;
constexpr int32_t kTextNo = 4;
constexpr int32_t kTextCountOf = 242;
constexpr int32_t kTextShortTitlePercent = 244;
constexpr int32_t kTextColon = 8;
constexpr int32_t kProgressHelpContext = -1;

constexpr int32_t kMargin = 6;
constexpr int32_t kWidthChars = 56;
constexpr int32_t kItemLines = 2;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr uint32_t kProgressStyle = kStyleHelpItem;
constexpr int32_t kStopAnswer = 1;

constexpr int32_t kCancelButtons[] = {kTextYes, kTextNo};

// A new reference to a text, for an AutoString that owns it.
RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

int32_t LineHeight() { return g_FontMetrics.lineHeight; }
int32_t WindowWidth() { return kWidthChars * g_FontMetrics.widestLowerChar; }
// Starts at 2, so the first two lines must be given; the constructor dereferences them unchecked.
// Counting stops at the first null or empty line, so an empty third line also hides a filled
// fourth.
int32_t CountLines(const ProgressLines& lines) {
    int32_t count = 2;
    while (count < 4 && lines.lines[count] && !lines.lines[count]->IsEmpty()) ++count;
    return count;
}
// The extra line is the gap between the heading lines and the item. With 2 heading lines and a
// line height of 16 the buttons start at 6 + (2 + 1 + 2) * 16 + 6 = 92.
int32_t ButtonTopFor(int32_t lineCount) { return kMargin + (lineCount + 1 + kItemLines) * LineHeight() + kMargin; }
int32_t WindowHeightFor(int32_t lineCount) {
    return ButtonTopFor(lineCount) + CurrentBoxMetrics().buttonHeight + kMargin;
}

// Both settings decide together: a run that starts by itself may start out
// of the way.
uint32_t ProgressStyle() {
    return QuickStartOperations && MinimizeProgressWindows ? kProgressStyle | kStyleCreatedMinimized
                                                           : kProgressStyle;
}

// What the pause and cancel rules do to the window, which the caller holds
// locked. A wait lets the lock go and finds the window again by its id; a
// window that went meanwhile counts as cancelled.
class WindowGatePort final : public ProgressWindowPort {
public:
    // The id is taken while the window is known to be there; after a wait the pointer may be stale
    // and is compared, not followed, until the id has found it again.
    WindowGatePort(OperationProgressDialog* window, OperationProgressReport* report)
        : window_(window), id_(window->GetId()), report_(report) {}
    bool IsMinimized() override { return window_ && window_->GetShowState() == kShowMinimized; }
    void Minimize() override {
        if (window_) window_->Minimize(0);
    }
    void Restore() override {
        if (window_) window_->Restore();
    }
    void LetOthersRun() override {
        if (!window_) return;
        // The lock has to go before the yield, or a task that needs the window could not get it.
        // On return the window is locked again by id, so the caller still holds it unless it has
        // gone.
        window_->Lock().Unlock();
        YieldWaiting();
        if (LockWindowBySerial(id_) != window_) {
            window_ = nullptr;
            gone_ = true;
        }
    }
    int32_t AskCancel() override {
        // With no window or no report there is nobody to ask, so the answer is stop.
        if (!window_ || !report_) return kStopAnswer;
        AutoString text(CopyOf(GetText(window_->CancelQuestion())));
        const int32_t answer =
            report_->AskLockedQuestion(text, window_->CancelQuestion(), kCancelButtons, 2, kProgressHelpContext);
        // The lock was held through the question, so a plain lookup is enough to learn whether the
        // window is still there. If it went, its answer no longer counts.
        if (FindWindowBySerial(id_) != window_) {
            window_ = nullptr;
            gone_ = true;
        }
        return gone_ ? kStopAnswer : answer;
    }
    // Without a window the pause label is given, which the gate does not read as a continue label.
    int32_t MainButtonLabel() override { return window_ ? window_->MainButtonLabel() : kTextPauseLabel; }
    void SetMainButtonLabel(int32_t textId) override {
        if (window_) window_->SetMainButtonLabel(textId);
    }
    // The window the check returns with, still locked; null when it went.
    OperationProgressDialog* Window() const { return window_; }
    bool Gone() const { return gone_; }

private:
    OperationProgressDialog* window_;
    WindowSerialId id_;
    OperationProgressReport* report_;
    bool gone_ = false;
};

}  // namespace

OperationProgressDialog::OperationProgressDialog(const ProgressTexts& texts, const ProgressLines& lines,
                                                 ProgressGate* gate, WindowBase* owner, const RcString& title,
                                                 int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, WindowWidth(), WindowHeightFor(CountLines(lines)), &title,
                 ProgressStyle(), iconId, kProgressHelpContext, -1),
      texts_(texts),
      gate_(gate),
      mainLabel_(gate->InitialLabel(texts.startLabel)),
      lineCount_(CountLines(lines)) {
    // These references are given back by Release in the destructor, as is the modal owner set
    // below.
    savedTitle_.InitCopy(title);
    currentPath_.InitCopy(SharedEmptyText());
    SetModalOwner(owner);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    for (int32_t i = 0; i < lineCount_; ++i) {
        // The second line is the operand's path.
        AutoString line(i == 1 ? ShortenPathText(*lines.lines[i], PathWidth()) : CopyOf(*lines.lines[i]));
        DrawText(kMargin, kMargin + i * LineHeight(), line, -1, kPaneWindow);
    }
    const BoxMetrics metrics = CurrentBoxMetrics();
    const int32_t top = ButtonTopFor(lineCount_);
    new PushButton(kMargin, top, metrics.standardButtonWidth, metrics.buttonHeight, this, kProgressMainButton,
                   GetText(mainLabel_), kButtonTakesFocus, kNoHelpContext);
    // Placed from the right edge: with a client width of 400 and a button width of 80 it starts at
    // 400 - 6 - 80 = 314, which leaves the margin of 6 free.
    new PushButton(GetClientWidth() - kMargin - metrics.standardButtonWidth, top, metrics.standardButtonWidth,
                   metrics.buttonHeight, this, kProgressCancelButton, GetText(kTextCancel), kButtonTakesFocus,
                   kNoHelpContext);
    SetDefaultButton(kProgressMainButton);
    FocusControlById(kProgressMainButton);
    FinishConstruction();
}

OperationProgressDialog::~OperationProgressDialog() {
    ReleaseModalOwner();
    currentPath_.Release();
    savedTitle_.Release();
}

// Changes just the gate's state and the button label. A close request does not close the window
// here; it counts as Cancel, and the run stops when the worker next checks.
int OperationProgressDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kProgressCancelButton || event.id == kEventCloseRequest) {
        gate_->RequestCancel();
    } else if (event.id == kProgressMainButton) {
        // The port needs no report here, because PressMainButton just sets the label and does not
        // ask the cancel question.
        WindowGatePort port(this, nullptr);
        gate_->PressMainButton(port);
    }
    return 0;
}

// Skips the heading lines and one blank line: with 2 lines of height 16 the item starts at 6 + 3 *
// 16 = 54, its path at 70.
int32_t OperationProgressDialog::ItemTop() const { return kMargin + (lineCount_ + 1) * LineHeight(); }

int32_t OperationProgressDialog::PathWidth() const { return GetClientWidth() - 2 * kMargin; }

void OperationProgressDialog::SetMainButtonLabel(int32_t textId) {
    // The gate tells a paused window by this id, not by the drawn text, so the id and the button's
    // label must change together.
    mainLabel_ = textId;
    SetControlLabelById(kProgressMainButton, GetText(textId), 1);
}

// Redraws the two item lines and the titles. Finished counts the items already done, so with 4 of
// 10 finished the line names item 5 while the percentage is worked out from 4 and 10.
void OperationProgressDialog::ShowItem(const RcString& fullPath, int32_t finished, int32_t total) {
    currentPath_.Assign(fullPath);
    // Both lines are wiped first, so a shorter text leaves no rest of a longer one. The area ends
    // above the button row.
    ClearArea(0, ItemTop(), GetClientWidth(), ButtonTopFor(lineCount_) - 1, kPaneWindow);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    // Widened before adding 1, so the largest 32-bit count does not overflow.
    AutoString count(ConcatStr(GetText(texts_.itemLead), AutoString(DecimalText(int64_t(finished) + 1))));
    AppendStr(count.Get(), GetText(kTextCountOf));
    AppendDecimal(count.Get(), total);
    AppendStr(count.Get(), GetText(kTextColon));
    DrawText(kMargin, ItemTop(), count, -1, kPaneWindow);
    DrawText(kMargin, ItemTop() + LineHeight(), AutoString(ShortenPathText(fullPath, PathWidth())), -1,
             kPaneWindow);
    // Built anew from the saved title each time; starting from the current short title would pile
    // up percentages.
    AutoString shortTitle(DecimalText(CountPercentage(finished, total)));
    AppendStr(shortTitle.Get(), GetText(kTextShortTitlePercent));
    AppendStr(shortTitle.Get(), savedTitle_);
    SetTitle(savedTitle_, shortTitle);
}

// The report.

OperationProgressReport::OperationProgressReport()
    : ItemWalkReport(QuickStartOperations != 0), gate_(QuickStartOperations != 0) {}

WindowSerialId OperationProgressReport::Open(const ProgressTexts& texts, const ProgressLines& lines,
                                             WindowBase* owner, const RcString& title, int32_t iconId) {
    // The window gets a pointer to this report's gate, so the report must stay alive as long as
    // the window does. Later calls go by the id, since the window can go between them.
    auto* window = new OperationProgressDialog(texts, lines, &gate_, owner, title, iconId);
    window_ = window->GetId();
    return window_;
}

// Null when the window has gone. The cast holds because window_ is set only by Open, from the id
// of an OperationProgressDialog. A caller that gets a window must unlock it.
OperationProgressDialog* OperationProgressReport::Locked() {
    return static_cast<OperationProgressDialog*>(LockWindowBySerial(window_));
}

void OperationProgressReport::Unlock(OperationProgressDialog* window) {
    // Looked up again first: if the window went during the call, the old pointer is just compared
    // and its lock is left alone.
    if (FindWindowBySerial(window_) == window) window->Lock().Unlock();
}

int OperationProgressReport::CheckContinue() {
    OperationProgressDialog* window = Locked();
    if (!window) return 0;
    WindowGatePort port(window, this);
    const int result = gate_.CheckContinue(port);
    // The port's window is unlocked, not the local pointer: a wait may have lost the window, and
    // then no lock is left to give back.
    if (port.Window()) port.Window()->Lock().Unlock();
    // The gate may still say go on for a window that went, so the loss overrides its result.
    return port.Gone() ? 0 : result;
}

void OperationProgressReport::ShowItem(const RcString& fullPath, int32_t finished, int32_t total) {
    if (OperationProgressDialog* window = Locked()) {
        window->ShowItem(fullPath, finished, total);
        Unlock(window);
    }
}

int32_t OperationProgressReport::PathWidth() {
    OperationProgressDialog* window = Locked();
    // A width of 0 tells the caller that there is no window to fit a path into.
    if (!window) return 0;
    const int32_t width = window->PathWidth();
    Unlock(window);
    return width;
}

void OperationProgressReport::OnWalkStarted() {
    if (!MinimizeProgressWindows) return;
    if (OperationProgressDialog* window = Locked()) {
        window->Minimize(0);
        Unlock(window);
    }
}

// Set only while AskLockedQuestion runs; null at other times, and also when the window has gone.
WindowBase* OperationProgressReport::QuestionOwner() { return owner_; }

int32_t OperationProgressReport::AskLockedQuestion(const RcString& text, int32_t textId,
                                                   const int32_t* buttonTextIds, int32_t buttonCount,
                                                   int32_t helpContext) {
    // Finds the window without locking it, since the caller may hold the lock already. The owner
    // is set just around the base class's question, which can get it through QuestionOwner.
    OperationProgressDialog* window = static_cast<OperationProgressDialog*>(FindWindowBySerial(window_));
    owner_ = window;
    const int32_t answer = ItemWalkReport::AskQuestion(text, textId, buttonTextIds, buttonCount, helpContext);
    owner_ = nullptr;
    return answer;
}

int32_t OperationProgressReport::AskQuestion(const RcString& text, int32_t textId, const int32_t* buttonTextIds,
                                             int32_t buttonCount, int32_t helpContext) {
    OperationProgressDialog* window = Locked();
    // Asked even when the window has gone, then without an owner. Otherwise the lock is held until
    // the answer is there.
    const int32_t answer = AskLockedQuestion(text, textId, buttonTextIds, buttonCount, helpContext);
    if (window) Unlock(window);
    return answer;
}
