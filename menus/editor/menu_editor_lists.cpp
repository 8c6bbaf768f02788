// The menu editor's menu list and mask list.
#include "app/dialogs/entry_dialogs.h"
#include "foundation/containers/counted_list.h"
#include "foundation/paths/paths.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "menus/editor/menu_editor.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/editor/mask_input.h"
#include "menus/editor/name_input.h"
#include "menus/trees/menu_definition.h"
#include "menus/trees/menu_name_rules.h"
#include "ui/boxes/input_checks.h"
#include "ui/drawing/shared_brushes.h"
#include "ui/input/key_routing.h"
#include "ui/window/window_base.h"

namespace {

// The message for a name in use is put together as this text, the name, then the next text. This
// first id also names the message box.
constexpr int kTextNameUsed = 1734;
constexpr int kTextNameUsedEnd = 1735;
// The icon for a user menu without masks, and the fallback when a mask's file type yields none.
constexpr int32_t kIconUserMenu = 9040;
// The icons of the built-in menus by their number.
constexpr int32_t kBuiltinIcons[] = {9040, 9037, 9001, 9039, 9015, 9033};

// Row n of the menu list shows definition n, with no table in between. The result can be null, so
// callers test it before use.
MenuDefinition* DefinitionAt(int32_t index) { return static_cast<MenuDefinition*>(g_MenuDefinitions.GetAt(index)); }

// Compares pointers and never reads through the argument, so it can be asked about a definition
// that may have been destroyed meanwhile; -1 means it is no longer listed.
int32_t IndexOfDefinition(const MenuDefinition* definition) {
    for (int32_t index = 0; index < g_MenuDefinitions.Count(); ++index)
        if (DefinitionAt(index) == definition) return index;
    return -1;
}

// Whether another definition than self has the name.
bool NameUsed(const RcString& name, const MenuDefinition* self) {
    for (int32_t index = 0; index < g_MenuDefinitions.Count(); ++index) {
        const MenuDefinition* definition = DefinitionAt(index);
        // Skipping self lets a menu keep its own name when renamed. With a null self, as for a new
        // menu, every definition counts.
        if (definition != self && definition->name.Equals(name)) return true;
    }
    return false;
}

// The message of a refused menu name; true when the name may be used.
bool AcceptMenuName(RcString* name, const MenuDefinition* self) {
    // The text rules come first, then the built-in names, then the other definitions. This
    // function shows its own message for the last two refusals.
    if (!AcceptMenuNameText(name)) return false;
    if (FindBuiltinMenuName(*name) != 0) {
        RcString message = ConcatStr(GetText(kTextBuiltinMenuStart), *name);
        AppendStr(message, GetText(kTextBuiltinMenuEnd));
        AutoString held(message);
        g_MenuEditorNeighbours.showMessage(kTextBuiltinMenuStart, held);
        return false;
    }
    if (NameUsed(*name, self)) {
        RcString message = ConcatStr(GetText(kTextNameUsed), *name);
        AppendStr(message, GetText(kTextNameUsedEnd));
        AutoString held(message);
        g_MenuEditorNeighbours.showMessage(kTextNameUsed, held);
        return false;
    }
    return true;
}

int32_t MaskIcon(const RcString& mask) {
    AutoString extension(GetExtension(mask));
    // A mask without an extension skips the lookup. Both that case and a lookup answering 0 end at
    // icon 9040.
    const int32_t icon = extension->IsEmpty() ? 0 : g_EntryIconServices.fileTypeIcon(extension);
    return icon != 0 ? icon : kIconUserMenu;
}

}  // namespace

MenuDefinitionList::MenuDefinitionList(int32_t left, int32_t top, int32_t right, int32_t bottom, MenuEditor* editor,
                                       int32_t id)
    : ListBox(left, top, right, bottom, editor, id, editor->GetHelpContext()), editor_(editor) {}

MenuDefinition* MenuDefinitionList::Current() { return DefinitionAt(GetCurrent()); }

// False also when there is no current definition, so callers that need one test for it separately.
bool MenuDefinitionList::IsBuiltinCurrent() {
    const MenuDefinition* definition = Current();
    return definition && FindBuiltinMenuName(definition->name) != 0;
}

void MenuDefinitionList::GetItem(int32_t item, ListItem* out) {
    // No character of the name is marked as an accelerator.
    out->accelPosition = -1;
    const MenuDefinition* definition = DefinitionAt(item);
    if (!definition) {
        out->icon = 0;
        // The text is initialised on this path too, so the caller gets a valid empty item.
        out->text.InitCopy(SharedEmptyText());
        return;
    }
    out->text.InitCopy(definition->name);
    const int32_t builtin = FindBuiltinMenuName(definition->name);
    if (builtin != 0) {
        // Built-in numbers start at 1 because 0 means "not built in". Number 3 reads element 2,
        // icon 9001; the table covers numbers 1 to 6.
        out->icon = kBuiltinIcons[builtin - 1];
    } else if (definition->masks.Count() > 0) {
        // The first mask alone decides the icon, which is why the mask list has the menu's row
        // redrawn whenever masks are added or removed.
        out->icon = MaskIcon(*static_cast<const RcString*>(definition->masks.GetAt(0)));
    } else {
        out->icon = kIconUserMenu;
    }
}

void MenuDefinitionList::DrawItem(int32_t item, int32_t y) {
    const MenuDefinition* definition = DefinitionAt(item);
    // Built-in menus, which can't be renamed or deleted, get the disabled text colour. It must be
    // set before the base class draws the row.
    if (definition && FindBuiltinMenuName(definition->name) != 0)
        GetOwner()->SetColors(kNoColour, kColourDisabledText, GetPane());
    ListBox::DrawItem(item, y);
}

void MenuDefinitionList::OnCurrentChanged() { editor_->ShowCurrentDefinition(); }

// Returns false, with nothing changed, when the typed name is the cancel marker or is refused.
// Trimming works on a copy because the argument is const.
bool MenuDefinitionList::NewMenu(const RcString& typed) {
    if (IsCancelMarker(typed)) return false;
    AutoString name(RcString{});
    name->InitCopy(typed);
    TrimBlanks(name.Get());
    if (!AcceptMenuName(&name.Get(), nullptr)) return false;
    auto* definition = new MenuDefinition(name);
    // The name is held twice, in the definition and in its tree's root node. RenameMenu sets both
    // as well, and they have to stay equal.
    definition->tree.Root()->name->Assign(name);
    LockMenuDefinitions();
    // InsertMenuDefinition chooses the position. The index it returns is what the list box must be
    // told, as rows and definitions share their numbering.
    const int32_t index = InsertMenuDefinition(definition);
    UnlockMenuDefinitions();
    editor_->NoteChange();
    // The row has to exist before it can be made current.
    ItemInserted(index, false);
    SetCurrent(index, false);
    editor_->ShowCurrentDefinition();
    return true;
}

// Asks for a name with the present one as preset, then takes the definition out, renames it and
// inserts it again, since its place in the list may change with the name.
void MenuDefinitionList::RenameMenu() {
    MenuDefinition* definition = Current();
    if (!definition || IsBuiltinCurrent()) return;
    AutoString name(RcString{});
    name->InitCopy(definition->name);
    g_MenuEditorNeighbours.askMenuName(&name.Get(), editor_);
    if (IsCancelMarker(name)) return;
    TrimBlanks(name.Get());
    // The dialog may have let another task change the list meanwhile.
    if (IndexOfDefinition(definition) < 0 || name->Equals(definition->name)) return;
    if (!AcceptMenuName(&name.Get(), definition)) return;
    LockMenuDefinitions();
    // The index is looked up anew because the one from before the dialog may be out of date.
    g_MenuDefinitions.RemoveAt(IndexOfDefinition(definition));
    definition->name.Assign(name);
    definition->tree.Root()->name->Assign(name);
    const int32_t index = InsertMenuDefinition(definition);
    UnlockMenuDefinitions();
    editor_->NoteChange();
    // The selection follows the definition to the row it now has.
    SetCurrent(index, true);
    editor_->ShowCurrentDefinition();
}

void MenuDefinitionList::DeleteMenu() {
    MenuDefinition* definition = Current();
    if (!definition || IsBuiltinCurrent()) return;
    const int32_t index = GetCurrent();
    // Measured while the row still has its definition; ItemDeleted needs the width of a row that
    // can't be measured afterwards.
    const int32_t width = ItemWidth(index);
    MenuEditorTree* tree = editor_->GetTree();
    // The tree is part of the definition, so a view still attached to it would point into freed
    // memory after Destroy.
    if (tree && tree->GetTree() == &definition->tree) tree->Attach(nullptr);
    LockMenuDefinitions();
    g_MenuDefinitions.RemoveAt(index);
    MenuDefinition::Destroy(definition);
    UnlockMenuDefinitions();
    editor_->NoteChange();
    ItemDeleted(index, width, false);
    // Another definition, or none, is now current, so the rest of the editor has to be brought in
    // line with it.
    editor_->ShowCurrentDefinition();
}

MenuMaskList::MenuMaskList(int32_t left, int32_t top, int32_t right, int32_t bottom, MenuEditor* editor, int32_t id)
    : ListBox(left, top, right, bottom, editor, id, editor->GetHelpContext()), editor_(editor) {}

void MenuMaskList::GetItem(int32_t item, ListItem* out) {
    out->accelPosition = -1;
    // The rows are the masks of whichever menu is current in the menu list. Without a menu list or
    // a current menu they come out empty.
    MenuDefinition* definition = editor_->GetMenuList() ? editor_->GetMenuList()->Current() : nullptr;
    const RcString* mask = definition ? static_cast<const RcString*>(definition->masks.GetAt(item)) : nullptr;
    if (!mask) {
        out->icon = 0;
        out->text.InitCopy(SharedEmptyText());
        return;
    }
    out->text.InitCopy(*mask);
    out->icon = MaskIcon(*mask);
}

bool MenuMaskList::WantsKey(int32_t key) { return key == kKeyEnter || ListBox::WantsKey(key); }

void MenuMaskList::OnRowsRedrawn() { RegisterDropArea(); }

void MenuMaskList::OnLayoutChanged() { RegisterDropArea(); }

// Removes the area under its id before adding it with the present bounds, so repeated calls after
// redraws and layout changes don't pile up old rectangles.
void MenuMaskList::RegisterDropArea() {
    WindowBase* owner = GetOwner();
    owner->RemoveDropArea(kMaskDropArea);
    owner->AddDropArea(kMaskDropArea, kMaskDropKinds, GetLeft(), GetTop(), GetRight(), GetBottom());
}

// False means nothing was added: no menu, a built-in menu, a mask CheckMask refuses, or a
// duplicate. Just CheckMask is handed the refusal text, which lets AddTypedMask tell a bad mask
// from the other cases.
bool MenuMaskList::AddOne(const RcString& text, RcString* refusal) {
    MenuDefinitionList* menus = editor_->GetMenuList();
    MenuDefinition* definition = menus ? menus->Current() : nullptr;
    if (!definition || menus->IsBuiltinCurrent()) return false;
    AutoString mask;
    if (!CheckMask(text, &mask.Get(), refusal)) return false;
    for (int32_t index = 0; index < definition->masks.Count(); ++index)
        if (static_cast<const RcString*>(definition->masks.GetAt(index))->Equals(mask)) return false;
    LockMenuDefinitions();
    // The mask list owns this heap copy; DeleteCurrent and DeleteAll free it with DeleteString.
    const int32_t index = definition->masks.Insert(NewStringCopy(mask));
    UnlockMenuDefinitions();
    editor_->NoteChange();
    ItemInserted(index, false);
    return true;
}

// Adds what it can and passes over the rest without a message. Of three texts where one is a
// duplicate and one is refused, it returns 1. A null list gives 0.
int32_t MenuMaskList::AddMasks(const CountedList* texts) {
    int32_t added = 0;
    for (int32_t index = 0; texts && index < texts->Count(); ++index) {
        AutoString refusal;
        if (AddOne(*static_cast<const RcString*>(texts->GetAt(index)), &refusal.Get())) ++added;
    }
    // The menu list can't be null here, as AddOne succeeds only with one. A new first mask may
    // change the menu's icon.
    if (added > 0) editor_->GetMenuList()->ItemChanged(editor_->GetMenuList()->GetCurrent(), -1, false);
    return added;
}

bool MenuMaskList::AddTypedMask(const RcString& text) {
    AutoString refusal;
    if (AddOne(text, &refusal.Get())) {
        editor_->GetMenuList()->ItemChanged(editor_->GetMenuList()->GetCurrent(), -1, false);
        return true;
    }
    // The refusal text serves as a flag and isn't shown itself. A duplicate leaves it empty and so
    // fails silently.
    if (!refusal->IsEmpty()) g_MenuEditorNeighbours.showMessage(kTextBadFileName, GetText(kTextBadFileName));
    return false;
}

void MenuMaskList::DeleteCurrent() {
    MenuDefinitionList* menus = editor_->GetMenuList();
    MenuDefinition* definition = menus ? menus->Current() : nullptr;
    const int32_t index = GetCurrent();
    if (!definition || index < 0 || index >= definition->masks.Count()) return;
    const int32_t width = ItemWidth(index);
    LockMenuDefinitions();
    // The pointer is fetched first and freed last, so the list never holds a freed string.
    auto* mask = static_cast<RcString*>(definition->masks.GetAt(index));
    definition->masks.RemoveAt(index);
    DeleteString(mask);
    UnlockMenuDefinitions();
    editor_->NoteChange();
    ItemDeleted(index, width, false);
    menus->ItemChanged(menus->GetCurrent(), -1, false);
}

void MenuMaskList::DeleteAll() {
    MenuDefinitionList* menus = editor_->GetMenuList();
    MenuDefinition* definition = menus ? menus->Current() : nullptr;
    if (!definition || definition->masks.Count() == 0 || menus->IsBuiltinCurrent()) return;
    LockMenuDefinitions();
    // Works from the end, so no remaining mask has to move up.
    while (definition->masks.Count() > 0) {
        auto* mask = static_cast<RcString*>(definition->masks.GetAt(definition->masks.LastIndex()));
        definition->masks.RemoveAt(definition->masks.LastIndex());
        DeleteString(mask);
    }
    UnlockMenuDefinitions();
    editor_->NoteChange();
    // Clears all rows at once instead of reporting every deletion.
    SetItemCount(0);
    // With no masks left, the menu's row goes back to icon 9040.
    menus->ItemChanged(menus->GetCurrent(), -1, false);
}
