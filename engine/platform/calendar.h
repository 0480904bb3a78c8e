#pragma once

#include <optional>

#include "engine/core/clock.h"
#include "engine/platform/date_time.h"

namespace engine {

/// The game's local "now".
///
/// Unset, it reads the machine's local date and time (the system clock through the local time zone). After
/// `SetNow(t)` it answers t plus the real seconds that the given clock has run since the call, so a test or the
/// headless runner fixes the date once and the calendar then moves with the simulated frames. Nothing else feeds
/// it: no global state, no other time source.
class Calendar {
public:
    /// `clock` must outlive the calendar.
    explicit Calendar(const IClock& clock) : clock_(clock) {}

    /// Fixes now to `now` at this moment of the clock.
    void SetNow(DateTime now);
    /// Goes back to the machine's local time.
    void UseMachineTime() { anchor_.reset(); }
    bool IsSet() const { return anchor_.has_value(); }

    DateTime Now() const;
    /// Midnight of the current day.
    DateTime Today() const { return Now().Date(); }

    /// The machine's local date and time, to the tick the system clock offers; the zero date if the local time
    /// cannot be had.
    static DateTime MachineNow();

private:
    struct Anchor {
        DateTime date;
        double clockSeconds;
    };
    const IClock& clock_;
    std::optional<Anchor> anchor_;
};

}  // namespace engine
