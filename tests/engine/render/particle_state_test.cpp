/*
 * Steps particle systems and a trail through game time and checks when they start, stop and run
 * dry. A particle system has two states to follow: emitting, which ends with the duration or with
 * Stop, and playing, which lasts until the remaining particles have died. The trail keeps timed
 * points behind a moving object and drops them by age.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace engine {
namespace {

TEST(ParticleSystem, PlaysOnGameTimeAndAOneShotEndsAfterItsLastParticles) {
    Runtime rt;
    auto* fx = rt.CreateGameObject("Burst")->AddComponent<ParticleSystem>();
    fx->emission.loop = false;
    fx->emission.duration = 1;
    fx->emission.startLifetime = 0.5f;
    EXPECT_TRUE(fx->isPlaying());  // plays on waking
    // Five steps of 0.2 s use up the 1 s duration, but particles born near its end still have up
    // to 0.5 s to live.
    for (int i = 0; i < 5; ++i)
        rt.Step(0.2);
    EXPECT_FALSE(fx->isEmitting());
    EXPECT_TRUE(fx->isPlaying());
    rt.time().timeScale = 0;
    for (int i = 0; i < 10; ++i)
        rt.Step(0.2);
    EXPECT_TRUE(fx->isPlaying());  // paused time holds it
    rt.time().timeScale = 1;
    // 0.6 s of running time outlasts the 0.5 s lifetime.
    for (int i = 0; i < 3; ++i)
        rt.Step(0.2);
    EXPECT_FALSE(fx->isPlaying());
    const int plays = fx->playCount();
    fx->Play();
    EXPECT_TRUE(fx->isEmitting());
    EXPECT_EQ(fx->playCount(), plays + 1);
    // With true the remaining particles go at once, so playing ends without a step.
    fx->Stop(true);
    EXPECT_FALSE(fx->isPlaying());
}

TEST(ParticleSystem, StopLetsTheLastParticlesLiveOut) {
    Runtime rt;
    auto* fx = rt.CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    fx->emission.startLifetime = 1;
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(0.25);
    };
    steps(2);
    fx->Stop();
    EXPECT_FALSE(fx->isEmitting());
    // 0.75 s after Stop the youngest particles, which live 1 s, are still there; two more steps
    // make 1.25 s.
    steps(3);
    EXPECT_TRUE(fx->isPlaying());
    steps(2);
    EXPECT_FALSE(fx->isPlaying());
}

TEST(TrailRenderer, RecordsTheMovingObjectAndForgetsOldPoints) {
    Runtime rt;
    GameObject* kart = rt.CreateGameObject("Kart");
    auto* trail = kart->AddComponent<TrailRenderer>();
    trail->time = 0.3f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        kart->transform().SetPosition({static_cast<float>(i), 0, 0});
        rt.Step(0.1);
    }
    // Points live 0.3 s: the last few positions, oldest first.
    ASSERT_GE(trail->points().size(), 3u);
    // The range of 3 to 4 leaves room for a point whose age is right at the 0.3 s limit.
    EXPECT_LE(trail->points().size(), 4u);
    EXPECT_EQ(trail->points().back().position, (Vec3{9, 0, 0}));
    EXPECT_LT(trail->points().front().position.x, trail->points().back().position.x);
    kart->transform().SetPosition({9.1f, 0, 0});  // closer than the spacing: the head follows, no new point
    rt.Step(0.01);
    ASSERT_GE(trail->points().size(), 2u);
    EXPECT_EQ(trail->points().back().position, (Vec3{9.1f, 0, 0}));
    // The point before the head is still x = 8, which shows that the head was moved from 9 to 9.1
    // and not added to.
    EXPECT_EQ(trail->points()[trail->points().size() - 2].position, (Vec3{8, 0, 0}));
    trail->emitting = false;
    // 0.5 s without new points outlasts the 0.3 s life of the old ones.
    for (int i = 0; i < 5; ++i)
        rt.Step(0.1);
    EXPECT_TRUE(trail->points().empty());
}

}  // namespace
}  // namespace engine
