/*
 * Turns typed text into a DateTime or a checked file name and explains a mistake to the user. The
 * text is first split or measured by the plain rules of input_text_rules; date and time fields
 * then go to the DOS parsers. Mistakes with an owner pass through ExplainOnOwner to the
 * exchangeable g_InputMessage, while a bad file name can also go to the caller's errorText or to
 * the error box.
 */
#include "ui/boxes/input_checks.h"

#include "foundation/dates/date_layout.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/task_error_codes.h"
#include "foundation/text/text_table.h"
#include "ui/boxes/error_box.h"
#include "ui/boxes/input_text_rules.h"
#include "ui/boxes/message_box.h"
#include "ui/input/input_loop.h"

namespace {

constexpr int kTextOk = 1;

// The unnamed last argument is the leading text id, which the box has no use for; a function set
// with SetInputMessageFunction can tell messages apart by it.
void ShowOnOwner(WindowBase* owner, const RcString& text, int buttonTextId, int32_t helpContext, int) {
    const BoxPlace place = {owner, nullptr, nullptr, false, helpContext};
    ShowMessage1(text, GetText(buttonTextId), place);
}

InputMessageFunction g_InputMessage = ShowOnOwner;

// The owner's dialog shows the explanation; a handler that still holds
// the input loop lets it go first, so the box can take input.
void ExplainOnOwner(WindowBase* owner, bool releaseLoop, const RcString& text, int32_t helpContext,
                    int leadingTextId) {
    if (releaseLoop) ReleaseInputLoop();
    g_InputMessage(owner, text, kTextOk, helpContext, leadingTextId);
    if (releaseLoop) SetTaskError(kErrHandled);
}

// The reference date appears twice, once after each of the first two texts. The caller owns the
// new string.
RcString DateFormatMessage() {
    AutoString reference(ReferenceDateText());
    RcString text;
    text.InitCopy(GetText(kTextDateFormatStart));
    AppendStr(text, reference);
    AppendStr(text, GetText(kTextDateFormatMiddle));
    AppendStr(text, reference);
    AppendStr(text, GetText(kTextDateFormatEnd));
    return text;
}

// A part of the text as a new string.
RcString TextPart(const RcString& text, size_t start, size_t length) {
    return text.Mid(int32_t(start), int32_t(length));
}

// The result is set to null before any field is parsed, so a bad field leaves it null; a text that
// fails to split, or a time alone, leaves it untouched.
bool ParseParts(const RcString& text, bool startOfDay, DateTime* result) {
    DateTimeTextParts parts;
    if (!SplitDateTimeText(text.CStr(), size_t(text.GetLength()), g_DateLayout.separator, &parts)) return false;
    if (parts.hasTime && !parts.hasDate) return false;
    result->InitNull();
    if (!parts.hasDate) return true;
    uint16_t dateWord = 0;
    // A DOS time counts seconds in steps of two, which is why a day ends at 23:59:58. A typed time
    // replaces this value.
    uint16_t timeWord = startOfDay ? 0 : kDosTimeLast;
    AutoString datePart(TextPart(text, parts.dateStart, parts.dateLength));
    if (ParseDosDateText(datePart, &dateWord) != 0) return false;
    if (parts.hasTime) {
        AutoString timePart(TextPart(text, parts.timeStart, parts.timeLength));
        if (ParseDosTimeText(timePart, &timeWord) != 0) return false;
    }
    result->SetDosDateTime(timeWord, dateWord);
    return true;
}

}  // namespace

int ParseDateTimeText(const RcString& text, bool startOfDay, DateTime* result, WindowBase* owner,
                      bool releaseLoop) {
    if (ParseParts(text, startOfDay, result)) return 1;
    if (owner) {
        AutoString message(DateFormatMessage());
        ExplainOnOwner(owner, releaseLoop, message, kDateFormatHelpContext, kTextDateFormatStart);
    }
    return 0;
}

void CheckFileNameInput(const RcString& text, RcString* result, WindowBase* owner, bool releaseLoop,
                        RcString* errorText) {
    const int32_t length = CheckedFileNameLength(text.CStr(), size_t(text.GetLength()));
    if (length >= 0) {
        *result = text.Mid(0, length);
        return;
    }
    result->InitCopy(SharedEmptyText());
    // errorText goes before the owner: when both are given, no box is shown.
    if (errorText) {
        errorText->InitCopy(GetText(kTextBadFileNameShort));
    } else if (owner) {
        ExplainOnOwner(owner, releaseLoop, GetText(kTextBadFileName), kNoHelpContext, kTextBadFileName);
    } else {
        ShowErrorBox1(kTextBadFileName, kTextOk);
    }
}

void SetInputMessageFunction(InputMessageFunction show) { g_InputMessage = show ? show : ShowOnOwner; }
