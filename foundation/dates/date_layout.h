#pragma once
#include <cstdint>
// Where day, month and year stand in the program's 10-character date texts
// (two digits each for day and month, four for the year, two separators). It
// is learnt once at start from the user's short date format and used both to
// write dates and to read typed ones, so both follow the same order.

constexpr int kDateTextLength = 10;

struct DateLayout {
    int8_t dayPosition;
    int8_t monthPosition;
    int8_t yearPosition;
    int8_t separatorPositions[2];
    char separator;
};

// Month/day/year with '/' until ProbeDateFormat has run.
extern DateLayout g_DateLayout;

// Month at 0, day at 3, year at 6, '/' at 2 and 5.
void SetDefaultDateLayout();

// Learns the layout from 1999-11-22 as the short date format writes it: three
// groups of digits ("22", "11", and "99" or "1999", in any order) separated
// twice by the same '/', '.' or '-', 8 or 10 characters in all. Returns false
// and leaves the layout alone when the sample has another form.
bool SetDateLayoutFromSample(const char* sample);

// Formats 1999-11-22 with the user's short date format and learns the layout
// from it; the default layout when that fails or has another form. Run once
// at start, before InitDateConstants.
void ProbeDateFormat();

// The text fields of a date in their order: kDateFieldDay, kDateFieldMonth or
// kDateFieldYear for the first, second and third field.
enum DateField : int { kDateFieldDay = 0, kDateFieldMonth = 1, kDateFieldYear = 2 };
void GetDateFieldOrder(DateField order[3]);
