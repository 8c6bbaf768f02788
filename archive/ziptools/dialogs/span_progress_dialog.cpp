/*
 * Shows how far a span or join has come and lets its user pause or stop it. The window's events do
 * no work themselves: they change two bits in flags_, and the task that copies calls
 * CheckSpanDisk, which paints the new percentage, asks about a cancel and waits out a pause. Its
 * result tells the run to go on or to stop. CheckSpanDisk holds the window's lock while it reads
 * the flags and gives it up while it waits. Without QuickStartOperations the window opens paused,
 * so the first check waits for the start button.
 */
#include "archive/ziptools/dialogs/span_progress_dialog.h"

#include <algorithm>

#include "archive/ziptools/dialogs/zip_tool_dialog_base.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/dialog_metrics.h"
#include "ui/window/window_list.h"

namespace {

constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextBlank = 23;
constexpr int kTextPercent = 89;
constexpr int kTextPause = 236;
constexpr int kTextShortTitlePercent = 244;
constexpr int kTextContinue = 245;
constexpr int kTextPausedLabel = 248;
constexpr int kTextSpanStart = 370;
constexpr int kTextJoinStart = 1398;
constexpr int kTextSpanning = 1422;
constexpr int kTextTo = 1423;
constexpr int kTextJoining = 1424;
constexpr int kTextProgress = 1425;
constexpr int kTextComplete = 1427;
constexpr int kTextStopSpanning = 1428;
constexpr int kTextStopJoining = 1429;

constexpr uint32_t kProgressStyle = kStyleHelpItem;
constexpr int32_t kSpanHelpContext = static_cast<int32_t>(0x9240A11Cu);
constexpr int32_t kJoinHelpContext = static_cast<int32_t>(0xA7DBB0EEu);
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kBarColour = kColourHighlight;
constexpr int32_t kWidthChars = 40;
// Percentages of more than this many bytes divide the total first, so that
// done * 100 cannot overflow.
constexpr int64_t kLargeDone = 10000000;

int32_t LineHeight() { return g_FontMetrics.lineHeight; }
// Three margins go with the two buttons: one at each side and one between them.
int32_t WindowWidth() {
    const int32_t buttons = 2 * ZipToolButtonWidth() + 3 * kZipToolMargin;
    return std::max(kWidthChars * g_FontMetrics.widestLowerChar, buttons);
}
// Lines: the heading, source, "to", target, a gap, progress, percentage.
constexpr int32_t kPercentLine = 6;
int32_t PercentTop() { return kZipToolMargin + kPercentLine * LineHeight(); }
int32_t BarTop() { return PercentTop() + LineHeight() + kZipToolMargin; }
int32_t ButtonTop() { return BarTop() + LineHeight() + 2 * kZipToolMargin; }
int32_t WindowHeight() { return ButtonTop() + ZipToolButtonHeight() + kZipToolMargin; }

// Both settings must be on for the window to open minimized; CheckSpanDisk restores it if a pause
// then needs the user.
uint32_t ProgressStyle() {
    return QuickStartOperations && MinimizeProgressWindows ? kProgressStyle | kStyleCreatedMinimized
                                                           : kProgressStyle;
}

}  // namespace

// Past kLargeDone the total is larger than 10000000 too, so total / 100 is at least 100000 and
// cannot be a zero divisor. 30000000 of 40000000 gives 30000000 / 400000 = 75; the small way, 50
// of 200, gives 5000 / 200 = 25. Neither way goes above 100.
int32_t SpanPercentage(int64_t done, int64_t total) {
    if (total < 1 || done < 0 || done > total) return 0;
    if (done > kLargeDone) return static_cast<int32_t>(done / (total / 100));
    return static_cast<int32_t>(done * 100 / total);
}

// percent_ starts at -1 so that the closing ShowPercentage(0) counts as a change and paints the
// first text and bar. title_ must be copied before that call, which appends it to the short title.
SpanProgressDialog::SpanProgressDialog(ZipToolMode mode, const RcString& source, const RcString& target,
                                       WindowBase* owner, const RcString& title, int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, WindowWidth(), WindowHeight(), &title, ProgressStyle(), iconId,
                 mode == ZipToolMode::kSpan ? kSpanHelpContext : kJoinHelpContext, -1),
      mode_(mode),
      flags_(0),
      goLabel_(0),
      percent_(-1),
      percentTop_(PercentTop()) {
    (void)owner;
    title_.InitCopy(title);
    DrawLines(source, target);
    // Label and flag go together: the button names what a press will do, so the pause text belongs
    // to a running state and the start text to a paused one.
    if (QuickStartOperations) {
        goLabel_ = kTextPause;
    } else {
        goLabel_ = mode == ZipToolMode::kSpan ? kTextSpanStart : kTextJoinStart;
        flags_ = kProgressPaused;
    }
    const int32_t width = GetClientWidth();
    new PushButton(kZipToolMargin, ButtonTop(), ZipToolButtonWidth(), ZipToolButtonHeight(), this, kProgressGoButton,
                   GetText(goLabel_), kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kZipToolMargin - ZipToolButtonWidth(), ButtonTop(), ZipToolButtonWidth(),
                   ZipToolButtonHeight(), this, kProgressCancelButton, GetText(kTextCancel), kButtonTakesFocus,
                   kNoHelpContext);
    SetDefaultButton(kProgressGoButton);
    FocusControlById(kProgressGoButton);
    ShowPercentage(0);
}

SpanProgressDialog::~SpanProgressDialog() { title_.Release(); }

void SpanProgressDialog::DrawLines(const RcString& source, const RcString& target) {
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    const int32_t pathWidth = GetClientWidth() - 2 * kZipToolMargin;
    const int32_t x = kZipToolMargin;
    int32_t y = kZipToolMargin;
    DrawText(x, y, GetText(mode_ == ZipToolMode::kSpan ? kTextSpanning : kTextJoining), -1, kPaneWindow);
    y += LineHeight();
    DrawText(x, y, AutoString(ShortenPathText(source, pathWidth)), -1, kPaneWindow);
    y += LineHeight();
    DrawText(x, y, GetText(kTextTo), -1, kPaneWindow);
    y += LineHeight();
    DrawText(x, y, AutoString(ShortenPathText(target, pathWidth)), -1, kPaneWindow);
    y += 2 * LineHeight();
    DrawText(x, y, GetText(kTextProgress), -1, kPaneWindow);
}

void SpanProgressDialog::SetGoLabel(int textId) {
    goLabel_ = textId;
    if (FindControlById(kProgressGoButton)) SetControlLabelById(kProgressGoButton, GetText(textId), 1);
}

// The run calls this at each check, so an unchanged percentage returns before anything is drawn.
int SpanProgressDialog::ShowPercentage(int32_t percent) {
    if (percent == percent_) return 0;
    percent_ = percent;
    const int32_t right = GetClientWidth() - kZipToolMargin;
    ClearArea(kZipToolMargin, percentTop_, right, BarTop() + LineHeight(), kPaneWindow);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    AutoString line(ConcatStr(GetText(kTextComplete), GetText(kTextBlank)));
    AppendDecimal(line.Get(), percent);
    AppendStr(line.Get(), GetText(kTextPercent));
    DrawText(kZipToolMargin, percentTop_, line, -1, kPaneWindow);
    const int32_t barWidth = right - kZipToolMargin;
    DrawBevel(kZipToolMargin, BarTop(), right, BarTop() + LineHeight(), 1, kPaneWindow);
    // The fill lies one pixel inside the bevel at both ends, so it needs more than 2 pixels. On a
    // bar 200 wide, 1 percent gives 2 and draws nothing; 2 percent gives 4 and draws a strip 2
    // wide.
    const int32_t filled = barWidth * std::min(percent, 100) / 100;
    if (filled > 2) {
        EraseArea(kZipToolMargin + 1, BarTop() + 1, kZipToolMargin + filled - 1, BarTop() + LineHeight() - 1,
                  kPaneWindow, kBarColour);
    }
    AutoString shortTitle(DecimalText(percent));
    AppendStr(shortTitle.Get(), GetText(kTextShortTitlePercent));
    AppendStr(shortTitle.Get(), title_);
    SetTitle(title_, shortTitle);
    return 1;
}

// Cancel adds its bit and leaves the pause bit alone; the question to the user is left to
// CheckSpanDisk, in the run's task.
int SpanProgressDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kProgressCancelButton || event.id == kEventCloseRequest) {
        flags_ |= kProgressCancelRequested;
    } else if (event.id == kProgressGoButton) {
        // The label is chosen from the flags as they were before the press, so it must come before
        // the toggle: from paused, 2, the label becomes the pause text and the flags 0.
        SetGoLabel(flags_ & kProgressPaused ? kTextPause : kTextContinue);
        flags_ ^= kProgressPaused;
    }
    return 0;
}

// Returns with the window unlocked on each path where it still holds the lock, so the run does not
// block the window while it copies.
int CheckSpanDisk(WindowSerialId progress, int64_t done, int64_t total) {
    auto* window = static_cast<SpanProgressDialog*>(LockWindowBySerial(progress));
    if (!window) return 1;
    window->ShowPercentage(SpanPercentage(done, total));
    bool restoredForPause = false;
    for (;;) {
        const uint32_t flags = window->Flags();
        // Cancel is looked at before pause, so a paused run can be cancelled without being resumed
        // first. Under QuickStartOperations no question is asked and answer stays 1, which stops
        // the run.
        if (flags & kProgressCancelRequested) {
            int answer = 1;
            if (!QuickStartOperations) {
                const BoxPlace place = {window, nullptr, nullptr, true, window->GetHelpContext()};
                const int question = window->Mode() == ZipToolMode::kSpan ? kTextStopSpanning : kTextStopJoining;
                answer = ShowMessage2(GetText(question), GetText(kTextYes), GetText(kTextNo), place);
                // The box's end gave this task the window's lock back.
                if (FindWindowBySerial(progress) != window) return answer == 1 ? 0 : 1;
            }
            if (answer == 1) {
                window->Lock().Unlock();
                return 0;
            }
            // After a refusal the flags are rewritten, which also drops the cancel bit; otherwise
            // the next turn of the loop would ask again.
            if (GetText(window->GoLabel()).Equals(GetText(kTextPausedLabel))) {
                window->SetPaused();
            } else {
                window->ClearFlags();
            }
            continue;
        }
        if (!(flags & kProgressPaused)) break;
        // A minimized window would hide the button that ends the pause. restoredForPause remembers
        // this so that the window is minimized again afterwards.
        if (window->GetShowState() == kShowMinimized) {
            window->Restore();
            restoredForPause = true;
        }
        // The lock is given up during the wait so that the window can take the click that ends the
        // pause. The window may close meanwhile, hence the new lookup by id before window is used
        // again.
        window->Lock().Unlock();
        YieldWaiting();
        if (LockWindowBySerial(progress) != window) return 1;
    }
    if (restoredForPause) window->Minimize(0);
    window->Lock().Unlock();
    return 1;
}
