/*
 * Pins down DateTime, a count of 100 ns ticks from 0001-01-01 to the last tick of year 9999:
 * building it from parts, reading the parts back, arithmetic, formatting and three ways of
 * parsing. Most tests run a table of inputs and expected values through one loop and print the
 * failing input. Out-of-range parts and malformed text give an empty optional, the throwing
 * constructor and bad format patterns raise exceptions, and arithmetic clamps to the ends of the
 * range. The stored text keeps every tick, so it must read back to an equal value.
 */
#include "engine/platform/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

TEST(DateTimeTest, ZeroDateIsTheDefaultAndTheStartOfTheRange) {
    EXPECT_EQ(DateTime().Ticks(), 0);
    EXPECT_EQ(DateTime(), DateTime::Zero());
    EXPECT_EQ(DateTime(1, 1, 1), DateTime::Zero());
    // A millisecond is 10000 ticks, so 9999 more after .999 reach .9999999, the last tick of the
    // range.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999), DateTime::MaxValue());
}

/// Walks day by day from the first of January of `firstYear` to the end of `lastYear`, against an independent
/// year/month/day counter.
void WalkDays(int firstYear, int lastYear) {
    int year = firstYear, month = 1, day = 1, dayOfYear = 1;
    // The starting weekday comes from DateTime itself, so the walk only proves that weekdays
    // follow one another; the fixed dates in the other checks anchor them to the real week.
    int weekday = static_cast<int>(DateTime(firstYear, 1, 1).DayOfWeek());
    // The year is tested before the body runs, so when the walk ends at 9999 the final step past
    // the range is never handed to FromTicks, whose empty result would be dereferenced.
    for (std::int64_t ticks = DateTime(firstYear, 1, 1).Ticks(); year <= lastYear; ticks += TimeSpan::kTicksPerDay) {
        const DateTime date = *DateTime::FromTicks(ticks);
        if (date.Year() != year || date.Month() != month || date.Day() != day || date.DayOfYear() != dayOfYear ||
            static_cast<int>(date.DayOfWeek()) != weekday) {
            // FAIL returns from this function at the first wrong day, which avoids a flood of
            // follow-up errors; the calling test still goes on to its next walk.
            FAIL() << "day " << ticks / TimeSpan::kTicksPerDay << ": expected " << year << "-" << month << "-" << day
                   << " (day " << dayOfYear << ", weekday " << weekday << "), got " << date.Format("yyyy-M-d")
                   << " (day " << date.DayOfYear() << ", weekday " << static_cast<int>(date.DayOfWeek()) << ")";
        }
        // The opposite direction: the parts must also build the very date they were read from.
        ASSERT_EQ(DateTime(year, month, day), date);
        weekday = (weekday + 1) % 7;
        ++dayOfYear;
        if (++day > DateTime::DaysInMonth(year, month)) {
            day = 1;
            // All three assignments hang on the if through the comma operators. After 31 December
            // the day becomes 1 and the month 13, so the month and day of year restart at 1 and
            // the year moves on.
            if (++month > 12) month = 1, ++year, dayOfYear = 1;
        }
    }
}

TEST(DateTimeTest, PartsReadBackDayByDay) {
    // Two whole 400-year cycles from the zero date, and the last centuries up to the end of the range.
    WalkDays(1, 800);
    WalkDays(9600, 9999);
    // A 400-year cycle has 146097 days, exactly 20871 weeks, so 9600 starts on the same weekday as
    // 2000.
    EXPECT_EQ(DateTime(9600, 1, 1).DayOfWeek(), DayOfWeek::Saturday);
}

TEST(DateTimeTest, DayOfYearAndWeekday) {
    struct Case {
        int year, month, day, dayOfYear;
        DayOfWeek weekday;
    };
    // The dates sit around the leap day: 1 March is day 31 + 28 + 1 = 60 in 1900, which is no leap
    // year, but day 61 in 2024. The year ends show 365 against 366.
    const Case cases[] = {
        {1, 1, 1, 1, DayOfWeek::Monday},         {1900, 3, 1, 60, DayOfWeek::Thursday},
        {2000, 2, 29, 60, DayOfWeek::Tuesday},   {2000, 12, 31, 366, DayOfWeek::Sunday},
        {2023, 12, 31, 365, DayOfWeek::Sunday},  {2024, 3, 1, 61, DayOfWeek::Friday},
        {2024, 12, 31, 366, DayOfWeek::Tuesday}, {9999, 12, 31, 365, DayOfWeek::Friday},
    };
    for (const auto& c : cases) {
        // The last second of the day shows that the time of day does not spill into the next day's
        // number or weekday.
        const DateTime date(c.year, c.month, c.day, 23, 59, 59);
        EXPECT_EQ(date.DayOfYear(), c.dayOfYear) << date.Format("yyyy-MM-dd");
        EXPECT_EQ(date.DayOfWeek(), c.weekday) << date.Format("yyyy-MM-dd");
    }
}

TEST(DateTimeTest, InvalidPartsAreRefused) {
    struct Case {
        int year, month, day, hour, minute, second, millisecond;
    };
    // Each row breaks a single part, so a refusal points to that part's check. 2100 is divisible
    // by 100 but not by 400 and has no 29 February, unlike 2000 below.
    const Case cases[] = {
        {2023, 2, 29, 0, 0, 0, 0},   {2100, 2, 29, 0, 0, 0, 0}, {2024, 2, 30, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 0, 0},       {10000, 1, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},  {2024, 13, 1, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0},    {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DateTime::TryCreate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond))
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_THROW(DateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond), std::out_of_range);
    }
    EXPECT_TRUE(DateTime::TryCreate(2000, 2, 29, 23, 59, 59, 999));
    // Valid ticks run from 0 to kMaxTicks inclusive; these are the nearest values outside.
    EXPECT_FALSE(DateTime::FromTicks(-1));
    EXPECT_FALSE(DateTime::FromTicks(DateTime::kMaxTicks + 1));
}

TEST(DateTimeTest, ArithmeticCrossesMonthAndYearEnds) {
    struct Case {
        DateTime start;
        // A pointer to the Add method under test lets one table cover every unit.
        DateTime (DateTime::*add)(double) const;
        double amount;
        DateTime expected;
    };
    // Amounts may be fractional or negative and are kept finer than a millisecond: 0.0015 seconds
    // is 15000 ticks, that is 1 ms and 5000 ticks. From 31 January 2024, 30 days pass the 29 days
    // of February and land on 1 March.
    const Case cases[] = {
        {DateTime(2024, 2, 28), &DateTime::AddDays, 1, DateTime(2024, 2, 29)},
        {DateTime(2023, 2, 28), &DateTime::AddDays, 1, DateTime(2023, 3, 1)},
        {DateTime(1900, 2, 28), &DateTime::AddDays, 1, DateTime(1900, 3, 1)},
        {DateTime(2000, 2, 28), &DateTime::AddDays, 1, DateTime(2000, 2, 29)},
        {DateTime(2024, 3, 1), &DateTime::AddDays, -1, DateTime(2024, 2, 29)},
        {DateTime(2024, 1, 31), &DateTime::AddDays, 30, DateTime(2024, 3, 1)},
        {DateTime(2024, 1, 1), &DateTime::AddDays, 366, DateTime(2025, 1, 1)},
        {DateTime(2024, 1, 1), &DateTime::AddDays, 0.5, DateTime(2024, 1, 1, 12, 0, 0)},
        {DateTime(2024, 12, 31, 23, 59, 59), &DateTime::AddSeconds, 1, DateTime(2025, 1, 1)},
        {DateTime(2025, 1, 1), &DateTime::AddMinutes, -1, DateTime(2024, 12, 31, 23, 59, 0)},
        {DateTime(2024, 4, 30, 23), &DateTime::AddHours, 25, DateTime(2024, 5, 2)},
        {DateTime(2024, 4, 30), &DateTime::AddSeconds, 0.0015, DateTime(2024, 4, 30, 0, 0, 0, 1).AddTicks(5000)},
        {DateTime(2024, 4, 30), &DateTime::AddMilliseconds, 1500, DateTime(2024, 4, 30, 0, 0, 1, 500)},
        // Saturation at both ends of the range; NaN changes nothing.
        {DateTime::Zero(), &DateTime::AddSeconds, -1, DateTime::Zero()},
        {DateTime(9999, 12, 31), &DateTime::AddDays, 2, DateTime::MaxValue()},
        {DateTime(2024, 1, 1), &DateTime::AddDays, 1e300, DateTime::MaxValue()},
        {DateTime(2024, 1, 1), &DateTime::AddDays, -std::numeric_limits<double>::infinity(), DateTime::Zero()},
        {DateTime(2024, 1, 1), &DateTime::AddHours, std::nan(""), DateTime(2024, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ((c.start.*c.add)(c.amount), c.expected)
            << c.start.ToStoredText() << " + " << c.amount << " gave " << (c.start.*c.add)(c.amount).ToStoredText();

    EXPECT_EQ(DateTime::MaxValue().AddTicks(1), DateTime::MaxValue());
    // The most negative 64-bit value has no positive counterpart, so a range check that negated
    // the amount would overflow here.
    EXPECT_EQ(DateTime::Zero().AddTicks(std::numeric_limits<std::int64_t>::min()), DateTime::Zero());
    EXPECT_EQ(DateTime(2024, 1, 1) + TimeSpan(22, 30, 0), DateTime(2024, 1, 1, 22, 30, 0));
    EXPECT_EQ(DateTime(2024, 1, 1) - TimeSpan::FromDays(1), DateTime(2023, 12, 31));
}

TEST(DateTimeTest, DifferencesAndDateParts) {
    const DateTime evening(2024, 2, 28, 22, 15, 30, 250);
    EXPECT_DOUBLE_EQ((DateTime(2024, 3, 1) - DateTime(2024, 2, 28)).TotalSeconds(), 2 * 86400.0);
    // Differences are signed: 22:00:00 lies 15 minutes 30.25 seconds before the evening, hence
    // -930.25.
    EXPECT_DOUBLE_EQ((DateTime(2024, 2, 28, 22, 0, 0) - evening).TotalSeconds(), -930.25);
    EXPECT_EQ(evening.Date(), DateTime(2024, 2, 28));
    EXPECT_EQ(evening.TimeOfDay(), TimeSpan(0, 22, 15, 30, 250));
    EXPECT_EQ(evening.Date() + evening.TimeOfDay(), evening);
    EXPECT_LT(evening.Date(), evening);
    EXPECT_LT(evening, DateTime(2024, 2, 29));
    EXPECT_EQ(evening.Hour(), 22);
    EXPECT_EQ(evening.Minute(), 15);
    EXPECT_EQ(evening.Second(), 30);
    EXPECT_EQ(evening.Millisecond(), 250);
}

TEST(DateTimeTest, FormatFollowsCustomPatterns) {
    // 45 ms and 6789 ticks make the fraction 0456789, whose digits all differ from their
    // neighbours, so a wrong cut shows.
    const DateTime afternoon = DateTime(2024, 3, 5, 14, 7, 9, 45).AddTicks(6789);
    struct Case {
        DateTime value;
        const char* pattern;
        const char* expected;
    };
    // The number of letters sets the width or the form, as in d, dd, ddd and dddd. Fractions are
    // cut, not rounded: ff of .0456789 is 04. FFF drops trailing zeros, and the point before it
    // too when nothing remains. Hours in h run from 12 through 11, so 00:05 prints as 12:05.
    // Quotes and backslashes protect literal text, % introduces a lone specifier, and letters
    // without a meaning here, such as z and K, are copied as they stand.
    const Case cases[] = {
        {DateTime(2024, 3, 5), "yyyy-MM-dd", "2024-03-05"},
        {DateTime(2024, 11, 25), "yyyy-MM-dd", "2024-11-25"},
        {DateTime(5, 1, 2), "yyyy-MM-dd", "0005-01-02"},
        {DateTime(2024, 1, 1, 0, 5, 0), "hh:mm", "12:05"},
        {DateTime(2024, 1, 1, 12, 30, 0), "hh:mm", "12:30"},
        {DateTime(2024, 1, 1, 23, 0, 0), "hh:mm", "11:00"},
        {DateTime(2024, 1, 1, 9, 41, 0), "hh:mm", "09:41"},
        {DateTime(2024, 1, 1, 0, 5, 0), "HH:mm", "00:05"},
        {DateTime(2024, 1, 1, 23, 0, 0), "HH:mm", "23:00"},
        {DateTime(2024, 1, 1, 23, 0, 0), "h:mm tt", "11:00 PM"},
        {DateTime(2024, 1, 1, 0, 5, 0), "h:m t", "12:5 A"},
        {DateTime(2009, 6, 7), "yy y M d", "09 9 6 7"},
        {DateTime(2024, 6, 7), "yyy yyyyy", "2024 02024"},
        {afternoon, "H:m:s", "14:7:9"},
        {afternoon, "dddd, MMMM d", "Tuesday, March 5"},
        {afternoon, "ddd d MMM", "Tue 5 Mar"},
        {afternoon, "ss.f ff fff ffff fffffff", "09.0 04 045 0456 0456789"},
        {DateTime(2024, 1, 1, 0, 0, 1, 500), "s.FFF", "1.5"},
        {DateTime(2024, 1, 1, 0, 0, 1), "s.FFF", "1"},
        {afternoon, "'at' HH \"o'clock\"", "at 14 o'clock"},
        {afternoon, "'it\\'s' HH", "it's 14"},
        {afternoon, "\\h h", "h 2"},
        {afternoon, "%h", "2"},
        {afternoon, "yyyyMMdd-HHmmss", "20240305-140709"},
        {afternoon, "dd/MM/yyyy HH:mm z K!", "05/03/2024 14:07 z K!"},
        {afternoon, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.Format(c.pattern), c.expected) << c.pattern;
}

TEST(DateTimeTest, MalformedPatternsAreProgrammingErrors) {
    // Eight fraction letters exceed the seven digits a tick can fill. The others leave a quote, a
    // backslash or a % without what must follow it.
    for (const char* pattern : {"ffffffff", "FFFFFFFF", "'open", "\"open", "HH\\", "'a\\", "%", "%%", "yyyy%"})
        EXPECT_THROW(DateTime(2024, 1, 1).Format(pattern), std::invalid_argument) << pattern;
}

TEST(DateTimeTest, ParseAcceptsTheTwoFormsOnly) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Outer white space is ignored, but inside the text every digit and separator must be in
    // place: one space between date and time, no T, no sign and no fraction. Well-formed text with
    // an impossible date, such as 29 February 2023, is refused as well.
    const Case cases[] = {
        {"2024-02-29", DateTime(2024, 2, 29)},
        {"  2024-02-29\t\n", DateTime(2024, 2, 29)},
        {"2024-02-29 13:45:10", DateTime(2024, 2, 29, 13, 45, 10)},
        {" 0001-01-01 00:00:00 ", DateTime::Zero()},
        {"9999-12-31 23:59:59", DateTime(9999, 12, 31, 23, 59, 59)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2024-2-29", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-02-29T13:45:10", std::nullopt},
        {"2024-02-29  13:45:10", std::nullopt},
        {"2024-02-29 13:45", std::nullopt},
        {"2024-02-29 24:00:00", std::nullopt},
        {"2024-02-29 1:02:03", std::nullopt},
        {"2024-02-29 13:45:10.1234567", std::nullopt},
        {"2024-02-29x", std::nullopt},
        {"+024-02-29", std::nullopt},
        {"2024/02/29", std::nullopt},
        {"12024-02-29", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::Parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DateTimeTest, StoredTextReadsBackExactly) {
    struct Case {
        DateTime value;
        const char* text;
    };
    // Seven fraction digits match one tick each, so a single tick shows as .0000001 and 999 ms is
    // padded to .9990000.
    const Case cases[] = {
        {DateTime::Zero(), "0001-01-01 00:00:00.0000000"},
        {DateTime::MaxValue(), "9999-12-31 23:59:59.9999999"},
        {DateTime::Zero().AddTicks(1), "0001-01-01 00:00:00.0000001"},
        {DateTime(2024, 2, 29, 13, 45, 10).AddTicks(1234567), "2024-02-29 13:45:10.1234567"},
        {DateTime(2024, 12, 31, 23, 59, 59, 999), "2024-12-31 23:59:59.9990000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToStoredText(), c.text);
        EXPECT_EQ(DateTime::FromStoredText(c.value.ToStoredText()), c.value) << c.text;
    }
    // Text without a fraction is accepted too, and a missing time means midnight.
    EXPECT_EQ(DateTime::FromStoredText("2024-02-29"), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime::FromStoredText("2024-02-29 01:02:03"), DateTime(2024, 2, 29, 1, 2, 3));
    // A fraction must have exactly seven digits; shorter ones are not padded and longer ones are
    // not cut.
    for (const char* bad : {"2024-02-29 01:02:03.123", "2024-02-29 01:02:03.12345678", "2024-02-29 01:02:03.",
                            "29/02/2024 01:02:03", "yesterday", ""})
        EXPECT_FALSE(DateTime::FromStoredText(bad)) << bad;
}

TEST(DateTimeTest, CultureTextsOfCommonCulturesAreRead) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // The time separator decides which order is tried first: 01/05/2024 is 5 January with colons
    // but 1 May with dots. The other order is used only if the first gives no real date, so 13/05
    // with colons becomes 13 May, while 31/04 fails both ways. With AM or PM the hour must be 1 to
    // 12, and 12 AM means hour 0. Day and month take one or two digits, the year four, and the
    // time is required.
    const Case cases[] = {
        // en-US, month first, 12-hour clock.
        {"5/1/2024 10:00:00 AM", DateTime(2024, 5, 1, 10, 0, 0)},
        {"5/1/2024 10:00:00 PM", DateTime(2024, 5, 1, 22, 0, 0)},
        {"12/31/2024 12:00:00 AM", DateTime(2024, 12, 31, 0, 0, 0)},
        {"12/31/2024 12:59:59 PM", DateTime(2024, 12, 31, 12, 59, 59)},
        {"1/1/0001 12:00:00 AM", DateTime::Zero()},
        {"  2/29/2024 1:02:03 pm ", DateTime(2024, 2, 29, 13, 2, 3)},
        // Invariant, month first unless only day first fits.
        {"01/05/2024 10:00:00", DateTime(2024, 1, 5, 10, 0, 0)},
        {"12/11/2024 23:59:59", DateTime(2024, 12, 11, 23, 59, 59)},
        {"13/05/2024 10:00:00", DateTime(2024, 5, 13, 10, 0, 0)},
        {"31/12/2024 00:00:00", DateTime(2024, 12, 31, 0, 0, 0)},
        // Indonesian with dots, day first unless only month first fits.
        {"01/05/2024 10.00.00", DateTime(2024, 5, 1, 10, 0, 0)},
        {"1/5/2024 7.05.09", DateTime(2024, 5, 1, 7, 5, 9)},
        {"05/13/2024 10.00.00", DateTime(2024, 5, 13, 10, 0, 0)},
        // Not a date of any order, or not one of the forms.
        {"13/13/2024 10:00:00", std::nullopt},
        {"02/30/2024 10:00:00", std::nullopt},
        {"31/04/2024 10:00:00", std::nullopt},
        {"5/1/2024 13:00:00 PM", std::nullopt},
        {"5/1/2024 0:00:00 AM", std::nullopt},
        {"5/1/2024 24:00:00", std::nullopt},
        {"5/1/2024 10:60:00", std::nullopt},
        {"5/1/2024 10.00:00", std::nullopt},
        {"5/1/24 10:00:00", std::nullopt},
        {"5/1/2024", std::nullopt},
        {"5/1/2024 10:00", std::nullopt},
        {"5/1/2024 10:00:00 XM", std::nullopt},
        {"5/1/2024 10:00:00AM", std::nullopt},
        {"5/1/2024 10:00:00 AM!", std::nullopt},
        {"005/1/2024 10:00:00", std::nullopt},
        {"2024-05-01 10:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::FromCultureText(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace engine
