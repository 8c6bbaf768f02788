#pragma once
#include "foundation/text/rc_string.h"
#include "menus/trees/menu_name_rules.h"
// The name and mask rules on the program's strings, for the dialogs and
// lists that take names and masks in (typed, dropped, pasted or chosen).

// *result (when given) receives a new string: the trimmed text, whatever
// the verdict.
MenuNameFault CheckFolderNameText(const RcString& text, RcString* result);
MenuNameFault CheckMenuNameText(const RcString& text, RcString* result);
MenuNameFault CheckMenuMaskText(const RcString& text, RcString* result);
// Whether a new menu may not take the name: a built-in menu's name in
// either language, or the name of a definition in the list (the caller
// holds the menu-definition lock).
bool IsMenuNameTaken(const RcString& name);
