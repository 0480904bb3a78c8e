/*
 * Checks that Accelerometer reports its current source's reading, or a resting value, and that
 * ScriptedAcceleration plays timed segments as such a source. Sources are hooked by raw pointer
 * and are declared after the runtime, so they are destroyed before it; the tests unhook them with
 * ClearSource first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"

namespace engine::testing {
namespace {

class ConstantSource : public IAccelerationSource {
public:
    explicit ConstantSource(Vec3 v) : value(v) {}
    Vec3 ReadAcceleration(double) override { return value; }
    Vec3 value;
};

TEST(Accelerometer, RestsFlatWithoutASourceAndForNonFiniteReadings) {
    Runtime rt;
    auto& accel = rt.AddService<Accelerometer>(rt.time());
    EXPECT_EQ(accel.acceleration(), Accelerometer::kResting);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A different component is bad in each vector, and a single one is enough to replace the whole
    // reading with the resting value.
    for (Vec3 bad : {Vec3{nan, 0, 0}, Vec3{0, inf, 0}, Vec3{0, 0, -inf}}) {
        ConstantSource source(bad);
        accel.SetSource(&source);
        EXPECT_EQ(accel.acceleration(), Accelerometer::kResting);
        accel.ClearSource(&source);
    }
}

TEST(Accelerometer, AnOlderSourceCannotUnhookANewerOne) {
    Runtime rt;
    auto& accel = rt.AddService<Accelerometer>(rt.time());
    ConstantSource older({1, 0, 0}), newer({0, 1, 0});
    accel.SetSource(&older);
    accel.SetSource(&newer);
    // ClearSource names the source to remove, so a call for one that has already been replaced
    // changes nothing.
    accel.ClearSource(&older);
    EXPECT_EQ(accel.acceleration(), (Vec3{0, 1, 0}));
    accel.ClearSource(&newer);
    EXPECT_EQ(accel.source(), nullptr);
}

TEST(ScriptedAcceleration, PlaysSegmentsBackToBackOnRealTimeThenRests) {
    Runtime rt;
    auto& accel = rt.AddService<Accelerometer>(rt.time());
    ScriptedAcceleration script(rt.time());
    accel.SetSource(&script);
    rt.Step(1.0);  // the script starts from the real time it is written at
    // The segments cover real time 1.0 to 1.5 and 1.5 to 1.75.
    script.Then({2, 0, 0}, 0.5);
    script.Then({0, 3, 0}, 0.25);
    EXPECT_DOUBLE_EQ(script.EndTime(), 1.75);

    struct Case {
        double dt;
        Vec3 expected;
    };
    // Frames land inside the first segment, inside the second, then past the end.
    for (const Case& c : {Case{0.25, {2, 0, 0}}, Case{0.3, {0, 3, 0}}, Case{0.3, Accelerometer::kResting}}) {
        // The clock reads 1.25, 1.55 and then 1.85 after these steps.
        rt.Step(c.dt);
        EXPECT_EQ(accel.acceleration(), c.expected) << "at " << rt.time().realtimeSinceStartup;
    }

    // A segment written after the script ran out starts at once, not at the old end; the rest vector is settable.
    script.SetRest({0, -1, 0});
    // Runs from 1.85 to 1.95. Queued at the old end, 1.75, it would already be over and the next
    // check would fail.
    script.Then({0, 0, 4}, 0.1);
    EXPECT_EQ(accel.acceleration(), (Vec3{0, 0, 4}));
    rt.Step(0.2);
    EXPECT_EQ(accel.acceleration(), (Vec3{0, -1, 0}));
    accel.ClearSource(&script);
}

TEST(ScriptedAcceleration, ShakeCountsOnePeakPerBeatAndIgnoresEmptySegments) {
    Runtime rt;
    auto& accel = rt.AddService<Accelerometer>(rt.time());
    ScriptedAcceleration script(rt.time());
    accel.SetSource(&script);
    script.Then({9, 9, 9}, 0);  // no length: nothing is added
    script.Then({9, 9, 9}, -1);
    // Three beats of 0.05 + 0.45 s end at 1.5 s, which also shows that the two calls above added
    // no time.
    script.Shake(3, {0, 2.5f, 0}, 0.05, 0.45);
    EXPECT_DOUBLE_EQ(script.EndTime(), 1.5);

    int rising = 0;
    bool wasHigh = false;
    // 120 frames make 2 s, past the end of the shake, and a 0.05 s peak spans about three frames,
    // so none falls between two samples.
    for (int frame = 0; frame < 120; ++frame) {
        rt.Step(1.0 / 60);
        const bool high = accel.acceleration().SqrLength() >= 4.0f;
        // Counts only the change from low to high; a peak held over several frames would otherwise
        // count several times. The peak's squared length is 6.25, above the limit of 4.
        rising += high && !wasHigh;
        wasHigh = high;
    }
    EXPECT_EQ(rising, 3);
    accel.ClearSource(&script);
}

}  // namespace
}  // namespace engine::testing
