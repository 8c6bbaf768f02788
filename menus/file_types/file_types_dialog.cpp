/*
 * Runs the dialog that lists registered file types and defines, changes or removes them. The rows
 * come straight from the shared list g_FileTypes, which loading and registering can replace, so
 * code that waits for the user copies the texts it needs and finds the row again by extension.
 * Field texts live in the edit controls and are saved in members while a layout rebuilds them.
 * Registry changes run under g_FileTypesLock, which is let go before a question or message.
 * Opening without an owner reuses an open dialog; opening with one replaces it and waits for the
 * new one to end.
 */
#include "menus/file_types/file_types_dialog.h"

#include <algorithm>

#include "foundation/config/file_types.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "menus/file_types/file_type_rules.h"
#include "menus/file_types/file_types_neighbours.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/controls/key_control.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/bitmap_strip.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/browse_kinds.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_list.h"

namespace {

constexpr uint32_t kTypesStyle = kStyleResizable | kStyleHelpItem | kStyleAllDesktops;
constexpr int32_t kAllDesktops = -1;
constexpr int32_t kTypesHelpContext = int32_t(0x80001320u);
constexpr int32_t kMargin = 8;
constexpr int32_t kFieldGap = 4;
constexpr int32_t kFieldRows = 3;
constexpr int32_t kPreferredRows = 14;
constexpr int32_t kMinimumRows = 3;
constexpr int32_t kPreferredWidthLines = 36;
constexpr int32_t kMinimumWidthLines = 20;
constexpr int32_t kMinButtonWidth = 70;
constexpr int32_t kListFrame = 4;
constexpr int32_t kRowSlack = 2;
constexpr int32_t kButtonSlack = 8;
// The extension column is this many widest characters wide; the second
// column starts this many blanks after it.
constexpr int32_t kExtensionColumnChars = 8;
constexpr int32_t kColumnGapBlanks = 2;
// The click action moved to the right button's bits, so both buttons can be asked for in one mask
// and told apart in the event code.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr uint32_t kListActions = kActionClick | kRightClick;
constexpr int32_t kPopupRemove = 0;

constexpr int kTextEllipsis = 480;
constexpr int kTextOpenBracket = 653;
constexpr int kTextCloseBracket = 654;
constexpr int kTextAllFiles = 7;

// The one open dialog or null. The constructor sets it, the destructor clears it, and
// OpenFileTypesDialog reads it under g_FileTypesLock.
FileTypesDialog* g_OpenTypesDialog = nullptr;

int32_t TypeRowHeight() { return std::max(g_FontMetrics.lineHeight, g_SmallIconHeight) + kRowSlack; }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + kButtonSlack; }
int32_t FieldPitch() { return g_FontMetrics.controlHeight + kFieldGap; }
// The space Layout takes up from the bottom edge; a change to the stacking there has to be made
// here too.
int32_t BelowList() { return kMargin + kFieldRows * FieldPitch() + kMargin + ButtonHeight() + kMargin; }
// With rows 18 high, 14 rows need 8 + 252 + 4 = 264 above the part that BelowList counts.
int32_t HeightFor(int32_t rows) { return kMargin + rows * TypeRowHeight() + kListFrame + BelowList(); }
int32_t LabelWidth() {
    const int ids[kFieldRows] = {kTextTypesDescriptionLabel, kTextTypesExtensionLabel, kTextTypesCommandLabel};
    int32_t widest = 0;
    for (int id : ids) widest = std::max(widest, TextWidth(GetText(id)));
    // The widest label sets the width for the three of them, so the fields line up on one left
    // edge.
    return widest + kMargin;
}
int32_t MinimumWidth() {
    // The largest of three needs: a width in text lines, two smallest buttons with their margins
    // (2 * 70 + 3 * 8 = 164), and a label with a field four line heights wide.
    return std::max({kMinimumWidthLines * g_FontMetrics.lineHeight, 2 * kMinButtonWidth + 3 * kMargin,
                     LabelWidth() + 4 * g_FontMetrics.lineHeight + 2 * kMargin});
}

int32_t ExtensionColumnWidth() { return kExtensionColumnChars * g_FontMetrics.widestChar; }
// Shared by DrawItem and ItemWidth, so the width reported for scrolling matches what is drawn.
int32_t SecondColumnStart() {
    return kListItemMargin + g_SmallIconWidth + g_FontMetrics.blankWidth + ExtensionColumnWidth() +
           kColumnGapBlanks * g_FontMetrics.blankWidth;
}

// An extension that does not fit its column: the longest prefix that
// fits with the ellipsis after it.
RcString FittedExtension(const RcString& extension) {
    const int32_t column = ExtensionColumnWidth();
    if (TextWidth(extension) <= column) {
        RcString copy;
        copy.InitCopy(extension);
        return copy;
    }
    const RcString& ellipsis = GetText(kTextEllipsis);
    // The ellipsis is paid for first: in a column of 64 with an ellipsis of 6, the prefix gets 58.
    RcString fitted = FitTextPrefix(extension, column - TextWidth(ellipsis));
    AppendStr(fitted, ellipsis);
    return fitted;
}

// The second column: description (command), or the command alone.
RcString SecondColumnText(const RegisteredFileType& type) {
    if (type.description.IsEmpty()) {
        RcString command;
        command.InitCopy(type.command);
        return command;
    }
    RcString text = ConcatStr(type.description, GetText(kTextOpenBracket));
    AppendStr(text, type.command);
    AppendStr(text, GetText(kTextCloseBracket));
    return text;
}

// Gives the caller a string of its own, which stays valid when the record it came from is
// replaced.
RcString CopyOf(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    return copy;
}

void ShowTypesMessage(int leadingTextId, const RcString& name, int closingTextId) {
    // The leading text's id serves twice, as the first words of the message and as the id it is
    // shown under.
    AutoString text(ComposeNamedText(leadingTextId, name, closingTextId));
    ShowSetMessage(leadingTextId, text);
}

// A question with Yes and No; Yes gives true.
bool AskTypesQuestion(int leadingTextId, const RcString& text) { return AskSetQuestion(leadingTextId, text); }

void ShowRegisterFailure(const RcString& extension, const RcString& command) {
    AutoString text(ComposeNamedText(kTextTypeQuestionStart, extension, kTextRegisterFailedMiddle));
    AppendStr(text.Get(), command);
    AppendStr(text.Get(), GetText(kTextQuestionEnd));
    ShowSetMessage(kTextTypeQuestionStart, text);
}

RcString TrimmedFieldText(const WindowBase& window, int32_t id) {
    RcString text = window.GetEditTextById(id);
    TrimBlanks(text);
    return text;
}

// The list read back from the registry after a registration: the rows show
// the command as every later start reads it (the list's own record of a
// command that ends in a quotation mark loses that mark).
void ListAsRegistered() { LoadFileTypes(); }

}  // namespace

FileTypesDialog* OpenedFileTypesDialog() { return g_OpenTypesDialog; }

// --- the list

FileTypeList::FileTypeList(int32_t left, int32_t top, int32_t right, int32_t bottom, FileTypesDialog* owner,
                           int32_t id)
    : ListBox(left, top, right, bottom, owner, id, owner->GetHelpContext()), dialog_(owner) {}

// Supplies the extension alone, since DrawItem draws the icon and the second column itself. A row
// without a record gives empty text.
void FileTypeList::GetItem(int32_t item, ListItem* out) {
    const RegisteredFileType* type = FileTypesDialog::TypeAt(item);
    out->icon = 0;
    out->text.InitCopy(type ? type->extension : SharedEmptyText());
    out->accelPosition = -1;
}

void FileTypeList::DrawItem(int32_t item, int32_t y) {
    const RegisteredFileType* type = FileTypesDialog::TypeAt(item);
    if (!type) return;
    WindowBase* owner = GetOwner();
    const int32_t offset = GetOffset();
    const int32_t iconX = kListItemMargin;
    // Once the list is scrolled past the icon, it is neither looked up nor drawn.
    if (offset < iconX + g_SmallIconWidth) {
        const int32_t iconId = GetFileTypeIcon(type->extension);
        owner->DrawIconById(iconX - offset, y + (GetRowHeight() - g_SmallIconHeight) / 2, g_SmallIconWidth,
                            g_SmallIconHeight, iconId, pane_);
    }
    // The icon's lookup may have switched tasks: the record is found again.
    type = FileTypesDialog::TypeAt(item);
    // The list may have become shorter during the lookup; the rest of the row is then left
    // undrawn.
    if (!type) return;
    const int32_t textY = y + (GetRowHeight() - g_FontMetrics.lineHeight) / 2;
    const int32_t extensionX = iconX + g_SmallIconWidth + g_FontMetrics.blankWidth;
    AutoString extension(FittedExtension(type->extension));
    owner->DrawText(extensionX - offset, textY, extension, -1, pane_);
    AutoString second(SecondColumnText(*type));
    owner->DrawText(SecondColumnStart() - offset, textY, second, -1, pane_);
}

int32_t FileTypeList::ItemWidth(int32_t item) {
    const RegisteredFileType* type = FileTypesDialog::TypeAt(item);
    if (!type) return 0;
    AutoString second(SecondColumnText(*type));
    // The full width without the scroll offset, which only drawing subtracts.
    return SecondColumnStart() + TextWidth(second);
}

void FileTypeList::OnCurrentChanged() { dialog_->ShowCurrentType(); }

// --- the dialog

FileTypesDialog::FileTypesDialog(const RcString& extension, WindowBase* owner, const RcString& title,
                                 int32_t iconId, TaskLock* creatorLock)
    : WindowBase(kCentredPosition, kCentredPosition, MinimumWidth(), HeightFor(kPreferredRows), &title, kTypesStyle,
                 iconId, kTypesHelpContext, kAllDesktops),
      list_(nullptr),
      listTop_(0),
      listCurrent_(0),
      listOffset_(0),
      description_{},
      extension_{},
      command_{},
      commandKind_(kPathIsFile),
      creatorLock_(creatorLock),
      layingOut_(false) {
    g_OpenTypesDialog = this;
    // The list and the three kept texts have to be ready before Resize, because Layout builds the
    // rows and fields from them. The default button and the focus come after it, as they need the
    // controls.
    LoadFileTypes();
    description_.InitCopy(SharedEmptyText());
    extension_.InitCopy(extension);
    command_ = GetFileTypeCommand(extension);
    SetModalOwner(owner);
    int32_t width = g_WorkArea.width, height = g_WorkArea.height;
    GetPreferredSize(&width, &height);
    Resize(width, height, kResizeKeepCentre | kResizeEvenUnchanged);
    SetDefaultButton(kTypesDefineId);
    // Opened for a given extension, the dialog starts at the command, the part left to fill in.
    FocusControlById(extension.IsEmpty() ? kTypesExtensionId : kTypesCommandId);
}

FileTypesDialog::~FileTypesDialog() {
    ReleaseModalOwner();
    // A newer dialog may have taken the place already, and its entry must stay.
    if (g_OpenTypesDialog == this) g_OpenTypesDialog = nullptr;
    description_.Release();
    extension_.Release();
    command_.Release();
    // The creator waiting in OpenFileTypesDialog is let go last, after the dialog has given up its
    // texts.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

RegisteredFileType* FileTypesDialog::TypeAt(int32_t item) {
    // Null for a row outside the list, which callers use as their test for no current row. The
    // record belongs to the shared list and is good only until that is reloaded.
    if (item < 0 || item >= g_FileTypes.Count()) return nullptr;
    return static_cast<RegisteredFileType*>(g_FileTypes.GetAt(item));
}

void FileTypesDialog::GetPreferredSize(int32_t* width, int32_t* height) {
    *width = std::min(*width, std::max(MinimumWidth(), kPreferredWidthLines * g_FontMetrics.lineHeight));
    *height = std::min(*height, HeightFor(kPreferredRows));
}

void FileTypesDialog::GetMinimumSize(int32_t* width, int32_t* height) {
    *width = MinimumWidth();
    *height = HeightFor(kMinimumRows);
}

// Saves the list position and the field texts before the controls are built anew.
void FileTypesDialog::BeforeLayout() {
    if (list_) {
        listTop_ = list_->GetTopItem();
        listCurrent_ = list_->GetCurrent();
        listOffset_ = list_->GetOffset();
        // Until Layout has made the new list, methods that test list_ leave it alone.
        list_ = nullptr;
    }
    RcString* kept[kFieldRows] = {&description_, &extension_, &command_};
    const int32_t ids[kFieldRows] = {kTypesDescriptionId, kTypesExtensionId, kTypesCommandId};
    for (int32_t i = 0; i < kFieldRows; ++i) {
        // Before the first layout there are no fields, and the texts set by the constructor stay
        // as they are.
        if (!FindControlById(ids[i])) continue;
        kept[i]->Release();
        *kept[i] = GetEditTextById(ids[i]);
    }
}

void FileTypesDialog::Layout(int32_t width, int32_t height) {
    // Configuring the list can report a new current row; the flag keeps ShowCurrentType from
    // overwriting text the user has typed.
    layingOut_ = true;
    const int32_t buttonTop = height - kMargin - ButtonHeight();
    // A third of the width less three margins, but at least 70: a width of 400 gives 125, while
    // 200 would give 58 and so gets 70.
    const int32_t buttonWidth = std::max(kMinButtonWidth, (width - 3 * kMargin) / 3);
    new PushButton(kMargin, buttonTop, buttonWidth, ButtonHeight(), this, kTypesDefineId,
                   GetText(kTextTypesDefine), kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, buttonTop, buttonWidth, ButtonHeight(), this, kTypesCloseId,
                   GetText(kTextTypesClose), kButtonTakesFocus, GetHelpContext());

    const int32_t labelWidth = LabelWidth();
    const int32_t fieldLeft = kMargin + labelWidth;
    const int32_t fieldWidth = width - fieldLeft - kMargin;
    // Worked out upwards from the buttons. The gap is added back because no field follows the last
    // one.
    const int32_t fieldsTop = buttonTop - kMargin - kFieldRows * FieldPitch() + kFieldGap;
    const int labels[kFieldRows] = {kTextTypesDescriptionLabel, kTextTypesExtensionLabel, kTextTypesCommandLabel};
    const RcString* texts[kFieldRows] = {&description_, &extension_, &command_};
    const EditBrowseTexts maskBrowse = {BrowseTitle{&GetText(kTextTypesExtensionLabel)},
                                        BrowseFilter{&GetText(kTextAllFiles)}};
    const EditBrowseTexts fileBrowse = {BrowseTitle{&GetText(kTextTypesCommandLabel)},
                                        BrowseFilter{&GetText(kTextProgramMask)}};
    for (int32_t i = 0; i < kFieldRows; ++i) {
        // The ids of description, extension and command must follow one another in this order,
        // which is also the order of the arrays above.
        const int32_t id = kTypesDescriptionId + i;
        const int32_t top = fieldsTop + i * FieldPitch();
        // Each field draws in colours of its own: the label sets them again.
        SetColors(kColourButtonFace, kColourWindowText, kPaneWindow);
        SelectFont(kFontWindow, kPaneWindow);
        DrawText(kMargin, top + (g_FontMetrics.controlHeight - g_FontMetrics.lineHeight) / 2, GetText(labels[i]),
                 -1, kPaneWindow);
        int32_t* kind = nullptr;
        const EditBrowseTexts* browse = nullptr;
        if (id == kTypesExtensionId) kind = &BrowseKindMask, browse = &maskBrowse;
        if (id == kTypesCommandId) kind = &commandKind_, browse = &fileBrowse;
        new EditField(fieldLeft, top, fieldWidth, g_FontMetrics.controlHeight, this, id, *texts[i],
                      GetHelpContext(), kEnterToWindow, kind, browse, false);
    }
    AddControlDropArea(kTypesExtensionId, kDropFile, kTypesExtensionId);
    // The command also takes directories, the extension files only; OnDrop checks the same kinds.
    AddControlDropArea(kTypesCommandId, kDropFile | kDropDirectory, kTypesCommandId);

    const int32_t right = width - kMargin - 1, bottom = fieldsTop - kMargin - 1;
    list_ = new FileTypeList(kMargin, kMargin, right, bottom, this, kTypesListId);
    const int32_t count = g_FileTypes.Count();
    // The old position is fitted to the new count: row 9 of a list now 7 long becomes 6, a missing
    // one becomes 0, and an empty list has -1.
    const int32_t current = count == 0 ? -1 : std::min(std::max(listCurrent_, 0), count - 1);
    const ::ListSetup setup = {TypeRowHeight(), 0, count, false, kListActions, current, listTop_, listOffset_};
    list_->Configure(setup);
    layingOut_ = false;
}

void FileTypesDialog::SetField(int32_t id, RcString& kept, const RcString& text) {
    // While the field exists it holds the valid text; otherwise the kept string does, and the next
    // layout shows it.
    if (FindControlById(id)) {
        SetEditTextById(id, text);
    } else {
        kept.Assign(text);
    }
}

void FileTypesDialog::ShowCurrentType() {
    if (layingOut_ || !list_) return;
    const RegisteredFileType* type = TypeAt(list_->GetCurrent());
    if (!type) return;
    // The copies are made before the first field is set, so the record is not needed after that.
    AutoString description(CopyOf(type->description));
    AutoString extension(CopyOf(type->extension));
    AutoString command(CopyOf(type->command));
    SetField(kTypesDescriptionId, description_, description);
    // A modal dialog is about the extension it was opened for.
    if (!IsModal()) SetField(kTypesExtensionId, extension_, extension);
    SetField(kTypesCommandId, command_, command);
}

void FileTypesDialog::ShowExtension(const RcString& extension) {
    AutoString key(CopyOf(extension));
    key->ToUpper();
    // The search needs the upper-cased key, while an extension that is not listed goes into its
    // field as it was given.
    const int32_t index = g_FileTypes.SearchIndex(CompareFileTypeKey, &key.Get());
    if (index >= 0 && list_) {
        list_->SetCurrent(index, true);
        // Called directly as well, so that the fields are filled even when the row was current
        // already.
        ShowCurrentType();
        return;
    }
    SetField(kTypesExtensionId, extension_, extension);
}

void FileTypesDialog::RefreshRows(const RcString& extension) {
    if (!list_) return;
    // Moving to the row must not fill the fields, since they hold what the user is working on.
    layingOut_ = true;
    list_->SetItemCount(g_FileTypes.Count());
    if (!extension.IsEmpty()) {
        const int32_t index = g_FileTypes.SearchIndex(CompareFileTypeKey, &extension);
        if (index >= 0) list_->SetCurrent(index, true);
    }
    layingOut_ = false;
}

void FileTypesDialog::PutCommand(const RcString& path) {
    AutoString command(g_FileTypesNeighbours.commandOfProgramPath(path));
    SetField(kTypesCommandId, command_, command);
}

void FileTypesDialog::Define() {
    AutoString typed(GetEditTextById(kTypesExtensionId));
    AutoString extension(ExtensionOfTypedText(typed));
    // Nothing is locked or registered until both the extension and the command have passed their
    // checks.
    if (!IsDefinableExtension(extension)) {
        ShowTypesMessage(kTextBadExtensionStart, extension, kTextBadExtensionEnd);
        return;
    }
    AutoString command(TrimmedFieldText(*this, kTypesCommandId));
    if (command->IsEmpty()) {
        ShowTypesMessage(kTextNoCommandStart, extension, kTextExtensionQuoteEnd);
        return;
    }
    AutoString description(TrimmedFieldText(*this, kTypesDescriptionId));
    const WindowSerialId self = GetId();

    // The lookup and the registration of a new type share one hold of the lock, so no other holder
    // can add the extension in between.
    g_FileTypesLock.Lock();
    const RegisteredFileType* type = FindFileType(extension);
    if (!type) {
        if (description->IsEmpty()) description.Reset(DefaultTypeDescription(extension));
        const int registered = RegisterFileType(extension, command, description);
        // Reloading replaces the records, so type must not be used after this.
        if (registered) ListAsRegistered();
        g_FileTypesLock.Unlock();
        if (!registered) {
            ShowRegisterFailure(extension, command);
            return;
        }
        RefreshRows(extension);
        // A modal dialog has done its work once the type is registered. After a failure it stays
        // open for another try.
        if (IsModal()) {
            Delete(1);
            SetTaskError(kErrHandled);
        }
        return;
    }
    // The same command again changes nothing.
    if (type->command.Equals(command)) {
        g_FileTypesLock.Unlock();
        return;
    }
    if (description->IsEmpty())
        description.Reset(type->description.IsEmpty() ? DefaultTypeDescription(extension) : CopyOf(type->description));
    AutoString question(ComposeNamedText(kTextTypeQuestionStart, extension, kTextChangeCommandMiddle));
    AppendStr(question.Get(), type->command);
    AppendStr(question.Get(), GetText(kTextChangeCommandNew));
    AppendStr(question.Get(), command);
    AppendStr(question.Get(), GetText(kTextQuestionEnd));
    // The question waits for the user: nobody else's change is held up.
    g_FileTypesLock.Unlock();
    if (!AskTypesQuestion(kTextTypeQuestionStart, question)) return;
    // The dialog may have been deleted while the question stood, so its id is looked up before a
    // member is touched.
    if (FindWindowBySerial(self) != this) return;
    g_FileTypesLock.Lock();
    // Works from the copied texts alone, as the record found earlier may be gone since the lock
    // was let go.
    const int registered = RegisterFileType(extension, command, description);
    if (registered) ListAsRegistered();
    g_FileTypesLock.Unlock();
    // Success redraws the row; a failure leaves the extension unlisted.
    RefreshRows(extension);
    if (!registered) {
        ShowRegisterFailure(extension, command);
    }
}

void FileTypesDialog::Remove(int32_t item) {
    const RegisteredFileType* type = TypeAt(item);
    if (!type) return;
    // The extension is needed after the question and after the removal, when the record may no
    // longer exist.
    AutoString extension(CopyOf(type->extension));
    if (IsForeignClass(type->extension, type->className)) {
        // Names the present owner by the first text that is not empty: description, class name,
        // then extension. It refers into the record and so is used only before the question.
        const RcString& owner = !type->description.IsEmpty() ? type->description
                                : !type->className.IsEmpty() ? type->className
                                                             : type->extension;
        AutoString question(ComposeNamedText(kTextTypeQuestionStart, extension, kTextForeignClassMiddle));
        AppendStr(question.Get(), owner);
        AppendStr(question.Get(), GetText(kTextForeignClassEnd));
        const WindowSerialId self = GetId();
        if (!AskTypesQuestion(kTextTypeQuestionStart, question)) return;
        if (FindWindowBySerial(self) != this) return;
    }
    g_FileTypesLock.Lock();
    const int removed = UnregisterFileType(extension);
    // What could not be removed is listed as the registry now has it.
    if (!removed) LoadFileTypes();
    g_FileTypesLock.Unlock();
    // With no extension given, only the count is brought up to date and no row is looked for.
    RefreshRows(SharedEmptyText());
    if (!removed) ShowTypesMessage(kTextRemoveFailedStart, extension, kTextExtensionQuoteEnd);
}

void FileTypesDialog::AskAndRemoveCurrent() {
    if (!list_) return;
    const int32_t item = list_->GetCurrent();
    const RegisteredFileType* type = TypeAt(item);
    if (!type) return;
    AutoString extension(CopyOf(type->extension));
    const WindowSerialId self = GetId();
    // This question comes first; for a class of another program, Remove then asks a second one.
    if (!AskTypesQuestion(kTextRemoveQuestion, AutoString(ComposeNamedText(kTextRemoveQuestion, extension,
                                                                           kTextQuestionEnd))))
        return;
    if (FindWindowBySerial(self) != this || !list_) return;
    // The row is found again by its extension: the list may have changed.
    const int32_t index = g_FileTypes.SearchIndex(CompareFileTypeKey, &extension.Get());
    if (index >= 0) Remove(index);
}

void FileTypesDialog::RemoveFromPopup() {
    if (!list_ || !TypeAt(list_->GetCurrent())) return;
    AutoString extension(CopyOf(TypeAt(list_->GetCurrent())->extension));
    const WindowSerialId self = GetId();
    // Choosing the entry counts as the confirmation, so Remove asks only about a foreign class.
    // Another result leaves the type alone.
    if (g_FileTypesNeighbours.trackPopup(GetText(kTextTypesPopup)) != kPopupRemove) return;
    if (FindWindowBySerial(self) != this || !list_) return;
    const int32_t index = g_FileTypes.SearchIndex(CompareFileTypeKey, &extension.Get());
    if (index >= 0) Remove(index);
}

void FileTypesDialog::OnListEvent(const ControlEvent& event) {
    // value2 counts from the top row: with top row 5, a click at 2 means item 7. Only the right
    // click uses the item.
    const int32_t item = list_->GetTopItem() + event.value2;
    if (event.code == kRightClick) {
        if (item < 0 || item >= list_->GetCount()) return;
        // The popup works on the current row, so the clicked row has to become current first.
        list_->SetCurrent(item, false);
        RemoveFromPopup();
        return;
    }
    // Codes above kKeyEventCode carry the key as the difference; other codes are ignored.
    if (event.code <= kKeyEventCode) return;
    const int32_t key = event.code - kKeyEventCode;
    // Keys come before the input loop is released.
    if (key == kKeySpace || key == kKeyApps || key == kKeyShiftF10) {
        // The popup and the question wait for the user, so the input loop is released before
        // either starts.
        ReleaseInputLoop();
        RemoveFromPopup();
    } else if (key == kKeyDelete) {
        ReleaseInputLoop();
        AskAndRemoveCurrent();
    } else {
        HandleAcceleratorKey(key);
    }
    SetTaskError(kErrHandled);
}

void FileTypesDialog::OnDrop(DragItem* item) {
    if (!item || !item->data) return;
    // Only these two kinds carry a path string, so the check must come before the cast below.
    if (item->kind != kDragFile && item->kind != kDragDirectory) return;
    const RcString& path = *static_cast<const RcString*>(item->data);
    if (item->target == kTypesCommandId) {
        PutCommand(path);
        return;
    }
    if (item->target != kTypesExtensionId || item->kind != kDragFile) return;
    AutoString extension(GetExtension(path));
    SetField(kTypesExtensionId, extension_, extension);
    g_FileTypesLock.Lock();
    const RegisteredFileType* type = extension->IsEmpty() ? nullptr : FindFileType(extension);
    // Copied under the lock, because the record may change once it is let go.
    AutoString command(CopyOf(type ? type->command : SharedEmptyText()));
    AutoString description(CopyOf(type ? type->description : SharedEmptyText()));
    g_FileTypesLock.Unlock();
    // Only texts that were found replace a field, so an unlisted extension leaves the typed
    // command and description in place.
    if (!command->IsEmpty()) SetField(kTypesCommandId, command_, command);
    if (!description->IsEmpty()) SetField(kTypesDescriptionId, description_, description);
}

int FileTypesDialog::OnEvent(const ControlEvent& event) {
    if (event.id == kTypesCloseId || event.id == kEventCloseRequest) {
        Delete(1);
        SetTaskError(kErrHandled);
        return 0;
    }
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        // The current row is highlighted while keys are in use and loses the highlight at a mouse
        // press.
        if (list_) list_->SetCurrentHighlight(event.id == kEventKey);
        return 0;
    }
    if (event.id == kTypesDefineId) {
        Define();
        return 0;
    }
    if (event.id == kTypesCommandId && event.code == kEditEventCode && event.value == kEditTextChosen) {
        // A program the file chooser gave: the command rule decides its form.
        AutoString chosen(GetEditTextById(kTypesCommandId));
        // Reads the field and writes the converted command back into the same field.
        PutCommand(chosen);
        return 0;
    }
    if (event.id == kTypesListId && list_) {
        if (event.code == kActionClick) {
            // A click on the current row fills the fields again.
            ShowCurrentType();
            return 0;
        }
        OnListEvent(event);
    }
    return 0;
}

void OpenFileTypesDialog(const RcString& extension, WindowBase* owner, const RcString& title, int32_t iconId) {
    // Held from the look at g_OpenTypesDialog until the new dialog has entered itself there, apart
    // from the gap in which an old one is deleted.
    g_FileTypesLock.Lock();
    FileTypesDialog* open = g_OpenTypesDialog;
    if (open && !owner) {
        const WindowSerialId id = open->GetId();
        g_FileTypesLock.Unlock();
        // The dialog may close once the lock is let go, so it is found again by id and compared
        // before use.
        if (LockWindowBySerial(id) == open) {
            open->ShowExtension(extension);
            UnlockWindowBySerial(id);
        }
        ActivateWindowBySerial(id, false);
        return;
    }
    if (open) {
        // The modal request replaces the open dialog. Its own handler may
        // be waiting for the file-type lock: the lock is let go meanwhile.
        const WindowSerialId id = open->GetId();
        g_FileTypesLock.Unlock();
        if (WindowBase* found = FindWindowBySerial(id)) found->Delete(1);
        g_FileTypesLock.Lock();
        // Another request may have opened one in between.
        if (g_OpenTypesDialog) g_OpenTypesDialog->Delete(1);
    }
    if (!owner) {
        FileTypesDialog* dialog = new FileTypesDialog(extension, nullptr, title, iconId, nullptr);
        const WindowSerialId id = dialog->GetId();
        // Construction is finished before the lock is let go, as another request could find and
        // use the dialog from then on.
        dialog->FinishConstruction();
        g_FileTypesLock.Unlock();
        ActivateWindowBySerial(id, false);
        return;
    }
    DialogWait wait;
    // The dialog gets the lock of this wait and releases it in its destructor, which ends Wait
    // below.
    FileTypesDialog* dialog = new FileTypesDialog(extension, owner, title, iconId, wait.GetLock());
    // Has to be let go before the wait, since the dialog's own handlers take this lock to define
    // and remove types.
    g_FileTypesLock.Unlock();
    wait.Wait(dialog, NewStringCopy(GetText(kTextTypesActivity)), owner);
}
