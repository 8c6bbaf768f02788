#include "menus/editor/name_input.h"

#include "app/dialogs/entry_dialogs.h"
#include "foundation/text/text_table.h"
#include "menus/editor/menu_editor_neighbours.h"
#include "menus/trees/menu_name_rules.h"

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

void KeepSpan(RcString* name, const TextSpan& span) {
    RcString part = name->Mid(span.start, span.length);
    name->Assign(part);
    part.Release();
}

}  // namespace

bool AcceptFolderName(RcString* name) {
    TextSpan span = {0, 0};
    const MenuNameFault fault = CheckFolderName(name->CStr(), name->GetLength(), &span);
    KeepSpan(name, span);
    return ExplainFault(fault);
}

bool AcceptMenuNameText(RcString* name) {
    TextSpan span = {0, 0};
    const MenuNameFault fault = CheckMenuName(name->CStr(), name->GetLength(), &span);
    KeepSpan(name, span);
    return ExplainFault(fault);
}
