/*
 * Makes shell shortcuts in one target folder for a list of paths, showing each path with a
 * proposed name that the user may change, accept or skip. PrepareShortcuts must succeed before
 * CreateShortcuts runs, since the name and arguments fields are laid out only after it. The button
 * events mainly set state_ and allWithoutAsking_; the calling task polls them in WaitForDecision
 * and does the file work itself. The task takes the window lock with LockSelf around its changes
 * to the dialog and gives it back before it waits.
 */
#include "windows/shortcuts/shortcut_list_dialog.h"

#include <algorithm>

#include "foundation/config/file_types.h"
#include "foundation/config/numeric_settings.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/file_errors.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/file_set.h"
#include "fs/listing/in_use_marking.h"
#include "ui/boxes/message_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/window/window_list.h"
#include "windows/shortcuts/shell_link_services.h"
#include "windows/shortcuts/shortcut_names.h"

namespace {

// Help item; started minimised while all are made without asking and the
// progress windows start at once, minimised.
constexpr uint32_t kDialogStyle = kStyleHelpItem;
constexpr uint32_t kMinimisedDialogStyle = kStyleHelpItem | kStyleCreatedMinimized;
constexpr int32_t kHideWindow = 1;

constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextYes = 3;
constexpr int kTextNo = 4;
constexpr int kTextNameLabel = 104;
constexpr int kTextQuestionEnd = 128;
constexpr int kTextPauseLabel = 236;
constexpr int kTextEntryOf = 242;
constexpr int kTextPercentTitle = 244;
constexpr int kTextContinueLabel = 245;
constexpr int kTextLinkTargetIs = 271;
constexpr int kTextAllButton = 272;
constexpr int kTextSkipButton = 285;
constexpr int kTextCreateLabel = 370;
constexpr int kTextMissingEntryName = 374;
constexpr int kTextEntryOfEnd = 505;
constexpr int kTextArgumentsLabel = 610;
constexpr int kTextHeaderStart = 621;
constexpr int kTextHeaderOneEntry = 622;
constexpr int kTextHeaderEntries = 623;
constexpr int kTextFolderUnusable = 624;
constexpr int kTextEntryStart = 625;
constexpr int kTextCancelQuestion = 626;
constexpr int kTextRunningLabel = 627;
constexpr int kTextCreateFailed = 628;
constexpr int kTextCreateFailedEnd = 629;
constexpr int kTextShortcutExtension = 630;
constexpr int kTextReplaceStart = 633;
constexpr int kTextDirectoryNamed = 631;
constexpr int kTextDirectoryNamedEnd = 632;
constexpr int kTextInvalidName = 634;
constexpr int kTextInvalidNameEnd = 635;

constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
// The header starts at (2, 2); the path line is shortened to the width
// less twice that.
constexpr int32_t kHeaderX = 2;
constexpr int32_t kHeaderY = 2;
constexpr int32_t kEdge = 4;
constexpr int32_t kGap = 4;
constexpr int32_t kWidthInLines = 30;

int32_t ButtonHeight() { return CurrentBoxMetrics().buttonHeight; }
int32_t ButtonWidth() { return CurrentBoxMetrics().standardButtonWidth; }
int32_t LineHeight() { return g_FontMetrics.lineHeight; }
// Two text lines, each with 2 pixels below it. A line height of 16 gives 2 + 2 * 18 = 38.
int32_t HeaderBottom() { return kHeaderY + 2 * (LineHeight() + 2); }
// Row 2 has no field: DialogHeight uses it as the place just below the two fields.
int32_t FieldTop(int32_t row) { return HeaderBottom() + kGap + row * (g_FontMetrics.controlHeight + kGap); }
// The wider of the two labels decides, so that both fields start at the same x.
int32_t LabelWidth() {
    return std::max(TextWidth(GetText(kTextNameLabel)), TextWidth(GetText(kTextArgumentsLabel))) + kGap;
}
// Four buttons in a row need five edges: with buttons 80 wide that is 4 * 80 + 5 * 4 = 340. Layout
// then puts them at 4, 88, 172 and 256.
int32_t DialogWidth() { return std::max(4 * ButtonWidth() + 5 * kEdge, kWidthInLines * LineHeight()); }
int32_t DialogHeight() { return FieldTop(2) + kGap + ButtonHeight() + kEdge; }

RcString Trimmed(int64_t value) {
    RcString text = DecimalText(value);
    TrimBlanks(text);
    return text;
}

// Answers a reference, not a new string, so the caller has nothing to release. A null item reads
// as the empty text.
const RcString& EntryAt(const CountedList* entries, int32_t index) {
    const auto* path = static_cast<const RcString*>(entries->GetAt(index));
    return path ? *path : SharedEmptyText();
}

}  // namespace

RcString ProposeShortcutName(const RcString& path) {
    RcString name = g_FileTypeServices.getProgramDescription(path);
    // The strip below edits the characters in place, so the string must first have a text of its
    // own; otherwise other holders of a shared text would see it change.
    name.MakeUnique();
    const int32_t kept = StripToLongNameChars(name.text, name.length);
    // The strip reports how many characters it kept, and only that many go into the returned
    // string.
    RcString stripped = name.Mid(0, kept);
    name.Release();
    return stripped;
}

// Takes over the caller's hold on the file system: it is released at the end on success and
// failure alike, so the caller must not use it afterwards. The answer is true when the directory
// is there or could be made.
bool EnsureDirectory(FileSystem* fileSystem, const RcString& path) {
    FileNameString directory;
    directory.Init(path, fileSystem->GetCaseMode());
    bool standing = directory.IsEmpty();  // the root is always there
    if (!standing) {
        fileSystem->Lock();
        DirEntry* entry = fileSystem->GetEntry(directory);
        fileSystem->Unlock();
        if (entry) {
            // A plain file or a placeholder under this name counts as failure, and no attempt is
            // made to create the directory over it.
            standing = entry->IsDirectory() && !entry->IsPlaceholder();
            delete entry;
        } else {
            // Clears what the lookup may have left as the task's error before the creation starts.
            SetTaskError(kErrNone);
            // A set for a name inside the directory makes every missing
            // level above that name.
            FileNameString inside = FileNameString::Join(directory, GetText(kTextMissingEntryName));
            auto* set = new FileSet;
            standing = set->InitFromPath(fileSystem, inside, kSetModeWriteOne, kOpCreateDirectory) &&
                       set->CreateMissingDirectories();
            delete set;
            inside.Release();
            // Done whether or not the creation succeeded, since some of the levels may have been
            // made before a failure.
            fileSystem->Lock();
            fileSystem->InvalidateVolumeInfo();
            fileSystem->Unlock();
        }
    }
    directory.Release();
    fileSystem->Release(0);
    return standing;
}

// The dialog takes over entries, which may be null, and deletes the list in its destructor; the
// strings are copied into its own members. QuickStartOperations is read into startAtOnce_ here, so
// a later change of the setting does not alter how this dialog answers a cancel.
ShortcutListDialog::ShortcutListDialog(CountedList* entries, const RcString& targetFolder, const RcString& arguments,
                                       int32_t allWithoutAsking, WindowBase* owner, const RcString& title,
                                       int32_t iconId)
    : WindowBase(kCentredPosition, kCentredPosition, DialogWidth(), DialogHeight(), &title,
                 allWithoutAsking && QuickStartOperations && MinimizeProgressWindows ? kMinimisedDialogStyle
                                                                                       : kDialogStyle,
                 iconId, kShortcutHelpContext, -1),
      entryCount_(entries ? entries->Count() : 0),
      entryIndex_(0),
      state_(kShortcutWaiting),
      startAtOnce_(QuickStartOperations),
      allWithoutAsking_(allWithoutAsking ? 1 : 0),
      entries_(entries),
      prepared_(false),
      goButtonText_(kTextCreateLabel) {
    targetFolder_.InitCopy(targetFolder);
    arguments_.InitCopy(arguments);
    title_.InitCopy(title);
    nameText_.InitCopy(SharedEmptyText());
    argumentsText_.InitCopy(arguments);
    SetModalOwner(owner);
    // Starting in the create state lets the first wait, in PrepareShortcuts, return at once.
    // Unless all are made without asking, ShowEntry sets the state back to waiting for each entry.
    if (startAtOnce_) {
        state_ = kShortcutCreate;
        if (allWithoutAsking_) goButtonText_ = kTextPauseLabel;
    }
    RcString line;
    line.InitCopy(GetText(kTextHeaderStart));
    AppendOwned(line, Trimmed(entryCount_));
    AppendStr(line, GetText(entryCount_ == 1 ? kTextHeaderOneEntry : kTextHeaderEntries));
    headerLine_ = line;
    headerPath_.InitCopy(targetFolder);
    // Layout draws the header texts and makes the go button, so the texts are set before this call
    // and the default button and focus after it.
    Resize(DialogWidth(), DialogHeight(), kResizeKeepCentre | kResizeEvenUnchanged);
    SetDefaultButton(kShortcutGoButton);
    FocusControlById(kShortcutGoButton);
    FinishConstruction();
}

ShortcutListDialog::~ShortcutListDialog() {
    DeleteLineListIfAny(entries_);
    entries_ = nullptr;
    ReleaseModalOwner();
    targetFolder_.Release();
    arguments_.Release();
    title_.Release();
    headerLine_.Release();
    headerPath_.Release();
    nameText_.Release();
    argumentsText_.Release();
}

// Saves what was typed, because Layout builds new fields from nameText_ and argumentsText_. In the
// first layout after prepared_ is set the name field does not exist yet, and the arguments given
// to the constructor stay in place.
void ShortcutListDialog::BeforeLayout() {
    if (!prepared_ || !FindControlById(kShortcutNameField)) return;
    nameText_.Release();
    nameText_ = GetEditTextById(kShortcutNameField);
    argumentsText_.Release();
    argumentsText_ = GetEditTextById(kShortcutArgumentsField);
}

void ShortcutListDialog::DrawHeader() {
    const int32_t width = GetClientWidth();
    // The whole band is cleared first, so a shorter line leaves no remains of a longer one when
    // SetHeader redraws outside a layout.
    ClearArea(0, 0, width - 1, HeaderBottom() - 1, kPaneWindow);
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kHeaderX, kHeaderY, headerLine_, -1, kPaneWindow);
    AutoString shown(ShortenPathText(headerPath_, width - 2 * kHeaderX));
    DrawText(kHeaderX, kHeaderY + LineHeight() + 2, shown, -1, kPaneWindow);
}

void ShortcutListDialog::Layout(int32_t width, int32_t height) {
    DrawHeader();
    const int32_t buttonTop = height - ButtonHeight() - kEdge;
    const int32_t buttonWidth = ButtonWidth();
    new PushButton(kEdge, buttonTop, buttonWidth, ButtonHeight(), this, kShortcutGoButton, GetText(goButtonText_),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - buttonWidth - kEdge, buttonTop, buttonWidth, ButtonHeight(), this, kShortcutCancelButton,
                   GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    // Until the target folder is known to be usable there are only the go and cancel buttons; the
    // height already includes the fields, so the dialog does not grow later.
    if (!prepared_) return;
    new PushButton(2 * kEdge + buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kShortcutAllButton,
                   GetText(kTextAllButton), kButtonTakesFocus, GetHelpContext());
    new PushButton(3 * kEdge + 2 * buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kShortcutSkipButton,
                   GetText(kTextSkipButton), kButtonTakesFocus, GetHelpContext());
    const int32_t labelWidth = LabelWidth();
    const int32_t fieldWidth = width - 2 * kEdge - labelWidth;
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kEdge, FieldTop(0) + 2, GetText(kTextNameLabel), -1, kPaneWindow);
    DrawText(kEdge, FieldTop(1) + 2, GetText(kTextArgumentsLabel), -1, kPaneWindow);
    new EditField(kEdge + labelWidth, FieldTop(0), fieldWidth, g_FontMetrics.controlHeight, this, kShortcutNameField,
                  nameText_, GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
    new EditField(kEdge + labelWidth, FieldTop(1), fieldWidth, g_FontMetrics.controlHeight, this,
                  kShortcutArgumentsField, argumentsText_, GetHelpContext(), kEnterToWindow, nullptr, nullptr, false);
}

// The text id is remembered even when the button does not exist, so that the next Layout gives it
// the current label.
void ShortcutListDialog::SetGoButtonText(int textId) {
    goButtonText_ = textId;
    if (FindControlById(kShortcutGoButton)) SetControlLabelById(kShortcutGoButton, GetText(textId), 1);
}

void ShortcutListDialog::SetHeader(const RcString& line, const RcString& path) {
    headerLine_.Assign(line);
    headerPath_.Assign(path);
    DrawHeader();
}

// True means the caller now holds the window lock and must give it back with Lock().Unlock().
// False means the dialog is no longer found under its id, and callers then stop or leave it
// untouched.
bool ShortcutListDialog::LockSelf() { return LockWindowBySerial(GetId()) == this; }

// The boxes are closed by this task, which so takes the dialog's lock
// back from them.
int32_t ShortcutListDialog::AskOverDialog2(const RcString& text) {
    const BoxPlace place = {this, nullptr, nullptr, true, GetHelpContext()};
    // Callers read an answer of 1 as Yes and treat any other as No.
    return ShowMessage2(text, GetText(kTextYes), GetText(kTextNo), place);
}

void ShortcutListDialog::TellOverDialog(const RcString& text) {
    const BoxPlace place = {this, nullptr, nullptr, true, GetHelpContext()};
    ShowMessage1(text, GetText(kTextOk), place);
}

// Records the user's choice for the task that polls state_ in WaitForDecision; no shortcut is made
// here. The answer is 0 for handled and unknown events alike.
int ShortcutListDialog::OnEvent(const ControlEvent& event) {
    switch (event.id) {
    case kShortcutCancelButton:
    case kEventCloseRequest:
        state_ = kShortcutsCancelled;
        break;
    case kShortcutGoButton:
        // While each entry is asked for, the button accepts the current one. Once all are made
        // without asking, it switches between pause and continue, and its label names what the
        // next press will do.
        if (!allWithoutAsking_) {
            state_ = kShortcutCreate;
        } else if (state_ == kShortcutCreate) {
            state_ = kShortcutWaiting;
            SetGoButtonText(kTextContinueLabel);
        } else {
            state_ = kShortcutCreate;
            SetGoButtonText(kTextPauseLabel);
        }
        break;
    case kShortcutAllButton:
        // A second press changes nothing, so it cannot end a pause.
        if (allWithoutAsking_) break;
        state_ = kShortcutCreate;
        allWithoutAsking_ = 1;
        SetGoButtonText(kTextPauseLabel);
        break;
    case kShortcutSkipButton:
        // Skipping also ends making all without asking, so the next entry waits for an answer. The
        // dialog is restored because that mode may have left it minimised.
        allWithoutAsking_ = 0;
        state_ = kShortcutSkip;
        SetGoButtonText(kTextCreateLabel);
        Restore();
        break;
    default:
        break;
    }
    return 0;
}

// Polls until the user has chosen create, skip or cancel, and answers that state. Call it without
// the window lock: it takes and returns the lock itself for each short change. A dialog that has
// gone counts as cancelled.
int32_t ShortcutListDialog::WaitForDecision() {
    const WindowSerialId id = GetId();
    const bool wasMinimised = GetShowState() == kShowMinimized;
    bool shownForDecision = false;
    for (;;) {
        // Must come before state_ is read in each round, as the dialog may have been closed during
        // the yield. The id was copied ahead of the loop, so this test needs no member of the
        // dialog.
        if (FindWindowBySerial(id) != this) return kShortcutsCancelled;
        if (state_ == kShortcutWaiting) {
            if (GetShowState() == kShowMinimized && LockSelf()) {
                Restore();
                // Only a dialog that was minimised on entry is minimised again after the choice;
                // one that the user minimised during the wait stays open.
                shownForDecision = wasMinimised;
                Lock().Unlock();
            }
            // The lock is not held here, so the window can handle the button events that change
            // state_.
            YieldWaiting();
            continue;
        }
        if (state_ == kShortcutCreate || state_ == kShortcutSkip) {
            if (shownForDecision && LockSelf()) {
                Minimize(0);
                Lock().Unlock();
            }
            return state_;
        }
        // Cancelled: asked first unless the progress windows start at once.
        if (startAtOnce_ || !LockSelf()) return kShortcutsCancelled;
        const int32_t answer = AskOverDialog2(GetText(kTextCancelQuestion));
        Lock().Unlock();
        if (answer == 1) return kShortcutsCancelled;
        if (GetText(goButtonText_).Equals(GetText(kTextRunningLabel))) {
            state_ = kShortcutCreate;
            return state_;
        }
        // The user answered No: the cancel is withdrawn and the loop waits for a new choice.
        state_ = kShortcutWaiting;
    }
}

// Waits for the go button, makes sure that the target folder exists, and then adds the entry
// fields. False means that the run must end: cancelled, folder not usable, or dialog gone.
bool ShortcutListDialog::PrepareShortcuts() {
    if (WaitForDecision() == kShortcutsCancelled) return false;
    AutoString root(GetContainerPart(targetFolder_));
    // The path is split in two: the container part picks the file system to open, and the inner
    // part is the directory looked up inside it.
    AutoString inner(GetInnerPart(targetFolder_));
    FileSystem* fileSystem = OpenFileSystem(root, kCreateNever);
    if (!fileSystem) {
        SetTaskError(kErrNone);
        return false;
    }
    // The file work runs without the window lock, and fileSystem is released by this call.
    const bool usable = EnsureDirectory(fileSystem, inner);
    // The outcome is carried by usable and told in a box, so no task error is left behind for
    // later steps.
    SetTaskError(kErrNone);
    // The dialog may have been closed during the file work, so it is looked up anew before it is
    // touched.
    if (!LockSelf()) return false;
    if (!usable) {
        TellOverDialog(GetText(kTextFolderUnusable));
        Lock().Unlock();
        return false;
    }
    // This order matters: Layout makes the fields only when prepared_ is set, and the focus needs
    // a field that exists.
    prepared_ = true;
    Relayout();
    FocusControlById(kShortcutNameField);
    if (MinimizeProgressWindows && allWithoutAsking_) Minimize(0);
    Lock().Unlock();
    return true;
}

// Puts the entry at entryIndex_ into the header, title and fields. The caller holds the window
// lock. An entry offered again gets its proposed name back, so a rejected name is not kept.
void ShortcutListDialog::ShowEntry(const RcString& path, const RcString& proposedName) {
    AutoString line(ConcatStr(GetText(kTextEntryStart), AutoString(Trimmed(entryIndex_ + 1))));
    AppendStr(line.Get(), GetText(kTextEntryOf));
    AppendOwned(line.Get(), Trimmed(entryCount_));
    AppendStr(line.Get(), GetText(kTextEntryOfEnd));
    SetHeader(line, path);
    // The percentage counts finished entries: index 2 of 8 gives 25, and the last entry still
    // shows less than 100. The product is formed in 64 bits so that a large index cannot overflow,
    // and a count of 0 is divided as 1.
    AutoString title(Trimmed(int64_t(entryIndex_) * 100 / std::max(entryCount_, 1)));
    AppendStr(title.Get(), GetText(kTextPercentTitle));
    AppendStr(title.Get(), title_);
    SetTitle(title, title);
    SetEditTextById(kShortcutNameField, proposedName);
    AutoString shownArguments(GetEditTextById(kShortcutArgumentsField));
    // Arguments changed by the user hold for one entry only and are cleared for the next. Text
    // still equal to the dialog's starting arguments stays for the following entries.
    if (!shownArguments->Equals(arguments_)) SetEditTextById(kShortcutArgumentsField, SharedEmptyText());
    FocusControlById(kShortcutNameField);
    // When all are made without asking, the state is left alone: create lets the next wait return
    // at once, and a pause stays a pause.
    if (!allWithoutAsking_) state_ = kShortcutWaiting;
}

// Used when an entry needs the user's attention: it ends making all without asking and brings a
// minimised dialog back. entryIndex_ does not move, so the same entry is offered again.
void ShortcutListDialog::BackToWaiting() {
    allWithoutAsking_ = 0;
    state_ = kShortcutWaiting;
    SetGoButtonText(kTextCreateLabel);
    Restore();
}

ShortcutListDialog::EntryOutcome ShortcutListDialog::WriteLink(const RcString& path, const RcString& linkPath,
                                                               const RcString& name, const RcString& arguments) {
    if (g_ShellLinkServices.createShellLink(path, linkPath, name, arguments)) {
        // The index moves only on success, which is why an entry that could not be made comes up
        // again.
        ++entryIndex_;
        return kEntryMade;
    }
    AutoString question(ConcatStr(GetText(kTextCreateFailed), AutoString(ShortenPathText(linkPath, kFsMessagePathWidth))));
    AppendStr(question.Get(), GetText(kTextCreateFailedEnd));
    // Yes stops; No offers the same entry again.
    return AskOverDialog2(question) == 1 ? kEntryStopped : kEntryOffered;
}

bool ShortcutListDialog::MayReplace(const RcString& linkPath) {
    // The answer is a new string, which AutoString releases. Comparing it with linkPath tells a
    // shortcut from a plain file.
    AutoString target(g_ShellLinkServices.resolveShellLink(linkPath));
    AutoString question(ConcatStr(GetText(kTextReplaceStart), linkPath));
    // A shortcut names what it points to; a plain file only itself.
    if (!target->Equals(linkPath)) {
        AppendStr(question.Get(), GetText(kTextLinkTargetIs));
        AppendStr(question.Get(), target);
    }
    AppendStr(question.Get(), GetText(kTextQuestionEnd));
    return AskOverDialog2(question) == 1;
}

// Reads the fields, checks the name, looks at what already stands at the link path, and only then
// writes. The caller holds the window lock. kEntryOffered makes CreateShortcuts show the same
// entry again, here always after BackToWaiting except when WriteLink itself answers it.
ShortcutListDialog::EntryOutcome ShortcutListDialog::CreateEntry(const RcString& path) {
    AutoString arguments(GetEditTextById(kShortcutArgumentsField));
    AutoString name(GetEditTextById(kShortcutNameField));
    const RcString& extension = GetText(kTextShortcutExtension);
    AutoString fileName(ConcatStr(name, extension));
    // The name is checked both with its extension, as it will stand on disk, and as the user typed
    // it.
    if (!IsValidNameString(fileName) || IsRefusedShortcutName(name->text, name->length, extension.length)) {
        AutoString message(ConcatStr(GetText(kTextInvalidName), name));
        AppendStr(message.Get(), GetText(kTextInvalidNameEnd));
        TellOverDialog(message);
        BackToWaiting();
        return kEntryOffered;
    }
    AutoString linkPath(ConcatStrCStr(targetFolder_, "\\"));
    AppendStr(linkPath.Get(), fileName);
    const int32_t kind = GetPathKind(linkPath);
    // The question is asked only for an existing file. Refusing also ends making all without
    // asking; otherwise the same entry would be tried and asked about again at once.
    if (kind == kPathFile && !MayReplace(linkPath)) {
        BackToWaiting();
        return kEntryOffered;
    }
    // A free name is written directly and a file only after consent; any other kind is reported as
    // a directory of that name and never replaced.
    if (kind == kPathFile || kind == kPathMissing) return WriteLink(path, linkPath, name, arguments);
    AutoString message(ConcatStr(GetText(kTextDirectoryNamed), name));
    AppendStr(message.Get(), GetText(kTextDirectoryNamedEnd));
    TellOverDialog(message);
    BackToWaiting();
    return kEntryOffered;
}

// Runs through the entries from entryIndex_ on. True means that each one was made or skipped,
// which also holds for an empty list; false means cancelled, stopped or dialog gone.
bool ShortcutListDialog::CreateShortcuts() {
    while (entryIndex_ >= 0 && entryIndex_ < entryCount_) {
        AutoString path;
        path->Assign(EntryAt(entries_, entryIndex_));
        AutoString proposed(ProposeShortcutName(path));
        if (!LockSelf()) return false;
        ShowEntry(path, proposed);
        // WaitForDecision takes the lock itself and the window must be able to handle the buttons,
        // so the lock is given back first.
        Lock().Unlock();
        const int32_t decision = WaitForDecision();
        if (decision == kShortcutsCancelled) return false;
        if (decision == kShortcutSkip) {
            ++entryIndex_;
            // The skip is used up here, so it cannot count for the next entry as well.
            state_ = kShortcutWaiting;
            continue;
        }
        if (!LockSelf()) return false;
        const EntryOutcome outcome = CreateEntry(path);
        Lock().Unlock();
        // The other outcomes need no branch: a made entry has moved the index on, and an offered
        // one has left it, so the loop shows it again.
        if (outcome == kEntryStopped) return false;
    }
    return true;
}
