/*
 * Asks the user for the next disk and hands the answer back through the caller's own variables.
 * AskForDisk creates the prompt with the lock of a DialogWait and waits; OnEvent writes either the
 * checked path or the cancel text into the caller's string, and the destructor writes the window's
 * place into the caller's coordinates. The prompt keeps only references and pointers to these, so
 * they must live longer than the window. A cancelled prompt is known by the text in the path
 * alone, not by a flag.
 */
#include "archive/ziptools/dialogs/insert_disk_dialog.h"

#include <algorithm>

#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/controls/push_button.h"
#include "ui/input/input_loop.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/startup/dialog_metrics.h"

namespace {

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextCancelledPath = 23;
constexpr int kTextFullStop = 95;
constexpr int kTextZipFilter = 1273;
constexpr int kTextTitle = 1417;
constexpr int kTextInsert = 1418;
constexpr int kTextCheckPath = 1419;
constexpr int kTextWill = 1420;
constexpr int kTextInvalidPath = 1421;

constexpr uint32_t kPromptStyle = kStyleHelpItem | kStyleNoMinimizeBox | kStyleNoSystemMenu;
constexpr int32_t kSpanIcon = 9018;
constexpr int32_t kJoinIcon = 9019;
// The help numbers exceed the int32_t maximum, so the cast keeps their bits and gives negative
// values.
constexpr int32_t kSpanHelpContext = static_cast<int32_t>(0x9240A11Cu);
constexpr int32_t kJoinHelpContext = static_cast<int32_t>(0xA7DBB0EEu);
constexpr int32_t kSpanPathHelpContext = static_cast<int32_t>(0xF6D0289Fu);
constexpr int32_t kJoinPathHelpContext = static_cast<int32_t>(0xD8D4542Fu);
constexpr uint32_t kSpanPathFlags = kNormalizeAskContainers | kNormalizeLastNotAsked | kNormalizeAskShortAlias;
constexpr uint32_t kJoinPathFlags = kNormalizeAskContainers | kNormalizeLastNotAsked;
constexpr int32_t kWidthChars = 36;

int32_t LineHeight() { return g_FontMetrics.lineHeight; }
// The rows are stacked: two text lines, the path field, then the buttons, each measured from the
// one above. With a margin of 8 and a line height of 16 the field starts at 8 + 32 + 8 = 48. A
// change here moves all that follows, including the window height.
int32_t FieldTop() { return kZipToolMargin + 2 * LineHeight() + kZipToolMargin; }
int32_t ButtonTop() { return FieldTop() + ZipToolRowHeight() + 2 * kZipToolMargin; }
int32_t PromptHeight() { return ButtonTop() + ZipToolButtonHeight() + kZipToolMargin; }

RcString InsertLine(int firstTextId) {
    RcString line = ConcatStr(GetText(kTextInsert), GetText(firstTextId));
    AppendStr(line, GetText(kTextCheckPath));
    return line;
}

RcString WillLine(int secondTextId) {
    RcString line = ConcatStr(GetText(kTextWill), GetText(secondTextId));
    AppendStr(line, GetText(kTextFullStop));
    return line;
}

// The widest of three needs wins: the longer text line with a margin on both sides, two buttons
// with three margins, or 36 wide characters. A free function, because the width is needed for the
// base class before the dialog's members exist.
int32_t PromptWidth(int firstTextId, int secondTextId) {
    const int32_t lines = std::max(TextWidth(AutoString(InsertLine(firstTextId))),
                                   TextWidth(AutoString(WillLine(secondTextId))));
    const int32_t buttons = 2 * ZipToolButtonWidth() + 3 * kZipToolMargin;
    return std::max({lines + 2 * kZipToolMargin, buttons, kWidthChars * g_FontMetrics.widestLowerChar});
}

}  // namespace

// The starting place is read through x and y here; the same pointers are kept for the destructor
// to write to.
InsertDiskDialog::InsertDiskDialog(ZipToolMode mode, RcString& path, int firstTextId, int secondTextId,
                                   WindowBase* owner, int32_t* x, int32_t* y, TaskLock* creatorLock)
    : ZipToolDialogBase(PromptWidth(firstTextId, secondTextId), PromptHeight(),
                        AutoString(ConcatStr(GetText(kTextTitle), GetText(firstTextId))), kPromptStyle,
                        mode == ZipToolMode::kSpan ? kSpanIcon : kJoinIcon,
                        mode == ZipToolMode::kSpan ? kSpanHelpContext : kJoinHelpContext, owner, creatorLock, *x, *y),
      mode_(mode),
      path_(path),
      x_(x),
      y_(y) {
    DrawText(kZipToolMargin, kZipToolMargin, AutoString(InsertLine(firstTextId)), -1, kPaneWindow);
    DrawText(kZipToolMargin, kZipToolMargin + LineHeight(), AutoString(WillLine(secondTextId)), -1, kPaneWindow);
    const EditBrowseTexts browse = {BrowseTitle{&GetTitle()}, BrowseFilter{&GetText(kTextZipFilter)}};
    AddPathRow(kInsertDiskPathField, FieldTop(), kZipToolMargin, 0, browse, GetHelpContext());
    // The proposed path is filled in, so OK without any typing confirms it.
    SetEditTextById(kInsertDiskPathField, path);
    const int32_t width = GetClientWidth();
    new PushButton(kZipToolMargin, ButtonTop(), ZipToolButtonWidth(), ZipToolButtonHeight(), this,
                   kInsertDiskOkButton, GetText(kTextOk), kButtonTakesFocus, kNoHelpContext);
    new PushButton(width - kZipToolMargin - ZipToolButtonWidth(), ButtonTop(), ZipToolButtonWidth(),
                   ZipToolButtonHeight(), this, kInsertDiskCancelButton, GetText(kTextCancel), kButtonTakesFocus,
                   kNoHelpContext);
    SetDefaultButton(kInsertDiskOkButton);
    FocusControlById(kInsertDiskOkButton);
}

InsertDiskDialog::~InsertDiskDialog() {
    // The next prompt opens where the user left this one.
    *x_ = GetLeft();
    *y_ = GetTop();
}

// The inner block ends the wait before the answer is read from path. The texts given here must be
// those that OnEvent compares and writes, above all the cancel text.
bool InsertDiskDialog::AskForDisk(ZipToolMode mode, RcString& path, int firstTextId, int secondTextId, WindowBase* owner,
                           int32_t* x, int32_t* y) {
    {
        DialogWait wait;
        auto* prompt = new InsertDiskDialog(mode, path, firstTextId, secondTextId, owner, x, y, wait.GetLock());
        wait.Wait(prompt, NewStringCopy(prompt->GetTitle()), owner);
    }
    return !path.Equals(GetText(kTextCancelledPath));
}

// Cancel and a close request take the same way out. OK closes the prompt only when the path passes
// its check.
int InsertDiskDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kInsertDiskCancelButton || event.id == kEventCloseRequest) {
        path_.Assign(GetText(kTextCancelledPath));
        Close();
        return 0;
    }
    if (event.code == kEditEventCode && event.value == kEditEnterPressed) {
        // Enter in the field is OK. The field posts it before it lets the
        // input loop go: let go here, since the check may ask.
        ReleaseInputLoop();
        // Sends a made-up OK click through this method, so Enter and the button share one path
        // check.
        OnEvent(ControlEvent{0, 0, kInsertDiskOkButton, 0});
        // Set after the nested call, so this is the value that stands when the event returns.
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id != kInsertDiskOkButton) return 0;
    const bool span = mode_ == ZipToolMode::kSpan;
    AutoString path;
    // A refused path leaves the prompt open and the caller's string unchanged, so the user can
    // correct the entry. The mode picks the flags and help for the check.
    if (!TakePath(kInsertDiskPathField, span ? kSpanPathFlags : kJoinPathFlags, kTextInvalidPath,
                  span ? kSpanPathHelpContext : kJoinPathHelpContext, &path.Get()))
        return 0;
    path_.Assign(path);
    Close();
    return 0;
}
