#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
// Every time of the program (file times, archive member times, filter dates)
// is a DateTime in UTC; conversions to DOS words, Unix seconds and texts
// happen at the edges. DOS words and texts are local time, converted with
// the daylight-saving rule of the date itself, not of today, so a file's
// time reads the same in summer and in winter.

struct _FILETIME;

// 100-ns units since 1601-01-01 00:00 UTC (a Windows FILETIME) in two words,
// so it can sit in file records. 0 means no date and is the earliest value.
struct DateTime {
    uint32_t low;
    uint32_t high;

    // Also used to zero other 8-byte date fields.
    void InitNull();
    bool IsSet() const { return low != 0 || high != 0; }
    void SetNow();
    void Assign(const DateTime& other) { *this = other; }
    void CopyTo(DateTime* other) const { *other = *this; }

    uint64_t Value() const { return (static_cast<uint64_t>(high) << 32) | low; }
    void SetValue(uint64_t value);
    void FromFileTime(const _FILETIME& fileTime);
    void ToFileTime(_FILETIME* fileTime) const;

    // -1, 0 or 1 by the unsigned values.
    static int Compare(const DateTime& a, const DateTime& b);
    // a - b in whole seconds, truncated towards 0, clamped to the int32 range.
    static int32_t SecondsBetween(const DateTime& a, const DateTime& b);

    // Seconds since 1970 (unsigned 32 bits, as LHA, TAR and GZIP store them).
    void SetUnixTime(uint32_t seconds);
    // The whole seconds since 1970, also stored in *seconds (when not null);
    // 0 before 1970 or beyond 32 bits.
    uint32_t GetUnixTime(uint32_t* seconds) const;

    // DOS words in local time. Words that name no real moment (month 0 or
    // 13, 30 February, hour 24, minute 60, second 60 and up) come from
    // damaged headers and give no date.
    void SetDosDateTime(uint16_t timeWord, uint16_t dateWord);
    // Plus units of 10 ms within the two-second step (0 to 199, as FAT
    // directory entries store them); units above 199 are ignored.
    void SetDosDateTimeHundredths(uint16_t timeWord, uint16_t dateWord, uint8_t units);
    // The 10-ms units within the two-second step, 0 to 199; 0 for no date.
    int32_t GetHundredths() const;
    // The local time as DOS words, seconds rounded down to even. Before 1980
    // (and no date) gives 1980-01-01 00:00:00, after 2107 the last DOS
    // moment, 2107-12-31 23:59:58.
    void GetDosDateTime(uint16_t* timeWord, uint16_t* dateWord) const;
    // The same two words as one 32-bit stamp, the time in the low half and
    // the date in the high half (as ARJ, LHA and RAR headers store them).
    void SetDosStamp(uint32_t stamp);
    uint32_t GetDosStamp() const;

    // "hh:mm:ss" of the local time (24-hour clock); no date gives text 17.
    [[nodiscard]] RcString FormatTime() const;
    // The 10-character local date in the order of g_DateLayout; no date
    // gives '-' in every digit place with the separators in place.
    [[nodiscard]] RcString FormatDate() const;
};
static_assert(sizeof(DateTime) == 8, "DateTime is stored in file records");

// DOS words of the program's fixed points.
constexpr uint16_t kDosDateFirst = 33;       // 1980-01-01
constexpr uint16_t kDosDateLast = 0xFF9F;    // 2107-12-31
constexpr uint16_t kDosTimeLast = 0xBF7D;    // 23:59:58
// year 1980 to 2107, month 1 to 12, day 1 to 31; hours, minutes, seconds
// (rounded down to even). No range checks.
constexpr uint16_t MakeDosDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t MakeDosTime(int hours, int minutes, int seconds) {
    return static_cast<uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

// 1970-01-01 00:00:00 UTC.
constexpr uint64_t kUnixEpochValue = 116444736000000000ull;
constexpr uint64_t kDateTimeUnitsPerSecond = 10000000ull;

// 1980-01-01 00:00:00 local time, the earliest moment a DOS date holds;
// archive writers use it for times a DOS date cannot hold. No date until
// InitDateConstants has run.
extern DateTime g_DosEpochDateTime;
void InitDateConstants();

// The date text of 1994-12-24, the example of the expected date order in
// messages.
[[nodiscard]] RcString ReferenceDateText();

// "h:m:s" (blanks around the fields allowed, each field 1 to 4 digits) into a
// DOS time word. 0 on success, 1 when malformed or out of range.
int ParseDosTimeText(const RcString& text, uint16_t* timeWord);
// Three fields separated by the layout's separator, in the layout's order,
// into a DOS date word. Years below 80 mean 20xx, 80 to 99 mean 19xx, others
// must lie in 1980 to 2107; the day must exist in its month. 0 on success,
// 1 when malformed or out of range.
int ParseDosDateText(const RcString& text, uint16_t* dateWord);
