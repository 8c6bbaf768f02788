/*
 * Learns the order and separator of the user's short date format and keeps them as character
 * positions in g_DateLayout. ProbeDateFormat has Windows format a known date, and
 * SetDateLayoutFromSample recognises each group by its digits. A sample that does not fit brings
 * back the default layout. GetDateFieldOrder derives the field order from the stored positions.
 */
#include "foundation/dates/date_layout.h"
#include "foundation/text/char_tables.h"

#include <windows.h>

#include <cstring>

DateLayout g_DateLayout = {3, 0, 6, {2, 5}, '/'};

void SetDefaultDateLayout() {
    g_DateLayout = DateLayout{3, 0, 6, {2, 5}, '/'};
}

namespace {

// Which field a group of the sample is; -1 when it is none of them.
int FieldOfGroup(const char* group, int width) {
    // Day 22, month 11 and year 99 differ from one another, so the digits alone identify the
    // field.
    if (width == 2 && std::strncmp(group, "22", 2) == 0) return kDateFieldDay;
    if (width == 2 && std::strncmp(group, "11", 2) == 0) return kDateFieldMonth;
    if (width == 2 && std::strncmp(group, "99", 2) == 0) return kDateFieldYear;
    if (width == 4 && std::strncmp(group, "1999", 4) == 0) return kDateFieldYear;
    return -1;
}

}  // namespace

bool SetDateLayoutFromSample(const char* sample) {
    if (sample == nullptr) return false;
    size_t length = std::strlen(sample);
    if (length != 8 && length != 10) return false;

    // Locales with four-digit years give 10 characters; one group is then
    // the year's four digits.
    int widths[3] = {2, 2, 2};
    if (length == 10) {
        int yearGroup = -1;
        // In 1999-11-22 index 4 is a separator, so the year is first. Otherwise a separator at
        // index 2 puts it last, as in 22/11/1999, or in the middle when index 7 is a separator
        // too.
        if (!IsDigit(sample[4])) yearGroup = 0;
        else if (!IsDigit(sample[2])) yearGroup = IsDigit(sample[7]) ? 2 : 1;
        if (yearGroup < 0) return false;
        widths[yearGroup] = 4;
    }

    char separator = sample[widths[0]];
    if (separator != '/' && separator != '.' && separator != '-') return false;
    if (sample[widths[0] + 1 + widths[1]] != separator) return false;

    DateLayout layout = {};
    bool seen[3] = {false, false, false};
    int samplePos = 0;
    int textPos = 0;
    for (int group = 0; group < 3; ++group) {
        int field = FieldOfGroup(sample + samplePos, widths[group]);
        // Three groups with no repeats mean that day, month and year each occur once.
        if (field < 0 || seen[field]) return false;
        seen[field] = true;
        if (field == kDateFieldDay) layout.dayPosition = static_cast<int8_t>(textPos);
        if (field == kDateFieldMonth) layout.monthPosition = static_cast<int8_t>(textPos);
        if (field == kDateFieldYear) layout.yearPosition = static_cast<int8_t>(textPos);
        // In the program's own texts the year always takes four characters.
        textPos += field == kDateFieldYear ? 4 : 2;
        // The two positions drift apart after a two-digit year: 99-11-22 has its month at 3 in the
        // sample but at 5 in the layout.
        samplePos += widths[group];
        if (group < 2) {
            layout.separatorPositions[group] = static_cast<int8_t>(textPos);
            ++textPos;
            ++samplePos;
        }
    }
    layout.separator = separator;
    // Stored only after every check has passed, so a refused sample leaves the current layout
    // alone.
    g_DateLayout = layout;
    return true;
}

void ProbeDateFormat() {
    SYSTEMTIME sample = {};
    sample.wYear = 1999;
    sample.wMonth = 11;
    sample.wDay = 22;
    char text[20];
    int written = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &sample, nullptr, text,
                                 sizeof text);
    if (written <= 0 || !SetDateLayoutFromSample(text)) SetDefaultDateLayout();
}

void GetDateFieldOrder(DateField order[3]) {
    int positions[3] = {g_DateLayout.dayPosition, g_DateLayout.monthPosition,
                        g_DateLayout.yearPosition};
    // A field's rank is the number of fields placed before it: positions 3, 0, 6 give ranks 1, 0,
    // 2. The positions must differ, or two fields would share a rank and leave an entry of order
    // unset.
    for (int field = 0; field < 3; ++field) {
        int rank = 0;
        for (int other = 0; other < 3; ++other) {
            if (positions[other] < positions[field]) ++rank;
        }
        order[rank] = static_cast<DateField>(field);
    }
}
