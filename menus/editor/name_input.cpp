/*
 * Checks names the user typed and puts the trimmed text back into the caller's string. The trimmed
 * text is kept even when the name is refused, and the message comes after that.
 */
#include "menus/editor/name_input.h"

#include "app/dialogs/entry_dialogs.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/trees/menu_name_text.h"

namespace {

// The message of a fault; true for none.
bool ExplainFault(MenuNameFault fault) {
    int text = 0;
    switch (fault) {
    case MenuNameFault::kNone: return true;
    case MenuNameFault::kEmpty: text = kTextMenuNameEmpty; break;
    case MenuNameFault::kTooLong: text = kTextNameTooLong; break;
    default: text = kTextNameHasControlCharacters; break;
    }
    g_MenuEditorNeighbours.showMessage(text, GetText(text));
    return false;
}

// The trimmed text replaces the name.
void KeepTrimmed(RcString* name, RcString trimmed) {
    // The string is passed by value without a copy of its text, so the release here also covers
    // the caller's variable, which must not release it again.
    name->Assign(trimmed);
    trimmed.Release();
}

}  // namespace

bool AcceptFolderName(RcString* name) {
    RcString trimmed;
    const MenuNameFault fault = CheckFolderNameText(*name, &trimmed);
    KeepTrimmed(name, trimmed);
    return ExplainFault(fault);
}

bool AcceptMenuNameText(RcString* name) {
    RcString trimmed;
    const MenuNameFault fault = CheckMenuNameText(*name, &trimmed);
    KeepTrimmed(name, trimmed);
    return ExplainFault(fault);
}
