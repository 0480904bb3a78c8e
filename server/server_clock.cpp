/*
 * Answers the time either from the machine on each call or from a stored pair of values guarded by
 * a mutex.
 */
#include "server/server_clock.h"

#include <chrono>

#include "engine/platform/calendar.h"

namespace vexor::server {

engine::DateTime MachineServerClock::LocalNow() const {
    return engine::Calendar::MachineNow();
}

std::int64_t MachineServerClock::UnixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SettableServerClock::Set(engine::DateTime localNow, std::int64_t unixSeconds) {
    // One lock covers both values, but each getter locks on its own: a reader calling LocalNow and
    // then UnixSeconds can see a Set in between.
    std::lock_guard lock(mutex_);
    localNow_ = localNow;
    unixSeconds_ = unixSeconds;
}

engine::DateTime SettableServerClock::LocalNow() const {
    std::lock_guard lock(mutex_);
    return localNow_;
}

std::int64_t SettableServerClock::UnixSeconds() const {
    std::lock_guard lock(mutex_);
    return unixSeconds_;
}

}  // namespace vexor::server
