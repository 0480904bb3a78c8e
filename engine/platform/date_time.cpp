/*
 * Converts between a single count of 100-ns ticks and calendar parts, and between that count and
 * text. Parts become ticks in TicksOf, which does the range checking for the constructor,
 * TryCreate and the readers; DateParts goes the other way for the getters and Format. The text
 * readers walk a trimmed view with a Fields cursor and give nothing on the first mismatch, while
 * Format throws on a bad pattern.
 */
#include "engine/platform/date_time.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace engine {
namespace {

constexpr int kDaysPerYear = 365;
// The cycles nest: 1461 days in 4 years, 36524 in 100 (the century year loses its leap day) and
// 146097 in 400 (the last century keeps it).
constexpr int kDaysPer4Years = kDaysPerYear * 4 + 1;
constexpr int kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr int kDaysPer400Years = kDaysPer100Years * 4 + 1;

// Entry m - 1 holds the days before month m and entry m the days through its end, so 13 entries
// serve both lookups and month lengths.
constexpr std::array<int, 13> kDaysToMonth365 = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> kDaysToMonth366 = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// Checks the parts before any table lookup, since `month` is used as an index.
std::optional<std::int64_t> TicksOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DateTime::DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    const auto& toMonth = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    const std::int64_t y = year - 1;
    // Counts whole days since 0001-01-01, with one leap day for each past leap year. For
    // 2024-03-01, y is 2023: 738395 + 505 - 20 + 5 + 60 + 0 = 738945.
    const std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + toMonth[month - 1] + day - 1;
    return days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour + minute * TimeSpan::kTicksPerMinute +
           second * TimeSpan::kTicksPerSecond + millisecond * TimeSpan::kTicksPerMillisecond;
}

// Pads but never cuts: 7 in 3 digits gives "007", and 2024 in 3 digits stays "2024".
void AppendPadded(std::string& out, std::int64_t value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) out.append(digits - text.size(), '0');
    out += text;
}

/// How many times `pattern[i]` repeats from i on.
int RepeatCount(std::string_view pattern, std::size_t i) {
    std::size_t j = i;
    while (j < pattern.size() && pattern[j] == pattern[i])
        ++j;
    return static_cast<int>(j - i);
}

[[noreturn]] void BadPattern(std::string_view pattern, std::string_view why) {
    throw std::invalid_argument("date-time pattern \"" + std::string(pattern) + "\": " + std::string(why));
}

/// Strict reader of fixed-width digit fields.
class Fields {
public:
    explicit Fields(std::string_view text) : text_(text) {}
    // Takes exactly `count` digits or fails with the cursor and `*value` untouched. Callers ask
    // for at most 7 digits, which fit an int.
    bool Digits(int count, int* value) {
        if (pos_ + count > text_.size()) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            const char c = text_[pos_ + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        pos_ += count;
        *value = v;
        return true;
    }
    /// A field of 1 to `maxDigits` digits.
    bool DigitsUpTo(int maxDigits, int* value) {
        int digits = 0;
        int v = 0;
        // Stops at `maxDigits` even when more digits follow; in "123/" with a limit of 2, the 3 is
        // left over and the caller's next Char('/') fails.
        while (pos_ < text_.size() && digits < maxDigits && text_[pos_] >= '0' && text_[pos_] <= '9') {
            v = v * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        if (digits == 0) return false;
        *value = v;
        return true;
    }
    // Consumes the character only on a match, whereas Next just looks at it.
    bool Char(char c) {
        if (!Next(c)) return false;
        ++pos_;
        return true;
    }
    bool Next(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    /// "AM" or "PM" in any case: 0 for AM, 12 for PM.
    std::optional<int> Designator() {
        if (pos_ + 2 > text_.size()) return std::nullopt;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "Pm" and "pM" match
        // too.
        const char first = static_cast<char>(text_[pos_] | 0x20);
        const char second = static_cast<char>(text_[pos_ + 1] | 0x20);
        if (second != 'm' || (first != 'a' && first != 'p')) return std::nullopt;
        pos_ += 2;
        return first == 'a' ? 0 : 12;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Returns a view into the caller's text, so that text must outlive it; blank-only input gives an
// empty view.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

/// "yyyy-MM-dd", optionally followed by " HH:mm:ss" and, when `fraction` is allowed, ".fffffff".
std::optional<DateTime> ReadFixed(std::string_view text, bool allowFraction) {
    Fields in(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!in.Digits(4, &year) || !in.Char('-') || !in.Digits(2, &month) || !in.Char('-') || !in.Digits(2, &day))
        return std::nullopt;
    if (!in.AtEnd()) {
        if (!in.Char(' ') || !in.Digits(2, &hour) || !in.Char(':') || !in.Digits(2, &minute) || !in.Char(':') ||
            !in.Digits(2, &second))
            return std::nullopt;
        // When fractions are not allowed, the short circuit leaves the '.' unread and the text is
        // refused. A fraction must have exactly 7 digits.
        if (!in.AtEnd() && !(allowFraction && in.Char('.') && in.Digits(7, &fraction))) return std::nullopt;
        if (!in.AtEnd()) return std::nullopt;
    }
    const auto ticks = TicksOf(year, month, day, hour, minute, second, 0);
    if (!ticks) return std::nullopt;
    // Seven fraction digits are already a count of 100-ns ticks, so they add directly: ".0000001"
    // is one tick.
    return DateTime::FromTicks(*ticks + fraction);
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const auto ticks = TicksOf(year, month, day, hour, minute, second, millisecond);
    if (!ticks) throw std::out_of_range("date-time part out of range");
    ticks_ = *ticks;
}

std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    const auto ticks = TicksOf(year, month, day, hour, minute, second, millisecond);
    if (!ticks) return std::nullopt;
    // The Raw constructor does no range check, so ticks must be checked before they are wrapped in
    // it.
    return DateTime(Raw{*ticks});
}

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    return DateTime(Raw{ticks});
}

bool DateTime::IsLeapYear(int year) {
    // By this rule 2024 and 2000 are leap years, while 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    // Guards the table index as well as giving the 0 answer.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    const auto& toMonth = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // Neighbouring running totals differ by the month's length: 60 - 31 = 29 for February in a
    // leap year.
    return toMonth[month] - toMonth[month - 1];
}

void DateTime::DateParts(int* year, int* month, int* day, int* dayOfYear) const {
    // Whole 400-, 100-, 4- and 1-year cycles since 0001-01-01; the last year of a 100- or 4-year cycle is the
    // one that may hold the extra day, so the 4th cycle of each kind is folded back into the 3rd.
    int n = static_cast<int>(ticks_ / TimeSpan::kTicksPerDay);
    const int y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int y100 = n / kDaysPer100Years;
    // On 2000-12-31, 146096 days remain and 146096 / 36524 is 4, though the day still belongs to
    // the fourth century, index 3.
    if (y100 == 4) y100 = 3;
    n -= y100 * kDaysPer100Years;
    const int y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int y1 = n / kDaysPerYear;
    // On 2024-12-31, n is 1460 here and 1460 / 365 is 4; taking 3 leaves n = 365, the 366th day of
    // 2024, where 4 would give January 1 of 2025.
    if (y1 == 4) y1 = 3;
    n -= y1 * kDaysPerYear;
    const int y = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    if (year) *year = y;
    if (dayOfYear) *dayOfYear = n + 1;
    // Year and day of year are known by now, so callers that want only those skip the month
    // search.
    if (!month && !day) return;
    const auto& toMonth = IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365;
    int m = 1;
    // Ends by month 12 at the latest, since n is below the year's length in `toMonth[12]`. For n =
    // 365 in a leap year, 335 is passed and 366 is not, giving December 31.
    while (n >= toMonth[m])
        ++m;
    if (month) *month = m;
    if (day) *day = n - toMonth[m - 1] + 1;
}

int DateTime::Year() const {
    int y = 0;
    DateParts(&y, nullptr, nullptr, nullptr);
    return y;
}

int DateTime::Month() const {
    int m = 0;
    DateParts(nullptr, &m, nullptr, nullptr);
    return m;
}

int DateTime::Day() const {
    int d = 0;
    DateParts(nullptr, nullptr, &d, nullptr);
    return d;
}

int DateTime::DayOfYear() const {
    int d = 0;
    DateParts(nullptr, nullptr, nullptr, &d);
    return d;
}

// Adding 1 lines day 0 up with Monday in a numbering where Sunday is 0: day 738885, 2024-01-01,
// gives 738886 % 7 = 1, a Monday.
engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Compares against the room left on each side instead of adding first, so a huge shift cannot
    // overflow the 64-bit sum.
    if (ticks > kMaxTicks - ticks_) return MaxValue();
    if (ticks < -ticks_) return MinValue();
    return DateTime(Raw{ticks_ + ticks});
}

DateTime DateTime::AddUnits(double value, std::int64_t ticksPerUnit) const {
    // kMaxTicks spans the whole range, so a shift of that size already reaches either end, and
    // AddTicks does the final clamping.
    return AddTicks(TimeSpan::UnitsToTicks(value, ticksPerUnit, kMaxTicks));
}

std::string DateTime::Format(std::string_view pattern) const {
    int year = 0, month = 0, day = 0;
    DateParts(&year, &month, &day, nullptr);
    const int hour = Hour();
    std::string out;
    // The loop has no step of its own: each case leaves in `count` how many pattern characters it
    // used, and the end of the body moves i by that.
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        int count = RepeatCount(pattern, i);
        switch (c) {
            case 'y':
                // Up to two letters show the year within its century, so 2005 gives "5" for `y`
                // and "05" for `yy`.
                if (count <= 2)
                    AppendPadded(out, year % 100, count);
                else
                    AppendPadded(out, year, count);
                break;
            case 'M':
                if (count <= 2)
                    AppendPadded(out, month, count);
                else
                    out += count == 3 ? std::string(kMonthNames[month - 1], 3) : kMonthNames[month - 1];
                break;
            case 'd': {
                const char* name = kDayNames[static_cast<int>(DayOfWeek())];
                if (count <= 2)
                    AppendPadded(out, day, count);
                else
                    out += count == 3 ? std::string(name, 3) : name;
                break;
            }
            case 'H':
                // A longer run is consumed whole but padded to two digits at most, so `HHH` prints
                // the same as `HH`.
                AppendPadded(out, hour, std::min(count, 2));
                break;
            case 'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, std::min(count, 2));
                break;
            case 'm':
                AppendPadded(out, Minute(), std::min(count, 2));
                break;
            case 's':
                AppendPadded(out, Second(), std::min(count, 2));
                break;
            case 'f':
            case 'F': {
                if (count > 7) BadPattern(pattern, "more than 7 fraction digits");
                std::int64_t fraction = ticks_ % TimeSpan::kTicksPerSecond;
                // Drops low digits without rounding: 1234567 ticks under `fff` are divided by ten
                // four times, giving 123.
                for (int k = count; k < 7; ++k)
                    fraction /= 10;
                std::string digits;
                // Leading zeros carry the value here: 500000 ticks, or 0.05 s, under `ff` reduce
                // to 5 and must print as "05".
                AppendPadded(digits, fraction, count);
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0')
                        digits.pop_back();
                    // With no digits left, a '.' just written would dangle, so it is taken back;
                    // other separators stay.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': {
                const char* designator = hour < 12 ? "AM" : "PM";
                out += count == 1 ? std::string(designator, 1) : designator;
                break;
            }
            case '\'':
            case '"': {
                std::size_t j = i + 1;
                for (; j < pattern.size() && pattern[j] != c; ++j) {
                    if (pattern[j] == '\\') {
                        // Steps over the backslash so that an escaped quote is copied instead of
                        // ending the literal.
                        if (++j == pattern.size()) BadPattern(pattern, "trailing backslash");
                    }
                    out += pattern[j];
                }
                if (j == pattern.size()) BadPattern(pattern, "unterminated quote");
                // Counts both quotes along with the text between them: for `'at'` at i = 0, j is 3
                // and 4 characters are used.
                count = static_cast<int>(j - i + 1);
                break;
            }
            case '\\':
                if (i + 1 == pattern.size()) BadPattern(pattern, "trailing backslash");
                out += pattern[i + 1];
                count = 2;
                break;
            case '%':
                if (i + 1 == pattern.size() || pattern[i + 1] == '%') BadPattern(pattern, "misplaced '%'");
                // Formats the next character as a pattern of its own, so `%d` is the day even when
                // another `d` follows. A quote or backslash after '%' throws in the inner call,
                // since it is incomplete alone.
                out += Format(pattern.substr(i + 1, 1));
                count = 2;
                break;
            default:
                out += c;
                count = 1;
                break;
        }
        i += static_cast<std::size_t>(count);
    }
    return out;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    // Passing false refuses a fraction, which is the only difference from FromStoredText.
    return ReadFixed(Trim(text), false);
}

std::string DateTime::ToStoredText() const {
    // Seven `f` write the full tick precision, so reading the text back loses nothing; ReadFixed
    // expects this exact layout, so the two must change together.
    return Format("yyyy-MM-dd HH:mm:ss.fffffff");
}

std::optional<DateTime> DateTime::FromStoredText(std::string_view text) {
    return ReadFixed(Trim(text), true);
}

std::optional<DateTime> DateTime::FromCultureText(std::string_view text) {
    Fields in(Trim(text));
    int first = 0, second = 0, year = 0, hour = 0, minute = 0, secs = 0;
    // The blank and the hour are required, so a date without a time is refused.
    if (!in.DigitsUpTo(2, &first) || !in.Char('/') || !in.DigitsUpTo(2, &second) || !in.Char('/') ||
        !in.Digits(4, &year) || !in.Char(' ') || !in.DigitsUpTo(2, &hour))
        return std::nullopt;
    // The time's separator tells the culture: dots are the Indonesian form, which writes the day first.
    const char separator = in.Next('.') ? '.' : ':';
    // The same separator must appear twice, so "10.00:00" is refused.
    if (!in.Char(separator) || !in.Digits(2, &minute) || !in.Char(separator) || !in.Digits(2, &secs))
        return std::nullopt;
    if (!in.AtEnd()) {
        if (!in.Char(' ')) return std::nullopt;
        const auto offset = in.Designator();
        if (!offset || hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the offset is added: 12 AM becomes 0, 12 PM 12 and
        // 1 PM 13.
        hour = hour % 12 + *offset;
    }
    if (!in.AtEnd()) return std::nullopt;
    const bool dayFirst = separator == '.';
    const int month = dayFirst ? second : first;
    const int day = dayFirst ? first : second;
    // The second try swaps the two numbers: "13/05/2024 10:00:00" fails as month 13, then reads as
    // 13 May. A date valid in the preferred order never reaches the swap, and a bad time fails
    // both tries.
    if (auto value = TryCreate(year, month, day, hour, minute, secs)) return value;
    return TryCreate(year, day, month, hour, minute, secs);
}

}  // namespace engine
