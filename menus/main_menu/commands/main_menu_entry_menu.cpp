// The entry menu of the main menu window's cells: the command palette, a
// new folder, cut, copy, paste, delete, dissolve, a new icon and the
// properties of a command, each on the entry the cell stands for.
#include "app/commands/command.h"
#include "app/dialogs/command_property_editor.h"
#include "foundation/containers/counted_list.h"
#include "foundation/text/text_table.h"
#include "menus/main_menu/commands/main_menu_command_neighbours.h"
#include "menus/main_menu/commands/main_menu_commands_internal.h"
#include "menus/main_menu/tree/main_menu_tree.h"
#include "menus/trees/menu_clipboard.h"
#include "menus/trees/menu_name_rules.h"
#include "menus/trees/menu_node.h"
#include "ui/boxes/text_popup_menu.h"

namespace {

constexpr int kTextGreyed = 527;
constexpr int kTextPaletteAndFolder = 1675;
constexpr int kTextEntryEdits = 1676;
constexpr int kTextFolderEdits = 1677;
constexpr int kTextSpacePaletteAndFolder = 1678;
constexpr int kTextSpacePaste = 1679;
constexpr int kTextPropertiesAndIcon = 1575;
constexpr int kTextDeleteFolder = 1680;
constexpr int kTextDeleteAll = 1681;

constexpr int32_t kNewFolderIcon = 9060;
constexpr int32_t kEmptyFolderIcon = 9037;

// A chosen menu line becomes one of these through the action array of the shape in use, so the
// order here need not match that of a menu.
enum EntryAction : int32_t {
    kActPalette,
    kActNewFolder,
    kActCut,
    kActCopy,
    kActPaste,
    kActDelete,
    kActDissolve,
    kActChangeIcon,
    kActProperties,
};

// The lines of the menu for one kind of target: the texts that make them
// and what each line does, in order.
struct EntryMenuShape {
    // Text ids in menu order. One text can hold several lines, which is why textCount is smaller
    // than actionCount.
    int texts[3];
    int32_t textCount;
    const EntryAction* actions;
    int32_t actionCount;
};

// The place in an array is the line number the popup returns. Each array must therefore follow the
// lines of its shape's texts one for one; a line added to a text without its action here would
// shift the meaning of the lines after it.
const EntryAction kRootActions[] = {kActPalette, kActNewFolder, kActCut, kActCopy, kActPaste, kActDelete};
const EntryAction kFolderActions[] = {kActPalette, kActNewFolder, kActCut,      kActCopy,
                                      kActPaste,   kActDelete,    kActDissolve, kActChangeIcon};
const EntryAction kSpaceActions[] = {kActPalette, kActNewFolder, kActPaste};
const EntryAction kCommandActions[] = {kActPalette, kActNewFolder, kActCut,        kActCopy,
                                       kActPaste,   kActDelete,    kActProperties, kActChangeIcon};

// The last number has to match the length of the action array: ShowEntryMenu checks the chosen
// line against it alone before it reads the array.
const EntryMenuShape kRootShape = {{kTextPaletteAndFolder, kTextEntryEdits}, 2, kRootActions, 6};
const EntryMenuShape kFolderShape = {{kTextPaletteAndFolder, kTextFolderEdits}, 2, kFolderActions, 8};
const EntryMenuShape kSpaceShape = {{kTextSpacePaletteAndFolder, kTextSpacePaste}, 2, kSpaceActions, 3};
const EntryMenuShape kCommandShape = {
    {kTextPaletteAndFolder, kTextEntryEdits, kTextPropertiesAndIcon}, 3, kCommandActions, 8};

// The menu text: the shape's texts line by line, the greyed mark before
// the lines whose action cannot be chosen now.
RcString BuildEntryMenuText(const EntryMenuShape& shape, bool pasteGreyed, bool propertiesGreyed) {
    const RcString& end = GetText(kTextEntryEnd);
    RcString lines;
    lines.InitCopy(SharedEmptyText());
    // Counts on across the texts instead of starting again at each one, as the action array covers
    // the whole menu.
    int32_t line = 0;
    for (int32_t t = 0; t < shape.textCount; ++t) {
        const RcString& text = GetText(shape.texts[t]);
        for (int32_t start = 0; start < text.GetLength();) {
            int32_t next = text.Find(start, end);
            // Each part keeps its own line end, and a last line without one runs to the end of the
            // text. With 12 characters and a two-character end found at 5, the parts are 0 to 7
            // and 7 to 12.
            next = next < 0 ? text.GetLength() : next + end.GetLength();
            // A line beyond the action array counts as the palette line, which is not greyed.
            const EntryAction action = line < shape.actionCount ? shape.actions[line] : kActPalette;
            if ((action == kActPaste && pasteGreyed) || (action == kActProperties && propertiesGreyed))
                AppendStr(lines, GetText(kTextGreyed));
            AutoString part(text.Mid(start, next - start));
            AppendStr(lines, part);
            start = next;
            ++line;
        }
    }
    return lines;
}

// True only when the clipboard took the copy; cutting relies on this before it removes the entry.
bool CopyToClipboard(int32_t index) {
    CountedList* copy = g_MainMenuTree->CopyEntry(index);
    return copy && PutListInMenuClipboard(copy);
}

// The icon a folder shows: its own, else its first child's (a folder
// without one shows the new-folder icon), else the empty folder's.
int32_t ShownFolderIcon(const MainMenuTree& tree, int32_t index) {
    const MenuNode* folder = tree.At(index);
    if (folder->iconId != kNoNodeIcon) return folder->iconId;
    // A folder's first child directly follows it in index order. The parent test tells that child
    // from the entry after an empty folder: with an empty folder at 3, entry 4 has another parent.
    const MenuNode* child = tree.At(index + 1);
    if (!child || child->parent != folder) return kEmptyFolderIcon;
    // Only the child's own icon is read; a child folder without one is not searched further down.
    const int32_t icon = child->command ? child->command->iconId : child->iconId;
    return icon != kNoNodeIcon ? icon : kNewFolderIcon;
}

// A name from the chooser's field as a stored folder name keeps it:
// without blanks at either end and at most 64 characters; false for one
// the configuration could not hold.
bool KeepFolderName(RcString* name) {
    const TextSpan span = TrimmedSpan(name->CStr(), name->GetLength());
    // Tests just the trimmed part, and leaves the name untouched when it refuses it.
    if (HasControlCharacter(name->CStr() + span.start, span.length)) return false;
    // Cut out before the old string is released, because it is read from that string.
    RcString kept = name->Mid(span.start, KeptFolderNameLength(span.length));
    name->Release();
    *name = kept;
    return true;
}

void NewFolder(MainMenuWindow* window, int32_t cell) {
    AutoString name;
    const int32_t icon =
        g_MainMenuCommandNeighbours.chooseIcon(window, SharedEmptyText(), kNewFolderIcon, &name.Get());
    // A negative icon means that nothing was chosen. Both this and a refused name leave the tree
    // as it was.
    if (icon < 0 || !KeepFolderName(&name.Get())) return;
    CountedList* list = NewCountedList();
    // Accepting the preset icon is stored as having no icon, so ShownFolderIcon goes on deriving
    // one from the first child, or shows the empty folder's while there is none.
    list->InsertAt(NewFolderNode(nullptr, name, icon == kNewFolderIcon ? kNoNodeIcon : icon), 0);
    window->InsertNodesAt(cell, list);
    AfterTreeChange(window);
}

void Paste(MainMenuWindow* window, int32_t cell) {
    CountedList* list = CopyFromMenuClipboard();
    if (!list) return;
    // The list belongs to InsertNodesAt from here on, which also deletes it when it is empty.
    window->InsertNodesAt(cell, list);
    AfterTreeChange(window);
}

void DeleteEntry(MainMenuWindow* window, int32_t target) {
    const MenuNode* node = g_MainMenuTree->At(target);
    // The root is tested before the folder case because deleting it empties the whole menu and has
    // its own question. A single command goes without being asked about.
    if (target == 0) {
        if (!g_MainMenuCommandNeighbours.askQuestion(kTextDeleteAll)) return;
    } else if (node->IsFolder() && !g_MainMenuCommandNeighbours.askQuestion(kTextDeleteFolder)) {
        return;
    }
    RemoveTreeEntry(window, target);
    AfterTreeChange(window);
}

void Dissolve(MainMenuWindow* window, int32_t target) {
    MainMenuTree& tree = *g_MainMenuTree;
    if (target <= 0 || !tree.At(target)->IsFolder()) return;
    // The root and up cells stand for the current folder, so it can be the one dissolved. Its
    // parent has to take over before TreeChange notes the current folder; otherwise that folder
    // would not be found again and the window would fall back to the root.
    if (window->currentFolder_ == target) window->currentFolder_ = tree.ParentIndex(target);
    {
        // The inner block ends the change first, so the lock is released and the current folder's
        // index is right again when AfterTreeChange lays out the window.
        TreeChange change(window);
        tree.DissolveFolder(target);
    }
    AfterTreeChange(window);
}

void ChangeIcon(MainMenuWindow* window, int32_t target) {
    MainMenuTree& tree = *g_MainMenuTree;
    MenuNode* node = tree.At(target);
    int32_t chosen;
    if (node->command) {
        AutoString file(node->command->GetIconSourceFile());
        chosen = g_MainMenuCommandNeighbours.chooseIcon(window, file, node->command->iconId, nullptr);
    } else {
        // The chooser starts from the icon on show, which may be derived from a child. Whatever is
        // chosen becomes the folder's own and no longer follows that child.
        chosen = g_MainMenuCommandNeighbours.chooseIcon(window, SharedEmptyText(), ShownFolderIcon(tree, target),
                                                        nullptr);
    }
    if (chosen < 0) return;
    // The pointer from before the chooser is not used again: the entry is looked up anew, and
    // nothing changes when the index no longer has one.
    node = tree.At(target);
    if (!node) return;
    if (node->command) {
        node->command->iconId = chosen;
    } else {
        node->iconId = chosen;
    }
    AfterTreeChange(window);
}

void EditProperties(MainMenuWindow* window, int32_t target) {
    const MenuNode* node = g_MainMenuTree->At(target);
    if (!node->command) return;
    // The editor works on a copy, so the entry keeps its old properties unless the editor reports
    // a change. The copy is deleted on either path.
    Command* copy = Command::NewCopy(*node->command);
    const bool changed = g_MainMenuCommandNeighbours.editProperties(window, *copy) == kPropertiesChanged;
    node = g_MainMenuTree->At(target);
    if (changed && node && node->command) {
        node->command->Assign(*copy);
        AfterTreeChange(window);
    }
    delete copy;
}

}  // namespace

void MainMenuWindow::ShowEntryMenu(int32_t cell) {
    MainMenuTree* tree = g_MainMenuTree;
    if (!tree) return;
    // Gives -1 for the space after the cells, which leaves the node null and selects the space
    // menu. That menu has only palette, new folder and paste, so the actions that need an entry
    // are not reached without one.
    const int32_t target = CellTarget(*this, cell);
    const MenuNode* node = target >= 0 ? tree->At(target) : nullptr;
    const EntryMenuShape* shape = &kSpaceShape;
    // Index 0 is tested before IsFolder so that the root does not get the folder menu with its
    // dissolve and icon lines.
    if (node && target == 0) {
        shape = &kRootShape;
    } else if (node && node->IsFolder()) {
        shape = &kFolderShape;
    } else if (node) {
        shape = &kCommandShape;
    }
    const bool noProperties = node && node->command && !Command::HasProperties(node->command->kind);
    AutoString lines(BuildEntryMenuText(*shape, MenuClipboardIsEmpty(), noProperties));
    const int32_t line = g_MainMenuCommandNeighbours.trackPopup(lines);
    // Covers a popup left without a choice as well as a line that has no action.
    if (line < 0 || line >= shape->actionCount) return;
    // Inserts go where the cell is; the space after the cells inserts at the end.
    const int32_t at = node ? cell : cellCount_;
    switch (shape->actions[line]) {
    case kActPalette: g_MainMenuCommandNeighbours.showPalette(this); break;
    case kActNewFolder: NewFolder(this, at); break;
    case kActCopy: CopyToClipboard(target); break;
    case kActCut:
        // The entry is removed only once its copy is in the clipboard. Unlike deleting, cutting a
        // folder asks no question.
        if (CopyToClipboard(target)) {
            RemoveTreeEntry(this, target);
            AfterTreeChange(this);
        }
        break;
    case kActPaste: Paste(this, at); break;
    case kActDelete: DeleteEntry(this, target); break;
    case kActDissolve: Dissolve(this, target); break;
    case kActChangeIcon: ChangeIcon(this, target); break;
    case kActProperties: EditProperties(this, target); break;
    }
}
