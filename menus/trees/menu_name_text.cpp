/*
 * Runs the name and mask rules on RcString texts by handing the matching rule function to one
 * shared helper, which cuts the reported span out as a string, and tests whether a menu name is
 * already in use.
 */
#include "menus/trees/menu_name_text.h"

#include "menus/trees/menu_definition.h"

namespace {

typedef MenuNameFault (*TextRule)(const char* text, int32_t length, TextSpan* trimmed);

MenuNameFault Apply(TextRule rule, const RcString& text, RcString* result) {
    TextSpan span = {0, 0};
    const MenuNameFault fault = rule(text.CStr(), text.GetLength(), &span);
    if (result) *result = text.Mid(span.start, span.length);
    return fault;
}

}  // namespace

MenuNameFault CheckFolderNameText(const RcString& text, RcString* result) {
    return Apply(CheckFolderName, text, result);
}

MenuNameFault CheckMenuNameText(const RcString& text, RcString* result) { return Apply(CheckMenuName, text, result); }

MenuNameFault CheckMenuMaskText(const RcString& text, RcString* result) { return Apply(CheckMenuMask, text, result); }

bool IsMenuNameTaken(const RcString& name) {
    // The definition list is searched only when the name is not a built-in one.
    return FindBuiltinMenuName(name) != kNotBuiltinMenu || FindMenuDefinition(name) != nullptr;
}
