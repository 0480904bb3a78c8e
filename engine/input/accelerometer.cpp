/*
 * Supplies acceleration readings from a replaceable source, and a scripted source that queues
 * timed segments and discards them as reads pass their ends.
 */
#include "engine/input/accelerometer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

namespace {
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Vec3 Accelerometer::acceleration() const {
    if (!source_) return kResting;
    const Vec3 v = source_->ReadAcceleration(time_.realtimeSinceStartup);
    return Finite(v) ? v : kResting;
}

Vec3 ScriptedAcceleration::ReadAcceleration(double realTime) {
    // Ends are exclusive, and popping is permanent, so an earlier time cannot replay a segment.
    while (!segments_.empty() && segments_.front().end <= realTime)
        segments_.pop_front();
    if (!segments_.empty() && segments_.front().start <= realTime) return segments_.front().value;
    return rest_;
}

double ScriptedAcceleration::EndTime() const {
    const double now = time_.realtimeSinceStartup;
    // Expired segments linger until a read, so the last end may lie in the past.
    return segments_.empty() ? now : std::max(now, segments_.back().end);
}

void ScriptedAcceleration::Then(Vec3 v, double seconds) {
    // The negated test also rejects NaN.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    const double start = EndTime();
    segments_.push_back({start, start + seconds, v});
}

void ScriptedAcceleration::Shake(int count, Vec3 peak, double peakSeconds, double restSeconds) {
    for (int i = 0; i < count; ++i) {
        Then(peak, peakSeconds);
        // Copies the current rest vector; a later SetRest leaves queued rests unchanged.
        Then(rest_, restSeconds);
    }
}

}  // namespace engine
