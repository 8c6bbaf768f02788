// Run under Wine with TZ=Europe/Berlin (CET, UTC+1; CEST, UTC+2 from the last
// Sunday of March 01:00 UTC to the last Sunday of October 01:00 UTC) and the
// C.UTF-8 locale, whose short date is MM/DD/YYYY.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/dates/date_layout.h"
#include "foundation/dates/date_time.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"

namespace {

// Reads the fields as UTC and converts them through Windows, with no time zone involved. Expected
// values therefore do not depend on the local-time code under test.
DateTime Utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    DateTime result;
    result.FromFileTime(ft);
    return result;
}

// Sets the raw 64-bit count, which also reaches values that no calendar date can express.
DateTime FromValue(uint64_t value) {
    DateTime result;
    result.SetValue(value);
    return result;
}

// Copies the characters and gives up the reference that came with the text, so the result of a
// Format call can be passed straight in. The caller must not release it again.
std::string Take(RcString text) {
    std::string result(text.CStr(), text.GetLength());
    text.Release();
    return result;
}

// The caller owns the result and has to release it.
RcString Text(const char* characters) {
    RcString result;
    result.InitCStr(characters);
    return result;
}

// Sets a layout for one test and restores the one before.
class LayoutScope {
public:
    // The old layout is saved in the initializer, before the body changes the global one.
    explicit LayoutScope(const char* sample) : saved_(g_DateLayout) {
        EXPECT_TRUE(SetDateLayoutFromSample(sample)) << sample;
    }
    ~LayoutScope() { g_DateLayout = saved_; }

private:
    DateLayout saved_;
};

class DateTimeTest : public testing::Test {
protected:
    // gtest may run this more than once in a process, for instance when tests are repeated, so the
    // flag keeps this fixture from starting the memory manager twice.
    static void SetUpTestSuite() {
        static bool memoryStarted = false;
        if (!memoryStarted) {
            InitMemory();
            memoryStarted = true;
        }
    }
    // The layout is global and some tests change it without a LayoutScope, so each test starts
    // from the default.
    void SetUp() override { SetDefaultDateLayout(); }
};

TEST_F(DateTimeTest, NullDateIsUnsetAndEarliest) {
    DateTime date = Utc(2000, 1, 1, 0, 0, 0);
    EXPECT_TRUE(date.IsSet());
    // The date was set before, so InitNull has to overwrite both words and cannot rely on fresh
    // memory.
    date.InitNull();
    EXPECT_FALSE(date.IsSet());
    EXPECT_EQ(DateTime::Compare(date, FromValue(1)), -1);
    EXPECT_EQ(DateTime::Compare(FromValue(1), date), 1);
    EXPECT_EQ(DateTime::Compare(date, DateTime{0, 0}), 0);
}

TEST_F(DateTimeTest, CompareIsUnsignedOverBothWords) {
    // As a signed number this value would be negative and would sort before the others.
    DateTime highBit = FromValue(0x8000000000000000ull);
    DateTime lowWordOnly = FromValue(0x00000000FFFFFFFFull);
    DateTime highWordOnly = FromValue(0x0000000100000000ull);
    EXPECT_EQ(DateTime::Compare(highBit, lowWordOnly), 1);
    // The high word decides first: 0x00000000FFFFFFFF is less than 0x0000000100000000 although its
    // low word is larger.
    EXPECT_EQ(DateTime::Compare(lowWordOnly, highWordOnly), -1);
    EXPECT_EQ(DateTime::Compare(highWordOnly, highWordOnly), 0);
}

TEST_F(DateTimeTest, SecondsBetweenTruncatesTowardsZeroAndClamps) {
    const uint64_t second = kDateTimeUnitsPerSecond;
    // The expected value is a minus b in whole seconds. 1.5 s gives 1 and -1.5 s gives -1, so the
    // fraction is cut towards zero. A century is about 3.16 billion seconds, more than an int32_t
    // holds, so it clamps to the limit on its side.
    struct Case {
        uint64_t a, b;
        int32_t expected;
    } cases[] = {
        {10 * second, 0, 10},
        {0, 10 * second, -10},
        {second * 3 / 2, 0, 1},
        {0, second * 3 / 2, -1},
        {Utc(2100, 1, 1, 0, 0, 0).Value(), Utc(2000, 1, 1, 0, 0, 0).Value(), INT32_MAX},
        {Utc(2000, 1, 1, 0, 0, 0).Value(), Utc(2100, 1, 1, 0, 0, 0).Value(), INT32_MIN},
        {2147483648ull * second, 0, INT32_MAX},
        {0, 2147483648ull * second, INT32_MIN},
        {0, 2147483647ull * second, -2147483647},
        // Far apart across the sign bit: a signed difference would wrap.
        {UINT64_MAX, 0, INT32_MAX},
        {0, UINT64_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateTime::SecondsBetween(FromValue(c.a), FromValue(c.b)), c.expected)
            << c.a << " - " << c.b;
    }
}

TEST_F(DateTimeTest, UnixSecondsCoverTheUnsigned32BitRange) {
    DateTime date;
    date.SetUnixTime(0);
    EXPECT_EQ(date.Value(), Utc(1970, 1, 1, 0, 0, 0).Value());
    // Read as signed, this would be -1, one second before 1970, instead of a moment in 2106.
    date.SetUnixTime(0xFFFFFFFFu);
    EXPECT_EQ(date.Value(), Utc(2106, 2, 7, 6, 28, 15).Value());

    uint32_t out = 12345;
    EXPECT_EQ(Utc(2106, 2, 7, 6, 28, 15).GetUnixTime(&out), 4294967295u);
    EXPECT_EQ(out, 4294967295u);
    // The fraction is dropped before the range check matters, so the whole last second still fits.
    EXPECT_EQ(Utc(2106, 2, 7, 6, 28, 15, 999).GetUnixTime(&out), 4294967295u);
    // One second more no longer fits in 32 bits and gives 0 instead of wrapping.
    EXPECT_EQ(Utc(2106, 2, 7, 6, 28, 16).GetUnixTime(&out), 0u);
    EXPECT_EQ(out, 0u);
    out = 12345;
    // Moments before 1970 give 0 as well, so a caller cannot tell them from 1970-01-01 00:00:00.
    // The preset 12345 shows that the output is written in this case too.
    EXPECT_EQ(Utc(1969, 12, 31, 23, 59, 59).GetUnixTime(&out), 0u);
    EXPECT_EQ(out, 0u);
    // The output pointer is optional, and the half second is cut off.
    EXPECT_EQ(Utc(2001, 9, 9, 1, 46, 40, 500).GetUnixTime(nullptr), 1000000000u);
}

// Local DOS values in Berlin and the UTC moments they stand for, in both
// seasons and at both daylight-saving edges, whatever today's season is.
TEST_F(DateTimeTest, DosWordsAreLocalTimeWithTheDatesOwnDaylightSaving) {
    struct Case {
        uint16_t date, time;
        DateTime utc;
    } cases[] = {
        {MakeDosDate(2023, 1, 15), MakeDosTime(12, 0, 0), Utc(2023, 1, 15, 11, 0, 0)},
        {MakeDosDate(2023, 7, 15), MakeDosTime(12, 0, 0), Utc(2023, 7, 15, 10, 0, 0)},
        {MakeDosDate(1980, 1, 1), MakeDosTime(0, 0, 0), Utc(1979, 12, 31, 23, 0, 0)},
        {MakeDosDate(2107, 12, 31), MakeDosTime(23, 59, 58), Utc(2107, 12, 31, 22, 59, 58)},
        {MakeDosDate(2024, 2, 29), MakeDosTime(23, 59, 58), Utc(2024, 2, 29, 22, 59, 58)},
        // Spring: 01:59:58 CET is the last moment before 03:00 CEST.
        {MakeDosDate(2023, 3, 26), MakeDosTime(1, 59, 58), Utc(2023, 3, 26, 0, 59, 58)},
        {MakeDosDate(2023, 3, 26), MakeDosTime(3, 0, 0), Utc(2023, 3, 26, 1, 0, 0)},
        // Autumn: 03:00 CET follows the repeated hour.
        {MakeDosDate(2023, 10, 29), MakeDosTime(3, 0, 0), Utc(2023, 10, 29, 2, 0, 0)},
        {MakeDosDate(2023, 10, 29), MakeDosTime(1, 59, 58), Utc(2023, 10, 28, 23, 59, 58)},
    };
    for (const Case& c : cases) {
        DateTime date;
        // The call takes the time word before the date word, the reverse of the table. Both are
        // uint16_t, so the compiler would not notice a swap.
        date.SetDosDateTime(c.time, c.date);
        EXPECT_EQ(date.Value(), c.utc.Value()) << std::hex << c.date << " " << c.time;
        uint16_t time = 0, day = 0;
        // The way back is exact because the table uses even seconds, which the two-second step of
        // DOS time can hold.
        c.utc.GetDosDateTime(&time, &day);
        EXPECT_EQ(day, c.date);
        EXPECT_EQ(time, c.time);
    }
}

// Archive headers keep both words in one field: the time in the low half.
TEST_F(DateTimeTest, DosStampHoldsTheTimeInItsLowHalfAndTheDateInItsHighHalf) {
    const uint16_t day = MakeDosDate(2001, 2, 3);
    const uint16_t time = MakeDosTime(4, 5, 6);
    // The cast comes before the shift because uint16_t promotes to signed int, and a date word
    // from 0x8000 up, the year 2044 and later, would be shifted into the sign bit.
    const uint32_t stamp = static_cast<uint32_t>(day) << 16 | time;
    DateTime date;
    date.SetDosStamp(stamp);
    // 04:05:06 in Berlin in February is 03:05:06 UTC.
    EXPECT_EQ(date.Value(), Utc(2001, 2, 3, 3, 5, 6).Value());
    EXPECT_EQ(date.GetDosStamp(), stamp);
}

TEST_F(DateTimeTest, RepeatedAutumnHourGivesTheSameDosTimeTwice) {
    uint16_t time1, date1, time2, date2;
    Utc(2023, 10, 29, 0, 30, 0).GetDosDateTime(&time1, &date1);  // 02:30 CEST
    Utc(2023, 10, 29, 1, 30, 0).GetDosDateTime(&time2, &date2);  // 02:30 CET
    // 00:30 UTC plus two hours and 01:30 UTC plus one hour both read 02:30, so the DOS words lose
    // which of the two it was.
    EXPECT_EQ(time1, MakeDosTime(2, 30, 0));
    EXPECT_EQ(time2, MakeDosTime(2, 30, 0));
    EXPECT_EQ(date1, MakeDosDate(2023, 10, 29));
    EXPECT_EQ(date2, date1);
    // Read back, the DOS value names one of the two moments.
    DateTime back;
    back.SetDosDateTime(time1, date1);
    EXPECT_TRUE(back.Value() == Utc(2023, 10, 29, 0, 30, 0).Value() ||
                back.Value() == Utc(2023, 10, 29, 1, 30, 0).Value());
}

TEST_F(DateTimeTest, SkippedSpringHourStillGivesADate) {
    // 02:30 does not exist on 2023-03-26 in Berlin; a header may hold it all
    // the same, and its file must not lose its time.
    DateTime date;
    date.SetDosDateTime(MakeDosTime(2, 30, 0), MakeDosDate(2023, 3, 26));
    // Read with the summer offset, 02:30 is 00:30 UTC, and with the winter offset it is 01:30 UTC.
    // The test accepts this whole span and does not fix the choice.
    EXPECT_GE(date.Value(), Utc(2023, 3, 26, 0, 30, 0).Value());
    EXPECT_LE(date.Value(), Utc(2023, 3, 26, 1, 30, 0).Value());
}

TEST_F(DateTimeTest, DosWordsOfNoRealMomentGiveNoDate) {
    // Apart from the all-zero row, a bad half is paired with one of these good halves, so the bad
    // half alone must cause the refusal.
    const uint16_t goodTime = MakeDosTime(12, 0, 0);
    const uint16_t goodDate = MakeDosDate(2023, 5, 10);
    // The DOS fields are wider than their valid ranges. Four bits of month reach 15, five bits of
    // hour reach 31, six bits of minute reach 63, and five bits of halved seconds reach 31, which
    // means 62. Such words can therefore turn up and have to be caught.
    struct Case {
        uint16_t date, time;
        const char* what;
    } cases[] = {
        {0, 0, "date word 0"},
        {MakeDosDate(2023, 0, 10), goodTime, "month 0"},
        {MakeDosDate(2023, 13, 10), goodTime, "month 13"},
        {MakeDosDate(2023, 15, 10), goodTime, "month 15"},
        {MakeDosDate(2023, 5, 0), goodTime, "day 0"},
        {MakeDosDate(2023, 2, 29), goodTime, "29 February 2023"},
        {MakeDosDate(2100, 2, 29), goodTime, "29 February 2100"},
        {MakeDosDate(2024, 2, 30), goodTime, "30 February 2024"},
        {MakeDosDate(2023, 4, 31), goodTime, "31 April"},
        {goodDate, MakeDosTime(24, 0, 0), "hour 24"},
        {goodDate, MakeDosTime(31, 0, 0), "hour 31"},
        {goodDate, MakeDosTime(12, 60, 0), "minute 60"},
        {goodDate, MakeDosTime(12, 63, 0), "minute 63"},
        {goodDate, static_cast<uint16_t>(MakeDosTime(12, 0, 0) | 30), "second 60"},
        {goodDate, static_cast<uint16_t>(MakeDosTime(12, 0, 0) | 31), "second 62"},
    };
    for (const Case& c : cases) {
        // Starts from a set date, so a refusal that merely left the old value in place would fail.
        DateTime date = Utc(2000, 1, 1, 0, 0, 0);
        date.SetDosDateTime(c.time, c.date);
        EXPECT_FALSE(date.IsSet()) << c.what;
        date = Utc(2000, 1, 1, 0, 0, 0);
        // Hundredths that are valid in themselves must not turn a bad moment into a date.
        date.SetDosDateTimeHundredths(c.time, c.date, 50);
        EXPECT_FALSE(date.IsSet()) << c.what;
    }
}

TEST_F(DateTimeTest, HundredthsFillTheTwoSecondStep) {
    const uint16_t time = MakeDosTime(10, 20, 30);
    const uint16_t date = MakeDosDate(2020, 6, 1);
    DateTime base;
    base.SetDosDateTime(time, date);
    EXPECT_EQ(base.GetHundredths(), 0);
    for (int units : {1, 99, 100, 199}) {
        DateTime fine;
        fine.SetDosDateTimeHundredths(time, date, static_cast<uint8_t>(units));
        // One unit is 10 ms, or 100000 steps of 100 ns, so 199 units add 1.99 s.
        EXPECT_EQ(fine.Value() - base.Value(), static_cast<uint64_t>(units) * 100000u);
        EXPECT_EQ(fine.GetHundredths(), units);
        uint16_t t, d;
        fine.GetDosDateTime(&t, &d);
        // Even 199 units stay inside the step: 10:20:31.99 still rounds down to 10:20:30.
        EXPECT_EQ(t, time) << units;
        EXPECT_EQ(d, date) << units;
    }
    // Beyond the step: not a FAT value, so it is not allowed to move the time.
    for (int units : {200, 255}) {
        DateTime odd;
        odd.SetDosDateTimeHundredths(time, date, static_cast<uint8_t>(units));
        EXPECT_EQ(odd.Value(), base.Value()) << units;
    }
    DateTime none;
    none.InitNull();
    // A date that is not set gives 0 hundredths, the same as an even second.
    EXPECT_EQ(none.GetHundredths(), 0);
}

TEST_F(DateTimeTest, DosWordsRoundSecondsDownAndClampToTheDosRange) {
    // The range is judged in local time: 22:59:58 UTC on 31 December 1979 is 23:59:58 in Berlin,
    // still 1979, and clamps to the first DOS date. Seconds are cut to the even one below, so
    // 59.999 becomes 58. An unset date also clamps to the first DOS date.
    struct Case {
        DateTime utc;
        uint16_t date, time;
    } cases[] = {
        {Utc(2020, 1, 1, 11, 0, 1, 900), MakeDosDate(2020, 1, 1), MakeDosTime(12, 0, 0)},
        {Utc(2020, 1, 1, 11, 0, 59, 999), MakeDosDate(2020, 1, 1), MakeDosTime(12, 0, 58)},
        {Utc(2020, 7, 1, 21, 59, 59), MakeDosDate(2020, 7, 1), MakeDosTime(23, 59, 58)},
        // UTC still in 1979, local time already in 1980.
        {Utc(1979, 12, 31, 23, 30, 0), MakeDosDate(1980, 1, 1), MakeDosTime(0, 30, 0)},
        {Utc(1979, 12, 31, 22, 59, 58), kDosDateFirst, 0},
        {Utc(1601, 1, 1, 0, 0, 0, 1), kDosDateFirst, 0},
        {Utc(2107, 12, 31, 22, 59, 59), kDosDateLast, kDosTimeLast},
        // A later date keeps the latest DOS moment instead of wrapping to 1980.
        {Utc(2107, 12, 31, 23, 0, 0), kDosDateLast, kDosTimeLast},
        {Utc(2500, 6, 1, 0, 0, 0), kDosDateLast, kDosTimeLast},
        {FromValue(0xFFFFFFFFFFFFFFFFull), kDosDateLast, kDosTimeLast},
        {DateTime{0, 0}, kDosDateFirst, 0},
    };
    for (const Case& c : cases) {
        // Preset to 1, so an expected 0 must really have been written.
        uint16_t time = 1, date = 1;
        c.utc.GetDosDateTime(&time, &date);
        EXPECT_EQ(date, c.date) << std::hex << c.utc.Value();
        EXPECT_EQ(time, c.time) << std::hex << c.utc.Value();
    }
}

TEST_F(DateTimeTest, DosEpochIsLocalMidnightOfNewYear1980) {
    // Sets g_DosEpochDateTime, so it must run before that is read. The value depends on the time
    // zone: midnight in Berlin is 23:00 UTC the day before.
    InitDateConstants();
    EXPECT_EQ(g_DosEpochDateTime.Value(), Utc(1979, 12, 31, 23, 0, 0).Value());
    uint16_t time, date;
    g_DosEpochDateTime.GetDosDateTime(&time, &date);
    EXPECT_EQ(date, kDosDateFirst);
    EXPECT_EQ(time, 0);
}

TEST_F(DateTimeTest, LayoutIsLearntFromShortDateSamples) {
    struct Case {
        const char* sample;
        // Positions count from 0 in the ten-character text with a four-digit year, even if the
        // sample has two year digits. So 99/11/22 gives year 0, separator 4, month 5, separator 7
        // and day 8.
        int day, month, year, sep1, sep2;
        char separator;
    } cases[] = {
        {"11/22/99", 3, 0, 6, 2, 5, '/'},
        {"22.11.99", 0, 3, 6, 2, 5, '.'},
        {"99/11/22", 8, 5, 0, 4, 7, '/'},
        {"22-11-99", 0, 3, 6, 2, 5, '-'},
        {"11/22/1999", 3, 0, 6, 2, 5, '/'},
        {"22.11.1999", 0, 3, 6, 2, 5, '.'},
        {"1999-11-22", 8, 5, 0, 4, 7, '-'},
        {"1999.22.11", 5, 8, 0, 4, 7, '.'},
        {"22/1999/11", 0, 8, 3, 2, 7, '/'},
    };
    for (const Case& c : cases) {
        // Without the reset, a sample that changed nothing could pass on the positions left by the
        // one before.
        SetDefaultDateLayout();
        ASSERT_TRUE(SetDateLayoutFromSample(c.sample)) << c.sample;
        EXPECT_EQ(g_DateLayout.dayPosition, c.day) << c.sample;
        EXPECT_EQ(g_DateLayout.monthPosition, c.month) << c.sample;
        EXPECT_EQ(g_DateLayout.yearPosition, c.year) << c.sample;
        EXPECT_EQ(g_DateLayout.separatorPositions[0], c.sep1) << c.sample;
        EXPECT_EQ(g_DateLayout.separatorPositions[1], c.sep2) << c.sample;
        EXPECT_EQ(g_DateLayout.separator, c.separator) << c.sample;
    }
}

TEST_F(DateTimeTest, LayoutKeepsItsValueForSamplesOfAnotherForm) {
    // The last literal is split after each \xAE because a hex escape takes in the hex digits that
    // follow, so 11 and 99 would become part of it.
    const char* samples[] = {
        "",           "22.11.9",     "22.11.999",  "22.11.1999 ", " 22.11.1999", "22 11 99",
        "22.11/99",   "22,11,99",    "2.11.99",    "22.11.2542", "11.22.33",    "22.22.99",
        "Nov 22, 99", "22.11.99.",   "1999-11-2",  "199-11-22",  "22.11.19999", "1999--1122",
        "22.1.11999", "22\xAE" "11\xAE" "99",
    };
    // Starts from a layout with dots, so a refusal that fell back to the slashes of the default
    // would show.
    SetDateLayoutFromSample("22.11.1999");
    const DateLayout before = g_DateLayout;
    for (const char* sample : samples) {
        EXPECT_FALSE(SetDateLayoutFromSample(sample)) << sample;
        // A sample refused halfway must not leave part of its layout behind.
        EXPECT_EQ(memcmp(&g_DateLayout, &before, sizeof before), 0) << sample;
    }
    EXPECT_FALSE(SetDateLayoutFromSample(nullptr));
}

TEST_F(DateTimeTest, ProbeLearnsTheLocalesMonthDayYearOrder) {
    // Day first with dots, so the checks below hold only if the probe really replaces the layout.
    SetDateLayoutFromSample("22.11.1999");
    ProbeDateFormat();
    // C.UTF-8 under Wine writes 11/22/1999.
    EXPECT_EQ(g_DateLayout.monthPosition, 0);
    EXPECT_EQ(g_DateLayout.dayPosition, 3);
    EXPECT_EQ(g_DateLayout.yearPosition, 6);
    EXPECT_EQ(g_DateLayout.separator, '/');
    // The fifth of March tells month and day apart, and both get a leading zero.
    EXPECT_EQ(Take(Utc(2024, 3, 5, 12, 0, 0).FormatDate()), "03/05/2024");
}

TEST_F(DateTimeTest, DatesAreWrittenInTheLayoutsOrder) {
    const DateTime christmasEve = Utc(1994, 12, 24, 12, 0, 0);
    // New year in Berlin while UTC still has the old one.
    const DateTime newYear = Utc(2023, 12, 31, 23, 30, 0);
    struct Case {
        const char* sample;
        // The none column shows an unset date: dashes stand for the digits and the separators
        // stay, so a layout with dashes gives ten of them.
        const char *reference, *christmasEve, *newYear, *none;
    } cases[] = {
        {"11/22/99", "12/24/1994", "12/24/1994", "01/01/2024", "--/--/----"},
        {"22.11.1999", "24.12.1994", "24.12.1994", "01.01.2024", "--.--.----"},
        {"1999-11-22", "1994-12-24", "1994-12-24", "2024-01-01", "----------"},
        {"99/11/22", "1994/12/24", "1994/12/24", "2024/01/01", "----/--/--"},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so the old layout is back before the next sample is
        // learnt.
        LayoutScope layout(c.sample);
        EXPECT_EQ(Take(ReferenceDateText()), c.reference);
        EXPECT_EQ(Take(christmasEve.FormatDate()), c.christmasEve);
        EXPECT_EQ(Take(newYear.FormatDate()), c.newYear);
        EXPECT_EQ(Take(DateTime{0, 0}.FormatDate()), c.none);
    }
}

TEST_F(DateTimeTest, NoDateWithTheDefaultLayoutIsDashesAndSlashes) {
    DateTime none;
    none.InitNull();
    EXPECT_EQ(Take(none.FormatDate()), "--/--/----");
}

TEST_F(DateTimeTest, DatesBeyondFourDigitYearsKeepTenCharacters) {
    LayoutScope layout("22.11.1999");
    // The year 10000 needs five digits, so only its field is filled with # and the text keeps its
    // ten characters.
    EXPECT_EQ(Take(Utc(10000, 3, 4, 12, 0, 0).FormatDate()), "04.03.####");
    // This value is beyond what Windows converts to a calendar date, so no field is known and day,
    // month and year are all filled with #.
    EXPECT_EQ(Take(FromValue(0xFFFFFFFFFFFFFFFFull).FormatDate()), "##.##.####");
    EXPECT_EQ(Take(FromValue(0xFFFFFFFFFFFFFFFFull).FormatTime()), "##:##:##");
}

TEST_F(DateTimeTest, TimesAreLocalTwentyFourHourClock) {
    EXPECT_EQ(Take(Utc(2023, 7, 15, 10, 0, 5).FormatTime()), "12:00:05");
    // Milliseconds are cut off: rounding up 999 ms would show 00:00:00 of the next day.
    EXPECT_EQ(Take(Utc(2023, 1, 15, 22, 59, 59, 999).FormatTime()), "23:59:59");
    EXPECT_EQ(Take(Utc(2023, 1, 15, 23, 0, 0).FormatTime()), "00:00:00");
    EXPECT_EQ(Take(Utc(2023, 10, 29, 0, 30, 0).FormatTime()), "02:30:00");
    EXPECT_EQ(Take(Utc(2023, 10, 29, 1, 30, 0).FormatTime()), "02:30:00");
    DateTime none;
    none.InitNull();
    RcString noTime = none.FormatTime();
    // The text for no time comes from the text table, so the test compares with the entry and not
    // with a fixed string.
    EXPECT_TRUE(noTime.Equals(GetText(17)));
    noTime.Release();
}

TEST_F(DateTimeTest, TimeTextsParseIntoDosWords) {
    struct Case {
        const char* text;
        // 0 means accepted and 1 refused. Spaces may stand before a number or before a colon, but
        // not inside a number or after the last one. Four digits pass, as in 0009, and five do
        // not. An odd second is rounded down, so 9 is stored as 8.
        int result;
        uint16_t time;
    } cases[] = {
        {"12:34:56", 0, MakeDosTime(12, 34, 56)},
        {" 7: 5 : 9", 0, MakeDosTime(7, 5, 8)},
        {"0:0:0", 0, 0},
        {"23:59:59", 0, MakeDosTime(23, 59, 58)},
        {"07:05:0009", 0, MakeDosTime(7, 5, 8)},
        {"12:60:00", 1, 0},
        {"24:00:00", 1, 0},
        {"12:00:60", 1, 0},
        {"12:00", 1, 0},
        {"12:00:00:00", 1, 0},
        {"12::00", 1, 0},
        {":12:00:00", 1, 0},
        {"12:00:", 1, 0},
        {"12:00:00 ", 1, 0},
        {"1 2:00:00", 1, 0},
        {"-1:00:00", 1, 0},
        {"1a:00:00", 1, 0},
        {"12:0x:00", 1, 0},
        {"00012:00:00", 1, 0},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        // 0xFFFF would be hour 31, which no accepted text can produce, so it proves that a refused
        // text wrote nothing.
        uint16_t time = 0xFFFF;
        RcString text = Text(c.text);
        EXPECT_EQ(ParseDosTimeText(text, &time), c.result) << '"' << c.text << '"';
        // A refused text leaves the word alone.
        EXPECT_EQ(time, c.result == 0 ? c.time : 0xFFFF) << '"' << c.text << '"';
        text.Release();
    }
}

TEST_F(DateTimeTest, DateTextsParseInTheLayoutsOrder) {
    // Years 80 to 99 mean 1980 to 1999 and 0 to 79 mean 2000 to 2079, so 1.1.79 is in 2079 and
    // 1.1.80 in 1980. A year of 100 is taken as it stands and refused, since DOS dates cover 1980
    // to 2107. 2100 is no leap year, so its 29 February is refused while that of 2000 passes.
    struct Case {
        const char* sample;
        const char* text;
        int result;
        uint16_t date;
    } cases[] = {
        {"22.11.1999", "24.12.94", 0, MakeDosDate(1994, 12, 24)},
        {"22.11.1999", "1.1.5", 0, MakeDosDate(2005, 1, 1)},
        {"22.11.1999", "29.2.2100", 1, 0},
        {"22.11.1999", "29.2.2096", 0, MakeDosDate(2096, 2, 29)},
        {"22.11.1999", "29.2.2000", 0, MakeDosDate(2000, 2, 29)},
        {"22.11.1999", "29.2.23", 1, 0},
        {"22.11.1999", "31.4.2000", 1, 0},
        {"22.11.1999", "30.4.2000", 0, MakeDosDate(2000, 4, 30)},
        {"22.11.1999", "0.1.2000", 1, 0},
        {"22.11.1999", "1.0.2000", 1, 0},
        {"22.11.1999", "1.13.2000", 1, 0},
        {"22.11.1999", "1.1.79", 0, MakeDosDate(2079, 1, 1)},
        {"22.11.1999", "1.1.80", 0, MakeDosDate(1980, 1, 1)},
        {"22.11.1999", "31.12.99", 0, MakeDosDate(1999, 12, 31)},
        {"22.11.1999", "1.1.100", 1, 0},
        {"22.11.1999", "31.12.1979", 1, 0},
        {"22.11.1999", "1.1.1980", 0, kDosDateFirst},
        {"22.11.1999", "31.12.2107", 0, kDosDateLast},
        {"22.11.1999", "1.1.2108", 1, 0},
        {"22.11.1999", " 24 . 12 . 1994", 0, MakeDosDate(1994, 12, 24)},
        {"22.11.1999", "24.12.-5", 1, 0},
        {"22.11.1999", "24.12x.1994", 1, 0},
        {"22.11.1999", "24/12/1994", 1, 0},
        {"22.11.1999", "24.12", 1, 0},
        {"22.11.1999", "24.12.1994.", 1, 0},
        {"11/22/1999", "12/24/1994", 0, MakeDosDate(1994, 12, 24)},
        {"11/22/1999", "24/12/1994", 1, 0},
        {"11/22/1999", "2/29/2024", 0, MakeDosDate(2024, 2, 29)},
        {"1999-11-22", "1994-12-24", 0, MakeDosDate(1994, 12, 24)},
        {"1999-11-22", "94-12-24", 0, MakeDosDate(1994, 12, 24)},
        {"1999.22.11", "1994.24.12", 0, MakeDosDate(1994, 12, 24)},
        {"22/1999/11", "24/1994/12", 0, MakeDosDate(1994, 12, 24)},
    };
    for (const Case& c : cases) {
        // The order and the separator both come from this layout: 24/12/1994 fails under dots, and
        // also under month-first slashes because there is no month 24.
        LayoutScope layout(c.sample);
        // 0xFFFF has month 15, so no accepted date can equal it.
        uint16_t date = 0xFFFF;
        RcString text = Text(c.text);
        EXPECT_EQ(ParseDosDateText(text, &date), c.result) << c.sample << " '" << c.text << "'";
        EXPECT_EQ(date, c.result == 0 ? c.date : 0xFFFF) << c.sample << " '" << c.text << "'";
        text.Release();
    }
}

TEST_F(DateTimeTest, WrittenDatesParseBackInEveryLayout) {
    const char* samples[] = {"11/22/99", "22.11.1999", "1999-11-22", "1999.22.11", "22/1999/11"};
    // Noon UTC falls on the same calendar day in Berlin in summer and winter. The moments include
    // the first and last DOS days and a leap day.
    const DateTime moments[] = {Utc(1980, 1, 1, 12, 0, 0), Utc(2000, 2, 29, 12, 0, 0),
                                Utc(2107, 12, 31, 12, 0, 0), Utc(1994, 12, 24, 12, 0, 0)};
    for (const char* sample : samples) {
        LayoutScope layout(sample);
        for (const DateTime& moment : moments) {
            RcString text = moment.FormatDate();
            uint16_t parsed = 0, time = 0, expected = 0;
            // The expected word comes straight from the moment and not through text, so an error
            // in writing cannot hide behind a matching one in parsing.
            moment.GetDosDateTime(&time, &expected);
            EXPECT_EQ(ParseDosDateText(text, &parsed), 0) << sample << " " << text.CStr();
            EXPECT_EQ(parsed, expected) << sample << " " << text.CStr();
            text.Release();
        }
        // The reference text goes through the same parser, which shows that it is a complete date
        // in this layout.
        RcString reference = ReferenceDateText();
        uint16_t parsed = 0;
        EXPECT_EQ(ParseDosDateText(reference, &parsed), 0) << sample;
        EXPECT_EQ(parsed, MakeDosDate(1994, 12, 24)) << sample;
        reference.Release();
    }
}

TEST_F(DateTimeTest, NowIsCurrentUtc) {
    FILETIME before, after;
    // The clock is read before and after, so now must lie between the two. Equal values are
    // allowed because the system time moves in coarse steps.
    GetSystemTimeAsFileTime(&before);
    DateTime now;
    now.SetNow();
    GetSystemTimeAsFileTime(&after);
    DateTime low, high;
    low.FromFileTime(before);
    high.FromFileTime(after);
    EXPECT_LE(DateTime::Compare(low, now), 0);
    EXPECT_LE(DateTime::Compare(now, high), 0);
    FILETIME back;
    now.ToFileTime(&back);
    // The two words match the FILETIME halves unchanged, with no scaling or time zone shift in
    // between.
    EXPECT_EQ(back.dwLowDateTime, now.low);
    EXPECT_EQ(back.dwHighDateTime, now.high);
}

}  // namespace
