/*
 * Converts moments between 64-bit UTC counts of 100 ns and their outer forms: DOS words, Unix
 * seconds, FILETIME and texts. DOS words and texts are local time, so they pass through UtcToLocal
 * or LocalToUtc, while Unix seconds are plain arithmetic on the count. Typed dates and times are
 * parsed to DOS words, which SetDosDateTime can turn into a moment. The value 0 means no date: bad
 * DOS words produce it and the formatters show it in a form of its own. Date texts read
 * g_DateLayout, so the layout has to be learnt first for them to follow the user's order.
 */
#include "foundation/dates/date_time.h"

#include <windows.h>

#include <climits>

#include "foundation/dates/date_layout.h"
#include "foundation/system/later_calls.h"
#include "foundation/text/text_table.h"

// Zero (no date) from static initialisation until start-up sets it.
DateTime g_DosEpochDateTime = {0, 0};

namespace {

constexpr int kNoDateTimeText = 17;
constexpr uint64_t kUnitsPerTwoSeconds = 2 * kDateTimeUnitsPerSecond;
constexpr uint64_t kUnitsPerHundredth = kDateTimeUnitsPerSecond / 100;

// Century years count only when divisible by 400: 2000 has a 29 February, 2100 has none, and DOS
// dates reach 2107.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month indexes the table unchecked, so callers test it for 1 to 12 earlier in the same condition.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

// With the daylight-saving rule of the moment converted, unlike
// FileTimeToLocalFileTime, which applies today's offset to every date.
bool UtcToLocal(uint64_t value, SYSTEMTIME* local) {
    FILETIME fileTime = {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(&fileTime, &utc)) return false;
    return UtcToLocalSystemTime(utc, local);
}

bool LocalToUtc(const SYSTEMTIME& local, uint64_t* value) {
    SYSTEMTIME utc;
    if (!LocalToUtcSystemTime(local, &utc)) return false;
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&utc, &fileTime)) return false;
    *value = (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    return true;
}

// value in exactly width digits; '#' in every place when it does not fit.
void PutDigits(char* text, int position, int width, int value) {
    // limit becomes 10 to the power of width: with two digits 99 fits and 100 gives "##". Digits
    // are written from the right.
    int limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    bool fits = value >= 0 && value < limit;
    for (int i = position + width - 1; i >= position; --i) {
        text[i] = fits ? static_cast<char>('0' + value % 10) : '#';
        value /= 10;
    }
}

// The 10 characters of a date in the layout's order; a negative field
// leaves its '-' filler.
void WriteDateText(char* text, int day, int month, int year) {
    // Filler and separators go in first, so a skipped field needs no code of its own. Day 24,
    // month 12, year 1994 gives "12/24/1994" in the default layout; three negative fields give
    // "--/--/----".
    for (int i = 0; i < kDateTextLength; ++i) text[i] = '-';
    text[g_DateLayout.separatorPositions[0]] = g_DateLayout.separator;
    text[g_DateLayout.separatorPositions[1]] = g_DateLayout.separator;
    if (day >= 0) PutDigits(text, g_DateLayout.dayPosition, 2, day);
    if (month >= 0) PutDigits(text, g_DateLayout.monthPosition, 2, month);
    if (year >= 0) PutDigits(text, g_DateLayout.yearPosition, 4, year);
}

RcString MakeDateText(int day, int month, int year) {
    char text[kDateTextLength];
    WriteDateText(text, day, month, year);
    RcString result;
    result.InitBuffer(text, kDateTextLength);
    return result;
}

struct TextField {
    int32_t start;
    int32_t length;
};

// Splits "a S b S c" at the separator S: blanks may stand around the fields,
// not inside them, and the text must end in the third field.
bool SplitThreeFields(const RcString& text, char separator, TextField fields[3]) {
    // kAfterField means a blank has followed the field, so only blanks or a separator may come
    // next. "12 : 5 :7" gives "12", "5" and "7"; "1 2:5:7" fails at the 2, "12::7" at the second
    // separator.
    enum { kBeforeField, kInField, kAfterField } state = kBeforeField;
    int field = 0;
    for (int32_t i = 0; i < text.length; ++i) {
        char c = text.text[i];
        if (state == kBeforeField) {
            if (c == ' ') continue;
            if (c == separator) return false;
            fields[field] = TextField{i, 1};
            state = kInField;
        } else if (c == separator) {
            if (field == 2) return false;
            ++field;
            state = kBeforeField;
        } else if (c == ' ') {
            state = kAfterField;
        } else if (state == kInField) {
            ++fields[field].length;
        } else {
            return false;
        }
    }
    return state == kInField && field == 2;
}

// The value of a field of 1 to 4 decimal digits, -1 for anything else (a
// sign, letters), so that "1O" or "-5" are not taken as 1 or 1995.
int FieldNumber(const RcString& text, const TextField& field) {
    if (field.length < 1 || field.length > 4) return -1;
    int value = 0;
    for (int32_t i = field.start; i < field.start + field.length; ++i) {
        char c = text.text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void DateTime::InitNull() {
    low = 0;
    high = 0;
}

void DateTime::SetNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    FromFileTime(now);
}

void DateTime::SetValue(uint64_t value) {
    low = static_cast<uint32_t>(value);
    high = static_cast<uint32_t>(value >> 32);
}

void DateTime::FromFileTime(const FILETIME& fileTime) {
    low = fileTime.dwLowDateTime;
    high = fileTime.dwHighDateTime;
}

void DateTime::ToFileTime(FILETIME* fileTime) const {
    fileTime->dwLowDateTime = low;
    fileTime->dwHighDateTime = high;
}

int DateTime::Compare(const DateTime& a, const DateTime& b) {
    uint64_t x = a.Value();
    uint64_t y = b.Value();
    return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t DateTime::SecondsBetween(const DateTime& a, const DateTime& b) {
    // Unsigned differences: values from file headers may use all 64 bits,
    // where a signed subtraction would overflow and flip the sign.
    uint64_t x = a.Value();
    uint64_t y = b.Value();
    if (x >= y) {
        uint64_t seconds = (x - y) / kDateTimeUnitsPerSecond;
        return seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
    }
    uint64_t seconds = (y - x) / kDateTimeUnitsPerSecond;
    // INT32_MIN has no positive counterpart in 32 bits, so 0x80000000 seconds and more are caught
    // before the cast and the negation.
    return seconds >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(seconds);
}

void DateTime::SetUnixTime(uint32_t seconds) {
    SetValue(seconds * kDateTimeUnitsPerSecond + kUnixEpochValue);
}

uint32_t DateTime::GetUnixTime(uint32_t* seconds) const {
    uint64_t value = Value();
    uint32_t result = 0;
    // Tested before the subtraction, which would wrap to a huge count for moments before 1970.
    if (value >= kUnixEpochValue) {
        uint64_t whole = (value - kUnixEpochValue) / kDateTimeUnitsPerSecond;
        if (whole <= UINT32_MAX) result = static_cast<uint32_t>(whole);
    }
    if (seconds != nullptr) *seconds = result;
    return result;
}

// Date word 22936 splits into 44, 12 and 24, that is 2024-12-24; time word 0xBF7D into 23, 59 and
// 29, the last doubled to 58 seconds. A seconds field of 30 or 31 gives 60 or 62 and is refused
// below.
void DateTime::SetDosDateTime(uint16_t timeWord, uint16_t dateWord) {
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(1980 + (dateWord >> 9));
    local.wMonth = static_cast<WORD>((dateWord >> 5) & 15);
    local.wDay = static_cast<WORD>(dateWord & 31);
    local.wHour = static_cast<WORD>(timeWord >> 11);
    local.wMinute = static_cast<WORD>((timeWord >> 5) & 63);
    local.wSecond = static_cast<WORD>((timeWord & 31) * 2);
    uint64_t value = 0;
    bool valid = local.wMonth >= 1 && local.wMonth <= 12 && local.wDay >= 1 &&
                 local.wDay <= DaysInMonth(local.wYear, local.wMonth) && local.wHour < 24 &&
                 local.wMinute < 60 && local.wSecond < 60;
    if (!valid || !LocalToUtc(local, &value)) value = 0;
    SetValue(value);
}

void DateTime::SetDosDateTimeHundredths(uint16_t timeWord, uint16_t dateWord, uint8_t units) {
    SetDosDateTime(timeWord, dateWord);
    // Adding to an unset value would turn no date into a moment in 1601.
    if (IsSet() && units < 200) SetValue(Value() + units * kUnitsPerHundredth);
}

int32_t DateTime::GetHundredths() const {
    // Windows keeps time zone offsets in whole minutes, so the two-second steps of the UTC count
    // and of local time coincide.
    return static_cast<int32_t>((Value() % kUnitsPerTwoSeconds) / kUnitsPerHundredth);
}

void DateTime::GetDosDateTime(uint16_t* timeWord, uint16_t* dateWord) const {
    SYSTEMTIME local;
    // local is filled only when converted is true, so the tests below look at converted first. No
    // date is not converted and, being 0, does not count as late, so it ends at 1980-01-01.
    bool converted = IsSet() && UtcToLocal(Value(), &local);
    // Conversions fail only at the two ends of the FILETIME range.
    bool late = converted ? local.wYear > 2107 : Value() > kUnixEpochValue;
    if (late) {
        *timeWord = kDosTimeLast;
        *dateWord = kDosDateLast;
    } else if (!converted || local.wYear < 1980) {
        *timeWord = 0;
        *dateWord = kDosDateFirst;
    } else {
        *timeWord = MakeDosTime(local.wHour, local.wMinute, local.wSecond);
        *dateWord = MakeDosDate(local.wYear, local.wMonth, local.wDay);
    }
}

void DateTime::SetDosStamp(uint32_t stamp) {
    SetDosDateTime(static_cast<uint16_t>(stamp & 0xFFFF), static_cast<uint16_t>(stamp >> 16));
}

uint32_t DateTime::GetDosStamp() const {
    uint16_t timeWord = 0;
    uint16_t dateWord = 0;
    GetDosDateTime(&timeWord, &dateWord);
    // With the date above the time and larger units in higher bits, stamps compare as unsigned
    // numbers in the order of their local times.
    return static_cast<uint32_t>(timeWord) | static_cast<uint32_t>(dateWord) << 16;
}

RcString DateTime::FormatTime() const {
    RcString result;
    if (!IsSet()) {
        result.InitCopy(GetText(kNoDateTimeText));
        return result;
    }
    SYSTEMTIME local;
    bool converted = UtcToLocal(Value(), &local);
    char text[8] = {'#', '#', ':', '#', '#', ':', '#', '#'};
    if (converted) {
        PutDigits(text, 0, 2, local.wHour);
        PutDigits(text, 3, 2, local.wMinute);
        PutDigits(text, 6, 2, local.wSecond);
    }
    result.InitBuffer(text, sizeof text);
    return result;
}

// Negative fields leave the '-' filler, and INT_MAX, too wide for two or four digits, makes
// PutDigits write '#'. Both special cases thus keep the 10 characters and the separators.
RcString DateTime::FormatDate() const {
    if (!IsSet()) return MakeDateText(-1, -1, -1);
    SYSTEMTIME local;
    // Only values beyond the year 30827 cannot be converted.
    if (!UtcToLocal(Value(), &local)) return MakeDateText(INT_MAX, INT_MAX, INT_MAX);
    return MakeDateText(local.wDay, local.wMonth, local.wYear);
}

// Computed at start because the UTC value of a local midnight depends on the user's time zone.
void InitDateConstants() {
    g_DosEpochDateTime.SetDosDateTime(0, kDosDateFirst);
}

RcString ReferenceDateText() {
    // A day above 12 cannot be taken for a month, so the example shows the order beyond doubt.
    return MakeDateText(24, 12, 1994);
}

int ParseDosTimeText(const RcString& text, uint16_t* timeWord) {
    TextField fields[3];
    if (!SplitThreeFields(text, ':', fields)) return 1;
    int hours = FieldNumber(text, fields[0]);
    int minutes = FieldNumber(text, fields[1]);
    int seconds = FieldNumber(text, fields[2]);
    if (hours < 0 || hours >= 24 || minutes < 0 || minutes >= 60 || seconds < 0 || seconds >= 60)
        return 1;
    *timeWord = MakeDosTime(hours, minutes, seconds);
    return 0;
}

int ParseDosDateText(const RcString& text, uint16_t* dateWord) {
    TextField fields[3];
    if (!SplitThreeFields(text, g_DateLayout.separator, fields)) return 1;
    DateField order[3];
    GetDateFieldOrder(order);
    int values[3];
    // order[i] tells what the i-th field means. In the default layout "12/24/94" is month, day,
    // year, so 12 goes to values[1], 24 to values[0] and 94 to values[2].
    for (int i = 0; i < 3; ++i) values[order[i]] = FieldNumber(text, fields[i]);
    int day = values[kDateFieldDay];
    int month = values[kDateFieldMonth];
    int year = values[kDateFieldYear];
    // Must come before the century rule: an unreadable year, -1, is below 80 and would become
    // 1999.
    if (day < 0 || month < 0 || year < 0) return 1;
    // 5 becomes 2005 and 94 becomes 1994, while 100 to 1979 are refused because a DOS date cannot
    // hold them.
    if (year < 80) year += 2000;
    else if (year < 100) year += 1900;
    else if (year < 1980 || year > 2107) return 1;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 1;
    *dateWord = MakeDosDate(year, month, day);
    return 0;
}
