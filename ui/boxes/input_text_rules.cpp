/*
 * Splits typed text into a date part and a time part and measures typed file names, working on
 * plain characters with an explicit length. SplitDateTimeText goes over the text once to count the
 * separators and check their order, then cuts it after the digits that end the first part. It
 * checks no numbers: its output is only positions and lengths within the caller's text.
 */
#include "ui/boxes/input_text_rules.h"

#include "foundation/text/char_tables.h"

namespace {

enum class SeparatorState { None, FirstColon, ColonDone, FirstDateSeparator, DateSeparatorDone };

constexpr char kTimeSeparator = ':';

bool IsBlank(char c) { return c == ' '; }

// The range [start, end) without blanks at either end.
void TrimRange(const char* text, size_t start, size_t end, size_t* trimmedStart, size_t* trimmedLength) {
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
    *trimmedStart = start;
    *trimmedLength = end - start;
}

// The end of the part that ends at the second `separator`: the blanks and
// digits after it still belong to it (the year or the seconds). `length`
// when a `forbidden` character follows the blanks directly.
bool FindPartEnd(const char* text, size_t length, char separator, char forbidden, size_t* end) {
    size_t i = 0;
    int seen = 0;
    while (i < length && seen < 2) seen += text[i++] == separator;
    while (i < length && IsBlank(text[i])) ++i;
    // A ':' right after "1.2." would leave the date without a year, so the text is refused.
    if (i < length && text[i] == forbidden) return false;
    while (i < length && IsDigit(uint8_t(text[i]))) ++i;
    *end = i;
    return true;
}

}  // namespace

bool SplitDateTimeText(const char* text, size_t length, char dateSeparator, DateTimeTextParts* parts) {
    *parts = {};
    SeparatorState state = SeparatorState::None;
    int colons = 0, dateSeparators = 0;
    bool endsWithTime = false;
    // A separator of one kind is refused while a pair of the other kind is half done: "1.10:20"
    // fails at the ':'. A third separator of a kind starts a new pair and is caught by the counts
    // below at the latest.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == kTimeSeparator) {
            if (state == SeparatorState::FirstDateSeparator) return false;
            state = state == SeparatorState::FirstColon ? SeparatorState::ColonDone : SeparatorState::FirstColon;
            ++colons;
            endsWithTime = true;
        } else if (text[i] == dateSeparator) {
            if (state == SeparatorState::FirstColon) return false;
            state = state == SeparatorState::FirstDateSeparator ? SeparatorState::DateSeparatorDone
                                                                : SeparatorState::FirstDateSeparator;
            ++dateSeparators;
            endsWithTime = false;
        }
    }
    if ((colons != 0 && colons != 2) || (dateSeparators != 0 && dateSeparators != 2)) return false;
    if (colons == 0 && dateSeparators == 0) {
        size_t start, trimmed;
        TrimRange(text, 0, length, &start, &trimmed);
        return trimmed == 0;
    }
    parts->hasDate = dateSeparators == 2;
    parts->hasTime = colons == 2;
    if (colons == 0) {
        TrimRange(text, 0, length, &parts->dateStart, &parts->dateLength);
        return true;
    }
    if (dateSeparators == 0) {
        TrimRange(text, 0, length, &parts->timeStart, &parts->timeLength);
        return true;
    }
    // In "1.2.2024 10:20:30" with '.' as date separator, the second '.' is at index 3 and the
    // digits after it end at 8. So the split is 8, the date has start 0 and length 8, and the
    // time, its blank trimmed, has start 9 and length 8.
    size_t split;
    if (endsWithTime) {
        if (!FindPartEnd(text, length, dateSeparator, kTimeSeparator, &split)) return false;
        TrimRange(text, 0, split, &parts->dateStart, &parts->dateLength);
        TrimRange(text, split, length, &parts->timeStart, &parts->timeLength);
    } else {
        if (!FindPartEnd(text, length, kTimeSeparator, dateSeparator, &split)) return false;
        TrimRange(text, 0, split, &parts->timeStart, &parts->timeLength);
        TrimRange(text, split, length, &parts->dateStart, &parts->dateLength);
    }
    return true;
}

int32_t CheckedFileNameLength(const char* text, size_t length) {
    while (length > 0 && IsBlank(text[length - 1])) --length;
    for (size_t i = 0; i < length; ++i) {
        // The cast keeps characters above 127 from turning negative where char is signed.
        uint8_t c = uint8_t(text[i]);
        if (!IsLongNameChar(c) && c != '*' && c != '?') return -1;
    }
    return int32_t(length);
}
