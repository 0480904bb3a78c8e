/*
 * Checks that a Calendar given a date moves along with its ManualClock, and that one without a
 * date follows the machine's local time. The first test advances the clock by hand and so can
 * compare exactly; the second can only bound the answer between two readings of the system time.
 */
#include "engine/platform/calendar.h"

#include <gtest/gtest.h>

#include <ctime>

namespace engine {
namespace {

TEST(CalendarTest, SetDateMovesWithTheClock) {
    ManualClock clock;
    clock.Advance(100);  // the calendar counts from the moment it is set, not from the clock's origin
    Calendar calendar(clock);
    calendar.SetNow(DateTime(2024, 12, 31, 23, 59, 30));
    ASSERT_TRUE(calendar.IsSet());

    struct Step {
        double advance;
        DateTime now;
        DateTime today;
    };
    // The advances add up, because clock and calendar live across the whole loop: second 30 plus
    // 29.5 gives 59.5, and 0.5 more turns the year. A sixtieth of a second is 166666.67 ticks of
    // 100 ns, expected here rounded to 166667.
    const Step steps[] = {
        {0, DateTime(2024, 12, 31, 23, 59, 30), DateTime(2024, 12, 31)},
        {29.5, DateTime(2024, 12, 31, 23, 59, 59, 500), DateTime(2024, 12, 31)},
        {0.5, DateTime(2025, 1, 1), DateTime(2025, 1, 1)},
        {1.0 / 60, DateTime(2025, 1, 1).AddTicks(166667), DateTime(2025, 1, 1)},
        {86400, DateTime(2025, 1, 2).AddTicks(166667), DateTime(2025, 1, 2)},
    };
    for (const auto& step : steps) {
        clock.Advance(step.advance);
        EXPECT_EQ(calendar.Now(), step.now) << calendar.Now().ToStoredText();
        EXPECT_EQ(calendar.Today(), step.today);
    }

    // Setting again starts over from the new date.
    calendar.SetNow(DateTime(2024, 2, 28, 22, 0, 0));
    clock.Advance(7200);
    EXPECT_EQ(calendar.Now(), DateTime(2024, 2, 29));
}

TEST(CalendarTest, UnsetItReadsTheMachineLocalTime) {
    ManualClock clock;
    Calendar calendar(clock);
    calendar.SetNow(DateTime(2001, 1, 1));
    calendar.UseMachineTime();
    ASSERT_FALSE(calendar.IsSet());

    const std::time_t before = std::time(nullptr);
    const DateTime now = calendar.Now();
    const std::time_t after = std::time(nullptr);
    std::tm local{};
    ASSERT_TRUE(localtime_r(&before, &local));
    // A leap second can make tm_sec 60, which DateTime refuses, hence the cap at 59.
    const DateTime expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec > 59 ? 59 : local.tm_sec);
    EXPECT_GE(now, expected);
    // The system readings are whole seconds while Now() may carry a fraction, so almost one extra
    // second is allowed.
    EXPECT_LT((now - expected).TotalSeconds(), static_cast<double>(after - before) + 1.0);
    EXPECT_EQ(calendar.Today(), calendar.Now().Date());
}

}  // namespace
}  // namespace engine
