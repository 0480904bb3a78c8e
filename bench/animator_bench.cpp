#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

/// A city crowd's controller: idle, a looping walk with two footstep events, and an attack with hit and reset
/// events that returns to idle by its exit time.
constexpr const char* kCrowdController = R"({
  "parameters": [{"name": "CharaMovement", "type": "float"}, {"name": "DoAttack", "type": "trigger"},
                 {"name": "Dead", "type": "bool"}],
  "clips": [
    {"name": "idle", "length": 2.0, "loop": true},
    {"name": "walk", "length": 0.8, "loop": true, "events": [
      {"time": 0.2, "function": "OnCharacterStep"}, {"time": 0.6, "function": "OnCharacterStep"}]},
    {"name": "attack", "length": 0.9, "events": [
      {"time": 0.3, "function": "CharacterATKTriggerRight", "int": 1}, {"time": 0.9, "function": "CharacterComboReset"}]},
    {"name": "dead", "length": 1.5}
  ],
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Walk", "clip": "walk"}, {"name": "Attack", "clip": "attack"},
             {"name": "Dead", "clip": "dead"}],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"parameter": "Dead", "mode": "if"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "CharaMovement", "mode": "greater", "threshold": 0.1}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "CharaMovement", "mode": "less", "threshold": 0.1}],
     "duration": 0.2},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "DoAttack", "mode": "if"}]},
    {"from": "Walk", "to": "Attack", "conditions": [{"parameter": "DoAttack", "mode": "if"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.1}
  ]
})";

/// What the model's event component does with an event: count it.
class EventSink : public engine::Component, public engine::INamedEventReceiver {
public:
    long events = 0;
    bool OnNamedEvent(const engine::NamedEvent&) override {
        ++events;
        return true;
    }
};

/// N animators on objects of their own, each with an event receiver, driven as a city crowd: three in four walk
/// (footstep events), and each attacks once every 120 frames, staggered (hit and reset events, exit-time
/// transitions).
struct Crowd {
    engine::Runtime rt;
    std::vector<engine::Animator*> animators;
    std::vector<EventSink*> sinks;
    int movement = -1;
    long frame = 0;

    bool Build(long n, std::string& error) {
        const auto controller = engine::LoadAnimatorController(kCrowdController, &error);
        if (!controller) return false;
        for (long i = 0; i < n; ++i) {
            engine::GameObject* o = rt.CreateGameObject("Enemy" + std::to_string(i));
            animators.push_back(o->AddComponent<engine::Animator>(controller));
            sinks.push_back(o->AddComponent<EventSink>());
        }
        movement = animators.front()->ParameterId("CharaMovement");
        return true;
    }
    /// Sets this frame's parameters; with `advance`, steps each animator by hand as well.
    void Drive(bool advance) {
        for (std::size_t i = 0; i < animators.size(); ++i) {
            animators[i]->SetFloat(movement, i % 4 == 0 ? 0.0f : 1.0f);
            if ((frame + static_cast<long>(i)) % 120 == 0) animators[i]->SetTrigger("DoAttack");
            if (advance) animators[i]->Advance(1.0f / 60);
        }
        ++frame;
    }
};

/// The crowd stepped by the frame loop at 60 frames a second: the cost of one frame, frame loop included.
void BM_AnimatorFrame(benchmark::State& state) {
    Crowd crowd;
    std::string error;
    if (!crowd.Build(state.range(0), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        crowd.Drive(false);
        crowd.rt.Step(1.0 / 60);
    }
    long events = 0;
    for (const EventSink* s : crowd.sinks)
        events += s->events;
    state.counters["events_per_frame"] = static_cast<double>(events) / static_cast<double>(crowd.frame);
}
BENCHMARK(BM_AnimatorFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// The animators alone, advanced by hand without the frame loop: what the state machines cost of the frame above.
void BM_AnimatorAdvanceOnly(benchmark::State& state) {
    Crowd crowd;
    std::string error;
    if (!crowd.Build(state.range(0), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        crowd.Drive(true);
}
BENCHMARK(BM_AnimatorAdvanceOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
