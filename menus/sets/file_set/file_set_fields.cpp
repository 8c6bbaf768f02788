/*
 * Converts between the values stored in a file filter and the texts its controls show. The
 * attribute functions treat the word as packed four-bit conditions, each found through the button
 * table, and return a changed word instead of storing it. Size texts go both ways, with an empty
 * text standing for no limit, while dates are only formatted here. Returned strings are new
 * references that the caller releases.
 */
#include "menus/sets/file_set/file_set_fields.h"

#include <cstdio>

#include "foundation/paths/file_filter.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextBlank = 23;
// Per button: its name (accelerator mark before the first letter) and
// shift; the state characters follow in kStateCharacters, three per button.
struct AttributeButton {
    const char* name;
    int shift;
};
const AttributeButton kButtons[kAttributeButtons] = {
    {"\bReadonly: ", kFilterReadOnlyShift},
    {"\bHidden: ", kFilterHiddenShift},
    {"\bSystem: ", kFilterSystemShift},
    {"\bArchive: ", kFilterArchiveShift},
};
// Within each group the order is any, clear, set, matching the condition values, and the groups
// follow the order of kButtons. Hidden (button 1) with condition 2 gives index 1 * 3 + 2 = 5, the
// 'H'.
constexpr char kStateCharacters[] = "?-R?-H?-S?-A";
constexpr uint32_t kNibble = 0xF;

bool ValidButton(int32_t button) { return button >= 0 && button < kAttributeButtons; }

RcString Decimal(uint32_t value) {
    // The largest value, 4294967295, needs ten digits and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", unsigned(value));
    RcString text;
    text.InitCStr(digits);
    return text;
}

}  // namespace

int AttributeShift(int32_t button) { return ValidButton(button) ? kButtons[button].shift : 0; }

uint32_t AttributeCondition(uint32_t word, int32_t button) {
    const uint32_t condition = (word >> AttributeShift(button)) & kNibble;
    return condition < kAttributeStates ? condition : kAttributeAny;
}

uint32_t WithAttributeCondition(uint32_t word, int32_t button, uint32_t condition) {
    // AttributeShift answers 0 for an unknown button, so without this test the lowest four bits
    // would be overwritten.
    if (!ValidButton(button)) return word;
    const int shift = AttributeShift(button);
    return (word & ~(kNibble << shift)) | ((condition % kAttributeStates) << shift);
}

uint32_t CycleAttributeCondition(uint32_t word, int32_t button) {
    // Set wraps to any: (2 + 1) % 3 = 0. A stray stored value such as 7 reads as any, so the next
    // click makes it clear.
    return WithAttributeCondition(word, button, (AttributeCondition(word, button) + 1) % kAttributeStates);
}

RcString AttributeButtonLabel(uint32_t word, int32_t button) {
    RcString label;
    label.InitCStr(ValidButton(button) ? kButtons[button].name : "");
    if (!ValidButton(button)) return label;
    const char state[2] = {kStateCharacters[button * kAttributeStates + AttributeCondition(word, button)], 0};
    RcString result = ConcatStrCStr(label, state);
    label.Release();
    return result;
}

RcString MinimumSizeText(uint32_t size) {
    if (size == 0) {
        RcString empty;
        empty.InitCopy(SharedEmptyText());
        return empty;
    }
    return Decimal(size);
}

RcString MaximumSizeText(uint32_t size) {
    if (size == kNoMaximumSize) {
        RcString empty;
        empty.InitCopy(SharedEmptyText());
        return empty;
    }
    return Decimal(size);
}

bool ParseSizeText(const RcString& text, bool maximum, uint32_t* size) {
    RcString trimmed;
    // Trimming works on a copy that serves only the blank test; the number is read from the
    // caller's text.
    trimmed.InitCopy(text);
    TrimBlanks(trimmed);
    const bool blank = trimmed.IsEmpty();
    trimmed.Release();
    if (blank) {
        *size = maximum ? kNoMaximumSize : 0;
        return true;
    }
    // The range check leaves an error for callers that report it; here the
    // answer says it, and the task's error stays as it was.
    const int32_t saved = TakeTaskError(1);
    const int32_t value = text.ToIntInRange(0, kLargestSizeLimit);
    SetTaskError(saved);
    // Zero is a valid size, so only a negative result means refusal.
    if (value < 0) return false;
    *size = uint32_t(value);
    return true;
}

RcString DateFieldText(const DateTime& date) {
    RcString text;
    if (!date.IsSet()) {
        text.InitCopy(SharedEmptyText());
        return text;
    }
    RcString day = date.FormatDate();
    RcString time = date.FormatTime();
    text = ConcatStr(day, GetText(kTextBlank));
    AppendStr(text, time);
    day.Release();
    time.Release();
    return text;
}
