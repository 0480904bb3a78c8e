/*
 * Checks the tween service from start to finish: stepping, easing, loops, delays, clocks, owners,
 * cancelling and failing callbacks. Most tests start a tween through the fixture, which records
 * each value and counts completions, then step the runtime by fixed amounts and compare the
 * record. Stepping happens only inside the runtime's frames, so nothing is recorded when a tween
 * is created. Step sizes are mostly simple fractions of the duration, which lets expected values
 * be compared directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;

struct TweenFixture : ::testing::Test {
    // First member on purpose: the service and the owner object below are created from it.
    Runtime rt;
    Tweens& tweens = rt.AddService<Tweens>(rt);
    GameObject* owner = rt.CreateGameObject("Panel");
    std::vector<float> values;
    int completions = 0;

    /// A float tween 0 -> 1 over 1 s recording its steps and completions.
    TweenHandle Track(TweenOptions options = {}, float from = 0, float to = 1, float duration = 1) {
        // Replaces any completion callback the caller put in the options; tests that need their
        // own call the service directly.
        options.onComplete = [this] { ++completions; };
        return tweens.Tween(
            from, to, duration, [this](float v) { values.push_back(v); }, std::move(options));
    }
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            rt.Step(dt);
    }
};

TEST_F(TweenFixture, StepsEachFrameAndLandsExactlyOnTheTarget) {
    const TweenHandle h = Track({}, 0.1f, 0.7f);
    EXPECT_TRUE(tweens.IsActive(h));
    Frames(4, 0.3);  // the last frame overshoots the duration
    // Progress after each frame is 0.3, 0.6, 0.9 and then capped at 1: 0.1 + 0.6 * 0.3 = 0.28, and
    // so on.
    EXPECT_THAT(values, Pointwise(FloatNear(1e-6f), std::vector<float>{0.28f, 0.46f, 0.64f, 0.7f}));
    // Exact, unlike the line above: the last step must deliver the target itself, not a rounded
    // interpolation.
    EXPECT_EQ(values.back(), 0.7f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsActive(h));
    Frames(2, 0.3);
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, MovesVectorsAndColoursChannelByChannel) {
    // The info panel grows from 900 x 0 to 900 x 380 with an ease-in sine.
    auto* rect = owner->AddComponent<UIRect>();
    rect->SetSizeDelta({900, 0});
    tweens.Tween(rect->sizeDelta(), Vec2{900, 380}, 0.2f, [rect](Vec2 v) { rect->SetSizeDelta(v); },
                 {.ease = Ease::InSine, .owner = owner});
    rt.Step(0.1);
    EXPECT_EQ(rect->sizeDelta().x, 900);
    // Halfway in time InSine gives about 0.293, so the height is near 111 rather than 190.
    EXPECT_NEAR(rect->sizeDelta().y, 380 * ApplyEase(Ease::InSine, 0.5f), 1e-3);
    rt.Step(0.1);
    EXPECT_EQ(rect->sizeDelta(), (Vec2{900, 380}));

    Color seen;
    Vec3 moved;
    // The callbacks write to these locals by reference, so the locals must outlive the steps
    // below.
    tweens.Tween(Color{1, 0, 0, 0}, Color{0, 0, 1, 1}, 1, [&](Color c) { seen = c; });
    tweens.Tween(Vec3{0, 0, 0}, Vec3{2, 4, -6}, 1, [&](Vec3 v) { moved = v; }, {.ease = Ease::OutQuad});
    rt.Step(0.25);
    // A quarter of the way, red falls to 0.75 while blue and alpha rise to 0.25. The vector uses
    // OutQuad, where 0.25 becomes 0.4375.
    EXPECT_EQ(seen, (Color{0.75f, 0, 0.25f, 0.25f}));
    EXPECT_EQ(moved, (Vec3{2, 4, -6}) * 0.4375f);
}

struct LoopCase {
    const char* name;
    TweenLoop loop;
    int loops;
    // A step that falls on the border between two Restart plays shows the start of the next one,
    // 0; the last play shows its end, 1. PingPong shows the turning point itself.
    std::vector<float> expected;  // steps at half-play intervals, plays from 0 to 1
    int completions;
};

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, EndWhereThePlaysSay) {
    // Plays last 0.5 s and frames 0.25 s, so two steps make one play and eight steps cover four.
    Track({.loop = GetParam().loop, .loops = GetParam().loops}, 0, 1, 0.5f);
    Frames(8, 0.25);
    EXPECT_THAT(values, ElementsAreArray(GetParam().expected));
    EXPECT_EQ(completions, GetParam().completions);
}

// TweenLoop::None ignores the count of 5 and plays once. An even number of PingPong plays ends
// back at 0, an odd one at 1. A count of -1 never completes, so those rows expect no completions.
INSTANTIATE_TEST_SUITE_P(
    Plays, TweenLoops,
    ::testing::Values(LoopCase{"Once", TweenLoop::None, 5, {0.5f, 1}, 1},
                      LoopCase{"RestartThrice", TweenLoop::Restart, 3, {0.5f, 0, 0.5f, 0, 0.5f, 1}, 1},
                      LoopCase{"PingPongOnce", TweenLoop::PingPong, 1, {0.5f, 1}, 1},
                      LoopCase{"PingPongThereAndBack", TweenLoop::PingPong, 2, {0.5f, 1, 0.5f, 0}, 1},
                      LoopCase{"PingPongThreeWays", TweenLoop::PingPong, 3, {0.5f, 1, 0.5f, 0, 0.5f, 1}, 1},
                      LoopCase{"PingPongForever", TweenLoop::PingPong, -1, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0}, 0},
                      LoopCase{"RestartForever", TweenLoop::Restart, -1, {0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, PingPongWayBackReversesTheEase) {
    // An item bobbing down and back for ever: the way back mirrors the way there.
    // Real time, so that long frames are not capped.
    Track({.ease = Ease::InQuad, .loop = TweenLoop::PingPong, .loops = -1, .clock = TweenClock::Real});
    Frames(1, 0.25);
    // On the way back the position is 2 - 1.75 = 0.25, and InQuad of that is 0.0625. Easing the
    // return as a fresh play would give 1 - 0.75 * 0.75 = 0.4375 instead.
    Frames(1, 1.5);  // 1.75 s: a quarter before the end of the way back
    // One long frame gives one step, however many plays it crosses: 5.75 less two round trips of 2
    // s is 1.75 again.
    Frames(1, 4.0);  // 5.75 s: the same point two round trips later, in one long frame
    ASSERT_EQ(values.size(), 3u);
    EXPECT_FLOAT_EQ(values[0], 0.0625f);
    EXPECT_FLOAT_EQ(values[1], 0.0625f);
    EXPECT_FLOAT_EQ(values[2], 0.0625f);
}

TEST_F(TweenFixture, CustomCurveShapesTheProgress) {
    Track({.curve = EaseCurve{{0, 0}, {0.5f, 0.9f}, {1, 1}}});
    Frames(1, 0.25);
    // 0.25 is halfway to the key at 0.5, so the value is half of 0.9.
    EXPECT_FLOAT_EQ(values.back(), 0.45f);
}

TEST_F(TweenFixture, DelayHoldsTheFirstStep) {
    Track({.delay = 0.3f});
    Frames(1, 0.25);
    EXPECT_TRUE(values.empty());
    // 0.5 s have passed and the delay took 0.3 s of them, which leaves 0.2 s of a 1 s tween.
    Frames(1, 0.25);
    EXPECT_THAT(values, ElementsAre(FloatNear(0.2f, 1e-6f)));  // the frame's time past the delay counts
}

struct ClockCase {
    const char* name;
    TweenClock clock;
    float timeScale;
    std::vector<float> expected;
};

class TweenClocks : public TweenFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(TweenClocks, FollowTheirOwnTime) {
    rt.time().timeScale = GetParam().timeScale;
    Track({.clock = GetParam().clock});
    // At scale 0 a game-clock tween is still stepped each frame, but with no time added, so it
    // reports 0 twice. At scale 0.5 a 0.25 s frame adds 0.125 s.
    Frames(2, 0.25);
    EXPECT_THAT(values, ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Scales, TweenClocks,
                         ::testing::Values(ClockCase{"GamePaused", TweenClock::Game, 0, {0, 0}},
                                           ClockCase{"RealWhilePaused", TweenClock::Real, 0, {0.25f, 0.5f}},
                                           ClockCase{"GameHalfSpeed", TweenClock::Game, 0.5f, {0.125f, 0.25f}},
                                           ClockCase{"RealAtHalfSpeed", TweenClock::Real, 0.5f, {0.25f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, OwnerDestroyedMidTweenStopsIt) {
    const TweenHandle h = Track({.owner = owner});
    Frames(1, 0.25);
    rt.Destroy(owner);
    Frames(1, 0.25);  // the object lives to the end of this frame
    Frames(2, 0.25);
    // Destroying the owner does not stop the tween at once: the frame that follows still steps it
    // to 0.5. After that it ends without a completion.
    EXPECT_THAT(values, ElementsAre(0.25f, 0.5f));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweenFixture, InactiveOwnerEndsTheTweenForGood) {
    GameObject* child = rt.CreateGameObject("Bob", owner);
    const TweenHandle h = Track({.owner = child});
    Frames(1, 0.25);
    // The parent is switched off, not the tween's owner itself; being inactive through a parent
    // counts too.
    owner->SetActive(false);
    Frames(1, 0.25);
    owner->SetActive(true);
    // Enough time to finish if the tween had merely been paused, so one recorded value shows it
    // was ended.
    Frames(4, 0.25);
    EXPECT_THAT(values, ElementsAre(0.25f));
    EXPECT_FALSE(tweens.IsActive(h));

    child->SetActive(false);
    // A refused tween returns an empty handle, which tests as false, and the log names the owner
    // by its path.
    EXPECT_FALSE(Track({.owner = child}));
    EXPECT_TRUE(rt.log().Contains("tween refused: its owner \"Panel/Bob\" is not active", LogLevel::Warning));
}

TEST_F(TweenFixture, CancelsByHandleAndByOwner) {
    GameObject* other = rt.CreateGameObject("Other");
    const TweenHandle a = Track({.owner = owner});
    const TweenHandle b = Track({.owner = owner});
    const TweenHandle c = Track({.owner = other});
    // Returns how many tweens were cancelled; the one owned by the other object is left alone.
    EXPECT_EQ(tweens.Cancel(*owner), 2);
    EXPECT_FALSE(tweens.IsActive(a));
    EXPECT_FALSE(tweens.IsActive(b));
    EXPECT_TRUE(tweens.Cancel(c));
    // Cancelling a handle that is already dead does nothing and reports false.
    EXPECT_FALSE(tweens.Cancel(c));
    Frames(2, 0.25);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(completions, 0);

    const TweenHandle d = Track();  // takes a freed slot: the old handles stay dead
    EXPECT_TRUE(tweens.IsActive(d));
    EXPECT_FALSE(tweens.IsActive(a));
    EXPECT_FALSE(tweens.IsActive(b));
    EXPECT_FALSE(tweens.IsActive(c));
    EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
}

TEST_F(TweenFixture, CompletionMayChainTheNextTween) {
    // Close the panel, then, once shut, fade the curtain.
    std::vector<std::string> journal;
    TweenHandle second;
    // Makes a step callback that writes its label and value to the journal. The label is kept as a
    // bare pointer, which is fine for the string literals passed here.
    auto record = [&](const char* what) {
        return [&journal, what](float v) { journal.push_back(what + std::to_string(v)); };
    };
    auto fade = [&] {
        journal.push_back("closed");
        // Starts a tween from inside a completion callback, while the service is still stepping,
        // so the service must cope with its list growing at that point.
        second = tweens.Tween(0.0f, 1.0f, 0.5f, record("fade "), {.onComplete = [&] { journal.push_back("faded"); }});
    };
    tweens.Tween(1.0f, 0.0f, 0.5f, record("close "), {.onComplete = fade});
    // Two frames of 0.25 s finish the 0.5 s close. std::to_string prints six decimals, which is
    // why the journal can be compared as exact text.
    Frames(2, 0.25);
    EXPECT_THAT(journal, ElementsAre("close 0.500000", "close 0.000000", "closed"));  // the fade waits a frame
    Frames(2, 0.25);
    EXPECT_THAT(journal,
                ElementsAre("close 0.500000", "close 0.000000", "closed", "fade 0.500000", "fade 1.000000", "faded"));
    EXPECT_FALSE(tweens.IsActive(second));
}

TEST_F(TweenFixture, StepMayCancelItselfAndOthers) {
    // Declared before either tween exists, because the callback captures both by reference and
    // reads them when it runs.
    TweenHandle self, victim;
    // At 0.1 s this tween would finish in its first 0.25 s frame. Cancelling itself from that step
    // must still suppress the completion.
    self = tweens.Tween(0.0f, 1.0f, 0.1f,
                        [&](float) {
                            tweens.Cancel(victim);  // stepped after this one: cancelled before its turn
                            tweens.Cancel(self);
                        },
                        {.onComplete = [&] { ++completions; }});
    victim = Track();
    Frames(3, 0.25);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tweens.IsActive(self));
    EXPECT_FALSE(tweens.IsActive(victim));
    // Both slots must be released, not just marked as dead.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, AThrowingCallbackEndsOnlyItsTween) {
    // Throws at its first step. The service catches it, logs the message and drops this tween
    // without completing it.
    const TweenHandle bad = tweens.Tween(0.0f, 1.0f, 1, [](float) { throw std::runtime_error("no panel"); },
                                         {.onComplete = [&] { ++completions; }});
    Track();
    // Four quarters of a second let the healthy tween run its full length after the other has
    // failed.
    Frames(4, 0.25);
    EXPECT_FALSE(tweens.IsActive(bad));
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(completions, 1);  // the healthy tween's only
    EXPECT_TRUE(rt.log().Contains("tween callback failed: no panel", LogLevel::Error));
}

TEST_F(TweenFixture, ZeroDurationFinishesAtTheFirstStep) {
    // A zero duration wins over the endless loop: the first step gives the target 5 and completes
    // once, with no division by the duration and no further plays.
    Track({.loop = TweenLoop::PingPong, .loops = -1}, 0, 5, 0);
    Frames(2, 0.25);
    EXPECT_THAT(values, ElementsAre(5.0f));
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace engine::test
