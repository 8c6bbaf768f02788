/*
 * Shows one copy or move run in two phases: the constructor draws the descriptive rows and two
 * buttons, and the first ShowFile wipes the rows and frames the two bars. From then on the
 * reporter calls draw into the window: ShowFile for a new file, ShowProgress as bytes go,
 * CheckContinue to learn whether to go on. Button events and CheckContinue meet in one gate, which
 * works on the window through the Port. Run totals come from the engine's counters where pointers
 * were given, otherwise from sums the window keeps. The install function at the end hooks the
 * window up for the copy driver and the archive codecs.
 */
#include "operations/copy/copy_progress_dialog.h"

#include <algorithm>

#include "archive/archive_file_system.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "operations/copy/copy_driver.h"
#include "operations/copy/copy_options.h"
#include "operations/frame/operation_run.h"
#include "operations/frame/operation_questions.h"
#include "operations/frame/progress_figures.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"

namespace {

// Keys for GetText; a question also passes its key to AskQuestionWithButtons beside the finished
// text.
constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextColon = 8;
constexpr int kTextPercent = 89;
constexpr int kTextMoveLabel = 178;
constexpr int kTextCopyLabel = 179;
constexpr int kTextFileBar = 237;
constexpr int kTextTotalBar = 238;
constexpr int kTextMoving = 239;
constexpr int kTextCopying = 240;
constexpr int kTextFileWord = 241;
constexpr int kTextOf = 242;
constexpr int kTextTo = 243;
constexpr int kTextShortTitlePercent = 244;
constexpr int kTextStopMoving = 246;
constexpr int kTextStopCopying = 247;
constexpr int kTextErrorWith = 249;
constexpr int kTextStopMovingAfterError = 250;
constexpr int kTextStopCopyingAfterError = 251;

constexpr int32_t kMargin = 6;
constexpr int32_t kRightGap = 5;  // between the bars and the right edge
constexpr int32_t kBarGap = 2;    // between the two bars, besides a text line
constexpr int32_t kWidthChars = 64;
// Must match the number of rows the constructor can draw, or the last row would run into the bars'
// area.
constexpr int32_t kTextRows = 6;  // the run's texts before the start
constexpr int32_t kFileRows = 4;  // the file line, source, "to", target
constexpr int32_t kBarColour = kColourHighlight;
constexpr int32_t kLabelBackground = kColourButtonFace;
constexpr int32_t kLabelForeground = kColourWindowText;
constexpr int32_t kUnknownPercentage = -1;
constexpr int32_t kFileBar = 0;
constexpr int32_t kTotalBar = 1;
constexpr int32_t kDefaultPlace = static_cast<int32_t>(0x80000000u);

// The layout is stacked from these helpers. With a line height of 16, BarsTop is 6 + 96 + 6 = 108,
// the pitch is 18 and ButtonTop is 108 + 36 + 6 = 150.
int32_t LineHeight() { return g_FontMetrics.lineHeight; }
int32_t WindowWidth() { return kWidthChars * g_FontMetrics.widestLowerChar; }
int32_t BarsTop() { return kMargin + kTextRows * LineHeight() + kMargin; }
int32_t BarPitch() { return LineHeight() + kBarGap; }
int32_t ButtonTop() { return BarsTop() + 2 * BarPitch() + kMargin; }
int32_t WindowHeight() { return ButtonTop() + CurrentBoxMetrics().buttonHeight + kMargin; }
// The percentages stand between the bar labels and the bars.
int32_t PercentColumn() {
    // The wider of the two labels sets the column, so both percentages line up whatever the texts'
    // lengths are.
    return kMargin + std::max(TextWidth(GetText(kTextFileBar)), TextWidth(GetText(kTextTotalBar))) + kMargin;
}

// Minimized creation needs both settings: a run that does not start by itself still needs its main
// button pressed, so its window opens normally.
uint32_t CopyProgressStyle() {
    return QuickStartOperations && MinimizeProgressWindows ? kStyleHelpItem | kStyleCreatedMinimized
                                                           : kStyleHelpItem;
}

// Null and empty count alike, which lets the constructor suppress a row by putting null in its
// place.
bool IsEmptyText(const RcString* text) { return text == nullptr || text->IsEmpty(); }

// Plain function for the codecs' hook; with a null dialog the report is dropped.
void ShowArchiveProgress(CopyProgressDialog* dialog, int64_t done, int64_t total) {
    if (dialog) dialog->ShowProgress(done, total);
}

}  // namespace

// What the shared continue check needs of the window. The window's lock is
// held around the check and let go while the window waits for its buttons.
class CopyProgressDialog::Port final : public ProgressWindowPort {
public:
    // Borrows the dialog; OnEvent and CheckContinue each make a Port on the stack for a single
    // gate call.
    explicit Port(CopyProgressDialog* dialog) : dialog_(dialog) {}
    bool IsMinimized() override { return dialog_->GetShowState() == kShowMinimized; }
    void Minimize() override { dialog_->Minimize(0); }
    void Restore() override { dialog_->Restore(); }
    void LetOthersRun() override {
        // The one Unlock matches the one LockRecursive in CheckContinue. The lock is taken again
        // before returning, so that CheckContinue's own Unlock stays balanced.
        dialog_->Lock().Unlock();
        YieldWaiting();
        dialog_->Lock().LockRecursive();
    }
    int32_t AskCancel() override {
        // The zero ends the list of button texts. The answer goes to the gate unchanged, whereas
        // AskContinueAfterError turns it round.
        const int32_t buttons[] = {kTextYes, kTextNo, 0};
        const int textId = dialog_->IsMove() ? kTextStopMoving : kTextStopCopying;
        return AskQuestionWithButtons(textId, GetText(textId), buttons, kCopyProgressHelpContext, dialog_->place_);
    }
    int32_t MainButtonLabel() override { return dialog_->mainLabel_; }
    void SetMainButtonLabel(int32_t textId) override { dialog_->SetMainLabel(textId); }
    // A run that waits keeps nobody from its target: the busy count the
    // run holds is let go until it goes on.
    void BeginWait() override {
        // EndBusy at the start of a wait is not a slip: the count belongs to the running copy, not
        // to the wait. Each BeginWait needs its EndWait, or the count drifts. The pointer is null
        // for windows made by CreateCopyProgressWindow.
        if (dialog_->targetFs_) dialog_->targetFs_->EndBusy();
    }
    void EndWait() override {
        if (dialog_->targetFs_) dialog_->targetFs_->BeginBusy();
    }

private:
    CopyProgressDialog* dialog_;
};

// The initialization of mainLabel_ asks gate_ and, through IsMove, options_, so both must stay
// declared before it in the class.
CopyProgressDialog::CopyProgressDialog(const CopyProgressFigures& figures, const CopyProgressTexts& texts,
                                       FileSystem* targetFs, WindowBase* owner, const RcString& title,
                                       int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, WindowWidth(), WindowHeight(), &title, CopyProgressStyle(),
                 iconId, kCopyProgressHelpContext, -1),
      gate_(QuickStartOperations),
      options_(figures.options),
      totalFiles_(figures.totalFiles),
      totalBytes_(figures.totalBytes),
      bytesDone_(figures.bytesDone),
      fileCounter_(figures.fileCounter),
      bytesFinishedInSet_(figures.bytesFinishedInSet),
      filesShown_(0),
      bytesShown_(0),
      currentSize_(0),
      targetFs_(targetFs),
      mainLabel_(gate_.InitialLabel(IsMove() ? kTextMoveLabel : kTextCopyLabel)),
      place_{kDefaultPlace, kDefaultPlace},
      bars_{},
      framesDrawn_(false),
      shownTitlePercentage_(kUnknownPercentage) {
    // An own copy of the plain title, because ShowShortTitle puts a new percentage in front of it
    // each time.
    title_.InitCopy(title);
    sourcePath_.InitCStr("");
    if (owner) SetModalOwner(owner);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    // The subdirectories row is tied to the sources row: without sources it becomes null and is
    // skipped, even if it has text.
    const RcString* rows[] = {texts.firstLine, texts.sourcesLine,
                              IsEmptyText(texts.sourcesLine) ? nullptr : texts.subdirectoriesLine,
                              texts.targetLine, texts.sizeLine, texts.countLine};
    // y moves on only after a drawn row, so skipped rows leave no gap; the bars and buttons keep
    // their places all the same.
    int32_t y = kMargin;
    for (const RcString* row : rows) {
        if (IsEmptyText(row)) continue;
        DrawText(kMargin, y, *row, -1, kPaneWindow);
        y += LineHeight();
    }
    const BoxMetrics metrics = CurrentBoxMetrics();
    new PushButton(kMargin, ButtonTop(), metrics.standardButtonWidth, metrics.buttonHeight, this,
                   kCopyProgressMainButton, GetText(mainLabel_), kButtonTakesFocus, kNoHelpContext);
    new PushButton(GetClientWidth() - kMargin - metrics.standardButtonWidth, ButtonTop(),
                   metrics.standardButtonWidth, metrics.buttonHeight, this, kCopyProgressCancelButton,
                   GetText(kTextCancel), kButtonTakesFocus, kNoHelpContext);
    SetDefaultButton(kCopyProgressMainButton);
    FocusControlById(kCopyProgressMainButton);
    // Gives the bars valid columns and an empty fill already here, so that a ShowProgress before
    // the first ShowFile has somewhere to paint.
    ComputeBars();
    FinishConstruction();
}

// Undoes the constructor by hand: the modal owner is let go, then the strings set up with the Init
// calls are released.
CopyProgressDialog::~CopyProgressDialog() {
    ReleaseModalOwner();
    sourcePath_.Release();
    title_.Release();
}

bool CopyProgressDialog::IsMove() const { return (options_ & kCopyOptionMove) != 0; }

int CopyProgressDialog::OnEvent(const ControlEvent& event) {
    // Closing the window counts as Cancel. Neither destroys the window here; the request stays
    // with the gate until the run asks CheckContinue.
    if (event.id == kCopyProgressCancelButton || event.id == kEventCloseRequest) {
        gate_.RequestCancel();
    } else if (event.id == kCopyProgressMainButton) {
        Port port(this);
        gate_.PressMainButton(port);
    }
    return 0;
}

void CopyProgressDialog::SetMainLabel(int32_t textId) {
    // The key is stored along with the button's text, because the gate reads the current label
    // back as a key through the Port.
    mainLabel_ = textId;
    SetControlLabelById(kCopyProgressMainButton, GetText(textId), 1);
}

void CopyProgressDialog::ComputeBars() {
    // The room for the number is measured with 100, the longest percentage, so the bars' left edge
    // does not move as digits are added.
    AutoString widest(ConcatStr(AutoString(DecimalText(100)), GetText(kTextPercent)));
    const int32_t percentX = PercentColumn();
    const int32_t frameLeft = percentX + TextWidth(widest) + kMargin;
    const int32_t frameRight = GetClientWidth() - 1 - kRightGap;
    for (int32_t bar = 0; bar < 2; ++bar) {
        const int32_t frameTop = BarsTop() + bar * BarPitch();
        BarState& state = bars_[bar];
        // The state holds the area inside the one-pixel frame. With a frame top of 108 and a line
        // height of 16, top is 109 and bottom 122, leaving rows 108 and 123 to the frame.
        state.left = frameLeft + 1;
        state.right = frameRight - 1;
        state.top = frameTop + 1;
        state.bottom = frameTop + LineHeight() - 2;
        // ShowFile calls this for every file, so the fill and percentage are reset only before the
        // frames exist; later the run's bar must keep its progress.
        if (!framesDrawn_) {
            state.fill = state.left - 1;
            state.percentage = kUnknownPercentage;
        }
    }
}

void CopyProgressDialog::DrawBarFrames() {
    const int32_t labels[] = {kTextFileBar, kTextTotalBar};
    for (int32_t bar = 0; bar < 2; ++bar) {
        const BarState& state = bars_[bar];
        DrawBevel(state.left - 1, state.top - 1, state.right + 1, state.bottom + 1, 1, kPaneWindow);
        SetColors(kLabelBackground, kLabelForeground, kPaneWindow);  // the bevel left its own colours
        DrawText(kMargin, state.top - 1, GetText(labels[bar]), -1, kPaneWindow);
    }
}

void CopyProgressDialog::ShowFile(const RcString& source, const RcString& target) {
    Lock().LockRecursive();
    // Kept so that AskContinueAfterError can name the file that failed.
    sourcePath_.Assign(source);
    // The previous file counts as finished once the next one comes. After files of 100 and 300
    // bytes, the third call brings bytesShown_ to 400.
    if (filesShown_ > 0) bytesShown_ += currentSize_;
    ++filesShown_;
    // Reset so that a file without any size report adds nothing at the next call.
    currentSize_ = 0;
    ComputeBars();
    BarState& fileBar = bars_[kFileBar];
    if (!framesDrawn_) {
        // The first file clears down to the buttons, since the opening rows and anything painted
        // early must go; later files clear just the text above the bars.
        ClearArea(0, 0, GetClientWidth() - 1, ButtonTop() - 1, kPaneWindow);
        DrawBarFrames();
        framesDrawn_ = true;
    } else {
        ClearArea(0, 0, GetClientWidth() - 1, BarsTop() - 1, kPaneWindow);
        // A new file's bar starts empty; the run's bar keeps its fill.
        ClearArea(fileBar.left, fileBar.top, fileBar.right, fileBar.bottom, kPaneWindow);
        // The fill must follow the cleared area, or ShowBar would take the old columns as still
        // painted. The percentage is left alone because its number is still on screen.
        fileBar.fill = fileBar.left - 1;
    }
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    AutoString line(ConcatStr(GetText(IsMove() ? kTextMoving : kTextCopying), GetText(kTextFileWord)));
    // Without the engine's counter, filesShown_ was already raised above, so the first file reads
    // as 1.
    AppendStr(line.Get(), AutoString(DecimalText(fileCounter_ ? *fileCounter_ : filesShown_)));
    AppendStr(line.Get(), GetText(kTextOf));
    AppendStr(line.Get(), AutoString(DecimalText(totalFiles_)));
    AppendStr(line.Get(), GetText(kTextColon));
    DrawText(kMargin, kMargin, line, -1, kPaneWindow);
    const int32_t width = GetClientWidth() - 2 * kMargin;
    AutoString paths(ShortenPathText(source, width));
    AppendStr(paths.Get(), GetText(kTextTo));
    AppendStr(paths.Get(), AutoString(ShortenPathText(target, width)));
    DrawTextBlock(kMargin, kMargin + LineHeight(), paths, -1);
    Lock().Unlock();
}

void CopyProgressDialog::ShowBar(int32_t bar, int32_t percentage) {
    BarState& state = bars_[bar];
    // The number is redrawn only when it changes, which spares flicker on frequent reports. The
    // cleared area ends at left - 2, just short of the frame's column.
    if (percentage != state.percentage) {
        const int32_t percentX = PercentColumn();
        SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
        ClearArea(percentX, state.top - 1, state.left - 2, state.bottom + 1, kPaneWindow);
        AutoString text(ConcatStr(AutoString(DecimalText(percentage)), GetText(kTextPercent)));
        DrawText(percentX, state.top - 1, text, -1, kPaneWindow);
        state.percentage = percentage;
    }
    const int32_t fill = BarFill(percentage, state.left, state.right);
    // The plan compares the painted column with the wanted one, so that normally just the new
    // columns are filled; a toColumn below fromColumn means there is nothing to paint.
    const BarPaint paint = PlanBarPaint(state.left, state.fill, fill);
    if (paint.clearFirst) ClearArea(state.left, state.top, state.right, state.bottom, kPaneWindow);
    if (paint.toColumn >= paint.fromColumn) {
        SetColors(kLabelBackground, kBarColour, kPaneWindow);
        FillRect(paint.fromColumn, state.top, paint.toColumn, state.bottom, kPaneWindow);
        SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    }
    state.fill = fill;
}

void CopyProgressDialog::ShowShortTitle(int32_t percentage) {
    // Reports come far more often than the percentage changes, so an unchanged figure leaves the
    // title alone.
    if (percentage == shownTitlePercentage_) return;
    shownTitlePercentage_ = percentage;
    AutoString shortTitle(DecimalText(percentage));
    AppendStr(shortTitle.Get(), GetText(kTextShortTitlePercent));
    AppendStr(shortTitle.Get(), title_);
    SetTitle(title_, shortTitle);
}

void CopyProgressDialog::ShowProgress(int64_t done, int64_t size) {
    Lock().LockRecursive();
    // Drawing changes the window's colours step by step, so it runs with switching held off; the
    // two guards are released in reverse order.
    EnterNoSwitch();
    ShowBar(kFileBar, ProgressPercentage(done, size));
    // A size of zero or less keeps the last known one, which ShowFile later adds to the sum.
    if (size > 0) currentSize_ = size;
    // The finished bytes must not include the current file, or it would count twice. With 1000
    // before this set, 200 finished in it and 50 done now, 1250 is set against totalBytes_.
    const int64_t runDone = done + bytesDone_ + (bytesFinishedInSet_ ? *bytesFinishedInSet_ : bytesShown_);
    const int32_t overall = ProgressPercentage(runDone, totalBytes_);
    ShowBar(kTotalBar, overall);
    ShowShortTitle(overall);
    LeaveNoSwitch();
    Lock().Unlock();
}

// May take long, since the gate can wait here while the run is paused. A result of 0 makes the
// stream copy stop and settle its incomplete file.
int CopyProgressDialog::CheckContinue() {
    Lock().LockRecursive();
    Port port(this);
    const int result = gate_.CheckContinue(port);
    Lock().Unlock();
    return result;
}

int CopyProgressDialog::AskContinueAfterError() {
    Lock().LockRecursive();
    AutoString text(ConcatStr(GetText(kTextErrorWith), AutoString(ShortenPathText(sourcePath_, GetClientWidth()))));
    AppendStr(text.Get(), GetText(IsMove() ? kTextStopMovingAfterError : kTextStopCopyingAfterError));
    const int32_t buttons[] = {kTextYes, kTextNo, 0};
    const int answer = AskQuestionWithButtons(kTextErrorWith, text, buttons, kCopyProgressHelpContext, place_);
    Lock().Unlock();
    // The question asks whether to stop, so Yes, the first button, becomes 0 for not continuing;
    // any other answer continues.
    return answer == 1 ? 0 : 1;
}

namespace {

// The copy driver's progress report: this window over the copy dialog,
// with the dialog's title and icon. The engine's answers (skip all among
// them) live in its run, so the window hands nothing back.
CopyProgressReport* CreateCopyProgressWindow(const CopyProgressSetup& setup) {
    const RcString* lines = setup.lines;
    // setup.lines must hold six strings in the order of the struct's fields. The constructor draws
    // them at once, so these pointers need not outlive the call.
    const CopyProgressTexts texts = {&lines[0], &lines[1], &lines[2], &lines[3], &lines[4], &lines[5]};
    // With both counters null, the window numbers the files and sums their sizes itself.
    const CopyProgressFigures figures = {setup.options, setup.files, setup.bytes, setup.bytesDone, nullptr, nullptr};
    // The owner must not be null here, as its title and icon are read. The null file system turns
    // the busy handling during waits off.
    return new CopyProgressDialog(figures, texts, nullptr, setup.owner, setup.owner->GetTitle(),
                                  setup.owner->GetIconId());
}

int32_t DestroyCopyProgressWindow(CopyProgressReport* report) {
    // The cast holds only for reports made by CreateCopyProgressWindow; the window is then
    // destroyed by its id, not deleted directly.
    DestroyProgressWindow(static_cast<CopyProgressDialog*>(report)->GetId());
    return 0;
}

}  // namespace

// Has to run before the driver's first copy, which gets its window from this maker; the maker and
// destroyer belong together and are set as a pair.
void InstallCopyProgressDialog() {
    g_ArchiveHooks.showProgress = ShowArchiveProgress;
    g_CopyProgressMaker = {CreateCopyProgressWindow, DestroyCopyProgressWindow};
}
