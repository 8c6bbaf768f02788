/*
 * Turns the verdict of CheckMenuMask on a text into accepted, empty or refused, and puts up a
 * message for a refusal alone.
 */
#include "menus/masks/typed_mask.h"

#include "foundation/text/text_table.h"
#include "menus/trees/menu_name_rules.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/input_checks.h"
#include "ui/boxes/message_box.h"

namespace {

constexpr int kTextOk = 1;

void ExplainRefusal(const RcString& trimmed, MenuNameFault fault, WindowBase* owner) {
    if (fault != MenuNameFault::kTooLong) {
        // A character no file name holds: the standard explanation.
        RcString checked;
        // The call is made for its message; the string it leaves in checked is released unused.
        CheckFileNameInput(trimmed, &checked, owner, false, nullptr);
        checked.Release();
        return;
    }
    // Longer than any file name: the same words.
    if (owner) {
        const BoxPlace place = {owner, nullptr, nullptr, false, kNoHelpContext};
        ShowMessage1(GetText(kTextBadFileName), GetText(kTextOk), place);
    } else {
        ShowErrorBox1(kTextBadFileName, kTextOk);
    }
}

}  // namespace

TypedMaskCheck CheckTypedMask(const RcString& text, WindowBase* owner, RcString* mask) {
    TextSpan span = {0, 0};
    const MenuNameFault fault = CheckMenuMask(text.CStr(), text.GetLength(), &span);
    if (fault == MenuNameFault::kNone) {
        *mask = text.Mid(span.start, span.length);
        return TypedMaskCheck::kAccepted;
    }
    mask->InitCopy(SharedEmptyText());
    if (fault == MenuNameFault::kEmpty) return TypedMaskCheck::kEmpty;
    // The explanation gets the span the check reported, not the whole text as typed, so blanks
    // around the mask play no part in the message.
    AutoString trimmed(text.Mid(span.start, span.length));
    ExplainRefusal(trimmed, fault, owner);
    return TypedMaskCheck::kRefused;
}
