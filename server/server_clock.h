#pragma once

#include <cstdint>
#include <mutex>

#include "engine/platform/date_time.h"

namespace vexor::server {

/// Where the server's "now" comes from: the local date and time (the night closing, the calendar month of a score)
/// and Unix seconds (the expiry of ID tokens). Read from many worker threads at once.
class ServerClock {
public:
    virtual ~ServerClock() = default;
    virtual engine::DateTime LocalNow() const = 0;
    virtual std::int64_t UnixSeconds() const = 0;
};

/// The machine's clocks: local time through the time zone, Unix time from the system clock.
class MachineServerClock final : public ServerClock {
public:
    engine::DateTime LocalNow() const override;
    std::int64_t UnixSeconds() const override;
};

/// A clock that stands still until it is set; setting it while workers read it is safe.
class SettableServerClock final : public ServerClock {
public:
    SettableServerClock(engine::DateTime localNow, std::int64_t unixSeconds)
        : localNow_(localNow), unixSeconds_(unixSeconds) {}

    void Set(engine::DateTime localNow, std::int64_t unixSeconds);

    engine::DateTime LocalNow() const override;
    std::int64_t UnixSeconds() const override;

private:
    mutable std::mutex mutex_;
    engine::DateTime localNow_;
    std::int64_t unixSeconds_;
};

}  // namespace vexor::server
