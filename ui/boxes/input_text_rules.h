#pragma once
#include <cstddef>
#include <cstdint>
// The grammar of typed dates, times and file names, kept apart from the
// windows and messages that report a mistake so the rules run anywhere.

// Where the date and the time of a typed "date time" (or "time date") text
// stand, blanks around each part trimmed.
struct DateTimeTextParts {
    bool hasDate, hasTime;
    size_t dateStart, dateLength;
    size_t timeStart, timeLength;
};

// Splits a text by its ':' and date separators: each occurs 0 or 2 times
// and a date and a time never interleave. False for a text that breaks the
// grammar (also a text without separators that holds more than blanks); the
// fields themselves are checked by the date and time parsers.
bool SplitDateTimeText(const char* text, size_t length, char dateSeparator, DateTimeTextParts* parts);

// The length of a typed file name without its trailing blanks (0 for a text
// of blanks), or -1 when a character is neither allowed in a long file name
// nor one of the wildcards '*' and '?'.
int32_t CheckedFileNameLength(const char* text, size_t length);
