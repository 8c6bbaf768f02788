/*
 * Supplies the default functions behind g_MenuEditorNeighbours, through which the menu editor
 * calls dialogs, popups and drag handling. Thin wrappers fit existing functions to the table's
 * signatures, and stubs that return null or false, or do nothing, stand in for the drag and main
 * menu entries. ResetMenuEditorNeighbours has to run before a call goes through the table, because
 * the global starts with null pointers.
 */
#include "menus/editor/menu_editor_neighbours.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "app/dialogs/command_property_editor.h"
#include "app/dialogs/entry_dialogs.h"
#include "app/palette/command_palette.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "menus/icon_chooser/choose_icon.h"
#include "menus/settings_sets/dialog_wait.h"
#include "ui/boxes/text_popup_menu.h"
#include "ui/input/drag_item.h"
#include "ui/input/drop_rules.h"

MenuEditorNeighbours g_MenuEditorNeighbours;

namespace {

void AskName(RcString* name, const RcString& title, WindowBase* owner) { NameEntryDialog::Run(name, title, owner); }
void AskMenuName(RcString* name, WindowBase* owner) { MenuNameDialog::Run(name, owner); }
int32_t TrackPopup(const RcString& lines) { return TrackTextPopupMenu(lines, false); }
int32_t ChooseFileIcon(WindowBase* owner, const RcString& file, int32_t currentIcon, RcString* name) {
    return ChooseIcon(owner, file, currentIcon, name, nullptr, nullptr);
}
// Null is a valid answer: MenuTree::InsertNodes returns at once on a null list.
CountedList* NoNodesForDrop(DragItem*, WindowBase*) { return nullptr; }
// The dropped path's own name, its one operand.
CountedList* DroppedPathName(DragItem* item) {
    // The kind is tested before the data is read as a string, since the cast holds for file and
    // directory items.
    if ((item->kind != kDragFile && item->kind != kDragDirectory) || !item->data) return nullptr;
    CountedList* names = NewCountedList();
    RcString name = GetNamePart(*static_cast<const RcString*>(item->data));
    // The list gets its own heap copy, so the temporary name can be released right after; the
    // caller frees list and copy.
    RcString* held = NewStringCopy(name);
    name.Release();
    names->InsertAt(held, 0);
    return names;
}
CountedList* NoLineNames(void*) { return nullptr; }
bool NoRowDrag(DragItem*, WindowBase*) { return false; }
void NoMainMenu() {}

}  // namespace

// Overwrites the whole table, including entries replaced earlier. The values are positional and
// must follow the field order of the struct; one left off at the end would become a null pointer.
void ResetMenuEditorNeighbours() {
    g_MenuEditorNeighbours = MenuEditorNeighbours{AskName,        AskMenuName,    EditCommandProperties,
                                                  ShowCommandPalette, ShowSetMessage, AskSetQuestion,
                                                  TrackPopup,     ChooseFileIcon, StartCommand,
                                                  NoNodesForDrop, DroppedPathName, NoLineNames,
                                                  NoRowDrag,      NoMainMenu};
}
