/*
 * Shows the progress and results of a compare in a window and lets the walk pause, go on or stop
 * through its buttons. The walk's calls arrive at CompareWindowReport, which holds the window only
 * by serial id: a call locks it afresh, draws or asks, and unlocks it, or returns early when the
 * window has gone. Button clicks change an AutomaticContinueState, and the walk learns of them
 * when CheckContinue runs that state's check. Waiting and opening viewers let the lock go, so the
 * window can be destroyed meanwhile and must be looked up by its id again before it is touched.
 */
#include "operations/compare/compare_window.h"

#include <algorithm>
#include <cstring>

#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextRetry = 5;
constexpr int kTextStopComparing = 440;
constexpr int kTextFullStop = 95;
constexpr int kTextShortTitlePercent = 244;
constexpr int kTextComparing = 423;
constexpr int kTextWith = 424;
constexpr int kTextReadErrorLead = 441;
constexpr int kTextReadErrorOr = 442;
constexpr int kTextStopAfterReadError = 443;
constexpr int kTextNoMemory = 444;
constexpr int kTextShowInViewers = 445;
constexpr int kTextCloseResult = 446;

constexpr int32_t kMargin = 6;
constexpr int32_t kWidthChars = 64;
constexpr int32_t kHeaderLines = 4;
// Rows of the result area. ShowResult puts the heading in row 0, the paths in row 1, the entry
// details from row 2 and the verdict in row 8, so the details have six rows before they meet the
// verdict.
constexpr int32_t kResultLines = 9;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr uint32_t kCompareStyle = kStyleHelpItem;
constexpr int32_t kRecordedCalls = 8;

// A new reference to a text, for an AutoString that owns it.
RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

int32_t LineHeight() { return g_FontMetrics.lineHeight; }
int32_t WindowWidth() { return kWidthChars * g_FontMetrics.widestLowerChar; }
// The extra line leaves a blank row between the header and the results. With a line height of 16
// the results start at 6 + 5 * 16 = 86 and the buttons at 86 + 9 * 16 + 6 = 236.
int32_t ResultTop() { return kMargin + (kHeaderLines + 1) * LineHeight(); }
int32_t ButtonTop() { return ResultTop() + kResultLines * LineHeight() + kMargin; }
int32_t WindowHeight() { return ButtonTop() + CurrentBoxMetrics().buttonHeight + kMargin; }

// The whole && expression is the condition of the ?:, so the window starts minimised only when
// both settings are on.
uint32_t CompareWindowStyle() {
    return QuickStartOperations && MinimizeProgressWindows ? kCompareStyle | kStyleCreatedMinimized : kCompareStyle;
}

// A ring of the latest calls: the ninth call overwrites slot 0.
ShowFileAtCall g_Recorded[kRecordedCalls];
// Counts the calls since the last clear, not the slots in use, so it goes on past kRecordedCalls.
int32_t g_RecordedCount = 0;

// Stands in for the real viewer call: it notes the arguments, opens nothing and returns -1. A path
// longer than the slot is cut to leave room for the terminator, which memcpy does not add.
int32_t RecordShowFileAt(const RcString& path, int32_t viewerId, int64_t offset, int half) {
    ShowFileAtCall& call = g_Recorded[g_RecordedCount % kRecordedCalls];
    const size_t length = std::min(static_cast<size_t>(path.length), sizeof call.path - 1);
    std::memcpy(call.path, path.text, length);
    call.path[length] = 0;
    call.viewerId = viewerId;
    call.offset = offset;
    call.half = half;
    ++g_RecordedCount;
    return -1;
}

// Sends a viewer the window opened its close request, unless a dialog of
// its own is open.
void CloseViewerTask(void* argument) {
    // The pointer carries the serial id itself, cast the same way in the window's destructor; it
    // is never dereferenced.
    const WindowSerialId id = static_cast<WindowSerialId>(reinterpret_cast<intptr_t>(argument));
    WindowBase* viewer = LockWindowBySerial(id);
    // The viewer may have been closed before this task ran; then there is nothing to close or
    // unlock.
    if (!viewer) return;
    if (!viewer->GetModalChild()) {
        const ControlEvent close = {0, 0, kEventCloseRequest, 0};
        viewer->OnEvent(close);
    }
    // Handling the close request may destroy the viewer, so the old pointer is used again only if
    // the id still leads to it.
    if (FindWindowBySerial(id) == viewer) viewer->Lock().Unlock();
    SetTaskError(kErrNone);
}

// The show button's calls: the window's lock is let go while the viewers
// open and taken again through its serial id.
class WindowViewerHost final : public CompareViewerHost {
public:
    // The id is read while the window is certain to exist; after UnlockWindow the window can no
    // longer be asked for it.
    WindowViewerHost(CompareWindow* window, CompareViewerIds* slot)
        : window_(window), id_(window->GetId()), slot_(slot) {}
    int32_t ShowFileAt(const char* path, int32_t viewerId, int64_t offset, int half) override {
        RcString text;
        text.InitCStr(path);
        // Goes through the replaceable entry, so whatever function is installed there gets the
        // call.
        const int32_t id = g_CompareViewerEntries.showFileAt(text, viewerId, offset, half);
        text.Release();
        return id;
    }
    void ClearTaskError() override { TakeTaskError(1); }
    void UnlockWindow() override { window_->Lock().Unlock(); }
    CompareViewerIds* RelockWindow() override;

private:
    CompareWindow* window_;
    WindowSerialId id_;
    // Points into the window, so it is valid only while the window exists; RelockWindow checks
    // that before handing it out.
    CompareViewerIds* slot_;
};

}  // namespace

// Starts with the recorder, so calls are only noted until another function is installed.
CompareViewerEntries g_CompareViewerEntries = {RecordShowFileAt};

void ResetCompareViewerEntries() { g_CompareViewerEntries.showFileAt = RecordShowFileAt; }
int32_t RecordedShowFileAtCount() { return g_RecordedCount; }
// Takes the number of the call, not of the slot: call 9 is found in slot 1. Only the last
// kRecordedCalls calls can still be read.
const ShowFileAtCall& RecordedShowFileAt(int32_t index) { return g_Recorded[index % kRecordedCalls]; }
void ClearRecordedShowFileAt() { g_RecordedCount = 0; }

// Draws the fixed header, then adds the three buttons. Colours and font are set before the header
// because the drawing uses them.
CompareWindow::CompareWindow(const RcString& label1, const RcString& path1, const RcString& label2,
                             const RcString& path2, AutomaticContinueState* state, WindowBase* owner,
                             const RcString& title, int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, WindowWidth(), WindowHeight(), &title, CompareWindowStyle(),
                 iconId, kCompareHelpContext, -1),
      state_(state),
      shownOffset_(-1),
      viewers_{kNoViewer, kNoViewer},
      resultTop_(ResultTop()) {
    title_.InitCopy(title);
    // Both paths must be initialised strings from the start, as OfferViewers assigns to them and
    // the destructor releases them even if nothing was ever offered.
    shownPaths_[0].InitCStr("");
    shownPaths_[1].InitCStr("");
    SetModalOwner(owner);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    const int32_t pathWidth = GetClientWidth() - 2 * kMargin - 4;
    const RcString* lines[kHeaderLines] = {&label1, &path1, &label2, &path2};
    for (int32_t i = 0; i < kHeaderLines; ++i) {
        // Odd entries are paths and are shortened to fit; even ones are labels and are drawn
        // whole. Either way the AutoString gets a reference of its own to release.
        AutoString line(i % 2 ? ShortenPathText(*lines[i], pathWidth) : CopyOf(*lines[i]));
        DrawText(kMargin, kMargin + i * LineHeight(), line, -1, kPaneWindow);
    }
    const BoxMetrics metrics = CurrentBoxMetrics();
    const int32_t width = GetClientWidth();
    // The label comes from the state, so the button agrees with what a click will do. No pointer
    // to the button is kept; later code reaches it by its control id.
    new PushButton(kMargin, ButtonTop(), metrics.standardButtonWidth, metrics.buttonHeight, this,
                   kCompareContinueButton, GetText(state_->GetButtonLabel()), kButtonTakesFocus, kNoHelpContext);
    new PushButton(2 * kMargin + metrics.standardButtonWidth, ButtonTop(), metrics.standardButtonWidth,
                   metrics.buttonHeight, this, kCompareShowButton, GetText(kTextShowInViewers), kButtonTakesFocus,
                   kNoHelpContext);
    // Puts the button in the same state as WithdrawViewers does, since there is no pair to show
    // yet.
    SetControlLabelById(kCompareShowButton, GetText(kTextShowInViewers), 0);
    new PushButton(width - kMargin - metrics.standardButtonWidth, ButtonTop(), metrics.standardButtonWidth,
                   metrics.buttonHeight, this, kCompareCancelButton, GetText(kTextCancel), kButtonTakesFocus,
                   kNoHelpContext);
    SetDefaultButton(kCompareContinueButton);
    FocusControlById(kCompareContinueButton);
    FinishConstruction();
}

// Viewers opened from here are closed by separate tasks that get only the serial id, so they need
// nothing from this window, which is gone by the time they finish.
CompareWindow::~CompareWindow() {
    for (int32_t id : {viewers_.first, viewers_.second}) {
        if (id != kNoViewer) CreateTask(CloseViewerTask, reinterpret_cast<void*>(static_cast<intptr_t>(id)),
                                        kTaskOrdinary);
    }
    ReleaseModalOwner();
    shownPaths_[0].Release();
    shownPaths_[1].Release();
    title_.Release();
}

// Cancel and a close request only tell the state; the window is not destroyed here, and the walk
// finds out at its next check. For the continue button the state must change first, because the
// new label is read from it.
int CompareWindow::OnEvent(const ControlEvent& event) {
    if (event.id == kCompareCancelButton || event.id == kEventCloseRequest) {
        state_->OnCancel();
    } else if (event.id == kCompareContinueButton) {
        state_->OnContinueButton();
        SetContinueLabel(state_->GetButtonLabel());
    } else if (event.id == kCompareShowButton) {
        ShowInViewers();
    }
    return 0;
}

// The pointer is only compared, not used, until it proves to be the same window. Null tells the
// caller that the window has gone and that the slot must not be written.
CompareViewerIds* WindowViewerHost::RelockWindow() {
    auto* window = static_cast<CompareWindow*>(LockWindowBySerial(id_));
    return window == window_ ? slot_ : nullptr;
}

void CompareWindow::ShowInViewers() {
    // Copies: the window may go while the viewers open.
    AutoString first(CopyOf(shownPaths_[0]));
    AutoString second(CopyOf(shownPaths_[1]));
    WindowViewerHost host(this, &viewers_);
    ShowDifferenceInViewers(host, first.Get().CStr(), second.Get().CStr(), shownOffset_, viewers_);
    // No member may be used from here on, as the window may have gone during the call above; only
    // the local copies are left to release.
    SetTaskError(kErrCancelled);
}

// Clears from the first result row down to just above the buttons, so header and buttons stay. The
// colours are set again for the drawing that follows.
void CompareWindow::ClearResultArea() {
    ClearArea(0, resultTop_, GetClientWidth(), ButtonTop() - 1, kPaneWindow);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
}

// Uses the first four rows of the result area, each y += moving down one line: with a line height
// of 16 and a top of 86, the rows are at 86, 102, 118 and 134.
void CompareWindow::ShowPair(const RcString& firstPath, const RcString& secondPath) {
    ClearResultArea();
    const int32_t width = GetClientWidth() - 2 * kMargin;
    int32_t y = resultTop_;
    DrawText(kMargin, y, GetText(kTextComparing), -1, kPaneWindow);
    DrawText(kMargin, y += LineHeight(), AutoString(ShortenPathText(firstPath, width)), -1, kPaneWindow);
    DrawText(kMargin, y += LineHeight(), GetText(kTextWith), -1, kPaneWindow);
    DrawText(kMargin, y += LineHeight(), AutoString(ShortenPathText(secondPath, width)), -1, kPaneWindow);
}

void CompareWindow::ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry* first,
                               const DirEntry* second, CompareResult result) {
    ClearResultArea();
    DrawText(kMargin, resultTop_, GetText(CompareResultHeadingText(result.kind)), -1, kPaneWindow);
    // Two equal columns with a margin at each edge and one between. A client width of 500 gives
    // (500 - 18) / 2 = 241, so the second column starts at 6 + 241 + 6 = 253 and ends at 494.
    const int32_t columnWidth = (GetClientWidth() - 3 * kMargin) / 2;
    const RcString* paths[2] = {&firstPath, &secondPath};
    const DirEntry* entries[2] = {first, second};
    for (int side = 0; side < 2; ++side) {
        // An unpaired entry has an empty path on its missing side, and that column stays blank.
        if (paths[side]->length == 0) continue;
        const int32_t x = kMargin + side * (columnWidth + kMargin);
        DrawText(x, resultTop_ + LineHeight(), AutoString(ShortenPathText(*paths[side], columnWidth)), -1,
                 kPaneWindow);
        if (entries[side]) DrawTextBlock(x, resultTop_ + 2 * LineHeight(), AutoString(entries[side]->FormatInfoLine(1)), -1);
    }
    AutoString line(CopyOf(GetText(CompareResultLineText(result.kind))));
    if (result.kind == CompareKind::kContentsDiffer) {
        // A 64-bit signed number takes at most 20 characters in decimal, sign included, and the
        // terminator makes 21.
        char digits[21];
        FormatCompareOffset(result.offset, digits);
        RcString number;
        number.InitCStr(digits);
        AppendStr(line.Get(), number);
        number.Release();
    }
    DrawText(kMargin, resultTop_ + (kResultLines - 1) * LineHeight(), line, -1, kPaneWindow);
}

// Builds the short title as number, percent text, then full title, and passes the unchanged full
// title beside it. title_ itself is never extended, so percentages do not pile up from call to
// call.
void CompareWindow::ShowPercent(int32_t percent) {
    AutoString shortTitle(DecimalText(percent));
    AppendStr(shortTitle.Get(), GetText(kTextShortTitlePercent));
    AppendStr(shortTitle.Get(), title_);
    SetTitle(title_, shortTitle);
}

// Stores the text id in the state as well as on the button, because the constructor and OnEvent
// take the label from the state.
void CompareWindow::SetContinueLabel(int textId) {
    state_->SetButtonLabel(textId);
    SetControlLabelById(kCompareContinueButton, GetText(textId), 1);
}

// Keeps its own paths and offset for a later click, replacing those of the previous pair. They are
// stored before the button is turned on, so a click finds them complete.
void CompareWindow::OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset) {
    shownPaths_[0].Assign(firstPath);
    shownPaths_[1].Assign(secondPath);
    shownOffset_ = offset;
    SetControlLabelById(kCompareShowButton, GetText(kTextShowInViewers), 1);
}

// Only the button changes; the stored paths and offset stay until the next offer.
void CompareWindow::WithdrawViewers() { SetControlLabelById(kCompareShowButton, GetText(kTextShowInViewers), 0); }

// The report.

namespace {

// Waits for the user's button with the window's lock let go; a minimised
// window is restored meanwhile.
class WindowWaiter final : public ContinueWaiter {
public:
    WindowWaiter(CompareWindow* window, AutomaticContinueState* state) : window_(window), id_(window->GetId()),
                                                                         state_(state) {}
    // The lock must be let go before yielding, or the window could not take the click that ends
    // the wait. If the window is not there afterwards, the state is told of a cancel so that the
    // wait does not go on without it.
    void WaitWhileWaiting() override {
        if (window_->GetShowState() == kShowMinimized) {
            window_->Restore();
            restored = true;
        }
        window_->Lock().Unlock();
        YieldWaiting();
        if (LockWindowBySerial(id_) != window_) {
            gone = true;
            state_->OnCancel();
        }
    }
    bool AskStop() override {
        // With no window left to ask from, the answer is to stop.
        if (gone) return true;
        const BoxPlace place = {window_, nullptr, nullptr, true, window_->GetHelpContext()};
        const int32_t answer = ShowMessage2(GetText(kTextStopComparing), GetText(kTextYes), GetText(kTextNo), place);
        // The window may go while the box is open, and that counts as a stop whatever the answer
        // was.
        if (FindWindowBySerial(id_) != window_) gone = true;
        return gone || answer == 1;
    }
    // Once set, the caller must neither touch nor unlock the window.
    bool gone = false;
    // Tells the caller that the window was minimised before the wait and should be minimised
    // again.
    bool restored = false;

private:
    CompareWindow* window_;
    WindowSerialId id_;
    AutomaticContinueState* state_;
};

}  // namespace

// Gives null when the window has gone. A caller that gets a window must unlock it before it
// returns, unless the window went in the meantime.
CompareWindow* CompareWindowReport::Locked() { return static_cast<CompareWindow*>(LockWindowBySerial(window_)); }

void CompareWindowReport::Unlock(CompareWindow* window) { window->Lock().Unlock(); }

int CompareWindowReport::CheckContinue(bool wait) {
    // Once the user chose to stop, the walk's later checks on its way out
    // stop without asking again.
    if (stopped_) return kProgressCancelRequested;
    CompareWindow* window = Locked();
    if (!window) return kProgressCancelRequested;
    WindowWaiter waiter(window, &state_);
    // The state decides whether to wait or ask, and calls back into the waiter for both, so the
    // lock may have been dropped and taken again when this returns.
    const int32_t result = state_.Check(wait, waiter);
    if (!waiter.gone) {
        if (waiter.restored) window->Minimize(0);
        Unlock(window);
    }
    // Remembers the stop for good: a vanished window counts the same as the user's cancel, and
    // later calls return at the top.
    stopped_ = waiter.gone || result == kProgressCancelRequested;
    return stopped_ ? kProgressCancelRequested : result;
}

void CompareWindowReport::ShowPair(const RcString& firstPath, const RcString& secondPath) {
    if (CompareWindow* window = Locked()) {
        window->ShowPair(firstPath, secondPath);
        Unlock(window);
    }
}

void CompareWindowReport::ShowPercent(int32_t percent) {
    if (CompareWindow* window = Locked()) {
        window->ShowPercent(percent);
        Unlock(window);
    }
}

void CompareWindowReport::ShowResult(const RcString& firstPath, const RcString& secondPath, const DirEntry* first,
                                     const DirEntry* second, CompareResult result, Stop stop) {
    CompareWindow* window = Locked();
    if (!window) return;
    if (stop != Stop::kGoesOn) {
        if (window->GetShowState() == kShowMinimized) window->Restore();
        // The result of two files is the end: the button closes it.
        if (stop == Stop::kStopsToClose) window->SetTitle(window->GetTitle(), window->GetTitle());
        // Set after the title but before the result is drawn; SetContinueLabel also records the
        // label in the state, so the next wait starts with it.
        window->SetContinueLabel(stop == Stop::kStopsToClose ? kTextCloseResult : kTextContinueLabel);
    }
    window->ShowResult(firstPath, secondPath, first, second, result);
    Unlock(window);
}

void CompareWindowReport::OfferViewers(const RcString& firstPath, const RcString& secondPath, int64_t offset) {
    if (CompareWindow* window = Locked()) {
        window->OfferViewers(firstPath, secondPath, offset);
        Unlock(window);
    }
}

void CompareWindowReport::WithdrawViewers() {
    if (CompareWindow* window = Locked()) {
        window->WithdrawViewers();
        Unlock(window);
    }
}

// Builds lead text, first path, joining text, second path and closing text into one message and
// returns the number of the button chosen. A missing window gives 2, the second button: no retry,
// and no stop from this question, but the next CheckContinue then finds the window gone and stops
// the walk.
int32_t CompareWindowReport::AskAboutPaths(int leadText, const RcString& firstPath, const RcString& secondPath,
                                           int closingText, int button1Text, int button2Text) {
    CompareWindow* window = Locked();
    if (!window) return 2;
    const int32_t width = window->GetClientWidth();
    AutoString text(CopyOf(GetText(leadText)));
    AppendStr(text.Get(), AutoString(ShortenPathText(firstPath, width)));
    AppendStr(text.Get(), GetText(kTextReadErrorOr));
    AppendStr(text.Get(), AutoString(ShortenPathText(secondPath, width)));
    AppendStr(text.Get(), GetText(closingText));
    const BoxPlace place = {window, nullptr, nullptr, true, window->GetHelpContext()};
    const int32_t answer = ShowMessage2(text, GetText(button1Text), GetText(button2Text), place);
    // The box may outlast the window; unlocking through the old pointer is allowed only while the
    // id still finds it.
    if (FindWindowBySerial(window_) == window) Unlock(window);
    return answer;
}

bool CompareWindowReport::AskRetryAfterReadError(const RcString& firstPath, const RcString& secondPath) {
    return AskAboutPaths(kTextReadErrorLead, firstPath, secondPath, kTextFullStop, kTextRetry, kTextCancel) == 1;
}

bool CompareWindowReport::AskStopAfterReadError(const RcString& firstPath, const RcString& secondPath) {
    // Only the second button lets the walk go on; any other answer stops it. The retry question is
    // the other way round, where only the first button retries.
    return AskAboutPaths(kTextReadErrorLead, firstPath, secondPath, kTextStopAfterReadError, kTextYes, kTextNo) != 2;
}

void CompareWindowReport::ShowEnd(int textId, const RcString* path, int trailingTextId) {
    CompareWindow* window = Locked();
    if (!window) return;
    if (window->GetShowState() == kShowMinimized) window->Restore();
    // The full title for both forms removes the percentage that ShowPercent put in the short one.
    window->SetTitle(window->GetTitle(), window->GetTitle());
    AutoString text(CopyOf(GetText(textId)));
    // Without a path the message is the text alone, and trailingTextId is not used.
    if (path) {
        AppendStr(text.Get(), AutoString(ShortenPathText(*path, window->GetClientWidth())));
        AppendStr(text.Get(), GetText(trailingTextId));
    }
    const BoxPlace place = {window, nullptr, nullptr, true, window->GetHelpContext()};
    ShowMessage1(text, GetText(kTextOk), place);
    if (FindWindowBySerial(window_) == window) Unlock(window);
}

// Needs the window as the place for its box, so nothing is shown if the window has gone.
void CompareWindowReport::ShowOutOfMemory() {
    CompareWindow* window = Locked();
    if (!window) return;
    const BoxPlace place = {window, nullptr, nullptr, true, window->GetHelpContext()};
    ShowMessage1(GetText(kTextNoMemory), GetText(kTextOk), place);
    if (FindWindowBySerial(window_) == window) Unlock(window);
}
