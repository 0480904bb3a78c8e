#pragma once

#include <deque>

#include "engine/core/math.h"

namespace engine {

struct Time;

/// Where the device acceleration comes from: a phone's sensor, a desktop feed (keys, mouse, a game controller's
/// sensor) or a script. Read on the main thread with the frame's real time (seconds since start-up).
class IAccelerationSource {
public:
    virtual ~IAccelerationSource() = default;
    virtual Vec3 ReadAcceleration(double realTime) = 0;
};

/// The device acceleration in units of g, in the phone's own axes: x to the right of the screen, y to its top, z out
/// of the screen towards the viewer. A phone lying flat, screen up, reads (0, 0, -1); a shake adds to the length.
///
/// A service (`runtime.AddService<Accelerometer>(runtime.time())`) with one replaceable source that is not owned:
/// clear it (`ClearSource(itself)`) before it is destroyed. Without a source, and for a reading that is not finite
/// (a faulty feed), it answers the resting vector, so readers never see NaN or infinity.
class Accelerometer {
public:
    static constexpr Vec3 kResting{0.0f, 0.0f, -1.0f};

    explicit Accelerometer(const Time& time) : time_(time) {}

    Vec3 acceleration() const;

    IAccelerationSource* source() const { return source_; }
    void SetSource(IAccelerationSource* source) { source_ = source; }
    /// Clears the source only when it is still `source`, so an older source cannot unhook a newer one.
    void ClearSource(const IAccelerationSource* source) {
        if (source_ == source) source_ = nullptr;
    }

private:
    const Time& time_;
    IAccelerationSource* source_ = nullptr;
};

/// A source that plays a script of held vectors on the runtime's real time, for tests, journeys and demos.
///
/// `Then(v, seconds)` appends a segment: it starts when the previous one ends, or now when the script has run out,
/// and holds `v` for `seconds`. Outside every segment the source reads its rest vector (`SetRest`, resting flat at
/// first). `Shake` appends alternating peaks and rests, the movement a player makes in time with a beat.
class ScriptedAcceleration : public IAccelerationSource {
public:
    explicit ScriptedAcceleration(const Time& time) : time_(time) {}

    Vec3 ReadAcceleration(double realTime) override;

    /// Holds `v` whenever no segment plays.
    void SetRest(Vec3 v) { rest_ = v; }
    void Then(Vec3 v, double seconds);
    /// `count` peaks of `peak`, each held `peakSeconds` and followed by `restSeconds` at rest.
    void Shake(int count, Vec3 peak, double peakSeconds, double restSeconds);
    /// Drops every segment not yet over.
    void Clear() { segments_.clear(); }
    /// Real time at which the last segment ends (now, when none is left).
    double EndTime() const;

private:
    struct Segment {
        double start;
        double end;
        Vec3 value;
    };
    const Time& time_;
    std::deque<Segment> segments_;
    Vec3 rest_ = Accelerometer::kResting;
};

}  // namespace engine
