#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/time_span.h"

namespace engine {

/// Days of the week, numbered as .NET numbers them (Sunday 0).
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

/// A local calendar date and time of day (proleptic Gregorian calendar, no time zone), counted in 100-ns ticks
/// since 0001-01-01 00:00:00.
///
/// The valid range is 0001-01-01 00:00:00 (the zero date, also the default value) to 9999-12-31 23:59:59.9999999;
/// every value of this type lies in it. Arithmetic saturates at the ends of the range.
class DateTime {
public:
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    /// The zero date 0001-01-01 00:00:00.
    constexpr DateTime() = default;
    /// A date and time from its parts; throws std::out_of_range when a part is outside its range (month 1-12,
    /// day 1 to the month's length, hour 0-23, minute and second 0-59, millisecond 0-999, year 1-9999).
    /// For values that come from outside, use `TryCreate`.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    /// The same, answering nothing for a part outside its range.
    static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                             int millisecond = 0);
    /// The value of `ticks` since the zero date; nothing outside [0, kMaxTicks].
    static std::optional<DateTime> FromTicks(std::int64_t ticks);

    static constexpr DateTime Zero() { return DateTime(); }
    static constexpr DateTime MinValue() { return DateTime(); }
    static constexpr DateTime MaxValue() { return DateTime(Raw{kMaxTicks}); }

    static bool IsLeapYear(int year);
    /// Days in `month` of `year`; 0 for a month or year out of range.
    static int DaysInMonth(int year, int month);

    constexpr std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::kTicksPerMillisecond % 1000); }
    /// 1 for the first of January, up to 366 on the last day of a leap year.
    int DayOfYear() const;
    engine::DayOfWeek DayOfWeek() const;
    /// Midnight at the start of this day.
    DateTime Date() const { return DateTime(Raw{ticks_ - ticks_ % TimeSpan::kTicksPerDay}); }
    /// Time since midnight.
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::kTicksPerDay); }

    /// Moves by a signed amount, rounded to the nearest tick; the result saturates at the zero date and at
    /// `MaxValue()`. NaN changes nothing.
    DateTime AddDays(double days) const { return AddUnits(days, TimeSpan::kTicksPerDay); }
    DateTime AddHours(double hours) const { return AddUnits(hours, TimeSpan::kTicksPerHour); }
    DateTime AddMinutes(double minutes) const { return AddUnits(minutes, TimeSpan::kTicksPerMinute); }
    DateTime AddSeconds(double seconds) const { return AddUnits(seconds, TimeSpan::kTicksPerSecond); }
    DateTime AddMilliseconds(double milliseconds) const {
        return AddUnits(milliseconds, TimeSpan::kTicksPerMillisecond);
    }
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime operator+(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime operator-(TimeSpan span) const { return AddTicks((-span).Ticks()); }
    /// The signed time from `other` to this value; `(later - earlier).TotalSeconds()` is the difference in seconds.
    TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
    constexpr auto operator<=>(const DateTime&) const = default;

    /// Text after a .NET custom date-and-time pattern, with the invariant culture's names and separators:
    /// - `yyyy` 4-digit year (`yyy`, `yyyyy` pad to that many digits), `yy` year % 100 in 2 digits, `y` year % 100;
    /// - `MM`/`M` month with/without a leading zero, `MMM`/`MMMM` "Jan"/"January";
    /// - `dd`/`d` day, `ddd`/`dddd` "Mon"/"Monday"; `HH`/`H` hour 0-23; `hh`/`h` hour 1-12 (00:05 is "12:05");
    /// - `mm`/`m` minute, `ss`/`s` second; `f`..`fffffff` the first 1-7 fraction digits; `F`..`FFFFFFF` the
    ///   same without trailing zeros (none at all, and no preceding '.', when they are all zero);
    /// - `tt` "AM"/"PM", `t` "A"/"P"; `'...'` and `"..."` literal text (a backslash inside escapes the next
    ///   character); `\x` the character x; `%x` the pattern letter x on its own;
    /// - every other character, time-zone letters included, is copied.
    /// Throws std::invalid_argument for a malformed pattern (more than 7 `f`/`F`, an unterminated quote, a
    /// trailing backslash or `%`, `%%`): patterns are the program's own constants.
    std::string Format(std::string_view pattern) const;

    /// Reads "yyyy-MM-dd" (midnight) or "yyyy-MM-dd HH:mm:ss": blanks around the text are ignored, everything
    /// else must match exactly (4-digit year, 2-digit fields, valid date and time). Nothing otherwise.
    static std::optional<DateTime> Parse(std::string_view text);

    /// The one text form for stored date-times, "yyyy-MM-dd HH:mm:ss.fffffff": `FromStoredText` reads back
    /// exactly what this writes, the zero date and sub-second ticks included.
    std::string ToStoredText() const;
    /// Reads the stored form; the two `Parse` forms are also accepted. Nothing for any other text.
    static std::optional<DateTime> FromStoredText(std::string_view text);

    /// Reads the general date-and-time text ("G") that .NET writes in the common cultures, as stored by programs
    /// that save `DateTime.ToString()`:
    /// - invariant "MM/dd/yyyy HH:mm:ss" ("01/05/2024 10:00:00"),
    /// - en-US "M/d/yyyy h:mm:ss tt" ("5/1/2024 10:00:00 AM"; "12:xx AM" is just after midnight),
    /// - id-ID "dd/MM/yyyy HH.mm.ss" ("01/05/2024 10.00.00") and "dd/MM/yyyy HH:mm:ss".
    /// Day, month and hour take one or two digits, minutes and seconds two, the year four; "AM"/"PM" (any case)
    /// after a blank makes the hour 1-12. Blanks around the text are ignored.
    ///
    /// Day or month first: a time written with dots is the Indonesian form, day first; any other is read month
    /// first, as the invariant culture and en-US write it. When the preferred order gives no valid date (a first
    /// number above 12, say "13/05/2024"), the other order is taken. Nothing for any other text or an invalid
    /// date or time.
    static std::optional<DateTime> FromCultureText(std::string_view text);

private:
    struct Raw {
        std::int64_t ticks;
    };
    constexpr explicit DateTime(Raw raw) : ticks_(raw.ticks) {}
    DateTime AddUnits(double value, std::int64_t ticksPerUnit) const;
    /// Year, month and day of this value in one pass.
    void DateParts(int* year, int* month, int* day, int* dayOfYear) const;

    std::int64_t ticks_ = 0;
};

}  // namespace engine
