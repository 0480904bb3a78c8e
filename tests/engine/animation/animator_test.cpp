#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

/// Notes every named event it hears as "<function>@<frame>", frames counted from `firstFrame` (with the int
/// argument when there is one).
class EventLog : public Component, public INamedEventReceiver {
public:
    std::vector<std::string> heard;
    std::int64_t firstFrame = 1;
    bool OnNamedEvent(const NamedEvent& event) override {
        std::string note =
            std::string(event.function) + "@" + std::to_string(runtime().time().frameCount - firstFrame + 1);
        if (event.argument == EventArgument::Int) note += "(" + std::to_string(event.intParameter) + ")";
        heard.push_back(note);
        return true;
    }
    int Count(std::string_view function) const {
        int n = 0;
        for (const auto& h : heard)
            n += h.rfind(std::string(function) + "@", 0) == 0;
        return n;
    }
};

/// States of a fighter: a looping walk, a one-shot attack with events at its start, middle and end, and the
/// transitions between them on each kind of parameter.
constexpr const char* kFighter = R"({
  "parameters": [
    {"name": "DoAttack", "type": "trigger"},
    {"name": "CharaMovement", "type": "float"},
    {"name": "CharaAttackState", "type": "int"},
    {"name": "Dead", "type": "bool"}
  ],
  "clips": [
    {"name": "idle", "length": 1.0, "loop": true},
    {"name": "walk", "length": 0.5, "loop": true, "events": [{"time": 0.25, "function": "OnCharacterStep"}]},
    {"name": "attack", "length": 1.0, "events": [
      {"time": 0.0, "function": "AttackStart"},
      {"time": 0.5, "function": "CharacterATKTriggerRight", "int": 1},
      {"time": 1.0, "function": "CharacterComboReset"}]},
    {"name": "combo", "length": 1.0},
    {"name": "dead", "length": 2.0}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "idle"},
    {"name": "Walk", "clip": "walk"},
    {"name": "Attack", "clip": "attack"},
    {"name": "Combo", "clip": "combo"},
    {"name": "Dead", "clip": "dead"}
  ],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead", "mode": "if"}]},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "DoAttack", "mode": "if"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "CharaMovement", "mode": "greater", "threshold": 0.1}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "CharaMovement", "mode": "less", "threshold": 0.1}],
     "duration": 0.25},
    {"from": "Attack", "to": "Combo", "conditions": [{"parameter": "CharaAttackState", "mode": "equals", "threshold": 2}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0}
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        std::string error;
        controller = LoadAnimatorController(kFighter, &error);
        EXPECT_TRUE(controller) << error;
        object = rt.CreateGameObject("Robot");
        animator = object->AddComponent<Animator>(controller);
        log = object->AddComponent<EventLog>();
    }
    /// Frames of 1/8 s: exact in binary, so event frames are exact too.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            rt.Step(0.125);
    }

    Runtime rt;
    std::shared_ptr<const AnimatorController> controller;
    GameObject* object = nullptr;
    Animator* animator = nullptr;
    EventLog* log = nullptr;
};

TEST_F(AnimatorTest, ClipEventsFireOnceAtTheirTimeOnScaledTime) {
    struct Case {
        float timeScale;
        std::vector<std::string> heard;  ///< After 12 frames of 1/8 s.
    };
    // The attack starts in frame 1; its clip reaches 0.5 s and 1.0 s after 4 and 8 frames at scale 1, 2 and 4
    // frames at scale 2 (where the exit to Idle follows at once). Nothing moves at scale 0.
    const Case cases[] = {
        {1.0f, {"AttackStart@1", "CharacterATKTriggerRight@4(1)", "CharacterComboReset@8"}},
        {2.0f, {"AttackStart@1", "CharacterATKTriggerRight@2(1)", "CharacterComboReset@4"}},
        {0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        log->heard.clear();
        log->firstFrame = rt.time().frameCount + 1;
        animator->Rebind();
        rt.time().timeScale = c.timeScale;
        animator->SetTrigger("DoAttack");
        Frames(12);
        EXPECT_EQ(log->heard, c.heard);
        EXPECT_EQ(animator->GetCurrentStateInfo().name, "Idle");  // Back by the exit time, or never left.
    }
    // Paused, the trigger waits; the attack runs once time flows again.
    rt.time().timeScale = 1;
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Attack"));
}

TEST_F(AnimatorTest, ALargeStepFiresEveryEventItPassesOncePerLoopInOrder) {
    animator->SetFloat("CharaMovement", 1);
    animator->Advance(0.01f);  // Into Walk.
    ASSERT_TRUE(animator->GetCurrentStateInfo().IsName("Walk"));
    log->heard.clear();
    // 2 s of a 0.5 s looping walk: its step event four times, the same in one step as in many.
    animator->Advance(2.0f);
    EXPECT_EQ(log->Count("OnCharacterStep"), 4);
    for (int i = 0; i < 16; ++i)
        animator->Advance(0.125f);
    EXPECT_EQ(log->Count("OnCharacterStep"), 8);
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 8.02f, 1e-4);

    // One step through a whole attack and past its exit: every event once, in order, then Idle with the rest.
    animator->SetFloat("CharaMovement", 0);
    animator->Play("Idle");
    log->heard.clear();
    animator->SetTrigger("DoAttack");
    animator->Advance(1.25f);
    ASSERT_EQ(log->heard.size(), 3u);
    EXPECT_EQ(log->heard[0].substr(0, 11), "AttackStart");
    EXPECT_EQ(log->heard[1].substr(0, 24), "CharacterATKTriggerRight");
    EXPECT_EQ(log->heard[2].substr(0, 19), "CharacterComboReset");
    const AnimatorStateInfo idle = animator->GetCurrentStateInfo();
    EXPECT_TRUE(idle.IsName("Idle"));
    EXPECT_NEAR(idle.normalizedTime, 0.25f, 1e-5);
}

TEST_F(AnimatorTest, TransitionsFollowTheirConditionsAndExitTimes) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> act;
        const char* state;  ///< After one 1/8 s advance from Idle (or from Attack where `fromAttack`).
        bool fromAttack = false;
    };
    const Case cases[] = {
        {"trigger", [](Animator& a) { a.SetTrigger("DoAttack"); }, "Attack"},
        {"trigger reset before it is used",
         [](Animator& a) {
             a.SetTrigger("DoAttack");
             a.ResetTrigger("DoAttack");
         },
         "Idle"},
        {"float above its threshold", [](Animator& a) { a.SetFloat("CharaMovement", 0.5f); }, "Walk"},
        {"float at its threshold is not above it", [](Animator& a) { a.SetFloat("CharaMovement", 0.1f); }, "Idle"},
        {"int equal to its threshold", [](Animator& a) { a.SetInteger("CharaAttackState", 2); }, "Combo", true},
        {"int of another value", [](Animator& a) { a.SetInteger("CharaAttackState", 3); }, "Attack", true},
        {"bool from any state", [](Animator& a) { a.SetBool("Dead", true); }, "Dead", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        animator->Rebind();
        if (c.fromAttack) animator->Play("Attack");
        c.act(*animator);
        animator->Advance(0.125f);
        EXPECT_EQ(animator->GetCurrentStateInfo().name, c.state);
    }

    // A trigger is consumed by the transition that takes it; one no transition can take yet waits.
    animator->Rebind();
    animator->SetTrigger("DoAttack");
    animator->Advance(0.125f);
    EXPECT_FALSE(animator->GetTrigger("DoAttack"));
    animator->Play("Walk");
    animator->SetFloat("CharaMovement", 1);
    animator->SetTrigger("DoAttack");
    animator->Advance(0.125f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Walk"));
    EXPECT_TRUE(animator->GetTrigger("DoAttack"));

    // Walk leaves for Idle with a 0.25 s cross-fade: both play meanwhile, then Idle takes over and the waiting
    // trigger starts the attack.
    animator->SetFloat("CharaMovement", 0);
    animator->Advance(0.125f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Walk"));
    EXPECT_TRUE(animator->GetNextStateInfo().IsName("Idle"));
    animator->Advance(0.125f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    animator->Advance(0.125f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Attack"));

    // The attack (0.125 s in) leaves by its exit time, carrying the rest of the step into Idle.
    animator->Advance(0.75f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Attack"));
    animator->Advance(0.5f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.375f, 1e-5);
}

TEST_F(AnimatorTest, PlayStartsAStateFromItsStartOrAGivenTime) {
    animator->SetTrigger("DoAttack");
    Frames(5);  // Into the attack's second half.
    ASSERT_EQ(log->Count("CharacterATKTriggerRight"), 1);

    // Playing it again starts it over, and its events come again, the one at its start included.
    ASSERT_TRUE(animator->Play("Attack"));
    EXPECT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.0f);
    Frames(4);
    EXPECT_EQ(log->Count("AttackStart"), 2);
    EXPECT_EQ(log->Count("CharacterATKTriggerRight"), 2);

    // From three quarters: the events before that point are skipped.
    ASSERT_TRUE(animator->Play("Attack", 0.75f));
    Frames(2);
    EXPECT_EQ(log->Count("AttackStart"), 2);
    EXPECT_EQ(log->Count("CharacterATKTriggerRight"), 2);
    EXPECT_EQ(log->Count("CharacterComboReset"), 1);

    EXPECT_FALSE(animator->Play("Fly"));
    EXPECT_TRUE(rt.log().Contains("unknown animator state \"Fly\"", LogLevel::Warning));
}

TEST_F(AnimatorTest, EventsReachHandlersAndReceiversAndMayChangeTheAnimator) {
    int resets = 0;
    EventSubscription subscription = animator->AddEventHandler("CharacterComboReset", [&](const NamedEvent&) {
        ++resets;
        // Going back to Idle from inside the event ends the attack's step there.
        animator->Play("Idle");
    });
    animator->SetTrigger("DoAttack");
    animator->Advance(0.01f);
    animator->Advance(5.0f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(log->Count("CharacterComboReset"), 1);  // The receiver component heard it as well.
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.0f);

    // A dropped subscription hears nothing more.
    subscription.Reset();
    animator->Play("Attack");
    animator->Advance(1.0f);
    EXPECT_EQ(resets, 1);

    // An event nobody takes is reported once.
    object->RemoveComponent(log);
    rt.Step(0.125);
    animator->Play("Walk");
    animator->Advance(1.0f);
    EXPECT_TRUE(rt.log().Contains("\"OnCharacterStep\" of state \"Walk\" has no receiver", LogLevel::Warning));
}

TEST_F(AnimatorTest, ParametersAreCheckedByNameAndTypeAndReEnablingStartsOver) {
    animator->SetInteger("CharaMovement", 3);  // A float parameter.
    animator->SetBool("Nope", true);
    EXPECT_TRUE(rt.log().Contains("SetInteger on the float parameter \"CharaMovement\"", LogLevel::Warning));
    EXPECT_TRUE(rt.log().Contains("no animator parameter \"Nope\"", LogLevel::Warning));
    EXPECT_EQ(animator->GetFloat("CharaMovement"), 0.0f);

    animator->SetFloat("CharaMovement", 1);
    Frames(2);
    ASSERT_TRUE(animator->GetCurrentStateInfo().IsName("Walk"));
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_EQ(animator->GetFloat("CharaMovement"), 0.0f);
}

}  // namespace
}  // namespace engine
