/*
 * Turns a user's text into a file mask in two passes: the menu's mask check trims it, then the
 * general file-name check gives the final text or the refusal.
 */
#include "menus/editor/mask_input.h"

#include "foundation/text/text_table.h"
#include "menus/trees/menu_name_text.h"
#include "ui/boxes/input_checks.h"

bool CheckMask(const RcString& text, RcString* mask, RcString* refusal) {
    RcString trimmed;
    const MenuNameFault fault = CheckMenuMaskText(text, &trimmed);
    if (fault != MenuNameFault::kNone) {
        trimmed.Release();
        refusal->Assign(fault == MenuNameFault::kEmpty ? SharedEmptyText() : GetText(kTextBadFileNameShort));
        return false;
    }
    // The program's own file-name rule has the last word.
    RcString checked;
    RcString error;
    error.InitCopy(SharedEmptyText());
    CheckFileNameInput(trimmed, &checked, nullptr, false, &error);
    trimmed.Release();
    refusal->Assign(error);
    error.Release();
    // The checked text decides, not the error; *refusal is replaced on success too.
    const bool accepted = !checked.IsEmpty();
    if (accepted) mask->Assign(checked);
    checked.Release();
    return accepted;
}
