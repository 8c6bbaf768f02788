// What the menu editor does with clicks, keys, popups, typed names and
// drops.
#include "app/commands/command.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/name_input.h"
#include "menus/editor/tree_rows.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_name_rules.h"
#include "ui/controls/key_control.h"
#include "ui/fields/edit_field.h"
#include "ui/fields/edit_keys.h"
#include "ui/input/click_interpreter.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"
#include "ui/input/input_loop.h"
#include "ui/input/key_routing.h"
#include "ui/ui_upcalls.h"

#include <windows.h>

namespace {

constexpr int kTextNoProperties = 1306;
constexpr int kTextGreyed = 527;
constexpr int kTextEntryEnd = 266;
constexpr int kTextMenuPopup = 1302;
constexpr int kTextDeleteMask = 1303;
constexpr int kTextAddMasks = 1304;
constexpr int kTextDeleteAllMasks = 1305;
constexpr int kTextBelowRowsPopup = 1307;
constexpr int kTextPaste = 1308;
constexpr int kTextFolderPopupStart = 1309;
constexpr int kTextRootPopupEnd = 1310;
constexpr int kTextFolderPopupEnd = 1311;
constexpr int kTextRun = 1312;
constexpr int kTextEntryPopupMiddle = 1313;
constexpr int kTextDeleteEntryLine = 1314;
constexpr int kTextPropertiesAndIcon = 1575;

// Both must match the shifted actions that menu_editor.cpp configures the lists with, since the
// handlers compare event codes with them.
constexpr int32_t kRightClick = kActionClick << kRightActionShift;
constexpr int32_t kRightDrag = kActionDrag << kRightActionShift;
constexpr int32_t kKeyInsert = 316;
constexpr int32_t kNoIcon = -1;

// The menu list's popup entries.
enum MenuPopupEntry : int32_t { kMenuRename = 0, kMenuDelete = 1 };
// The tree popups' entries, in one numbering: each popup's own order maps
// onto these.
enum TreeAction : int32_t {
    // Stays chosen when the popup is dismissed or gives a number outside its array; the switch in
    // ShowTreePopup then does nothing.
    kTreeNone,
    kTreeRun,
    kTreePalette,
    kTreeNewFolder,
    kTreeCut,
    kTreeCopy,
    kTreePaste,
    kTreeDeleteAll,
    kTreeDelete,
    kTreeDeleteNoQuestion,
    kTreeDissolve,
    kTreeRename,
    kTreeProperties,
    kTreeIcon,
};
// Each array follows the order of its popup's entries, so an entry added to the text needs its
// place here and a new count in ShowTreePopup. The same number differs between popups: 2 is Paste
// below the rows but Cut on the root.
const TreeAction kBelowRowsActions[] = {kTreePalette, kTreeNewFolder, kTreePaste};
const TreeAction kRootActions[] = {kTreePalette, kTreeNewFolder, kTreeCut,       kTreeCopy,
                                   kTreePaste,   kTreeDeleteAll, kTreeRename};
const TreeAction kFolderActions[] = {kTreePalette, kTreeNewFolder, kTreeCut,      kTreeCopy,
                                     kTreePaste,   kTreeDelete,    kTreeDissolve, kTreeRename};
const TreeAction kEntryActions[] = {kTreeRun,   kTreePalette,          kTreeNewFolder,   kTreeCut, kTreeCopy,
                                    kTreePaste, kTreeDeleteNoQuestion, kTreeProperties, kTreeIcon};

void AppendText(RcString& lines, int text) { AppendStr(lines, GetText(text)); }
// The greyed mark goes in front of the entry, which still takes its number, so greying does not
// shift the choices after it.
void AppendEntry(RcString& lines, int text, bool greyed) {
    if (greyed) AppendText(lines, kTextGreyed);
    AppendText(lines, text);
}

// The keys that open a popup for the current row, as a right click does for the row under the
// mouse.
bool IsContextKey(int32_t key) { return key == kKeySpace || key == kKeyApps || key == kKeyShiftF10; }

}  // namespace

// Joins the popup from text pieces, some of which hold several entries. Their order has to match
// the action arrays above, which turn the user's choice back into an action.
RcString BuildTreePopup(int32_t kind, const Command* command, bool clipboardEmpty) {
    RcString lines;
    lines.InitCopy(SharedEmptyText());
    // Paste is a piece of its own because its greying depends on the clipboard.
    auto paste = [&]() {
        AppendEntry(lines, kTextPaste, clipboardEmpty);
        AppendText(lines, kTextEntryEnd);
    };
    switch (kind) {
    case 0:
        AppendText(lines, kTextBelowRowsPopup);
        paste();
        break;
    case 1:
    // Root and folder differ just in the last piece: the root offers Delete All and Rename, a
    // folder Delete, Dissolve and Rename.
    case 2:
        AppendText(lines, kTextFolderPopupStart);
        paste();
        AppendText(lines, kind == 1 ? kTextRootPopupEnd : kTextFolderPopupEnd);
        break;
    default:
        AppendEntry(lines, kTextRun, command && command->kind == kCommandSeparator);
        AppendText(lines, kTextEntryPopupMiddle);
        paste();
        AppendText(lines, kTextDeleteEntryLine);
        // A command without properties gets this piece greyed, and ShowTreePopup tests the kind
        // again before it opens the properties.
        AppendEntry(lines, kTextPropertiesAndIcon, !command || !Command::HasProperties(command->kind));
        break;
    }
    return lines;
}

// Cancel, the close box and OK are handled first and return at once, because the window is told to
// go and nothing after may use its members. Other events go to the handler of the control that
// sent them, with loopReleased_ recording whether that handler released the input loop.
int MenuEditor::OnEvent(const ControlEvent& event) {
    if (event.id == kEventCloseRequest || event.id == kEditorCancelId) {
        RestoreBackup();
        Close();
        return 0;
    }
    if (event.id == kEditorOkId) {
        Accept();
        return 0;
    }
    if (event.id == kEventKey || event.id == kEventMousePressed) {
        // A key turns the current-row highlights on in the lists, a mouse press turns them off.
        SetHighlights(event.id == kEventKey);
        return 0;
    }
    // The flag belongs to one event, so it is cleared before the handler runs and again
    // afterwards.
    loopReleased_ = false;
    int result = 0;
    switch (event.id) {
    case kEditorMenuListId: result = OnMenuListEvent(event); break;
    case kEditorMaskListId: result = OnMaskListEvent(event); break;
    case kEditorTreeId: result = OnTreeEvent(event); break;
    case kEditorMenuFieldId:
    case kEditorMaskFieldId:
    case kEditorFolderFieldId:
        if (event.code == kEditEventCode && event.value == kEditEnterPressed) OnFieldEnter(event.id);
        break;
    default: break;
    }
    // A handler that let the input loop go on tells the control so.
    if (loopReleased_) SetTaskError(kErrHandled);
    loopReleased_ = false;
    return result;
}

void MenuEditor::OnFieldEnter(int32_t id) {
    // The field posts Enter before it releases the input loop.
    LetInputGoOn();
    AutoString text(GetEditTextById(id));
    // Set when the text was used. A refused text stays in its field for the user to correct.
    bool clear = false;
    if (id == kEditorMenuFieldId) {
        clear = menus_ && menus_->NewMenu(text);
    } else if (id == kEditorMaskFieldId) {
        // Built-in menus take no masks, so the typed text is left alone for them.
        clear = masks_ && menus_ && !menus_->IsBuiltinCurrent() && masks_->AddTypedMask(text);
    } else if (tree_ && tree_->GetTree()) {
        // Works on a copy because AcceptFolderName gets it by pointer; the name is tested for
        // empty again afterwards, since the check may have changed it.
        AutoString name(RcString{});
        name->InitCopy(text);
        if (!name->IsEmpty() && AcceptFolderName(&name.Get()) && !name->IsEmpty()) {
            tree_->GetTree()->NewFolder(kNewFolderNamed, true, name);
            clear = true;
        }
    }
    if (clear) SetEditTextById(id, SharedEmptyText());
}

// Built-in menus get no popup, as they can be neither renamed nor deleted. The input loop is
// released before the popup waits for a choice.
void MenuEditor::ShowMenuPopup() {
    if (!menus_ || !menus_->Current() || menus_->IsBuiltinCurrent()) return;
    LetInputGoOn();
    switch (g_MenuEditorNeighbours.trackPopup(GetText(kTextMenuPopup))) {
    case kMenuRename: menus_->RenameMenu(); break;
    case kMenuDelete: menus_->DeleteMenu(); break;
    default: break;
    }
}

int MenuEditor::OnMenuListEvent(const ControlEvent& event) {
    if (!menus_) return 0;
    if (event.code == kRightClick) {
        // The event counts rows from the first visible one: with row 10 on top, a value2 of 3 is
        // row 13.
        const int32_t item = menus_->GetTopItem() + event.value2;
        // A right click below the last row keeps the current menu, and the popup then acts on that
        // one.
        if (item >= 0 && item < menus_->GetCount()) menus_->SetCurrent(item, false);
        ShowMenuPopup();
        return 0;
    }
    // Codes above kKeyEventCode are keys, with the key being the difference; others are mouse
    // actions, and a right click was dealt with above.
    if (event.code <= kKeyEventCode) return 0;
    const int32_t key = event.code - kKeyEventCode;
    if (IsContextKey(key)) {
        ShowMenuPopup();
    } else if (key == kKeyEnter) {
        LetInputGoOn();
        FocusControlById(kEditorMenuFieldId);
    } else {
        // Just the flag is set, without a ReleaseInputLoop call here, so that OnEvent reports the
        // key as handled.
        loopReleased_ = true;
        HandleAcceleratorKey(key);
    }
    return 0;
}

// The chosen list is freed here whatever the outcome, since AddMasks does not take it over. masks_
// is tested after the dialog, because a layout may have changed it meanwhile.
void MenuEditor::AddMasksFromDialog() {
    CountedList* chosen = nullptr;
    if (g_UiUpcalls.chooseFileMasks(this, SharedEmptyText(), true, &chosen) == 1 && masks_) masks_->AddMasks(chosen);
    DeleteLineListIfAny(chosen);
}

void MenuEditor::ShowMaskPopup(bool onRow) {
    if (!masks_ || !menus_) return;
    LetInputGoOn();
    const bool builtin = menus_->IsBuiltinCurrent();
    RcString lines;
    lines.InitCopy(SharedEmptyText());
    // The delete entry appears only when the popup belongs to a mask, which shifts the numbers of
    // the entries after it.
    if (onRow) {
        AppendText(lines, kTextDeleteMask);
        AppendText(lines, kTextEntryEnd);
    }
    AppendEntry(lines, kTextAddMasks, builtin);
    AppendEntry(lines, kTextDeleteAllMasks, builtin);
    AutoString held(lines);
    int32_t choice = g_MenuEditorNeighbours.trackPopup(held);
    if (choice < 0) return;
    // Evens out the missing delete entry: off a row, choice 0 is Add and becomes 1, and choice 1
    // is Delete All and becomes 2.
    if (!onRow) ++choice;
    // Needs no built-in test: a built-in menu shows no masks, so its popup has no delete entry.
    if (choice == 0) {
        masks_->DeleteCurrent();
    } else if (builtin) {
        // The remaining entries are greyed for a built-in menu, and a choice of one is ignored
        // here as well.
        return;
    } else if (choice == 1) {
        AddMasksFromDialog();
    } else {
        masks_->DeleteAll();
    }
}

int MenuEditor::OnMaskListEvent(const ControlEvent& event) {
    if (!masks_) return 0;
    if (event.code == kRightClick) {
        const int32_t item = masks_->GetTopItem() + event.value2;
        const bool onRow = item >= 0 && item < masks_->GetCount();
        if (onRow) masks_->SetCurrent(item, false);
        ShowMaskPopup(onRow);
        return 0;
    }
    if (event.code <= kKeyEventCode) return 0;
    const int32_t key = event.code - kKeyEventCode;
    if (IsContextKey(key)) {
        // A key has no row under it, so the popup offers deletion whenever the list has masks.
        ShowMaskPopup(masks_->GetCount() > 0);
    } else if (key == kKeyEnter) {
        LetInputGoOn();
        FocusControlById(kEditorMaskFieldId);
    } else if (key == kKeyDelete) {
        LetInputGoOn();
        masks_->DeleteCurrent();
    } else {
        loopReleased_ = true;
        HandleAcceleratorKey(key);
    }
    return 0;
}

// Fetches the copy before taking the lock, so the lock covers just the insertion. An empty
// clipboard gives no copy and changes nothing.
void MenuEditor::Paste() {
    MenuTree* tree = tree_ ? tree_->GetTree() : nullptr;
    if (!tree) return;
    CountedList* copy = CopyFromMenuClipboard();
    if (!copy) return;
    LockMenuDefinitions();
    const int32_t row = tree_->GetCurrent();
    // Without a current row (below 0) the nodes go in at row 0, the root. The copy is handed over
    // and not freed here.
    tree->InsertNodes(copy, row < 0 ? 0 : row);
    UnlockMenuDefinitions();
}

// Deletes only after the copy reached the clipboard, so a failed copy loses nothing. The false
// asks no question, as the entry can be pasted back.
void MenuEditor::Cut() {
    MenuTree* tree = tree_ ? tree_->GetTree() : nullptr;
    if (tree && tree->CopyToClipboard()) tree->DeleteEntry(false, true);
}

void MenuEditor::RunEntry() {
    MenuTree* tree = tree_ ? tree_->GetTree() : nullptr;
    const int32_t row = tree_ ? tree_->GetCurrent() : -1;
    if (!tree || row < 0 || row >= tree->RowCount()) return;
    const MenuNode* node = tree->RowAt(row);
    // The folder test comes first because node->command is read for non-folder rows only.
    // Separators have nothing to run.
    if (IsFolderNode(node) || node->command->kind == kCommandSeparator) return;
    // Runs a copy, so the entry can be edited or deleted while its command is running.
    g_MenuEditorNeighbours.runCommand(Command::NewCopy(*node->command));
}

// The chooser waits for the user, and the tree may change under it. So the node is looked up again
// before the result is stored, and the definitions are locked just for the final assignment.
void MenuEditor::ChooseEntryIcon() {
    MenuTree* tree = tree_ ? tree_->GetTree() : nullptr;
    const int32_t row = tree_ ? tree_->GetCurrent() : -1;
    if (!tree || row < 0 || row >= tree->RowCount()) return;
    MenuNode* node = tree->RowAt(row);
    if (IsFolderNode(node)) return;
    AutoString file(node->command->GetIconSourceFile());
    AutoString name(RcString{});
    name->InitCopy(node->command->name);
    const int32_t chosen = g_MenuEditorNeighbours.chooseIcon(this, file, node->command->iconId, &name.Get());
    // With no icon chosen, a name typed in the chooser is dropped too.
    if (chosen == kNoIcon) return;
    // The node may have gone while the chooser was open.
    if (tree_->GetTree() != tree || tree->IndexOfNode(node, 0) < 0) return;
    // Icon and name are prepared on a copy and assigned together, so a reader holding the lock
    // sees either the old command or the new one.
    Command* copy = Command::NewCopy(*node->command);
    copy->iconId = chosen;
    // A name the chooser gave must be one the configuration keeps.
    if (!name->IsEmpty() && AcceptFolderName(&name.Get()) && !name->IsEmpty()) copy->name.Assign(name);
    LockMenuDefinitions();
    node->command->Assign(*copy);
    UnlockMenuDefinitions();
    delete copy;
    tree->SetModified();
    tree_->ResetRows();
}

// The caller has checked that the tree exists and that row lies in it. A folder is opened or
// closed; an entry gets its properties, or a message when it has none.
void MenuEditor::ClickTreeRow(int32_t row) {
    MenuTree* tree = tree_->GetTree();
    const MenuNode* node = tree->RowAt(row);
    // Has to come first: Collapse, Expand and EditEntry are given no row, so they work on the
    // current one.
    if (tree_->GetCurrent() != row) tree_->SetCurrent(row, false);
    if (IsFolderNode(node)) {
        if (tree_->IsExpanded(row)) {
            tree_->Collapse();
        } else {
            tree_->Expand();
        }
        return;
    }
    // Released just for entries, whose dialog or message can keep the user waiting; toggling a
    // folder finishes at once.
    LetInputGoOn();
    if (Command::HasProperties(node->command->kind)) {
        tree->EditEntry(true);
    } else {
        g_MenuEditorNeighbours.showMessage(kTextNoProperties, GetText(kTextNoProperties));
    }
}

void MenuEditor::ShowTreePopup(bool belowRows) {
    MenuTree* tree = tree_->GetTree();
    LetInputGoOn();
    int32_t kind = 0;
    const Command* command = nullptr;
    if (belowRows) {
        // Below the rows there is no row to act on, so the one LastRunParentRow picks becomes
        // current, and New Folder and Paste use it.
        tree_->SetCurrent(LastRunParentRow(*tree), false);
    } else {
        const int32_t row = tree_->GetCurrent();
        const MenuNode* node = tree->RowAt(row);
        // Row 0 is the root and gives 1, other folders give 2 and commands 3, the numbers of
        // TreePopupKind.
        kind = row == 0 ? 1 : IsFolderNode(node) ? 2 : 3;
        command = node->command;
    }
    AutoString lines(BuildTreePopup(kind, command, MenuClipboardIsEmpty()));
    const int32_t choice = g_MenuEditorNeighbours.trackPopup(lines);
    TreeAction action = kTreeNone;
    // A number outside the popup's range, such as a negative one, leaves kTreeNone. Choice 5 is
    // Delete All on the root, Delete on a folder and Paste on an entry. The counts below must
    // equal the array lengths.
    auto pick = [&](const TreeAction* actions, int32_t count) {
        if (choice >= 0 && choice < count) action = actions[choice];
    };
    switch (kind) {
    case 0: pick(kBelowRowsActions, 3); break;
    case 1: pick(kRootActions, 7); break;
    case 2: pick(kFolderActions, 8); break;
    default: pick(kEntryActions, 9); break;
    }
    // The tree may have been replaced while the popup was open.
    if (tree_ == nullptr || tree_->GetTree() != tree) return;
    switch (action) {
    case kTreeRun: RunEntry(); break;
    case kTreePalette: tree->NewFolder(kNewFolderPalette, true, SharedEmptyText()); break;
    case kTreeNewFolder: tree->NewFolder(kNewFolderNamed, true, SharedEmptyText()); break;
    case kTreeCut: Cut(); break;
    case kTreeCopy: tree->CopyToClipboard(); break;
    case kTreePaste: Paste(); break;
    case kTreeDeleteAll:
    // The root and other folders share this call, which asks first; the current row decides what
    // goes.
    case kTreeDelete: tree->DeleteEntry(true, true); break;
    case kTreeDeleteNoQuestion: tree->DeleteEntry(false, true); break;
    case kTreeDissolve: tree->DissolveFolder(true); break;
    case kTreeRename: tree->EditEntry(true); break;
    case kTreeProperties:
        if (command && Command::HasProperties(command->kind)) tree->EditEntry(true);
        break;
    case kTreeIcon: ChooseEntryIcon(); break;
    default: break;
    }
}

int MenuEditor::OnTreeEvent(const ControlEvent& event) {
    MenuTree* tree = tree_ ? tree_->GetTree() : nullptr;
    if (!tree) return 0;
    // Keys come as codes above kKeyEventCode. Mouse actions are handled first and return, so the
    // part below deals with keys alone.
    const bool isKey = event.code > kKeyEventCode;
    if (!isKey) {
        const int32_t row = tree_->GetTopItem() + event.value2;
        const bool onRow = row >= 0 && row < tree->RowCount();
        switch (event.code) {
        case kActionClick:
            // A click below the rows does nothing, unlike a double click, which falls back to the
            // root.
            if (onRow) ClickTreeRow(row);
            break;
        case kActionDoubleClick:
            LetInputGoOn();
            // Row 0 becomes current when the double click hits no row, so the palette folder is
            // then added from the root.
            tree_->SetCurrent(onRow ? row : 0, false);
            tree->NewFolder(kNewFolderPalette, true, SharedEmptyText());
            break;
        case kRightClick:
            if (onRow) tree_->SetCurrent(row, false);
            // Off the rows the current row is left for ShowTreePopup to choose.
            ShowTreePopup(!onRow);
            break;
        case kRightDrag:
            if (onRow) {
                // The drag lets the input loop go on when it ends.
                loopReleased_ = true;
                // The item starts without data and is passed on to DragRow, which gets the row
                // separately.
                auto* item = new DragItem{nullptr, 0, 0, kDragCommands, kNoDropIcon, GetId()};
                tree_->DragRow(item, row, true);
            }
            break;
        default: break;
        }
        return 0;
    }
    const int32_t key = event.code - kKeyEventCode;
    if (IsContextKey(key)) {
        // Opens the popup for the current row and returns before the release below, as
        // ShowTreePopup does its own.
        ShowTreePopup(false);
        return 0;
    }
    // Released once for the remaining keys, since several of them open a dialog or ask a question.
    LetInputGoOn();
    switch (key) {
    case kKeyDelete:
    case kKeyCtrlDelete: tree->DeleteEntry(true, true); break;
    // Shift+Delete cuts to the clipboard without a question, while Delete and Ctrl+Delete above
    // ask and leave the clipboard alone.
    case kKeyShiftDelete:
    case kKeyCtrlX: Cut(); break;
    case kKeyInsert: tree->NewFolder(kNewFolderPalette, true, SharedEmptyText()); break;
    case kKeyShiftInsert:
    case kKeyCtrlV: Paste(); break;
    case kKeyCtrlInsert:
    case kKeyCtrlC: tree->CopyToClipboard(); break;
    default:
        HandleAcceleratorKey(key);
        break;
    }
    return 0;
}

// Each kind of drop is first turned into a list of names; then one path adds them as masks. Kinds
// without a case leave the list null and add nothing, and built-in menus take no drop.
void MenuEditor::DropOnMasks(DragItem* item) {
    if (!masks_ || !menus_ || menus_->IsBuiltinCurrent()) return;
    CountedList* names = nullptr;
    switch (item->kind) {
    case kDragTextLines: names = g_MenuEditorNeighbours.droppedLineNames(item->data); break;
    case kDragFileList: {
        // The name parts of the paths that are not directories.
        const auto* paths = static_cast<const CountedList*>(item->data);
        names = NewCountedList();
        for (int32_t index = 0; paths && index < paths->Count(); ++index) {
            const auto* path = static_cast<const RcString*>(paths->GetAt(index));
            const DWORD attributes = GetFileAttributesA(path->CStr());
            // The test for INVALID_FILE_ATTRIBUTES has to come first: that value has every bit set
            // and would pass for a directory. A path whose attributes cannot be read is therefore
            // kept, and its name still becomes a mask.
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            RcString name = GetNamePart(*path);
            // The list gets a string of its own, so the local one is released right after.
            names->InsertAt(NewStringCopy(name), names->Count());
            name.Release();
        }
        break;
    }
    case kDragFile:
    case kDragDirectory: names = g_MenuEditorNeighbours.droppedOperandNames(item); break;
    default: break;
    }
    // AddMasks copies what it needs and leaves the list to this method, which frees it below.
    if (names) masks_->AddMasks(names);
    DeleteLineListIfAny(names);
}

// Dragged commands already are a node list and are used directly; other kinds are first turned
// into nodes by makeNodesForDrop.
void MenuEditor::DropOnTree(DragItem* item) {
    if (!tree_ || !tree_->GetTree()) return;
    CountedList* nodes = nullptr;
    if (item->kind == kDragCommands || item->kind == kDragOneCommand || item->kind == kDragForeignCommands) {
        nodes = static_cast<CountedList*>(item->data);
        // The nodes now belong to this drop. With the pointer cleared, whoever cleans up the drag
        // item no longer finds them there.
        item->data = nullptr;
    } else {
        nodes = g_MenuEditorNeighbours.makeNodesForDrop(item, this);
    }
    // The height of the drop tells DropNodes where the nodes go; a null list means the item gave
    // none.
    if (nodes) tree_->DropNodes(nodes, item->y);
}

// The drop area under the item picks the list. An item without data is ignored, so the two
// handlers can count on data being there.
void MenuEditor::OnDrop(DragItem* item) {
    if (!item->data) return;
    if (item->target == kMaskDropArea) {
        DropOnMasks(item);
    } else if (item->target == kTreeDropArea) {
        DropOnTree(item);
    }
}
