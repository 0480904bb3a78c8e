// Counts heap allocations made through operator new, to check that running tweens are stepped without any.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/runtime.h"
#include "engine/ui/tween.h"
#include "tests/support/allocation_counter.h"

namespace engine::test {
namespace {

using support::AllocationsDuring;

// Measures the frame loop with no tweens, then again with 200 mixed ones, and expects the same
// number of allocations. Creating the tweens may allocate, so that happens outside both
// measurements.
TEST(TweenAllocation, SteppingRunningTweensAllocatesNothing) {
    Runtime rt;
    Tweens& tweens = rt.AddService<Tweens>(rt);
    GameObject* owner = rt.CreateGameObject("Owner");
    auto frames = [&] {
        for (int i = 0; i < 10; ++i)
            rt.Step(1.0 / 60);
    };
    // One step before the baseline keeps any first-frame set-up out of the count.
    rt.Step(1.0 / 60);
    const std::size_t baseline = AllocationsDuring(frames);  // whatever the frame loop itself needs

    float sink = 0;
    int completed = 0;
    // The different remainders mix eases, loop kinds, delays, clocks, owners and value types, so
    // many stepping paths are covered together.
    for (int i = 0; i < 200; ++i) {
        TweenOptions options{.ease = static_cast<Ease>(i % 8),
                             .loop = static_cast<TweenLoop>(i % 3),
                             .loops = i % 5 == 0 ? -1 : 4,
                             .delay = i % 7 == 0 ? 0.05f : 0.0f,
                             .clock = i % 2 ? TweenClock::Game : TweenClock::Real,
                             .owner = i % 2 ? owner : nullptr,
                             .onComplete = [&completed] { ++completed; }};
        if (i % 11 == 0) options.curve = EaseCurve{{0, 0}, {0.3f, 0.8f}, {1, 1}};
        // Four plays of 0.02 s last 0.08 s, well inside the ten measured frames of about 0.17 s,
        // while 5 s tweens outlast them.
        const float duration = i % 4 == 0 ? 0.02f : 5.0f;  // some end inside the measured frames
        if (i % 3 == 0)
            tweens.Tween(
                0.0f, 1.0f, duration, [&sink](float v) { sink += v; }, std::move(options));
        else if (i % 3 == 1)
            tweens.Tween(
                Vec3{}, Vec3{1, 2, 3}, duration, [&sink](Vec3 v) { sink += v.x; }, std::move(options));
        else
            tweens.Tween(
                Color::Black(), Color::White(), duration, [&sink](Color c) { sink += c.g; }, std::move(options));
    }
    // Likewise lets the new tweens take their first step before counting starts.
    rt.Step(1.0 / 60);
    const int completedBefore = completed;
    EXPECT_EQ(AllocationsDuring(frames), baseline);
    EXPECT_GT(completed, completedBefore);  // releasing finished tweens was measured too
    // Some tweens must still be running, otherwise the measured frames might have had nothing to
    // step.
    EXPECT_GT(tweens.ActiveCount(), 0u);
    EXPECT_NE(sink, 0);
}

}  // namespace
}  // namespace engine::test
