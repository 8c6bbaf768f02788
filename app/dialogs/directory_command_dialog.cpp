/*
 * Shows a modal dialog for a directory command's path, window type and settings set, and writes
 * the choices straight into the command it is given. Run works out the position, creates the
 * window and blocks until the destructor releases the task lock. The controls made in the
 * constructor report by id to OnEvent, which leads to Accept, ChooseType or Close. The window type
 * decides the family of sets on offer, so a new type refills the list. names_ matches the combo
 * box row by row, so a row number is also an index into names_.
 */
#include "app/dialogs/directory_command_dialog.h"

#include <windows.h>

#include <algorithm>

#include "app/commands/command.h"
#include "app/dialogs/entry_dialogs.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_metrics.h"
#include "foundation/text/text_table.h"
#include "fs/path_normalizer.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/box_layout.h"
#include "ui/controls/check_box.h"
#include "ui/controls/push_button.h"
#include "ui/drawing/ui_fonts.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/native_controls.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

namespace {

constexpr uint32_t kDirectoryDialogStyle = kStyleNoMinimizeBox;
constexpr int32_t kDirectoryDialogIcon = 9031;
constexpr int32_t kMargin = 8;
constexpr int32_t kListRows = 8;
constexpr int32_t kLabelBackground = 10;
constexpr int32_t kLabelForeground = 9;
constexpr int kTextOk = 1;
constexpr int kTextCancel = 2;
constexpr int kTextPathLabel = 133;
constexpr int kTextBrowseFilter = 184;
constexpr int kTextSetListLabel = 1580;
constexpr int kTextNamedSetLabel = 1581;
constexpr uint32_t kTypedPathFlags = kNormalizeAskContainers | kNormalizeAskShortAlias;

struct TypeBox {
    int32_t id;
    int textId;
    int32_t windowType;
};
// Each row ties a check box and its label to a window type. Ids and types both have gaps ({6,
// 1197, 5} is box 6 for type 5), so neither can serve as an array index. The ids have to agree
// with kDirectoryTypeBoxIds.
const TypeBox kTypeBoxes[] = {{2, 1199, 1}, {3, 1578, 2}, {4, 1579, 3}, {6, 1197, 5}};

// Null means that the id is not a type box. OnEvent tests for this first, which is why ChooseType
// can use the result without a check.
const TypeBox* BoxOfId(int32_t id) {
    for (const TypeBox& box : kTypeBoxes) {
        if (box.id == id) return &box;
    }
    return nullptr;
}

// A command without a mode follows g_DefaultWindowType as it stands at the moment of the call.
int32_t WindowTypeOf(const Command& command) {
    return command.mode == kNoMode ? g_DefaultWindowType : command.mode;
}

// The family is the prefix text without its closing blank.
RcString FamilyOfType(int32_t windowType) {
    const RcString& prefix = GetText(SetPrefixTextOfType(windowType));
    // A prefix of 10 characters gives its first 9; the max keeps an empty prefix from asking for a
    // length of -1.
    return prefix.Mid(0, std::max(prefix.GetLength() - 1, 0));
}

// Grows with the font: a line height of 16 gives 26 * 16 = 416, while 10 gives 260 and is raised
// to 300.
int32_t DialogWidth() { return std::max<int32_t>(26 * g_FontMetrics.lineHeight, 300); }
int32_t ButtonHeight() { return g_FontMetrics.lineHeight + 8; }
int32_t BoxRowHeight() { return std::max(g_FontMetrics.controlHeight, g_FontMetrics.lineHeight + 4) + 4; }

// Rows top to bottom.
struct DirectoryLayout {
    int32_t pathLabel, pathField, boxes, setList, namedSet, buttons, height;
};

// Each row starts below the one before it, so a change of one height moves all the rows that
// follow. The constructor, DrawLabels and Run each call this for themselves; labels and controls
// line up because they get the same numbers from the same font metrics.
DirectoryLayout LayOut() {
    DirectoryLayout layout = {};
    layout.pathLabel = kMargin;
    layout.pathField = layout.pathLabel + g_FontMetrics.lineHeight + 4;
    layout.boxes = layout.pathField + g_FontMetrics.controlHeight + kMargin;
    // The four type boxes stand in two columns, hence two rows.
    layout.setList = layout.boxes + 2 * BoxRowHeight() + kMargin;
    layout.namedSet = layout.setList + g_FontMetrics.controlHeight + kMargin + 4;
    layout.buttons = layout.namedSet + g_FontMetrics.lineHeight + kMargin;
    layout.height = layout.buttons + ButtonHeight() + kMargin;
    return layout;
}

// The vector holds plain pointers, so the strings are deleted one by one before the array goes.
// FillSetList fills the same vector again afterwards.
void FreeNames(SortedVector* names) {
    for (int32_t i = 0; i < names->Count(); ++i) DeleteString(static_cast<RcString*>(names->GetAt(i)));
    names->FreeArray();
}

}  // namespace

// Type 1 and every value not listed share the directory family, so FamilyOfType gets a valid text
// id for any mode.
int SetPrefixTextOfType(int32_t windowType) {
    switch (windowType) {
    case 2: return kTextMultiDirectorySetPrefix;
    case 3: return kTextTreeSetPrefix;
    case 5: return kTextTreeDirectorySetPrefix;
    default: return kTextDirectorySetPrefix;
    }
}

// The base class is built before the members exist, so its arguments use the parameters and not
// command_. The command is held by reference and must outlive the window; Run sees to that by
// waiting.
DirectoryCommandDialog::DirectoryCommandDialog(Command& command, WindowBase* owner, int32_t x, int32_t y,
                                               int32_t* centreX, int32_t* centreY, TaskLock* creatorLock)
    : SettingsSetDialog(AutoString(FamilyOfType(WindowTypeOf(command))), x, y, DialogWidth(), LayOut().height,
                        &GetText(kTextDirectoryDialogTitle), kDirectoryDialogStyle, kDirectoryDialogIcon,
                        owner ? owner->GetHelpContext() : kNoHelpContext, -1),
      command_(command),
      list_(nullptr),
      pathKind_(kPathIsDirectory),
      centreX_(centreX),
      centreY_(centreY),
      creatorLock_(creatorLock) {
    // Has to come before FillSetList, which begins by freeing what names_ holds.
    names_.Init(0);
    SetModalOwner(owner);
    DrawLabels();
    const int32_t width = DialogWidth();
    const DirectoryLayout layout = LayOut();
    const EditBrowseTexts browse = {BrowseTitle{&GetText(kTextPathLabel)}, BrowseFilter{&GetText(kTextBrowseFilter)}};
    // The controls are tied to this window through the pointer they are given and are reached by
    // id later, so most of them are not kept in a member.
    new EditField(kMargin, layout.pathField, width - 2 * kMargin, g_FontMetrics.controlHeight, this, kDirectoryPathId,
                  command_.path, GetHelpContext(), kEnterToWindow, &pathKind_, &browse, false);
    AddControlDropArea(kDirectoryPathId, kDropFile | kDropDirectory, kDirectoryPathId);
    const int32_t type = WindowTypeOf(command_);
    for (int32_t i = 0; i < 4; ++i) {
        const TypeBox& box = kTypeBoxes[i];
        // Boxes fill the rows from left to right: 0 and 1 form the first row, 2 and 3 the second.
        const int32_t boxX = i % 2 == 0 ? kMargin : width / 2;
        const int32_t boxY = layout.boxes + (i / 2) * BoxRowHeight();
        new CheckBox(CheckBoxSetup{boxX, boxY, this, box.id, box.windowType == type, &GetText(box.textId),
                                   GetHelpContext()});
    }
    const int32_t labelWidth = TextWidth(GetText(kTextSetListLabel)) + kMargin;
    list_ = new NativeComboBox(kMargin + labelWidth, layout.setList, width - 2 * kMargin - labelWidth, kListRows, this,
                               kDirectorySetListId, GetHelpContext());
    // Three margins are taken off: left, middle and right. A width of 300 gives (300 - 24) / 2 =
    // 138 for each button.
    const int32_t buttonWidth = (width - 3 * kMargin) / 2;
    new PushButton(kMargin, layout.buttons, buttonWidth, ButtonHeight(), this, kDirectoryOkId, GetText(kTextOk),
                   kButtonTakesFocus, GetHelpContext());
    new PushButton(width - kMargin - buttonWidth, layout.buttons, buttonWidth, ButtonHeight(), this,
                   kDirectoryCancelId, GetText(kTextCancel), kButtonTakesFocus, GetHelpContext());
    SetDefaultButton(kDirectoryOkId);
    // An empty setName stands for the default set and is shown under that set's name; Accept turns
    // it back. The call has to follow the creation of list_, because FillSetList leaves the
    // control alone while list_ is null.
    FillSetList(command_.setName.IsEmpty() ? GetText(kTextDefaultSetName) : command_.setName);
    FocusControlById(kDirectoryPathId);
}

void DirectoryCommandDialog::DrawLabels() {
    // The window's own display list holds the labels: the framework lays
    // out a window only when its size changes, which this fixed-size
    // dialog never does, so they are drawn once here and replayed on paint.
    const DirectoryLayout layout = LayOut();
    SetColors(kLabelBackground, kLabelForeground, kPaneWindow);
    SelectFont(kFontWindow, kPaneWindow);
    DrawText(kMargin, layout.pathLabel, GetText(kTextPathLabel), -1, kPaneWindow);
    DrawText(kMargin, layout.setList + 2, GetText(kTextSetListLabel), -1, kPaneWindow);
    DrawText(kMargin, layout.namedSet, GetText(kTextNamedSetLabel), -1, kPaneWindow);
}

void DirectoryCommandDialog::Run(Command& command, WindowBase* owner, int32_t* centreX, int32_t* centreY) {
    int32_t x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    // A remembered centre counts only when both pointers are given and both values are set;
    // otherwise the dialog goes to the middle of the screen.
    if (centreX && centreY && *centreX != kBoxDefaultCentre && *centreY != kBoxDefaultCentre) {
        x = *centreX;
        y = *centreY;
    }
    // From here on x and y are the top left corner: a centre of 960 and a width of 300 give 810.
    x -= DialogWidth() / 2;
    y -= LayOut().height / 2;
    DialogWait wait;
    auto* dialog = new DirectoryCommandDialog(command, owner, x, y, centreX, centreY, wait.GetLock());
    // Blocks until the destructor releases the lock. The dialog is gone by then, so the pointer
    // must not be used after this line.
    wait.Wait(dialog, NewStringCopy(GetText(kTextDirectoryDialogActivity)), owner);
}

DirectoryCommandDialog::~DirectoryCommandDialog() {
    // The caller opens its next dialog where the user left this one.
    if (centreX_) *centreX_ = GetLeft() + clientWidth_ / 2;
    if (centreY_) *centreY_ = GetTop() + clientHeight_ / 2;
    FreeNames(&names_);
    ReleaseModalOwner();
    // The lock is released last: after that the task waiting in Run may go on, and by then the
    // centre must be written and the owner let go.
    TaskLock* lock = creatorLock_;
    creatorLock_ = nullptr;
    ReleaseDialogWait(lock);
}

int32_t DirectoryCommandDialog::SetListCount() const { return names_.Count(); }

RcString DirectoryCommandDialog::SetListName(int32_t index) const {
    RcString name;
    const RcString* found = static_cast<const RcString*>(names_.GetAt(index));
    // A null entry becomes empty text. The copy belongs to the caller, who has to release it or
    // hold it in an AutoString.
    name.InitCopy(found ? *found : SharedEmptyText());
    return name;
}

int32_t DirectoryCommandDialog::SelectedSet() const {
    const LRESULT selected = list_ ? list_->GetCurSel() : CB_ERR;
    // CB_ERR is -1 and fails the first test; the second keeps the result usable as an index into
    // names_.
    return selected >= 0 && selected < names_.Count() ? int32_t(selected) : -1;
}

void DirectoryCommandDialog::FillSetList(const RcString& selectName) {
    FreeNames(&names_);
    const RcString& defaultName = GetText(kTextDefaultSetName);
    bool hasDefault = false;
    for (int32_t i = 0; i < GetSets().Count(); ++i) {
        // Copied to the heap because names_ deletes its entries in FreeNames.
        RcString* name = NewStringCopy(AutoString(SetNameAt(i)));
        hasDefault = hasDefault || name->Equals(defaultName);
        names_.Append(name);
    }
    // The default set can be chosen even if no set of that name exists, so its name is put in by
    // hand. The search for its place relies on the names being in the order that Compare defines.
    if (!hasDefault) {
        int32_t at = 0;
        while (at < names_.Count() && static_cast<RcString*>(names_.GetAt(at))->Compare(defaultName) < 0) ++at;
        // The null only makes room for one more entry. The names from the insertion point on then
        // move up, last one first, so that none is overwritten: with three names and at = 1, item
        // 2 goes to 3 and item 1 to 2.
        names_.Append(nullptr);
        for (int32_t i = names_.Count() - 1; i > at; --i) names_.items[i] = names_.items[i - 1];
        names_.items[at] = NewStringCopy(defaultName);
    }
    // Stays -1 if the name is not in the list; nothing is selected then, and Accept asks for a
    // choice.
    int32_t selected = -1;
    for (int32_t i = 0; i < names_.Count(); ++i) {
        if (static_cast<RcString*>(names_.GetAt(i))->Equals(selectName)) selected = i;
    }
    if (!list_) return;
    list_->FillFromList(names_, 0);
    list_->SetCurSel(selected);
}

void DirectoryCommandDialog::ChooseType(int32_t boxId) {
    const TypeBox* chosen = BoxOfId(boxId);
    // The comparison uses the type in force, so a click on the default type's box leaves a command
    // without a mode as it is.
    const int32_t current = WindowTypeOf(command_);
    if (chosen->windowType == current) {
        // Checking the checked box again keeps it checked.
        SetCheckById(boxId, 1);
        return;
    }
    // The boxes are separate controls; setting all four here makes them act as one choice.
    for (const TypeBox& box : kTypeBoxes) SetCheckById(box.id, box.id == boxId ? 1 : 0);
    command_.mode = chosen->windowType;
    // The family changes first because FillSetList reads the sets of the current one. The set
    // selected before belonged to the old family, so the choice goes back to the default.
    ChangeFamily(AutoString(FamilyOfType(chosen->windowType)));
    FillSetList(GetText(kTextDefaultSetName));
}

// Serves OK as well as Cancel, with the same task error. The caller tells them apart by the path,
// which must be written before this call.
void DirectoryCommandDialog::Close() {
    Delete(1);
    SetTaskError(kErrCancelled);
}

void DirectoryCommandDialog::Accept() {
    // Path and setName are written only after both checks have passed, so a refused OK leaves the
    // dialog open and those two fields unchanged. The mode differs: ChooseType stores it at the
    // click.
    const int32_t selected = SelectedSet();
    if (selected < 0) {
        ShowSetMessage(kTextNoSetChosen, GetText(kTextNoSetChosen));
        return;
    }
    AutoString typed(GetEditTextById(kDirectoryPathId));
    AutoString path(NormalizePath(typed, kTypedPathFlags, this));
    if (path->IsEmpty()) {
        ShowSetMessage(kTextInvalidPath, GetText(kTextInvalidPath));
        return;
    }
    command_.path.Assign(path);
    const RcString& name = *static_cast<const RcString*>(names_.GetAt(selected));
    // The default set is stored as empty text, the form the constructor expects.
    command_.setName.Assign(name.Equals(GetText(kTextDefaultSetName)) ? SharedEmptyText() : name);
    // Puts the type in force in place of a missing mode, so that the command carries the type the
    // boxes showed.
    command_.mode = WindowTypeOf(command_);
    Close();
}

int DirectoryCommandDialog::OnEvent(const ControlEvent& event) {
    // Closing the window counts as Cancel. The marker overwrites the command's path, which is why
    // callers hand in a copy.
    if (event.id == kDirectoryCancelId || event.id == kEventCloseRequest) {
        command_.path.Assign(GetText(kTextCancelMarker));
        Close();
        return 0;
    }
    if (event.id == kDirectoryOkId) {
        Accept();
    } else if (BoxOfId(event.id)) {
        ChooseType(event.id);
    }
    return 0;
}

void DirectoryCommandDialog::OnDrop(DragItem* item) {
    RcString text;
    if (!DroppedPathText(*item, &text)) return;
    SetEditTextById(kDirectoryPathId, text);
    text.Release();
}

void DirectoryCommandDialog::OnSettingsChanged(int32_t code, const RcString& section) {
    const int32_t selected = SelectedSet();
    // The selection is kept by name, since row numbers shift when a set comes or goes. If the
    // selected set itself was deleted, FillSetList finds no match and selects nothing, except for
    // the default name, which it puts back.
    AutoString keep(SetListName(selected));
    if (code == kSettingsSetCreated) {
        InsertSet(section);
    } else {
        RemoveSet(section);
    }
    FillSetList(keep);
}
