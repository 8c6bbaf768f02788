/*
 * Runs the command-line window: the shortened current directory at the left, drawn as text beneath
 * an invisible button, and an edit field beside it. CommandEdit sorts its keys: the Enter keys
 * become events that OnEvent hands to ExecuteCommandLine, plain editing stays in EditField, and
 * the others call into CommandWindow. Layout builds new controls on each run, so the text and
 * caret survive in editText_ and editCaret_, which BeforeLayout fills. The constructor sets the
 * globals for the open window and its serial, and the destructor clears them. The shared
 * directories, history and saved place must be loaded before a window is made.
 */
#include "app/cmdline/command_window.h"

#include <algorithm>

#include "app/cmdline/command_execution.h"
#include "app/cmdline/command_history.h"
#include "app/cmdline/command_state.h"
#include "app/commands/command.h"
#include "app/programs/command_path_text.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"
#include "ui/window/window_list.h"
#include "windows/holder/drive_bar_services.h"
#include "windows/items/item_commands.h"

namespace {


// OnEvent treats this id like a close request, so no control of the window may use 0 as its own
// id.
constexpr int32_t kCancelId = 0;
constexpr int kTextBlank = 23;
constexpr int kTextBrowseFilter = 197;
constexpr int kTextBrowseTitle = 1012;
constexpr int kTextDirectoryBrowserTitle = 534;
// All desktops, the Help item, no minimise box, only the width resizable.
constexpr uint32_t kCommandWindowStyle = kStyleAllDesktops | kStyleHelpItem | kStyleNoMinimizeBox | kStyleWidthResizable;
constexpr int32_t kCommandWindowHelp = int32_t(0x80000C00u);
// The directory label takes right clicks and drags (left or right).
constexpr uint32_t kRightClickAction = kActionClick << kRightActionShift;
constexpr uint32_t kRightDragAction = kActionDrag << kRightActionShift;
constexpr uint32_t kLabelActions = kActionDrag | kRightDragAction | kRightClickAction;
constexpr int32_t kMargin = 4;
constexpr int32_t kLabelGap = 6;
// GetMinimumSize counts this twice, since the directory text may take up to half of the width: 2 *
// 4 + 6 + 2 * 80 = 174.
constexpr int32_t kMinimumEditWidth = 80;

// Set and cleared together with the serial below. The pointer alone can't prove that a window is
// still the same one, because a later window may be allocated at the same address.
CommandWindow* g_OpenCommandWindow = nullptr;
WindowSerialId g_CommandWindowSerial = kNoWindow;
// The path kind the line's browse icon shows.
int32_t g_CommandEditKind = kPathIsFile;

TextMenuFunction g_TrackHistoryMenu = TrackTextPopupMenu;

int32_t RowHeight() { return g_FontMetrics.controlHeight; }

// Half of the work area but at least 200: a work area 1920 wide gives 960, one 320 wide gives 200
// instead of 160.
int32_t StandardWidth() { return std::max<int32_t>(g_WorkArea.width / 2, 200); }

// The keys the line handles as any edit field does.
bool IsEditFieldKey(int32_t key) {
    if (key >= kFirstTypedCharacter && key <= kLastTypedCharacter) return true;
    if (key >= kKeyLeft && key <= kKeyShiftCtrlRight) return true;
    if (key >= kKeyHome && key <= kKeyShiftEnd + 1) return true;
    switch (key) {
    case kKeyDelete:
    case kKeyShiftDelete:
    case kKeyCtrlDelete:
    case kKeyShiftInsert:
    case kKeyCtrlInsert:
    case kKeyBackspace:
    case kKeyAltBackspace:
    case kKeyCtrlEnter:
    case kKeyCtrlG:
    case kKeyCtrlY:
    case kKeyApps:
    case kKeyShiftF10:
    case kKeyAltF10:
        return true;
    default:
        return false;
    }
}

// 0 means that the key is no Enter key, so OnKey depends on the four values being different from
// 0. OnEvent passes the same value on to ExecuteCommandLine.
int32_t EnterValueOf(int32_t key) {
    switch (key) {
    case kKeyEnter: return kEnterKeepOpen;
    case kKeyShiftEnter: return kEnterClose;
    case kKeyAltEnterLine: return kEnterKeepOpenWatched;
    case kKeyShiftAltEnter: return kEnterCloseWatched;
    default: return 0;
    }
}

// A path as the line shows a name: quoted by the command-line rule.
RcString LineFormOf(const RcString& path) { return QuoteForCommandLine(path); }

}  // namespace

// The window is read for its help context while the base class is being built, so it must not be
// null here.
CommandEdit::CommandEdit(int32_t x, int32_t y, int32_t width, int32_t height, CommandWindow* window,
                         const RcString& text)
    : EditField(x, y, width, height, window, kCommandEditId, text, window->GetHelpContext(), kEnterKept,
                &g_CommandEditKind, nullptr, true),
      window_(window) {}

// Esc is claimed whatever the base class answers, because OnKey uses it to close the window.
bool CommandEdit::WantsKey(int32_t key) { return key == kKeyEscape || EditField::WantsKey(key); }

// The order of the tests matters: Enter keys first, then the keys of any edit field, and only then
// the window's own keys. A key added to IsEditFieldKey never reaches the switch below.
void CommandEdit::OnKey(int32_t key) {
    const int32_t enterValue = EnterValueOf(key);
    if (enterValue != 0) {
        Deliver(ControlEvent{enterValue, 0, GetId(), kEditEventCode}, false);
        return;
    }
    if (IsEditFieldKey(key)) {
        EditField::OnKey(key);
        return;
    }
    // Keys that only edit have returned by now. What follows may take long, such as the history
    // menu, which waits for the user.
    ReleaseInputLoop();
    switch (key) {
    case kKeyTab:
        window_->Complete(1);
        return;
    case kKeyShiftTab:
        window_->Complete(-1);
        return;
    case kKeyEscape:
        // The window goes with this control: nothing may follow.
        window_->DispatchEvent(ControlEvent{0, 0, kEventCloseRequest, 0});
        return;
    case kKeyUp:
        window_->ShowHistoryLine(g_HistoryPosition - 1);
        return;
    case kKeyDown:
        window_->ShowHistoryLine(g_HistoryPosition + 1);
        return;
    case kKeyAltF8:
        window_->ChooseHistoryLine();
        return;
    case kKeyCtrlMinus:
        window_->OpenTypedPath();
        return;
    default:
        // The result is dropped: a key that means nothing as an item command simply does nothing.
        window_->RunItemKey(key);
        return;
    }
}

// The insertion bypasses SetLine, so the completion is restarted by hand; otherwise the next Tab
// would go on from the text before the insertion.
void CommandEdit::InsertPath(const RcString& path) {
    AutoString shown(LineFormOf(path));
    InsertAtCaret(shown);
    window_->StartNewCompletion();
}

// Shared end of both browsers. A non-zero answer from AfterNestedDialog drops the choice even when
// a path was picked; 1 is returned only when something was inserted.
int CommandEdit::InsertChosen(int chosen, const RcString& path) {
    if (GetOwner()->AfterNestedDialog(0) != 0) return 0;
    if (!chosen || path.IsEmpty()) return 0;
    InsertPath(path);
    return 1;
}

// The browser gets the address of the string and may replace it, so it works on a copy and never
// on the shared string of the current directory.
int CommandEdit::Browse() {
    WindowBase* owner = GetOwner();
    AutoString path(RcString{});
    path->InitCopy(CurrentCommandDirectory());
    int32_t kind = kPathIsDirectory;
    const int chosen = g_UiUpcalls.browseForPath(owner, &path.Get(), &kind, ::GetText(kTextBrowseFilter),
                                                 ::GetText(kTextBrowseTitle));
    return InsertChosen(chosen, path);
}

// As Browse, but with the directory browser; the starting directory and the insertion are the
// same.
int CommandEdit::BrowseAlternate() {
    WindowBase* owner = GetOwner();
    AutoString path(RcString{});
    path->InitCopy(CurrentCommandDirectory());
    int32_t kind = kPathIsDirectory;
    const int chosen = g_UiUpcalls.browseForDirectory(owner, &path.Get(), &kind, SharedEmptyText(),
                                                      ::GetText(kTextDirectoryBrowserTitle));
    return InsertChosen(chosen, path);
}

// The base class receives provisional values; the final width and place are settled further down.
// Each unset coordinate is centred on its own at first, but if either is unset, both are centred
// again below.
CommandWindow::CommandWindow(const RcString& path, int32_t mode, const RcString& title, int32_t iconId)
    : WindowBase(g_CommandWindowPlace.left == kPlaceUnset ? kCentredPosition : g_CommandWindowPlace.left,
                 g_CommandWindowPlace.top == kPlaceUnset ? kCentredPosition : g_CommandWindowPlace.top,
                 g_CommandWindowPlace.width == kPlaceUnset ? StandardWidth() : g_CommandWindowPlace.width,
                 RowHeight() + 2 * kMargin, &title, kCommandWindowStyle, iconId, kCommandWindowHelp, -1),
      editCaret_(-1),
      labelRight_(0) {
    // Registered before TakePath and the layout run, so that code looking for the open window
    // during construction already finds this one.
    g_OpenCommandWindow = this;
    g_CommandWindowSerial = GetId();
    InitCompletionState(&completion_);
    editText_.InitCopy(SharedEmptyText());
    titleText_.InitCopy(title);
    // One past the last history line, so the first Up shows the newest: with 3 lines the position
    // is 3 and Up asks for 2.
    g_HistoryPosition = CommandHistoryCount();
    if (!path.IsEmpty()) TakePath(path, mode);
    int32_t width = g_CommandWindowPlace.width == kPlaceUnset ? StandardWidth() : g_CommandWindowPlace.width;
    int32_t minimumWidth = 0, minimumHeight = 0;
    GetMinimumSize(&minimumWidth, &minimumHeight);
    // A saved width may be smaller than the minimum, so it is raised before the window is sized.
    width = std::max(width, minimumWidth);
    Resize(width, RowHeight() + 2 * kMargin, kResizeEvenUnchanged);
    // Centring comes after Resize because it needs the real frame. On a work area 1920 wide
    // starting at 0, a frame of 960 gets its left edge at (1920 - 960) / 2 = 480.
    if (g_CommandWindowPlace.left == kPlaceUnset || g_CommandWindowPlace.top == kPlaceUnset) {
        RECT frame;
        GetFrameRect(&frame);
        const int32_t frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
        MoveTo(g_WorkArea.left + (g_WorkArea.width - frameWidth) / 2,
               g_WorkArea.top + (g_WorkArea.height - frameHeight) / 2, frameWidth, frameHeight);
    }
    FocusControlById(kCommandEditId);
    FinishConstruction();
}

CommandWindow::~CommandWindow() {
    EnterNoSwitch();
    // The place is noted before the pointer is cleared, since NoteCommandWindowPlace finds the
    // window through that pointer and does nothing when it is null.
    if (g_OpenCommandWindow == this) {
        NoteCommandWindowPlace();
        g_OpenCommandWindow = nullptr;
        g_CommandWindowSerial = kNoWindow;
    }
    LeaveNoSwitch();
    FreeCompletionState(&completion_);
    // These are plain RcString members, not AutoString, so their references are given back by
    // hand.
    editText_.Release();
    titleText_.Release();
}

// Looked up on each use and not kept, because Layout makes a new CommandEdit every time. The
// result can be null, and callers check for that.
CommandEdit* CommandWindow::Edit() const { return static_cast<CommandEdit*>(FindControlById(kCommandEditId)); }

// The incoming values act as upper limits: offered 1900 with a client width of 700 and a standard
// width of 960, the result is 960. The height never goes beyond one row and its margins.
void CommandWindow::GetPreferredSize(int32_t* width, int32_t* height) {
    *width = std::min(*width, std::max(GetClientWidth(), StandardWidth()));
    *height = std::min(*height, RowHeight() + 2 * kMargin);
}

void CommandWindow::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = 2 * kMargin + kLabelGap + 2 * kMinimumEditWidth;
    *height = RowHeight() + 2 * kMargin;
}

// Saves the line for the CommandEdit that Layout is about to make. The old string is released
// first, as GetText hands over a new one that the member then owns. Without a field the members
// keep what SetLine stored.
void CommandWindow::BeforeLayout() {
    CommandEdit* edit = Edit();
    if (!edit) return;
    editText_.Release();
    editText_ = edit->GetText();
    editCaret_ = edit->Model().Caret();
}

// With a width of 400 and a label 100 wide, labelRight_ is 104, the field starts at 110 and is 400
// - 110 - 4 = 286 wide. Both controls are kept at least 1 wide.
void CommandWindow::Layout(int32_t width, int32_t height) {
    (void)height;
    const int32_t textDrop = (RowHeight() - g_FontMetrics.lineHeight) / 2;
    AutoString shown(ShortenPathText(CurrentCommandDirectory(), width / 2));
    const int32_t labelWidth = TextWidth(shown);
    SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, kMargin + textDrop, shown, -1, kPaneWindow);
    labelRight_ = kMargin + labelWidth;
    PushButton::NewInvisible(kMargin, kMargin, std::max<int32_t>(labelWidth, 1), RowHeight(), this, kDirectoryLabelId,
                             kLabelActions, 0, GetHelpContext());
    AddControlDropArea(kDirectoryLabelId, kDropFile | kDropDirectory, kDirectoryLabelId);
    const int32_t editLeft = labelRight_ + kLabelGap;
    auto* edit = new CommandEdit(editLeft, kMargin, std::max<int32_t>(width - editLeft - kMargin, 1), RowHeight(), this,
                                 editText_);
    // A caret of -1 means that none was recorded yet, and the field then keeps its own starting
    // caret.
    if (editCaret_ >= 0) edit->SetTextWithCaret(editText_, editCaret_);
    AddControlDropArea(kCommandEditId, kDropFile | kDropDirectory, kCommandEditId);
    FocusControlById(kCommandEditId);
}

RcString CommandWindow::TypedText() const {
    CommandEdit* edit = Edit();
    if (edit) return edit->GetText();
    RcString text;
    text.InitCopy(editText_);
    return text;
}

// The members are written first, so the text isn't lost when no field exists yet: the next Layout
// builds the field from them.
void CommandWindow::SetLine(const RcString& text, int32_t caret) {
    editText_.Assign(text);
    editCaret_ = caret < 0 ? text.GetLength() : caret;
    CommandEdit* edit = Edit();
    if (edit) edit->SetTextWithCaret(text, editCaret_);
    StartNewCompletion();
}

void CommandWindow::ClearLine() {
    SetLine(SharedEmptyText(), 0);
    RestoreTitle();
}

void CommandWindow::ShowTitleText(int textId) { ShowMessageInTitle(GetText(textId)); }

// titleText_ stays untouched, which is what lets RestoreTitle bring the real title back after a
// message.
void CommandWindow::ShowMessageInTitle(const RcString& message) { SetTitle(message, message); }

void CommandWindow::RestoreTitle() { SetTitle(titleText_, titleText_); }

void CommandWindow::SetTitleText(const RcString& title) {
    titleText_.Assign(title);
    RestoreTitle();
}

void CommandWindow::HideForStart() { Minimize(1); }

void CommandWindow::ShowAfterFailedStart() { Restore(); }

void CommandWindow::CloseAfterStart() { Delete(1); }

void CommandWindow::DirectoryChanged() { Relayout(); }

// Anything but a file just becomes the directory. For a file the directory is set first and the
// line written afterwards, replacing whatever was typed.
void CommandWindow::TakePath(const RcString& path, int32_t mode) {
    if (mode != kPathIsFile) {
        SetCommandDirectory(this, path);
        return;
    }
    AutoString directory(GetDirPart(path));
    if (directory->IsEmpty()) directory.Reset(GetContainerPart(path));
    // A file inside a container keeps its whole composite path.
    AutoString outside(OutsideArchives(path));
    // OutsideArchives returns a path outside archives unchanged, so a difference means that the
    // file lies in a container. Its bare name would not be found from the current directory, which
    // is never inside an archive.
    const bool inContainer = !outside->Equals(path);
    SetCommandDirectory(this, directory);
    // Mid over the whole length yields a string of its own, so that name can release either result
    // in the same way.
    AutoString name(inContainer ? RcString(path.Mid(0, path.GetLength())) : GetNamePart(path));
    AutoString line(LineFormOf(name));
    AppendStr(line.Get(), GetText(kTextBlank));
    SetLine(line, -1);
}

// When there is a message the typed line stays as it is and only the title changes; a successful
// completion also removes an earlier message from the title.
void CommandWindow::Complete(int32_t direction) {
    AutoString line(TypedText());
    CompletionOutcome outcome;
    CompleteName(&completion_, line, direction, &outcome);
    if (outcome.messageTextId != 0) {
        ShowMessageInTitle(outcome.message.IsEmpty() ? GetText(outcome.messageTextId) : outcome.message);
    } else {
        // SetLine is avoided on purpose here: it marks the completion as fresh, and repeated Tabs
        // would then start over instead of stepping to the next name.
        editText_.Assign(outcome.text);
        editCaret_ = outcome.caret;
        CommandEdit* edit = Edit();
        if (edit) edit->SetTextWithCaret(outcome.text, outcome.caret);
        RestoreTitle();
    }
    FreeCompletionOutcome(&outcome);
}

// The position is held within 0 to count: with 3 lines, Up at 0 stays at 0 and Down at 3 stays at
// 3.
void CommandWindow::ShowHistoryLine(int32_t position) {
    const int32_t count = CommandHistoryCount();
    g_HistoryPosition = std::min(std::max<int32_t>(position, 0), count);
    SetLine(CommandHistoryLine(g_HistoryPosition), -1);
}

void CommandWindow::ChooseHistoryLine() {
    const int32_t count = CommandHistoryCount();
    if (count == 0) return;
    AutoString lines;
    // Every history line is followed by the end mark, in history order, so the menu's index is
    // also the history index.
    for (int32_t index = 0; index < count; ++index) {
        AppendStr(lines.Get(), CommandHistoryLine(index));
        AppendStr(lines.Get(), GetText(kTextEntryEnd));
    }
    // Taken before the menu opens. Comparing it afterwards tells this window from a later one at
    // the same address, and no member may be touched until that check has passed.
    const WindowSerialId id = GetId();
    const int32_t chosen = g_TrackHistoryMenu(lines, false);
    if (chosen < 0 || chosen >= count) return;
    // The menu waited for the user: the window may have gone meanwhile.
    if (g_OpenCommandWindow != this || g_CommandWindowSerial != id) return;
    g_HistoryPosition = chosen;
    SetLine(CommandHistoryLine(chosen), -1);
}

// The typed path of the item keys and of Ctrl+-: trimmed, one pair of
// enclosing quotes dropped, resolved and normalised; empty when the text
// cannot be a path.
static RcString TypedItemPath(const RcString& typed) {
    AutoString text(RcString{});
    text->InitCopy(typed);
    TrimBlanks(text.Get());
    const bool leading = !text->IsEmpty() && text->CStr()[0] == '"';
    if (leading) text.Reset(text->Mid(1, text->GetLength()));
    const bool trailing = !text->IsEmpty() && text->CStr()[text->GetLength() - 1] == '"';
    if (trailing) text.Reset(text->Mid(0, text->GetLength() - 1));
    // Without any quote a blank means several words, so the text is no single path: C:\My Files is
    // refused, while "C:\My Files" in quotes goes on. One quote at either end is enough.
    if (!leading && !trailing && text->Find(0, GetText(kTextBlank)) >= 0) return RcString(SharedEmptyText().Mid(0, 0));
    AutoString resolved(ResolveCommandPath(text));
    return NormalizePath(resolved, 0, nullptr);
}

void CommandWindow::OpenTypedPath() {
    AutoString typed(TypedText());
    AutoString path(TypedItemPath(typed));
    if (path->IsEmpty() || !IsValidCompositePath(path)) return;
    // A bare drive such as C: is not asked for its kind and is handled as a directory. The index
    // is valid because an empty path has already returned.
    const bool endsInColon = path->CStr()[path->GetLength() - 1] == ':';
    if (!endsInColon && GetPathKind(path) == kPathFile) AppendStr(path.Get(), GetText(8));
    RunNewCommand(kCommandShowDirectory, path, g_DefaultWindowType, SharedEmptyText());
}

int CommandWindow::RunItemKey(int32_t key) {
    AutoString typed(TypedText());
    AutoString path(TypedItemPath(typed));
    if (path->IsEmpty() || !IsValidCompositePath(path)) return 0;
    const bool endsInColon = path->CStr()[path->GetLength() - 1] == ':';
    const bool isFile = !endsInColon && GetPathKind(path) == kPathFile;
    // A file is the one under the cursor, as in a file window.
    const ItemRef item = {path, isFile ? kItemIsFile : kItemIsDirectory, isFile ? kPathIsFile : kPathIsDirectory,
                          isFile ? &path.Get() : &SharedEmptyText(), 0};
    // For a file the item points at the local path, so it is valid only during this call.
    return DispatchItemCommand(GetId(), key, item);
}

void CommandWindow::DirectoryLabelEvent(const ControlEvent& event) {
    const RcString& directory = CurrentCommandDirectory();
    if (event.code == static_cast<int32_t>(kRightClickAction)) {
        ShowItemContextMenu(directory, kPathIsDirectory, GetId());
        return;
    }
    // A drag is posted when it starts, with the button still held, and again
    // (marked as moving) when it ends: the start begins the drag.
    const auto action = static_cast<uint32_t>(event.code);
    // The codes are compared exactly, so the second post, which carries the moving mark, drops out
    // here and no second drag begins.
    if (action != kActionDrag && action != kRightDragAction) return;
    // A copy: the drag may outlive a change of the directory.
    AutoString dragged(RcString{});
    dragged->InitCopy(directory);
    // A drive's root is stored without a backslash, so a length of 2 as in D: is a root, while
    // D:\Work is a directory.
    g_DriveBarServices.startDrag(dragged, kDragDirectory,
                                 dragged->GetLength() <= 2 ? kPathIsDriveRoot : kPathIsDirectory);
}

void CommandWindow::OnDrop(DragItem* item) {
    // This test must precede the cast: the data is read as a string for these two kinds only.
    if (item->kind != kDragFile && item->kind != kDragDirectory) return;
    const RcString& path = *static_cast<const RcString*>(item->data);
    if (item->target == kDirectoryLabelId) {
        if (item->kind == kDragDirectory) {
            SetCommandDirectory(this, path);
        } else {
            // A file dropped on the label selects the directory that holds it; if it has no
            // directory part, nothing changes.
            AutoString directory(GetDirPart(path));
            if (!directory->IsEmpty()) SetCommandDirectory(this, directory);
        }
        return;
    }
    if (item->target != kCommandEditId) return;
    CommandEdit* edit = Edit();
    if (edit) edit->InsertPath(path);
}

int CommandWindow::OnEvent(const ControlEvent& event) {
    if (event.id == kEventCloseRequest || event.id == kCancelId) {
        // The window is on its way out after this, so no member is used any more.
        Delete(1);
        SetTaskError(kErrCancelled);
        return 0;
    }
    if (event.id == kDirectoryLabelId) {
        DirectoryLabelEvent(event);
        return 0;
    }
    if (event.id != kCommandEditId || event.code != kEditEventCode) return 0;
    switch (event.value) {
    case kEnterKeepOpen:
    case kEnterClose:
    case kEnterKeepOpenWatched:
    case kEnterCloseWatched:
        return ExecuteCommandLine(*this, event.value);
    case kEditTextChanged:
    case kEditTextChosen:
        StartNewCompletion();
        return 0;
    default:
        return 0;
    }
}

void SetHistoryMenuForTesting(TextMenuFunction track) { g_TrackHistoryMenu = track ? track : TrackTextPopupMenu; }

CommandWindow* FindCommandWindow() { return g_OpenCommandWindow; }

// Without an open window the place saved last stays valid.
void NoteCommandWindowPlace() {
    CommandWindow* window = g_OpenCommandWindow;
    if (!window) return;
    RECT frame;
    window->GetFrameRect(&frame);
    g_CommandWindowPlace.left = frame.left;
    g_CommandWindowPlace.top = frame.top;
    // Left and top belong to the frame, but the width is the client's, because the constructor
    // gives it to Resize beside a height that counts only the row and margins.
    g_CommandWindowPlace.width = window->GetClientWidth();
}

// The lookup and the creation share one no-switch section, so that two callers can't both find no
// window and each make one.
void OpenCommandWindow(const CommandOperands& operands) {
    EnterNoSwitch();
    if (!CommandWindowStateLoaded()) InitCommandWindowState();
    WindowSerialId id = g_CommandWindowSerial;
    const bool open = id != kNoWindow;
    if (!open) id = (new CommandWindow(operands.path, operands.mode, operands.title, operands.iconId))->GetId();
    LeaveNoSwitch();
    if (open) {
        // The section has ended, so the window may be gone by now; the serial is looked up again
        // and a null result ends the call quietly.
        auto* window = static_cast<CommandWindow*>(LockWindowBySerial(id));
        if (!window) return;
        if (!operands.path.IsEmpty()) window->TakePath(operands.path, operands.mode);
        window->SetTitleText(operands.title);
        UnlockWindowBySerial(id);
        ActivateWindowBySerial(id, false);
        return;
    }
    WindowBase* window = LockWindowBySerial(id);
    if (!window) return;
    window->BringForward(false);
    UnlockWindowBySerial(id);
}
