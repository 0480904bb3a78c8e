#pragma once

#include <chrono>

namespace engine {

/// A monotonic source of real seconds. The frame loop and the calendar read it; tests and the headless
/// runner replace it so that a session can step simulated frames as fast as the CPU allows.
class IClock {
public:
    virtual ~IClock() = default;
    /// Real seconds since an arbitrary, fixed origin; never decreases.
    virtual double Seconds() const = 0;
};

/// The machine's steady clock.
class SteadyClock final : public IClock {
public:
    double Seconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
    }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

/// A clock that moves only when told to.
class ManualClock final : public IClock {
public:
    double Seconds() const override { return now_; }
    /// Moves forward by `seconds`; negative values are ignored so the clock never runs back.
    void Advance(double seconds) {
        if (seconds > 0) now_ += seconds;
    }

private:
    double now_ = 0;
};

}  // namespace engine
